/*
 * Computes a packed column arrangement and applies it to the items of a Qt layout. Masonry does
 * the arithmetic in doubles and asks a callback for each child's height, while MasonryLayout
 * supplies that callback from its items and rounds the resulting frames to pixels. Size queries
 * and setGeometry run the same packing over the non-empty items, so the height promised for a
 * width agrees with the placement at that width, provided it is at least the minimum.
 */
#include "masonry.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any window; keeps the column list bounded for absurd widths.
constexpr int maxColumns = 1 << 16;

} // namespace

Masonry::Masonry(double minimum, double spacing)
    : m_minimum(minimum)
    , m_spacing(spacing)
{
}

// Each column needs the minimum plus one gap, except that the last needs no gap, hence the spacing
// added to the width. With minimum 200 and spacing 10, a width of 620 gives 630 / 210 = 3 columns,
// and 619 gives 2.
int Masonry::columns(double width) const
{
    const double ratio = (width + m_spacing) / (m_minimum + m_spacing);
    if (!(ratio >= 1)) // below one column, or not a number
        return 1;
    // Limiting the ratio before the cast matters, because converting a double too large for int is
    // undefined.
    if (ratio >= maxColumns)
        return maxColumns;
    return int(ratio);
}

Masonry::Frames Masonry::frames(double width, qsizetype count, const Measure &measure) const
{
    const int n = columns(width);
    // The columns share what the gaps leave over: a width of 650 with three columns and spacing 10
    // gives (650 - 20) / 3 = 210 each.
    const double columnWidth = (width - (n - 1) * m_spacing) / n;
    QList<double> heights(n, 0.0);

    Frames result;
    result.frames.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double height = measure(i, columnWidth);
        int column = 0;
        for (int c = 1; c < n; ++c) {
            // The strict comparison sends ties to the leftmost column. With two columns, spacing
            // 10 and child heights 50, 30 and 20, the third child goes to column 1 at y = 40,
            // since 40 is less than 60.
            if (heights[c] < heights[column])
                column = c;
        }
        result.frames.append(QRectF(column * (columnWidth + m_spacing), heights[column], columnWidth, height));
        heights[column] += height + m_spacing;
    }
    const double tallest = *std::max_element(heights.cbegin(), heights.cend());
    // Each column total ends with a gap below its last child, which is taken off here. Without
    // children that would give a negative height, so it is held at 0.
    result.height = std::max(0.0, tallest - m_spacing);
    return result;
}

Masonry::Frames Masonry::frames(double width, const QList<double> &heights) const
{
    return frames(width, heights.size(), [&heights](qsizetype i, double) { return heights[i]; });
}

QSizeF Masonry::sizeThatFits(std::optional<double> width, qsizetype count, const Measure &measure) const
{
    // An unspecified width becomes 10, then is raised to the minimum if that is larger.
    const double w = std::max(width.value_or(10.0), m_minimum);
    return QSizeF(w, frames(w, count, measure).height);
}

MasonryLayout::MasonryLayout(double minimum, double spacing, QWidget *parent)
    : QLayout(parent)
    , m_masonry(minimum, spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

MasonryLayout::~MasonryLayout()
{
    // The layout owns the items it still holds; one removed through takeAt belongs to the caller.
    qDeleteAll(m_items);
}

void MasonryLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int MasonryLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *MasonryLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *MasonryLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> MasonryLayout::visibleItems() const
{
    QList<QLayoutItem *> items;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

// The returned function refers to the list rather than copying it, so the list must outlive every
// use. Callers therefore keep it in a local variable instead of passing a temporary.
Masonry::Measure MasonryLayout::measureOf(const QList<QLayoutItem *> &items)
{
    // Measured at the whole pixels every column is sure to get.
    return [&items](qsizetype i, double width) -> double {
        QLayoutItem *item = items[i];
        if (item->hasHeightForWidth())
            return item->heightForWidth(std::max(0, int(std::floor(width))));
        return std::max(0, item->sizeHint().height());
    };
}

QSize MasonryLayout::sizeHint() const
{
    const QList<QLayoutItem *> items = visibleItems();
    const QSizeF size = m_masonry.sizeThatFits(std::nullopt, items.size(), measureOf(items));
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(size.width())) + m.left() + m.right(),
                 int(std::ceil(size.height())) + m.top() + m.bottom());
}

QSize MasonryLayout::minimumSize() const
{
    // The height follows the width through heightForWidth.
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(m_masonry.minimum())) + m.left() + m.right(), m.top() + m.bottom());
}

Qt::Orientations MasonryLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool MasonryLayout::hasHeightForWidth() const
{
    return true;
}

int MasonryLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const QList<QLayoutItem *> items = visibleItems();
    const QSizeF size = m_masonry.sizeThatFits(double(width - m.left() - m.right()), items.size(), measureOf(items));
    return int(std::ceil(size.height())) + m.top() + m.bottom();
}

void MasonryLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that contentsRect() reads next, so this call comes
    // first.
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const QList<QLayoutItem *> items = visibleItems();
    const Masonry::Frames placed = m_masonry.frames(area.width(), items.size(), measureOf(items));

    const QWidget *owner = parentWidget();
    const Qt::LayoutDirection direction = owner ? owner->layoutDirection() : QGuiApplication::layoutDirection();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRectF &f = placed.frames[i];
        // Round both edges so that neighbouring columns keep their gap.
        const int left = qRound(area.x() + f.x());
        // With a width of 330, three columns and spacing 10, the columns are 103.33 wide. Their
        // edges round to 0 to 103, 113 to 217 and 227 to 330, so both gaps stay 10 while the
        // middle column takes the spare pixel.
        const int right = qRound(area.x() + f.x() + f.width());
        const int top = qRound(area.y() + f.y());
        const int bottom = qRound(area.y() + f.y() + f.height());
        const QRect r(left, top, right - left, bottom - top);
        // Frames are computed from left to right; this mirrors them within the area for
        // right-to-left layouts.
        items[i]->setGeometry(QStyle::visualRect(direction, area, r));
    }
}
