/*
 * Paints the parts of a statistics panel directly with QPainter: a progress ring, bars per list, a
 * card background and a label that shrinks to fit. The widgets do not depend on one another. Their
 * setters compare the new value with the stored one and return early when nothing changed. Colours
 * are looked up during painting for the appearance in force, so no widget stores one. The ring
 * alone animates, drawing a value that runs after its target.
 */
#include "stats_parts.h"

#include "look.h"
#include "symbols.h"

#include <QEasingCurve>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double ringStroke = 7;

// Scales the colour's own alpha instead of replacing it: a half-transparent colour at 0.16 comes
// out at 0.08.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

// Progress ring

CompletionRing::CompletionRing(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("progressRing"));
    setFixedSize(64, 64);
    m_animation->setDuration(240);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // m_shown is the fraction being drawn and m_target the one last asked for; they differ while
    // the animation runs.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

void CompletionRing::setProgress(double fraction, const QString &text)
{
    // Clamped before the comparison, so 1.2 after 1.0 counts as no change.
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Handled ahead of the early return below, since the text can change while the fraction stays
    // the same.
    if (text != m_text) {
        m_text = text;
        update();
    }
    if (fraction == m_target)
        return;
    m_target = fraction;
    m_animation->stop();
    if (isVisible()) {
        // Starts from the drawn value, so a new target in the middle of an animation carries on
        // without a jump.
        m_animation->setStartValue(m_shown);
        m_animation->setEndValue(fraction);
        m_animation->start();
    } else {
        // A ring that is not visible takes the new value at once, so it does not animate from an
        // old one when shown later.
        m_shown = fraction;
        update();
    }
}

int CompletionRing::spanAngle() const
{
    // Qt measures arcs in sixteenths of a degree, counterclockwise when positive; the minus sign
    // makes the ring fill clockwise. A quarter is -1440 and a full ring -5760.
    return -int(std::lround(m_shown * 360.0 * 16.0));
}

void CompletionRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QColor accent = Color::kelvorBlue(appearance);
    // 56 points inside 4 of padding, inset by half the stroke.
    const QRectF circle = QRectF(4, 4, 56, 56).adjusted(ringStroke / 2, ringStroke / 2, -ringStroke / 2, -ringStroke / 2);
    painter.setPen(QPen(withAlpha(accent, 0.16), ringStroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    const int span = spanAngle();
    if (span != 0) {
        // Runs from bottom to top, so the accent lies at the foot of the ring and indigo at its
        // head.
        QLinearGradient gradient(circle.center().x(), circle.bottom(), circle.center().x(), circle.top());
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, Color::system(SystemColor::indigo, appearance));
        painter.setPen(QPen(QBrush(gradient), ringStroke, Qt::SolidLine, Qt::RoundCap));
        // The arc begins at 90 degrees, twelve o'clock. Its round caps reach half a stroke, 3.5
        // px, beyond both ends.
        painter.drawArc(circle, 90 * 16, span);
    }
    QFont font = Look::font(14, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Color::system(SystemColor::label, appearance));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
}

// List progress

QString ListProgress::Row::countText() const
{
    if (total == 0)
        return QStringLiteral("Empty");
    return QStringLiteral("%1 of %2").arg(done).arg(total);
}

