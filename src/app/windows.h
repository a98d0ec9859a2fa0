#pragma once

#include <QHash>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QUuid>

#include "main_window.h"
#include "note_window.h"
class QAction;
#include "alert.h"
class QWidget;
class VantloApp;

// The application's windows and commands: the main window on demand, one
// window per list, the settings window, the menu bar's actions shared by every
// window, the appearance setting and the storage alert.
class Windows final : public QObject {
    Q_OBJECT

public:
    explicit Windows(VantloApp &app, QObject *parent = nullptr);
    ~Windows() override;

    // The main window, made at the first call.
    MainWindow *mainWindow();
    bool hasMainWindow() const { return bool(m_main); }
    // Shows the main window (restored, raised, active).
    void showMain();

    // The list's window: an open one is raised, else a new one opens.
    NoteWindow *openList(QUuid listID);
    NoteWindow *listWindow(QUuid listID) const { return m_lists.value(listID); }
    int listWindowCount() const;

    // The settings window, made on demand and raised.
    QWidget *openSettings();
    // Sets the factory of the settings window (made without a parent).
    void setSettingsFactory(std::function<QWidget *(QWidget *parent)> factory) { m_settingsFactory = std::move(factory); }

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *goToTodayAction() const { return m_goToToday; }
    QAction *showTodayAction() const { return m_showToday; }
    QAction *recentlyDeletedAction() const { return m_recentlyDeleted; }
    QAction *settingsAction() const { return m_settings; }
    QAction *closeWindowAction() const { return m_closeWindow; }
    QAction *quitAction() const { return m_quit; }
    // Every command, for a window to carry their shortcuts.
    QList<QAction *> commands() const;

    Alert *storageAlert() const { return m_alert; }

    // Applies "appearance" and the accent to the application palette.
    void applyAppearance();

private:
    void buildCommands();
    void refreshCommands();
    void storageChanged();
    void adopt(QWidget *window);

    VantloApp &m_app;
    QPointer<MainWindow> m_main;
    QHash<QUuid, QPointer<NoteWindow>> m_lists;
    QPointer<QWidget> m_settingsWindow;
    std::function<QWidget *(QWidget *parent)> m_settingsFactory;
    QPointer<Alert> m_alert;
    QPalette m_platformPalette;

    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_goToToday = nullptr;
    QAction *m_showToday = nullptr;
    QAction *m_recentlyDeleted = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_closeWindow = nullptr;
    QAction *m_quit = nullptr;
};
