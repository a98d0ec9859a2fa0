/*
 * Draws a project's icon: a tinted square with smooth corners holding a logo, an emoji or the
 * first letter of the name. content() reduces a project to what is drawn, and the static paint()
 * draws that, so icons can also be painted without a widget. The widget keeps the reduced content,
 * compares it on setProject() and refreshes its symbol mark and accessible name when it differs.
 */
#include "project_icon.h"

#include "logo_image.h"
#include "look.h"
#include "project_palette.h"
#include "records.h"
#include "symbols.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

ProjectIcon::ProjectIcon(QWidget *parent)
    : QWidget(parent)
{
    setSize(m_size);
}

ProjectIcon::ProjectIcon(const Project &project, double size, QWidget *parent)
    : QWidget(parent)
{
    setSize(size);
    setProject(project);
}

void ProjectIcon::setProject(const Project &project)
{
    // Comparing the reduced content means that changes to a project which do not show in the icon
    // cause no repaint.
    const Content next = content(project);
    if (next == m_content)
        return;
    m_content = next;
    refresh();
}

void ProjectIcon::setSize(double size)
{
    m_size = size;
    // The widget needs whole pixels, so 22.5 makes it 23 wide, while paintEvent() still draws a
    // square of 22.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    update();
}

QSize ProjectIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void ProjectIcon::refresh()
{
    // The lookup decodes the logo if needed and caches it, so the next paint finds it ready.
    const bool folder = m_content.kind == Content::Kind::logo && !LogoImage::image(m_content.logo);
    Symbols::mark(this, folder ? QStringLiteral("folder") : QString());
    setAccessibleName(m_content.kind == Content::Kind::logo ? QString() : m_content.text);
    update();
}

ProjectIcon::Content ProjectIcon::content(const Project &project)
{
    Content c;
    // The order is the precedence: logo, emoji, initial. A logo that does not decode still counts
    // as a logo and shows the folder symbol; it does not fall back to the emoji.
    if (project.logo) {
        c.kind = Content::Kind::logo;
        c.logo = *project.logo;
    } else if (project.emoji) {
        c.kind = Content::Kind::emoji;
        c.text = *project.emoji;
    } else {
        c.kind = Content::Kind::initial;
        c.text = initial(project.name);
    }
    c.tint = project.background ? ProjectPalette::color(project.background) : Color::kelvorBlue();
    return c;
}

ProjectIcon::Metrics ProjectIcon::metrics(double size)
{
    // Fractions of the side, so icons keep their proportions: a side of 32 gives 9.28, 18.24 and
    // 14.72. Look::font() rounds text sizes to whole pixels.
    return {0.29 * size, 0.57 * size, 0.46 * size};
}

QString ProjectIcon::initial(const QString &name)
{
    if (name.isEmpty())
        return {};
    // Cutting at a grapheme boundary keeps a letter with its combining marks, or an emoji made of
    // several code units, in one piece. Upper-casing may lengthen the result: "ß" becomes "SS".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

void ProjectIcon::paint(QPainter *painter, const QRectF &rect, const Content &content, Appearance appearance)
{
    // The icon is square in any rectangle: 40 × 30 gives a side of 30, moved in by 5 from the
    // left.
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const Metrics m = metrics(side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A radius of 0.29 of the side stays below the limit of about 0.327 at which
    // continuousRoundedRect() would reduce it.
    painter->fillPath(Look::continuousRoundedRect(square, m.cornerRadius),
                      content.tint.opacity(tintOpacity).resolved(appearance));
    const QColor label = Color::system(SystemColor::label, appearance);
    switch (content.kind) {
    case Content::Kind::logo:
        // The label colour is used just for the folder symbol, when the logo does not decode.
        LogoImage::paint(painter, square.adjusted(logoPadding, logoPadding, -logoPadding, -logoPadding), content.logo,
                         label);
        break;
    case Content::Kind::emoji:
        painter->setFont(Look::emojiFont(m.emojiSize, QFont::DemiBold));
        painter->setPen(label);
        painter->drawText(square, Qt::AlignCenter, content.text);
        break;
    case Content::Kind::initial:
        painter->setFont(Look::font(m.initialSize, QFont::DemiBold));
        painter->setPen(label);
        painter->drawText(square, Qt::AlignCenter, content.text);
        break;
    }
    painter->restore();
}

void ProjectIcon::paint(QPainter *painter, const QRectF &rect, const Project &project, Appearance appearance)
{
    paint(painter, rect, content(project), appearance);
}

void ProjectIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Painted from m_size rather than rect(), which is rounded up.
    paint(&p, QRectF(0, 0, m_size, m_size), m_content, Look::appearance(this));
}
