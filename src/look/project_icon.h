#pragma once

#include "colors.h"

#include <QByteArray>
#include <QWidget>

struct Project;
class QPainter;

// A project's logo, emoji or initial on a small rounded square tinted with its
// background colour (the accent colour when it has none).
class ProjectIcon final : public QWidget {
    Q_OBJECT

public:
    struct Content {
        enum class Kind { logo, emoji, initial };

        Kind kind = Kind::initial;
        QString text;    // the emoji or the initial
        QByteArray logo; // the logo's image bytes
        DynamicColor tint; // the square's colour before its 16 % opacity

        bool operator==(const Content &other) const = default;
    };

    struct Metrics {
        double cornerRadius;
        double emojiSize;
        double initialSize;
    };

    static constexpr double tintOpacity = 0.16;
    static constexpr double logoPadding = 2;

    explicit ProjectIcon(QWidget *parent = nullptr);
    ProjectIcon(const Project &project, double size, QWidget *parent = nullptr);

    void setProject(const Project &project);
    void setSize(double size);
    double iconSize() const { return m_size; }
    const Content &content() const { return m_content; }

    QSize sizeHint() const override;

    static Content content(const Project &project);
    static Metrics metrics(double size);
    // The first character (grapheme) of name, upper-cased; empty for an empty name.
    static QString initial(const QString &name);
    static void paint(QPainter *painter, const QRectF &rect, const Content &content, Appearance appearance);
    static void paint(QPainter *painter, const QRectF &rect, const Project &project, Appearance appearance);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    Content m_content;
    double m_size = 28;
};
