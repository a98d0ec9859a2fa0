/*
 * Fills a view's background twice, first with the system text background and then with the project
 * colour at the given strength, so a clear colour leaves the plain text background. projectPaper
 * updates the painter already installed on a view or creates one, and set asks for a repaint only
 * when the name or strength differs.
 */
#include "project_paper.h"

#include "look.h"
#include "project_palette.h"

#include <QPainter>

ProjectPaper::ProjectPaper(QWidget *view, const std::optional<QString> &name, double strength)
    : BackgroundPainter(view)
    , m_name(name)
    , m_strength(strength)
{
}

void ProjectPaper::set(const std::optional<QString> &name, double strength)
{
    if (m_name == name && m_strength == strength)
        return;
    m_name = name;
    m_strength = strength;
    repaint();
}

void ProjectPaper::paint(QPainter *painter, const QRectF &rect, const std::optional<QString> &name, double strength,
                         Appearance appearance)
{
    painter->fillRect(rect, Color::system(SystemColor::textBackground, appearance));
    painter->fillRect(rect, ProjectPalette::color(name).opacity(strength).resolved(appearance));
}

void ProjectPaper::paintBackground(QPainter &painter, const QRect &rect)
{
    paint(&painter, rect, m_name, m_strength, Look::appearance(surface()));
}

ProjectPaper *projectPaper(QWidget *view, const std::optional<QString> &name, double strength)
{
    if (!view)
        return nullptr;
    auto *paper = installedPainter<ProjectPaper>(view);
    if (!paper) {
        paper = new ProjectPaper(view, name, strength);
        // set would find the values equal and return early, so a new paper requests its first
        // paint here.
        paper->repaint();
    } else {
        paper->set(name, strength);
    }
    return paper;
}
