/*
 * Counts a project's finished tasks per calendar day in a given time zone and paints the counts as
 * bars. show builds new columns and replaces the displayed ones when a day, a count or the today
 * mark differs; painting, tooltips and labels read the stored columns. Painting and hovering take
 * their geometry from columnRect, on which trackRect builds, so a tooltip answers for the column
 * drawn under the pointer. The text methods need a valid column index, while the two rectangles
 * come back empty for an invalid one.
 */
#include "completion_week.h"

#include "date_text.h"
#include "look.h"
#include "symbols.h"

#include <QDateTime>
#include <QHash>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Logical pixels: columnGap lies between neighbouring columns, stackGap between count, track and
// caption, and sectionGap under the header.
constexpr double columnGap = 3;
constexpr double stackGap = 7;
constexpr double sectionGap = 14;
constexpr double countPixels = 12;
constexpr double captionPixels = 11;

// unixEpochOffset shifts the instant to seconds since 1970. floor matters before that: -0.5 ms
// becomes -1 ms, still the last day of 1969 in UTC, where a plain cast would give 0 and the next
// day.
QDateTime dateTime(Instant at, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor((at + unixEpochOffset) * 1000.0)), zone);
}

// The inverse of dateTime, exact to the millisecond.
Instant instant(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

// The accent's standard gradient: a lighter shade at the top.
QLinearGradient accentGradient(const QRectF &rect, Appearance appearance)
{
    const QColor accent = Color::kelvorBlue(appearance);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, accent.lighter(125));
    gradient.setColorAt(1, accent);
    return gradient;
}

} // namespace

