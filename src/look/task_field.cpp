/*
 * A text edit that sets its own height from its document and paints strike lines over its text.
 * Setters compare before they act, then either repaint, refit the height or mark the cached strike
 * lines stale. The strike lines come from m_saved laid out in a second document, not from the text
 * being edited, and are computed when next asked for. m_updating is raised while setText()
 * rewrites the field, which silences both the height fit and textEdited().
 */
#include "task_field.h"

#include "look.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

TaskField::TaskField(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setViewportMargins(0, 0, 0, 0);
    // With no margin in the document or the viewport, the document's height is the text's height,
    // which fitHeight() relies on.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Look::font(m_size));
    applyColors();

    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        // Rewriting the text passes through an empty document; fit once it is done.
        if (!m_updating)
            fitHeight();
    });
    // A rewrite by setText() is not reported, so textEdited() does not echo a value the program
    // has just set.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_updating)
            Q_EMIT textEdited(toPlainText());
    });
    fitHeight();
}

void TaskField::setPrompt(const QString &prompt)
{
    setPlaceholderText(prompt);
}

void TaskField::setSaved(const QString &saved)
{
    if (m_saved == saved)
        return;
    m_saved = saved;
    invalidateStrike();
}

QString TaskField::text() const
{
    return toPlainText();
}

void TaskField::setText(const QString &text)
{
    // Rewriting equal text would still reset the caret and the undo history.
    if (toPlainText() == text)
        return;
    // Read before setPlainText(), which moves the caret to the start. It is then limited to the
    // new length: a caret at 10 in a text cut to 4 characters ends at 4.
    const int caret = textCursor().position();
    m_updating = true;
    setPlainText(text);
    m_updating = false;
    fitHeight();
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min<int>(caret, int(text.size())));
    setTextCursor(cursor);
}

void TaskField::setStruck(bool struck)
{
    if (m_struck == struck)
        return;
    m_struck = struck;
    // A repaint is enough: the cached lines depend on the saved text, font and width, not on
    // whether they are shown.
    viewport()->update();
}

void TaskField::setSize(double pixels)
{
    if (m_size == pixels)
        return;
    m_size = pixels;
    setFont(Look::font(pixels));
    invalidateStrike();
    fitHeight();
}

void TaskField::setColor(const DynamicColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    applyColors();
    viewport()->update();
}

void TaskField::applyColors()
{
    const Appearance a = Look::appearance(this);
    QPalette p = palette();
    const QColor text = m_color.resolved(a);
    const QColor prompt = Color::prompt().resolved(a);
    // setPalette() sends a PaletteChange, which leads back here through changeEvent(). Returning
    // when nothing differs ends that recursion.
    if (p.color(QPalette::Text) == text && p.color(QPalette::PlaceholderText) == prompt
        && p.color(QPalette::Base).alpha() == 0)
        return;
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, prompt);
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

void TaskField::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    if (event->type() == QEvent::FontChange) {
        invalidateStrike();
        fitHeight();
    }
}

void TaskField::fitHeight()
{
    const QMargins m = contentsMargins();
    // Rounded up so that a fraction of a pixel does not clip the last line: 37.2 becomes 38 before
    // the margins are added.
    const int h = int(std::ceil(document()->size().height())) + m.top() + m.bottom();
    // The minimum is compared too, because the height may match by chance without having been
    // fixed yet. An unchanged height ends the round trip through resizeEvent().
    if (h != height() || minimumHeight() != h)
        setFixedHeight(h);
}

QSize TaskField::sizeHint() const
{
    // The height follows the text (fitHeight); any width will do.
    return {200, height()};
}

QSize TaskField::minimumSizeHint() const
{
    return {20, height()};
}

void TaskField::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, as it rewraps the text to the new width that the height is then
    // measured from.
    QTextEdit::resizeEvent(event);
    invalidateStrike();
    fitHeight();
}

void TaskField::invalidateStrike()
{
    m_strikeValid = false;
    viewport()->update();
}

QList<QLineF> TaskField::strikeLines() const
{
    if (!m_struck)
        return {};
    // The cache holds document coordinates and the scroll offset is added on each call, so
    // scrolling does not make it stale.
    if (!m_strikeValid) {
        m_strike.clear();
        // The saved text laid out exactly as the field lays out its own.
        QTextDocument overlay;
        overlay.setDefaultFont(font());
        overlay.setDocumentMargin(document()->documentMargin());
        overlay.setDefaultTextOption(document()->defaultTextOption());
        overlay.setPlainText(m_saved);
        overlay.setTextWidth(document()->textWidth());
        const QFontMetricsF metrics(font());
        for (QTextBlock block = overlay.begin(); block.isValid(); block = block.next()) {
            const QRectF box = overlay.documentLayout()->blockBoundingRect(block);
            const QTextLayout *layout = block.layout();
            for (int i = 0; layout && i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // A blank line has no width and gets no stroke.
                if (line.naturalTextWidth() <= 0)
                    continue;
                // strikeOutPos() counts upwards from the baseline. With a box top of 18, a line y
                // of 0, an ascent of 14 and a strike position of 4, the stroke lies at 28.
                const double y = box.top() + line.y() + line.ascent() - metrics.strikeOutPos();
                const double x = box.left() + line.x();
                m_strike.append(QLineF(x, y, x + line.naturalTextWidth(), y));
            }
        }
        m_strikeValid = true;
    }
    const QPointF offset(viewport()->x() - horizontalScrollBar()->value(),
                         viewport()->y() - verticalScrollBar()->value());
    QList<QLineF> result;
    result.reserve(m_strike.size());
    for (const QLineF &line : m_strike)
        result.append(line.translated(offset));
    return result;
}

void TaskField::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (!m_struck)
        return;
    const QList<QLineF> lines = strikeLines();
    if (lines.isEmpty())
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color.resolved(Look::appearance(this));
    // Scales the colour's own alpha instead of replacing it: 0.8 becomes 0.6.
    color.setAlphaF(float(color.alphaF() * strikeOpacity));
    const double width = std::max(1.0, QFontMetricsF(font()).lineWidth());
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    // strikeLines() answers in widget coordinates, but this painter starts at the viewport's
    // corner, so the viewport's position is taken off again.
    const QPointF toViewport(-viewport()->x(), -viewport()->y());
    for (const QLineF &line : lines)
        p.drawLine(line.translated(toViewport));
}

bool takeReturnKey(QKeyEvent *event, QTextCursor cursor, const std::function<void()> &submit)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    // Tested before Ctrl, so Ctrl+Shift+Return breaks the line. The cursor is a copy, yet
    // inserting through it edits the field's document.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
        cursor.insertText(QStringLiteral("\n"));
        event->accept();
        return true;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // Ignoring the event passes it on to the parent, while the true result keeps the text edit
        // from handling it first.
        event->ignore();
        return true;
    }
    event->accept();
    submit();
    return true;
}

void TaskField::keyPressEvent(QKeyEvent *event)
{
    if (!takeReturnKey(event, textCursor(), [this] { Q_EMIT submitted(); }))
        QTextEdit::keyPressEvent(event);
}

void TaskField::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void TaskField::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}
