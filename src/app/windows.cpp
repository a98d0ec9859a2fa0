/*
 * Creates the application's windows on demand, gives them one shared set of actions and reacts to
 * changes in the store and the preferences. Most actions only write to the store, the route or the
 * preferences; the resulting signals come back to refresh texts, check mark and palette. Windows
 * are tracked through QPointer, so one that has been deleted reads as null and is built anew at
 * the next request. A storage error needs the main window as host, and may have to bring it up
 * first and continue when it reports being shown.
 */
#include "windows.h"

#include "alert.h"
#include "click_tracker.h"
#include "colors.h"
#include "defaults.h"
#include "delegate.h"
#include "look.h"
#include "main_window.h"
#include "note_window.h"
#include "route.h"
#include "services.h"
#include "store.h"
#include "undo_commands.h"
#include "vantlo_app.h"
#include "workspace.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStyle>

#include <utility>

namespace {

// Qt takes a single & in an action's text as a mnemonic mark. An undo label such as "Salt &
// Pepper" is passed on as "Salt && Pepper" and shows one &.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A minimized window still counts as visible, so show() would not bring it back. showNormal() is
// kept to that case because it would also undo a maximized state.
void raise(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// The platform palette is saved in the initializer list, before applyAppearance() replaces the
// application's palette. Saved any later, it would hold our own colours and following the system
// could not be restored.
Windows::Windows(VantloApp &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_platformPalette(QApplication::palette())
{
    // The application-wide filters: click counting and the Undo and Redo keys.
    if (!ClickTracker::instance())
        new ClickTracker(this);
    new UndoCommands(app.store(), this);
    // Must precede refreshCommands(), which uses the action pointers without a check; they are
    // null until this has run.
    buildCommands();
    connect(&app, &VantloApp::mainWindowRequested, this, &Windows::showMain);
    connect(&app.store(), &Store::historyChanged, this, &Windows::refreshCommands);
    connect(&app.store(), &Store::errorMessageChanged, this, &Windows::storageChanged);
    connect(&app.defaults(), &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("appearance"))
            applyAppearance();
        if (key == QLatin1String("showToday"))
            refreshCommands();
    });
    applyAppearance();
    // Sets the first texts and check mark, since the connections above only report later changes.
    refreshCommands();
    // A message already waiting from the load.
    if (app.store().errorMessage())
        QMetaObject::invokeMethod(this, &Windows::storageChanged, Qt::QueuedConnection);
}

Windows::~Windows()
{
    // Each deletion removes its own entry: the windows are taken out of the registry first.
    const QHash<QUuid, QPointer<NoteWindow>> lists = std::exchange(m_lists, {});
    for (const QPointer<NoteWindow> &window : lists)
        delete window.data();
    // The windows are made without a parent, so this object has to delete them. One that is
    // already gone reads as null here, and deleting null does nothing.
    delete m_settingsWindow.data();
    delete m_main.data();
}

void Windows::buildCommands()
{
    Store &store = m_app.store();
    auto make = [this](const QString &name, const QString &text) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        // Such a shortcut works only in a window that carries the action, which is why adopt()
        // adds all commands to each window made here.
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    // The key filter of UndoCommands does the work of the keys; the items show them.
    m_undo = make(QStringLiteral("undoAction"), QStringLiteral("Undo"));
    m_undo->setShortcut(QKeySequence::Undo);
    // The capture refers to the Store object itself, not to the local name, so it stays valid
    // after this method returns.
    connect(m_undo, &QAction::triggered, this, [&store] { UndoCommands::perform(store, false); });
    m_redo = make(QStringLiteral("redoAction"), QStringLiteral("Redo"));
    // The first entry is the primary shortcut, the one a menu displays; the platform's own Redo
    // key comes second.
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
    connect(m_redo, &QAction::triggered, this, [&store] { UndoCommands::perform(store, true); });

    m_goToToday = make(QStringLiteral("goToTodayAction"), QStringLiteral("Go to Today"));
    m_goToToday->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    connect(m_goToToday, &QAction::triggered, this, [this] {
        // Switched on before the page changes, so that Today is in the sidebar when its page
        // opens.
        m_app.defaults().set(QStringLiteral("showToday"), true);
        m_app.route().setPage(Route::Page::today);
        showMain();
    });
    m_showToday = make(QStringLiteral("showTodayAction"), QStringLiteral("Show Today in Sidebar"));
    m_showToday->setCheckable(true);
    // Uses triggered(), which setChecked() does not emit. The refresh after the preference changes
    // therefore cannot write it again and start a loop.
    connect(m_showToday, &QAction::triggered, this,
            [this](bool on) { m_app.defaults().set(QStringLiteral("showToday"), on); });
    m_recentlyDeleted = make(QStringLiteral("recentlyDeletedAction"), QStringLiteral("Recently Deleted"));
    connect(m_recentlyDeleted, &QAction::triggered, this, [this] {
        m_app.route().setPage(Route::Page::deleted);
        showMain();
    });

    m_settings = make(QStringLiteral("settingsAction"), QStringLiteral("Settings\u2026"));
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settings->setMenuRole(QAction::PreferencesRole);
    connect(m_settings, &QAction::triggered, this, &Windows::openSettings);
    m_closeWindow = make(QStringLiteral("closeWindowAction"), QStringLiteral("Close Window"));
    m_closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_closeWindow, &QAction::triggered, this, [] {
        // The action is shared, so it closes whichever window is active at that moment; there is
        // none while another application has the focus.
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    m_quit = make(QStringLiteral("quitAction"), QStringLiteral("Quit Vantlo"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, &m_app.delegate(), &Delegate::quit);
}

QList<QAction *> Windows::commands() const
{
    return {m_undo, m_redo, m_goToToday, m_showToday, m_recentlyDeleted, m_settings, m_closeWindow, m_quit};
}

void Windows::refreshCommands()
{
    const Store &store = m_app.store();
    const std::optional<QString> undo = store.undoLabel();
    const std::optional<QString> redo = store.redoLabel();
    // A label "Move" gives "Undo Move"; without a label the bare word stays.
    m_undo->setText(undo ? QStringLiteral("Undo ") + escaped(*undo) : QStringLiteral("Undo"));
    m_redo->setText(redo ? QStringLiteral("Redo ") + escaped(*redo) : QStringLiteral("Redo"));
    m_showToday->setChecked(m_app.defaults().boolean(QStringLiteral("showToday")));
}

void Windows::adopt(QWidget *window)
{
    // The actions remain children of this object. Deleting a window only drops its link to them,
    // and a changed text shows in every window at once.
    window->addActions(commands());
}

MainWindow *Windows::mainWindow()
{
    if (!m_main) {
        m_main = new MainWindow(&m_app.store(), &m_app.route(), &m_app.defaults());
        adopt(m_main);
        QMenuBar *bar = m_main->menuBar();
        QMenu *file = bar->addMenu(QStringLiteral("&File"));
        file->addAction(m_settings);
        file->addSeparator();
        file->addAction(m_closeWindow);
        file->addAction(m_quit);
        QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
        edit->addAction(m_undo);
        edit->addAction(m_redo);
        QMenu *view = bar->addMenu(QStringLiteral("&View"));
        view->addAction(m_goToToday);
        view->addAction(m_showToday);
        view->addAction(m_recentlyDeleted);
        view->addSeparator();
        Workspace *workspace = m_main->workspace();
        connect(workspace, &Workspace::openListWindow, this, &Windows::openList);
        connect(workspace, &Workspace::settingsRequested, this, &Windows::openSettings);
        // Runs at each showing, not just the first. The storageChanged() call completes the detour
        // taken there when the main window was hidden or minimized, and now finds it ready to
        // carry the alert.
        connect(m_main, &MainWindow::shown, this, [this] {
            m_app.installReopen();
            storageChanged();
        });
    }
    return m_main;
}

void Windows::showMain()
{
    raise(mainWindow());
}

int Windows::listWindowCount() const
{
    int count = 0;
    // An entry whose window has already been destroyed is null and counts as zero.
    for (const QPointer<NoteWindow> &window : m_lists)
        count += window.isNull() ? 0 : 1;
    return count;
}

NoteWindow *Windows::openList(QUuid listID)
{
    // value() gives a null pointer for an unknown list and, unlike the index operator, adds no
    // entry.
    if (NoteWindow *open = m_lists.value(listID)) {
        raise(open);
        return open;
    }
    // The callback sends requests from inside a list window through this same method, so a list
    // that is already open is raised instead of getting a second window.
    auto *window = new NoteWindow(&m_app.store(), listID, [this](QUuid id) { openList(id); });
    adopt(window);
    m_lists.insert(listID, window);
    // QWidget emits destroyed() while its pointer still tracks it but it is no NoteWindow any more:
    // the entry, which can only be this window's, goes without being read.
    connect(window, &QObject::destroyed, this, [this, listID] { m_lists.remove(listID); });
    raise(window);
    return window;
}

QWidget *Windows::openSettings()
{
    if (!m_settingsWindow) {
        QWidget *window = m_settingsFactory ? m_settingsFactory(nullptr) : new QWidget;
        window->setObjectName(QStringLiteral("settings"));
        // Closing destroys the window and clears m_settingsWindow, so the next call builds a fresh
        // one.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A title set by the factory is kept.
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(QStringLiteral("Settings"));
        adopt(window);
        m_settingsWindow = window;
    }
    raise(m_settingsWindow);
    return m_settingsWindow;
}

void Windows::applyAppearance()
{
    const QString appearance = m_app.defaults().text(QStringLiteral("appearance"));
    QPalette palette = appearance == QLatin1String("Light") ? Look::palette(Appearance::light)
        : appearance == QLatin1String("Dark")               ? Look::palette(Appearance::dark)
                                                            : m_platformPalette;
    // Chosen after the palette, because the accent depends on whether that palette is light or
    // dark; this holds for the platform's palette too.
    const QColor accent = Color::kelvorBlue(Look::appearance(palette));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::Link, accent);
    QApplication::setPalette(palette);
}

// Brings the alert in line with the store's message and may be called at any time: no message
// closes an open alert, a new message updates it in place, and otherwise one is made. At most one
// alert is tracked at a time.
void Windows::storageChanged()
{
    const std::optional<QString> &message = m_app.store().errorMessage();
    if (!message) {
        if (m_alert) {
            // Disconnected before closing, so that the finished() handler below does not run for a
            // message the store has already dropped.
            m_alert->disconnect(this);
            m_alert->close();
            m_alert->deleteLater();
        }
        return;
    }
    if (m_alert) {
        m_alert->setMessage(*message);
        return;
    }
    // The alert belongs to the main window; it comes along when only other
    // windows are open, so nothing typed there fails unannounced.
    MainWindow *main = mainWindow();
    if (!main->isVisible() || main->isMinimized()) {
        raise(main);
        return; // shown() calls back
    }
    m_alert = new Alert(QStringLiteral("Storage problem"), *message, main);
    m_alert->setObjectName(QStringLiteral("storageAlert"));
    m_alert->setEscapeButton(m_alert->addButton(QStringLiteral("OK")));
    connect(m_alert, &Alert::finished, this, [this] {
        if (m_alert)
            m_alert->deleteLater();
        // Cleared before the store is told, because errorMessageChanged() leads back into
        // storageChanged(), which then finds neither message nor alert and returns.
        m_alert = nullptr;
        m_app.store().setErrorMessage(std::nullopt);
    });
    m_alert->open();
}