CompletionWeek::CompletionWeek(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("completionWeek"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<CompletionWeek::Column> CompletionWeek::columns(const Project &project, Instant today, const QTimeZone &zone)
{
    const QDate day = dateTime(today, zone).date();
    QList<Column> result;
    for (int offset = -6; offset <= 0; ++offset) {
        // Steps by calendar date rather than by 24 hours, so a day of 23 or 25 hours at a clock
        // change still gets one column.
        const QDate date = day.addDays(offset);
        // The first moment of a day need not be midnight, as some zones move their clocks forward
        // then; a date the zone skips altogether has no valid start.
        const QDateTime start = date.startOfDay(zone);
        if (!date.isValid() || !start.isValid())
            continue;
        result.append({date, instant(start), 0, offset == 0});
    }
    if (result.isEmpty())
        return result;
    const QDate first = result.first().day;
    const QDate last = result.last().day;
    QHash<QDate, int> counts;
    for (const TodoList &list : project.lists) {
        for (const TodoItem &item : list.items) {
            // A done item without a completion time belongs to no day and is not counted.
            if (!item.isDone || !item.completedAt)
                continue;
            const QDate done = dateTime(*item.completedAt, zone).date();
            // Whole dates are compared, both ends included, so a task finished later on the last
            // day than the instant passed in still counts.
            if (done >= first && done <= last)
                ++counts[done];
        }
    }
    for (Column &column : result)
        column.count = counts.value(column.day);
    return result;
}

int CompletionWeek::total(const QList<Column> &columns)
{
    int sum = 0;
    for (const Column &column : columns)
        sum += column.count;
    return sum;
}

int CompletionWeek::peak(const QList<Column> &columns)
{
    // Starting from 1 lets a week without completions be used as a divisor.
    int most = 1;
    for (const Column &column : columns)
        most = std::max(most, column.count);
    return most;
}

double CompletionWeek::barHeight(int count, int peak)
{
    if (count <= 0)
        return 0;
    // With a peak of 20, a count of 10 gives 39 and a count of 1 gives 3.9, raised to 5 so that it
    // can still be seen. The inner max guards callers that pass a peak of 0.
    return std::max(double(count) * trackHeight / double(std::max(peak, 1)), minimumBar);
}

void CompletionWeek::show(const Project &project, Instant today, const QTimeZone &zone)
{
    QList<Column> next = columns(project, today, zone);
    const bool same = next.size() == m_columns.size()
        && std::equal(next.cbegin(), next.cend(), m_columns.cbegin(), [](const Column &a, const Column &b) {
               return a.day == b.day && a.count == b.count && a.today == b.today;
           });
    m_zone = zone;
    if (same)
        return;
    m_columns = std::move(next);
    // totalText reads m_columns, so the name is set after the new columns are in place.
    setAccessibleName(QStringLiteral("Last 7 days, ") + totalText());
    update();
}

QString CompletionWeek::totalText() const
{
    return QStringLiteral("%1 done").arg(total(m_columns));
}

QString CompletionWeek::toolTip(int column) const
{
    const Column &c = m_columns.at(column);
    return DateText::format(c.start, QStringLiteral("yMMMMd"), m_zone) + QStringLiteral(" \u00B7 ")
        + QStringLiteral("%1 completed").arg(c.count);
}

QString CompletionWeek::accessibleLabel(int column) const
{
    const Column &c = m_columns.at(column);
    return DateText::format(c.start, QStringLiteral("yMMMd"), m_zone) + QStringLiteral(", ")
        + QStringLiteral("%1 completed").arg(c.count);
}

QString CompletionWeek::weekday(int column) const
{
    return DateText::format(m_columns.at(column).start, QStringLiteral("EEE"), m_zone);
}

double CompletionWeek::headerHeight() const
{
    // The taller of title and symbol, rounded up so that the rows below start on a whole pixel.
    return std::ceil(std::max(QFontMetricsF(Look::font(13, QFont::DemiBold)).height(), Symbols::side(13)));
}

double CompletionWeek::countHeight() const
{
    return std::ceil(QFontMetricsF(Look::font(countPixels, QFont::Medium)).height());
}

QSize CompletionWeek::sizeHint() const
{
    const double caption = std::ceil(QFontMetricsF(Look::font(captionPixels, QFont::Bold)).height());
    // The same stack paintEvent draws, from header to caption. The vertical policy is Fixed, so
    // anything added to the painting needs its height added here, or the captions lose room.
    return {220, int(headerHeight() + sectionGap + countHeight() + stackGap + trackHeight + stackGap + caption)};
}

QRectF CompletionWeek::columnRect(int column) const
{
    const int n = int(m_columns.size());
    // This also catches an empty chart, where n is 0 and the division below would fail.
    if (column < 0 || column >= n)
        return {};
    const double width = (double(this->width()) - columnGap * (n - 1)) / n;
    const double top = headerHeight() + sectionGap;
    // Whole logical pixels keep the edges crisp at every ratio.
    const double left = std::round(column * (width + columnGap));
    // Both edges are rounded from the exact position, so errors do not add up along the row. At
    // width 220 with seven columns, a column is 28.86 wide: the second runs from 32 to 61 and the
    // last ends at 220.
    const double right = std::round(column * (width + columnGap) + width);
    return QRectF(left, top, right - left, double(height()) - top);
}

QRectF CompletionWeek::trackRect(int column) const
{
    const QRectF area = columnRect(column);
    if (area.isEmpty())
        return {};
    // Centred in the column, then put on a whole pixel: for a column from 32 to 61 the middle is
    // 46.5 and the track starts at 39.
    const double left = std::round(area.center().x() - trackWidth / 2);
    return QRectF(left, area.top() + countHeight() + stackGap, trackWidth, trackHeight);
}

bool CompletionWeek::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < m_columns.size(); ++i) {
            if (columnRect(i).contains(help->pos())) {
                // The qt tag makes the tip rich text, hence the escaping. Passing the column's
                // rectangle lets Qt hide the tip once the pointer leaves it.
                QToolTip::showText(help->globalPos(), QStringLiteral("<qt>") + toolTip(i).toHtmlEscaped() + QStringLiteral("</qt>"), this, columnRect(i).toRect());
                return true;
            }
        }
        QToolTip::hideText();
        // Over the header or a gap the event is left unaccepted, so Qt offers it to the parent
        // widget.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void CompletionWeek::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QColor accent = Color::kelvorBlue(appearance);
    const QColor label = Color::system(SystemColor::label, appearance);
    const QColor secondary = Color::system(SystemColor::secondaryLabel, appearance);

    // Header: the symbol and title on the left, the total on the right.
    const double header = headerHeight();
    const double side = Symbols::side(13);
    Symbols::paint(&painter, QRectF(0, (header - side) / 2, side, side), QStringLiteral("chart.bar.fill"), accent);
    painter.setFont(Look::font(13, QFont::DemiBold));
    painter.setPen(accent);
    painter.drawText(QRectF(side + 6, 0, width() / 2.0, header), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Last 7 days"));
    painter.setFont(Look::font(13));
    painter.setPen(secondary);
    painter.drawText(QRectF(0, 0, width(), header), Qt::AlignRight | Qt::AlignVCenter, totalText());

    // One peak serves the whole week, so bar heights can be compared across days.
    const int most = peak(m_columns);
    QColor track = accent;
    track.setAlphaF(0.10f);
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &column = m_columns[i];
        const QRectF area = columnRect(i);
        const QRectF bar = trackRect(i);

        QFont countFont = Look::font(countPixels, QFont::Medium);
        const QString count = QLocale().toString(column.count);
        painter.setFont(countFont);
        painter.setPen(column.count == 0 ? secondary : label);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), countHeight()), Qt::AlignCenter,
                         QFontMetricsF(countFont).elidedText(count, Qt::ElideRight, area.width()));

        painter.setPen(Qt::NoPen);
        painter.setBrush(track);
        painter.drawRoundedRect(bar, trackWidth / 2, trackWidth / 2);
        const double filled = barHeight(column.count, most);
        if (filled > 0) {
            // The fill grows from the bottom of the track: a height of 39 covers its lower half.
            const QRectF fill(bar.left(), bar.bottom() - filled, bar.width(), filled);
            // The gradient spans the fill, not the track, so a short bar also runs from the light
            // shade to the full accent.
            painter.setBrush(accentGradient(fill, appearance));
            // Half the smaller side keeps the ends round: a bar 5 high gets a radius of 2.5, not
            // 7.5.
            const double radius = std::min(trackWidth, filled) / 2;
            painter.drawRoundedRect(fill, radius, radius);
        }

        QFont caption = Look::font(captionPixels, column.today ? QFont::Bold : QFont::Normal);
        painter.setFont(caption);
        painter.setPen(column.today ? accent : secondary);
        const QRectF day(area.left(), bar.bottom() + stackGap, area.width(), area.bottom() - bar.bottom() - stackGap);
        painter.drawText(day, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetricsF(caption).elidedText(weekday(i), Qt::ElideRight, area.width()));
    }
}
