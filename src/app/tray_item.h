#pragma once

#include "menu_label.h"

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <optional>

class DBusStatusItem;
class MenuPopup;
class QMenu;
class QSystemTrayIcon;
class VantloApp;

// The tray item, while menuBarItem is on. Where the session bus has a
// status-notifier watcher: our own item, the ghost in its mood as its icon
// (none when the ghost is off beside a title), the title as its label and in
// its tool tip, and a menu with "Open Vantlo" and "Quit Vantlo"; a second's tick
// changes the label alone. Where none is there at start: a QSystemTrayIcon,
// the ghost with "Vantlo, " and the title as its tool tip, until a watcher
// comes.
class TrayItem final : public QObject {
    Q_OBJECT

public:
    // On the session bus.
    explicit TrayItem(VantloApp &app, QObject *parent = nullptr);
    TrayItem(VantloApp &app, QDBusConnection bus, QObject *parent = nullptr);
    ~TrayItem() override;

    // The panel that activation opens and closes.
    void setPopup(MenuPopup *popup);

    // The fallback icon; null while our own item serves.
    QSystemTrayIcon *icon() const { return m_icon; }
    // Our own item; null without a session bus.
    DBusStatusItem *statusItem() const { return m_item; }
    QMenu *menu() const { return m_menu; }
    // Wanted and a panel shows it.
    bool isShown() const;
    // The mood the icon was last drawn in.
    std::optional<GhostMood> drawnMood() const { return m_mood; }
    // How often the icon was drawn.
    int drawCount() const { return m_draws; }

    // The icon our item publishes: the ghost at 16, 22, 32 and 48 pixels.
    static QList<QImage> pixmaps(GhostMood mood);

Q_SIGNALS:
    void openRequested();
    void quitRequested();

private:
    void refresh();
    void activate(const QPoint &point);
    void dropFallback();
    void followShown();

    VantloApp &m_app;
    QMenu *m_menu;
    DBusStatusItem *m_item = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    MenuPopup *m_popup = nullptr;
    std::optional<GhostMood> m_mood;
    std::optional<bool> m_ghost;
    QString m_toolTip;
    int m_draws = 0;
    bool m_reopenInstalled = false;
};