ListProgress::ListProgress(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listProgress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ListProgress::setRows(const QList<Row> &rows)
{
    if (rows == m_rows)
        return;
    // The height depends on the number of rows alone, so changed titles or counts need a repaint
    // but no new layout.
    const bool resized = rows.size() != m_rows.size();
    m_rows = rows;
    if (resized) {
        // sizeHint reads m_rows, so the new rows must be stored first.
        setFixedHeight(sizeHint().height());
        updateGeometry();
    }
    update();
}

QSize ListProgress::sizeHint() const
{
    const qsizetype n = m_rows.size();
    // n rows have n - 1 gaps between them. Zero rows are a case apart, as the formula would give a
    // negative height.
    return {200, n == 0 ? 0 : int(n * rowHeight + (n - 1) * rowGap)};
}

QRectF ListProgress::rowRect(int row) const
{
    return QRectF(0, row * (rowHeight + rowGap), width(), rowHeight);
}

double ListProgress::barWidth(int row) const
{
    const Row &r = m_rows.at(row);
    // 3 of 4 at a width of 200 gives 150. An empty list divides by 1 instead of 0, and the bar
    // stays inside the widget as long as done is at most total.
    return double(r.done) * double(width()) / double(std::max(r.total, 1));
}

bool ListProgress::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The quotient also counts the gap under a row as part of it, so rowRect has the last word
        // on whether the pointer is over the row.
        const int row = int(help->pos().y() / (rowHeight + rowGap));
        if (row >= 0 && row < m_rows.size() && rowRect(row).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("<qt>") + m_rows[row].title.toHtmlEscaped() + QStringLiteral("</qt>"), this, rowRect(row).toRect());
        } else {
            QToolTip::hideText();
            // Left unaccepted over a gap, so Qt offers the event to the parent widget.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void ListProgress::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QColor accent = Color::kelvorBlue(appearance);
    const QFont titleFont = Look::font(13);
    const QFont countFont = Look::font(12);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF countMetrics(countFont);
    const double step = rowHeight + rowGap;
    // Only the rows in the exposed area are laid out and drawn.
    const int first = std::max(0, int(std::floor(event->rect().top() / step)));
    // Without rows this is -1 and the loop does not run.
    const int last = std::min(int(m_rows.size()) - 1, int(std::floor(event->rect().bottom() / step)));
    // Counts the rows drawn by the latest paint, not the rows in the list.
    m_painted = 0;
    for (int i = first; i <= last; ++i) {
        const Row &row = m_rows[i];
        const QRectF box = rowRect(i);
        // The text line is what remains of the row above the 5 px bar and a 7 px space.
        const QRectF line(box.left(), box.top(), box.width(), rowHeight - 5 - 7);
        double x = line.left();
        if (row.complete()) {
            const double side = Symbols::side(12);
            Symbols::paint(&painter, QRectF(x, line.center().y() - side / 2, side, side),
                           QStringLiteral("checkmark.circle.fill"), accent);
            x += side + 6;
        }
        const QString count = row.countText();
        const double countWidth = countMetrics.horizontalAdvance(count);
        painter.setFont(countFont);
        painter.setPen(Color::system(SystemColor::secondaryLabel, appearance));
        painter.drawText(QRectF(line.right() - countWidth - 1, line.top(), countWidth + 1, line.height()),
                         Qt::AlignRight | Qt::AlignVCenter, count);
        // The count keeps its full width and the title takes the rest: at 200 wide, with a count
        // of 40 and no check mark, that is 154. The max stops a very narrow row from giving a
        // negative width.
        const double titleWidth = std::max(0.0, line.right() - countWidth - 6 - x);
        painter.setFont(titleFont);
        painter.setPen(Color::system(SystemColor::label, appearance));
        painter.drawText(QRectF(x, line.top(), titleWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(row.title, Qt::ElideRight, titleWidth));

        const QRectF bar(box.left(), box.bottom() - 5, box.width(), 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(accent, 0.12));
        painter.drawRoundedRect(bar, 2.5, 2.5);
        const double filled = barWidth(i);
        if (filled > 0) {
            // The gradient runs down the bar's height, so its shades do not shift as the filled
            // width grows.
            QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
            gradient.setColorAt(0, accent.lighter(125));
            gradient.setColorAt(1, accent);
            painter.setBrush(gradient);
            painter.drawRoundedRect(QRectF(bar.left(), bar.top(), filled, bar.height()), 2.5, 2.5);
        }
        ++m_painted;
    }
}

// Summary card

SummaryCard::SummaryCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("summaryCard"));
}

void SummaryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    // Room for the shadow: 5 of blur, 2 down.
    const QRectF card = QRectF(rect()).adjusted(5, 3, -5, -7);
    for (int i = 5; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        // The alpha is 2.8 cut to 2 of 255. The rings overlap towards the card, which makes the
        // shadow darkest at its edge.
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.055 / 5)));
        // The radius grows with the ring, keeping the corners parallel to the card's.
        painter.drawPath(Look::continuousRoundedRect(card.translated(0, 2).adjusted(-i, -i, i, i), 15 + i));
    }
    QColor fill = Color::system(SystemColor::controlBackground, appearance);
    fill.setAlphaF(appearance == Appearance::dark ? 0.75f : 0.9f);
    const QPainterPath shape = Look::continuousRoundedRect(card, 15);
    // The pen is still NoPen from the loop, so neither the fill nor the wash gets an outline.
    painter.setBrush(fill);
    painter.drawPath(shape);
    QLinearGradient wash(card.topLeft(), card.topRight());
    // Qt blends gradient stops premultiplied, so this fully transparent black adds no grey on the
    // way to indigo.
    wash.setColorAt(0, QColor(0, 0, 0, 0));
    wash.setColorAt(1, withAlpha(Color::system(SystemColor::indigo, appearance), 0.09));
    painter.setBrush(wash);
    painter.drawPath(shape);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(Color::kelvorBlue(appearance), 0.13), 1));
    // Inset by half the pen's width, with the radius reduced to match, so the border stays within
    // the card.
    painter.drawPath(Look::continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14.5));
}

// Fitted label

FittedLabel::FittedLabel(const QFont &font, double minimumScale, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
    , m_minimumScale(minimumScale)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    const bool resized = text.size() != m_text.size();
    m_text = text;
    setAccessibleName(text);
    if (resized)
        updateGeometry();
    update();
}

double FittedLabel::scale() const
{
    const double full = QFontMetricsF(m_font).horizontalAdvance(m_text);
    if (full <= width() || full <= 0)
        return 1;
    // Text 300 wide in a label 240 wide gives 0.8. At a width of 150 the ratio is 0.5, and a
    // minimum scale of 0.7 would win; paintEvent then shortens the text.
    return std::max(m_minimumScale, double(width()) / full);
}

QSize FittedLabel::sizeHint() const
{
    // The hint asks for the text at full size; shrinking begins when the layout grants less.
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize FittedLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the label narrower than its text, without which
    // scale would have nothing to do.
    return {0, sizeHint().height()};
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font;
    // The font must have its size set in pixels, because pixelSize is -1 for a font sized in
    // points. Rounding down favours fitting: 28 at 0.8 is 22.4 and becomes 22.
    font.setPixelSize(std::max(1, int(std::floor(m_font.pixelSize() * scale()))));
    painter.setFont(font);
    painter.setPen(Color::system(SystemColor::label, Look::appearance(this)));
    // Measured with the scaled font, so an ellipsis appears when the shrunken text is still too
    // wide.
    const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
