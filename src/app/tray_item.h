#pragma once

#include "menu_label.h"

#include <QObject>
#include <QString>

#include <optional>

class QSystemTrayIcon;
class VantloApp;

// The tray item, while menuBarItem is on: the ghost in its mood (a tray item
// needs an image, and the title has no place beside it), with "Vantlo, " and
// the title as its tool tip. The tool tip follows every tick; the icon is
// drawn again only when the mood changes.
class TrayItem final : public QObject {
    Q_OBJECT

public:
    explicit TrayItem(VantloApp &app, QObject *parent = nullptr);
    ~TrayItem() override;

    QSystemTrayIcon *icon() const { return m_icon; }
    // Wanted and a tray host is there.
    bool isShown() const;
    // The mood the icon was last drawn in.
    std::optional<GhostMood> drawnMood() const { return m_mood; }
    // How often the icon was drawn.
    int drawCount() const { return m_draws; }

private:
    void refresh();

    VantloApp &m_app;
    QSystemTrayIcon *m_icon;
    std::optional<GhostMood> m_mood;
    QString m_toolTip;
    int m_draws = 0;
    bool m_reopenInstalled = false;
};
