#pragma once

#include "colors.h"
#include "menu_label.h"
#include "menu_progress.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Defaults;
class Delegate;
class MenuTicker;
class Route;
class Services;
class Store;

// The application object: migrates the legacy progress switch, holds the
// delegate and the ticker, keeps the ticker running while a session exists,
// and builds the tray title and the ghost's mood.
class VantloApp final : public QObject {
    Q_OBJECT

public:
    // Migrates first, then reads the store (loading the library).
    explicit VantloApp(Services &services, QObject *parent = nullptr);
    ~VantloApp() override;

    // showMenuProgress false with no menuProgress stored: menuProgress becomes
    // "none". Nothing else is ever written; the legacy key stays.
    static void migrate(Defaults &defaults);

    Services &services() const { return m_services; }
    Store &store() const;
    Route &route() const;
    Defaults &defaults() const;
    Delegate &delegate() const { return *m_delegate; }
    MenuTicker &ticker() const { return *m_ticker; }

    // "Light" and "Dark" name one; anything else follows the system.
    std::optional<Appearance> scheme() const;
    // Done tasks in the lists of projects that are not completed.
    qint64 openDone() const;
    GhostMood mood() const;
    MenuProgress menuProgress() const;
    // The progress text, then, while a session exists and showMenuTime is on,
    // "  ·  " (only after a progress text) and the session's or break's clock
    // at the ticker's last tick.
    QString kelvorTitle() const;
    // The widest title of the current style and clock: the progress text at
    // its longest for the current total and the clock's digits as zeros, so a
    // panel that reserves its width keeps the label still.
    QString titleGuide() const;
    // While labelChanged() is emitted for a tick of the running clock.
    bool isTicking() const { return m_ticking; }
    // "Vantlo", or "Vantlo, " and the title.
    QString accessibleTitle() const;
    bool menuGhost() const;
    bool menuBarItem() const;

    // Shows the main window: asks for it through mainWindowRequested().
    void openMain();
    // Sets the delegate's reopen to openMain(); each shown window, panel or
    // tray image calls it.
    void installReopen();

Q_SIGNALS:
    // The title, mood or tray settings may have changed: every tick, every
    // store change and every change of a tray preference.
    void labelChanged();
    void mainWindowRequested();

private:
    void libraryChanged();
    void followSession();
    QString title(bool guide) const;

    Services &m_services;
    Delegate *m_delegate;
    MenuTicker *m_ticker;
    // Counted once per store change, not per tick.
    qint64 m_done = 0;
    qint64 m_remaining = 0;
    std::optional<std::optional<QUuid>> m_session; // the last active project seen
    bool m_following = false;
    bool m_ticking = false;
};
