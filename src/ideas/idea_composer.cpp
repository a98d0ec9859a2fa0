/*
 * Provides the box in which an idea is written: a text field that sets its own height from its
 * laid-out lines, beside an "Add" button. Return and the button both end in the composer's
 * submitted() signal. The composer neither saves nor empties itself then; the receiver reads
 * draft() and calls clear() once the text is stored.
 */
#include "idea_composer.h"

#include "task_field.h"

#include "colors.h"
#include "look.h"
#include "plain_button.h"
#include "slim_scroller.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

ComposerField::ComposerField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ideaComposerField"));
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves on to the next widget instead of typing a tab character.
    setTabChangesFocus(true);
    setFont(Look::font(fontPixels));
    // Without a document margin the height is exactly a number of lines, as fitHeight() assumes.
    document()->setDocumentMargin(0);
    setPlaceholderText(QStringLiteral("What’s on your mind?"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette p = palette();
    // A transparent base lets the box painted by IdeaComposer show through the field.
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    slimScroller(this);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    // Gives the empty field its two-line height before the first change of the document's size.
    fitHeight();
}

int ComposerField::lineCount() const
{
    // The plain-text layout measures its document in lines.
    return std::max(1, int(std::lround(document()->documentLayout()->documentSize().height())));
}

// An empty field shows 2 lines, five lines show as 5, and twelve show as 8 with the rest scrolled.
int ComposerField::linesShown() const
{
    return std::clamp(lineCount(), minimumLines, maximumLines);
}

// Three lines at a spacing of 18 with no margins make a fixed height of 54. The guard matters
// because setFixedHeight() can lead back here through resizeEvent(). It tests the minimum as well,
// since a height that merely happens to match is not yet fixed.
void ComposerField::fitHeight()
{
    const int line = QFontMetrics(font()).lineSpacing();
    const QMargins m = contentsMargins();
    const int height = linesShown() * line + m.top() + m.bottom();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QSize ComposerField::sizeHint() const
{
    return {200, height()};
}

QSize ComposerField::minimumSizeHint() const
{
    return {40, height()};
}

// A new width wraps the text differently and may change the line count. The base class goes first
// so that the lines are counted at the new width.
void ComposerField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

// A key that takeReturnKey() handles must not reach the base class, which would also insert a line
// break.
void ComposerField::keyPressEvent(QKeyEvent *event)
{
    if (!takeReturnKey(event, textCursor(), [this] { Q_EMIT submitted(); }))
        QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void ComposerField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

IdeaComposer::IdeaComposer(QWidget *parent)
    : QWidget(parent)
    , m_field(new ComposerField(this))
    , m_add(new PlainButton(QString(), QStringLiteral("Add"), this))
{
    setObjectName(QStringLiteral("ideaComposer"));
    m_add->setObjectName(QStringLiteral("addIdea"));
    m_add->setToolTip(QStringLiteral("Save idea"));
    m_add->setFont(Look::font(13, QFont::Medium));
    m_add->setFill(Filled::accent());
    m_add->setForeground(DynamicColor(Qt::white));
    m_add->setPadding(QMargins(12, 4, 12, 4));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    // Bottom alignment keeps the button level with the last line while the field grows upwards
    // beside it.
    row->addWidget(m_field, 1, Qt::AlignBottom);
    row->addWidget(m_add, 0, Qt::AlignBottom);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_field, &ComposerField::submitted, this, &IdeaComposer::submitted);
    connect(m_add, &PlainButton::clicked, this, &IdeaComposer::submitted);
    connect(m_field, &QPlainTextEdit::textChanged, this, &IdeaComposer::updateAdd);
    connect(m_field, &ComposerField::focusChanged, this, [this](bool focused) {
        m_composing = focused;
        update();
    });
    updateAdd();
}

QString IdeaComposer::draft() const
{
    return m_field->toPlainText();
}

// setPlainText() also resets the document's undo history, and the textChanged signal it sends
// disables the button through updateAdd().
void IdeaComposer::clear()
{
    m_field->setPlainText(QString());
}

// Uses the same test as IdeaBoard::add(), so the button is enabled only for a draft that would be
// accepted.
void IdeaComposer::updateAdd()
{
    m_add->setEnabled(!draft().trimmed().isEmpty());
}

void IdeaComposer::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_field->setFocus(Qt::MouseFocusReason);
}

void IdeaComposer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QRectF box = QRectF(rect());
    p.fillPath(Look::continuousRoundedRect(box, radius), Color::system(SystemColor::controlBackground, appearance));
    // The border lies inside the edge.
    const double width = m_composing ? 2 : 1;
    QColor color = m_composing ? Color::kelvorBlue(appearance) : Color::system(SystemColor::label, appearance);
    if (!m_composing)
        color.setAlphaF(0.14f);
    const double inset = width / 2;
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Look::continuousRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset));
}
