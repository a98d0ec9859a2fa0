#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

// Packs children of varying height into equal-width columns, each child going
// to the currently shortest column. Keeps no state between calls.
class Masonry final {
public:
    // A child's height when it is the given column width wide.
    using Measure = std::function<double(qsizetype index, double width)>;

    struct Frames {
        QList<QRectF> frames; // one per child, in child order, from the top-left corner
        double height = 0;    // the lowest child's bottom; 0 without children
    };

    Masonry(double minimum, double spacing);

    double minimum() const { return m_minimum; }
    double spacing() const { return m_spacing; }

    // The number of columns for a width, at least 1.
    int columns(double width) const;

    // Frames of count children at width, each measured once.
    Frames frames(double width, qsizetype count, const Measure &measure) const;
    // Children whose heights do not depend on their width.
    Frames frames(double width, const QList<double> &heights) const;

    // The size for a proposed width (none: unspecified); never narrower than minimum.
    QSizeF sizeThatFits(std::optional<double> width, qsizetype count, const Measure &measure) const;

private:
    double m_minimum;
    double m_spacing;
};

// A QLayout over Masonry. Hidden items take no place. Its height follows its
// width (heightForWidth); the contents margins start at 0.
class MasonryLayout final : public QLayout {
    Q_OBJECT

public:
    MasonryLayout(double minimum, double spacing, QWidget *parent = nullptr);
    ~MasonryLayout() override;

    const Masonry &masonry() const { return m_masonry; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> visibleItems() const;
    static Masonry::Measure measureOf(const QList<QLayoutItem *> &items);

    Masonry m_masonry;
    QList<QLayoutItem *> m_items;
};
