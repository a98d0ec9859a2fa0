#pragma once

#include "background_painter.h"
#include "colors.h"

#include <optional>

// A view's background: the text background under a project colour at a strength.
class ProjectPaper final : public BackgroundPainter {
    Q_OBJECT

public:
    ProjectPaper(QWidget *view, const std::optional<QString> &name, double strength);

    void set(const std::optional<QString> &name, double strength);
    std::optional<QString> name() const { return m_name; }
    double strength() const { return m_strength; }

    static void paint(QPainter *painter, const QRectF &rect, const std::optional<QString> &name, double strength,
                      Appearance appearance);

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override;

private:
    std::optional<QString> m_name;
    double m_strength;
};

// Applies (or updates) the paper of view: the background named name at strength.
ProjectPaper *projectPaper(QWidget *view, const std::optional<QString> &name, double strength);
