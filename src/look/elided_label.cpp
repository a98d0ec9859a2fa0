/*
 * Shows text cut with "…" where it is wider than its place, and offers the whole text as a tool
 * tip while it is cut. The label sends its line breaking through fit(), so drawing, height and the
 * test for a cut agree on the same lines. The line edit leaves painting to QLineEdit unless it is
 * unfocused and too narrow; then it draws the panel and the shortened text itself. The tip is set
 * ahead of time, not worked out when shown, so changes of text and size refresh it through
 * updateTip().
 */
#include "elided_label.h"

#include "look.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : ElidedLabel(parent)
{
    setText(text);
}

void ElidedLabel::setText(const QString &whole)
{
    // A hostile length is laid out only as far as it can be seen.
    const QString text = Look::shownPart(whole);
    // Compared after shortening, because m_text holds the shortened text; setting the same long
    // text again then costs no new layout or repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    updateTip();
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    lines = std::max(1, lines);
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    QSizePolicy policy = sizePolicy();
    // Keeps the size policy in step with hasHeightForWidth(), which also turns true once more than
    // one line is allowed.
    policy.setHeightForWidth(lines > 1);
    setSizePolicy(policy);
    updateGeometry();
    updateTip();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

// Runs a text layout only when several lines are allowed and the text is too wide for one;
// otherwise it elides a single line directly. The result has at least one entry, even for empty
// text, and heightForWidth() counts on that.
QStringList ElidedLabel::fit(const QString &text, const QFont &font, double width, int maximumLines, bool *elided)
{
    const QFontMetricsF metrics(font);
    width = std::max(1.0, width);
    bool cut = false;
    const auto elide = [&](const QString &rest) {
        const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
        // Text that fits comes back unchanged, so a difference means that something was left out.
        cut = shown != rest;
        return shown;
    };
    if (maximumLines <= 1 || metrics.horizontalAdvance(text) <= width) {
        const QString shown = elide(text);
        if (elided)
            *elided = cut;
        return {shown};
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it has to be set before the line's length is
        // read.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what the layout put on
        // it, so that elide() can see the overflow. With two lines allowed, the first is kept as
        // laid out and the second is the whole rest, cut to the width.
        if (lines.size() == maximumLines - 1) {
            lines.append(elide(text.mid(line.textStart())));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    if (elided)
        *elided = cut;
    return lines;
}

QStringList ElidedLabel::lines(int width) const
{
    return fit(m_text, font(), width, m_maximumLines);
}

bool ElidedLabel::isElided() const
{
    bool elided = false;
    fit(m_text, font(), width(), m_maximumLines, &elided);
    return elided;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, since an advance of 80.4 shortened to 80 would elide text that was given its
    // full hint.
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(QChar(0x2026)))), int(std::ceil(metrics.height()))};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    const qsizetype count = lines(width).size();
    // Leading counts between lines but not after the last: a height of 15 and a line spacing of 17
    // make 49 for three lines. paintEvent() uses the same sum to place the block.
    return int(std::ceil(metrics.height() + (count - 1) * metrics.lineSpacing()));
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    const QStringList shown = shownLines();
    const QFontMetricsF metrics(font());
    const double total = metrics.height() + (shown.size() - 1) * metrics.lineSpacing();
    double top = 0;
    // When the lines are taller than the widget, top turns negative and the overflow is split
    // between both edges.
    if (m_alignment & Qt::AlignVCenter)
        top = (height() - total) / 2;
    else if (m_alignment & Qt::AlignBottom)
        top = height() - total;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : shown) {
        painter.drawText(QRectF(0, top, width(), metrics.height()), int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                         line);
        top += metrics.lineSpacing();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font alters both the size hints and the point where the text is cut.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        updateTip();
    }
}

void ElidedLabel::updateTip()
{
    Look::setHelp(this, isElided() ? m_text : QString(), false);
}

ElidedLineEdit::ElidedLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // textChanged is emitted for typed and programmatic changes alike, so one connection covers
    // both.
    connect(this, &QLineEdit::textChanged, this, &ElidedLineEdit::updateTip);
}

QRect ElidedLineEdit::textArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    return area.adjusted(2, 0, -2, 0); // the line edit's own horizontal margin
}

bool ElidedLineEdit::isElided() const
{
    return !hasFocus() && QFontMetricsF(font()).horizontalAdvance(text()) > textArea().width();
}

void ElidedLineEdit::paintEvent(QPaintEvent *event)
{
    // The text cursor is QLineEdit's to draw. The branch below runs only without focus, so panel
    // and text are enough.
    if (!isElided()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
    const QRect area = textArea();
    painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, area.width()));
}

void ElidedLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateTip();
}

void ElidedLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // hasFocus() already has its new value when the event arrives, so the tip text is empty here
    // and can return in focusOutEvent().
    updateTip();
}

void ElidedLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    updateTip();
}

void ElidedLineEdit::updateTip()
{
    Look::setHelp(this, isElided() ? text() : QString(), false);
}
