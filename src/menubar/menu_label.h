#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QSizeF>
#include <QString>

// The ghost's face; the body is the same in every mood.
enum class GhostMood { happy, calm, sad };

// The tray label: the title, optionally after a ghost, drawn into one image
// 18 points high.
struct MenuLabel final {
    MenuLabel() = delete;

    static constexpr double height = 18;
    static constexpr double ghostWidth = 16;
    // Where the title starts when the ghost is drawn: the ghost and a 5-point gap.
    static constexpr double textOffset = 21;

    // Medium weight, 13 pixels.
    static QFont titleFont();
    // The ghost's mood over the open projects' tasks: happy above half done, sad
    // below 30 %, else calm; calm without tasks or with moods off.
    static GhostMood mood(qint64 done, qint64 total, bool moods);

    // Whether the ghost is drawn: when wanted, and always for an empty title.
    static bool drawsGhost(const QString &title, bool showsGhost);
    // The image's size in points.
    static QSizeF size(const QString &title, bool showsGhost);

    // A template image: everything in black on a clear ground, the face cut out
    // of the ghost, for the panel to tint. Sized in points at the device pixel
    // ratio; the title is its "Description" text.
    static QImage image(const QString &title, bool showsGhost, GhostMood mood, double ratio = 1);

    // The ghost alone, centred in a square of pixels: the body in body, the face
    // in face (transparent: cut out, so the panel shows through).
    static QImage ghost(GhostMood mood, int pixels, const QColor &body, const QColor &face = Qt::transparent);

    // The tray's icon: the ghost drawn per size in a blue body with a white
    // face, which read on dark and light panels alike.
    static QIcon trayIcon(GhostMood mood);
    static QColor trayBody();
    static QColor trayFace();
};
