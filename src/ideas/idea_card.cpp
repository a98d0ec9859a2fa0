/*
 * Shows one idea as a rounded card, an editable text above a row of three buttons, and keeps its
 * height in step with the text. Data comes in through showIdea(); typing, clicks and focus changes
 * go out as signals carrying the idea's id, and saving is left to the receiver. The text height is
 * measured in a separate document and cached, while place() positions the field and the row by
 * hand. Changes of text or style end in heightMayHaveChanged(), which alerts the surrounding
 * layout only when the height differs.
 */
#include "idea_card.h"

#include "look.h"
#include "plain_button.h"
#include "task_field.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace {

constexpr double calloutPixels = 12;

// One document measures every card: only a card whose text, size or width
// changed is measured again.
QTextDocument &measuringDocument()
{
    static QTextDocument document;
    return document;
}

} // namespace

IdeaCard::IdeaCard(const QUuid &id, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_field(new TaskField(this))
    , m_row(new QWidget(this))
    , m_done(new PlainButton(m_row))
    , m_move(new PlainButton(QStringLiteral("arrow.right.doc.on.clipboard"), QString(), m_row))
    , m_delete(new PlainButton(QStringLiteral("trash"), QString(), m_row))
{
    setObjectName(QStringLiteral("ideaCard"));
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_field->setObjectName(QStringLiteral("ideaText"));
    m_field->setPrompt(QStringLiteral("Untitled idea"));
    m_field->setAccessibleName(QStringLiteral("Edit idea"));
    m_field->installEventFilter(this);

    const DynamicColor secondary = Color::system(SystemColor::secondaryLabel);
    m_done->setObjectName(QStringLiteral("ideaDone"));
    m_done->setFont(Look::font(calloutPixels));
    m_done->setSpacing(4);
    m_move->setObjectName(QStringLiteral("ideaMove"));
    m_move->setFrame(QSize(rowHeight, rowHeight));
    m_move->setForeground(secondary);
    m_move->setToolTip(QStringLiteral("Move to list"));
    m_move->setAccessibleName(QStringLiteral("Move to list"));
    m_delete->setObjectName(QStringLiteral("ideaDelete"));
    m_delete->setFrame(QSize(rowHeight, rowHeight));
    m_delete->setForeground(secondary);
    m_delete->setToolTip(QStringLiteral("Delete idea"));
    m_delete->setAccessibleName(QStringLiteral("Delete idea"));

    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_done, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addStretch(1);
    row->addWidget(m_move, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);

    connect(m_field, &TaskField::textEdited, this, [this](const QString &text) {
        // Taken over before the signal goes out: when the same text comes back through showIdea(),
        // m_text already equals it and the text alone causes no new measurement.
        m_text = text;
        m_measureStale = true;
        heightMayHaveChanged();
        Q_EMIT textEdited(m_id, text);
    });
    connect(m_done, &PlainButton::clicked, this, [this] { Q_EMIT doneClicked(m_id); });
    connect(m_move, &PlainButton::clicked, this, [this] { Q_EMIT moveClicked(m_id); });
    connect(m_delete, &PlainButton::clicked, this, [this] { Q_EMIT deleteClicked(m_id); });
}

void IdeaCard::showIdea(const TodoItem &idea, const Style &style)
{
    if (m_shown && idea == m_idea && idea.text == m_idea.text && style == m_style)
        return;
    // Worked out before m_idea and m_style are overwritten below, as it compares against the old
    // values.
    const bool restyle = !m_shown || !(style == m_style) || idea.isDone != m_idea.isDone;
    m_shown = true;
    m_idea = idea;
    m_style = style;

    m_field->setSaved(idea.text);
    m_field->setText(idea.text);
    m_field->setStruck(style.struck);
    m_field->setSize(style.size);
    if (m_text != idea.text || m_measuredWidth < 0 || restyle) {
        m_text = m_field->text();
        m_measureStale = true;
    }
    if (restyle) {
        m_done->setSymbol(idea.isDone ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        m_done->setLabel(idea.isDone ? QStringLiteral("Done") : QStringLiteral("Mark done"));
        m_done->setForeground(idea.isDone ? Color::kelvorBlue() : Color::system(SystemColor::secondaryLabel));
        update();
    }
    heightMayHaveChanged();
    place();
}

// Keeps the result for one width. Another width or a stale mark measures again, so whatever
// changes the text or font must set m_measureStale.
int IdeaCard::fieldHeight(int width) const
{
    if (m_measureStale || width != m_measuredWidth) {
        // Laid out exactly as the field lays out its own text.
        QTextDocument &document = measuringDocument();
        document.setDocumentMargin(m_field->document()->documentMargin());
        document.setDefaultTextOption(m_field->document()->defaultTextOption());
        document.setDefaultFont(m_field->font());
        document.setPlainText(m_text);
        document.setTextWidth(width);
        const QMargins m = m_field->contentsMargins();
        m_measuredHeight = int(std::ceil(document.size().height())) + m.top() + m.bottom();
        m_measuredWidth = width;
        m_measureStale = false;
    }
    return m_measuredHeight;
}

int IdeaCard::heightForWidth(int width) const
{
    const int p = padding();
    // With a padding of 10, a card 225 wide measures its text at 205. The lower bound of 1 matters
    // on very narrow cards, because QTextDocument takes a width of -1 as no wrapping at all.
    return p + fieldHeight(std::max(1, width - 2 * p)) + spacing + rowHeight + p;
}

QSize IdeaCard::sizeHint() const
{
    // 225 stands in until the card has a width of its own.
    const int width = this->width() > 0 ? this->width() : 225;
    return {width, heightForWidth(width)};
}

QSize IdeaCard::minimumSizeHint() const
{
    return {100, heightForWidth(100)};
}

void IdeaCard::heightMayHaveChanged()
{
    const int width = this->width() > 0 ? this->width() : 225;
    const int height = heightForWidth(width);
    // Asking for a new layout only on a real difference keeps resizing and layout from setting
    // each other off again and again.
    if (height != m_reportedHeight) {
        m_reportedHeight = height;
        updateGeometry();
    }
}

// Takes the field's height as it is, since the field sets that itself, and puts the row below it.
void IdeaCard::place()
{
    const int p = padding();
    int inner = std::max(1, width() - 2 * p);
    // Columns differ by a rounding pixel: the field keeps the width it was
    // measured at, so a card changing columns lays out no text again.
    if (m_measuredWidth > 0 && (inner == m_measuredWidth + 1))
        inner = m_measuredWidth;
    m_field->setGeometry(p, p, inner, m_field->height());
    m_row->setGeometry(p, p + m_field->height() + spacing, inner, rowHeight);
}

void IdeaCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool IdeaCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Resize:
            // The field fits its height to its text: the row follows it.
            place();
            heightMayHaveChanged();
            break;
        case QEvent::FocusIn:
            Q_EMIT editingChanged(m_id, true);
            break;
        case QEvent::FocusOut: {
            // Switching windows or opening a popup takes the focus only for a while, so the idea
            // still counts as being edited.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Q_EMIT editingChanged(m_id, false);
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IdeaCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    // The inset of half a pixel centres the border, 1 wide, inside the widget: at a width of 200
    // the line runs from 0.5 to 199.5 and covers the outermost pixels without being cut off.
    const QPainterPath shape = Look::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius);
    p.fillPath(shape, Color::system(SystemColor::controlBackground, appearance));
    // Painted over the background fill and under the border, for done ideas only.
    if (m_idea.isDone && !m_style.tint.isClear())
        p.fillPath(shape, m_style.tint.opacity(0.5).resolved(appearance));
    QColor border = Color::system(SystemColor::label, appearance);
    border.setAlphaF(0.1f);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
}
