// The main window's toolbar: layout toggles, new list, timer and statistics.
#include "workspace.h"

#include "defaults.h"
#include "route.h"
#include "store.h"
#include "symbols.h"
#include "timer_button.h"

#include <QAction>
#include <QSizePolicy>
#include <QToolBar>

namespace {

// The toggles start without text; refreshToolBar() gives them one that fits their state. Icon and
// mark are set as a pair, as in setSymbol().
QAction *symbolAction(const QString &objectName, const QString &symbol, QObject *parent)
{
    auto *action = new QAction(parent);
    action->setObjectName(objectName);
    action->setIcon(Symbols::icon(symbol));
    Symbols::mark(action, symbol);
    return action;
}

// The symbol property tells which icon the action has, so repeated refreshes do not build the same
// icon again.
void setSymbol(QAction *action, const QString &symbol)
{
    if (action->property("symbol").toString() == symbol)
        return;
    action->setIcon(Symbols::icon(symbol));
    Symbols::mark(action, symbol);
}

// Only the text is compared, so this suits actions whose tooltip equals their text. The statistics
// action has a different tooltip and sets both itself.
void setTexts(QAction *action, const QString &text)
{
    if (action->text() != text) {
        action->setText(text);
        action->setToolTip(text);
    }
}

} // namespace

// Creates the actions once, with the workspace as their parent. Whatever depends on the page or
// the settings is left to refreshToolBar().
void Workspace::buildToolBar()
{
    m_toolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->hide(); // the window places it

    m_railToggle = symbolAction(QStringLiteral("railToggle"), QStringLiteral("sidebar.left"), this);
    m_railToggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(m_railToggle, &QAction::triggered, this, [this] { toggle("compactProjects"); });

    m_listsToggle = symbolAction(QStringLiteral("listsToggle"), QStringLiteral("list.bullet.rectangle"), this);
    m_listsToggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    connect(m_listsToggle, &QAction::triggered, this, [this] { toggle("hideLists"); });

    m_listOnlyToggle = symbolAction(QStringLiteral("listOnlyToggle"), QStringLiteral("rectangle.center.inset.filled"), this);
    m_listOnlyToggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(m_listOnlyToggle, &QAction::triggered, this, [this] {
        // The setting is read after the toggle, so the statistics close on entering list-only
        // mode. Leaving it does not bring them back.
        toggle("listOnly");
        if (setting("listOnly"))
            m_route->setStats(std::nullopt);
    });

    m_newList = symbolAction(QStringLiteral("newListAction"), QStringLiteral("square.and.pencil"), this);
    setTexts(m_newList, QStringLiteral("New list"));
    m_newList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newList, &QAction::triggered, this, &Workspace::createList);

    m_statistics = symbolAction(QStringLiteral("statisticsAction"), QStringLiteral("chart.bar"), this);
    m_statistics->setText(QStringLiteral("Project Statistics"));
    m_statistics->setToolTip(QStringLiteral("Toggle project statistics"));
    connect(m_statistics, &QAction::triggered, this, [this] {
        if (const std::optional<Project> shown = project())
            showStats(shown->id);
    });

    m_toolBar->addAction(m_railToggle);
    m_toolBar->addAction(m_listsToggle);
    m_toolBar->addAction(m_listOnlyToggle);
    m_toolBar->addAction(m_newList);
    // The expanding spacer takes the free width and pushes the timer and the statistics action to
    // the far end.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_timer = new TimerButton(m_store, Store::todayID, std::nullopt, m_toolBar);
    // A widget in a toolbar is shown and hidden through the action returned here, not by its own
    // setVisible().
    m_timerAction = m_toolBar->addWidget(m_timer);
    m_timerAction->setObjectName(QStringLiteral("timerAction"));
    m_toolBar->addAction(m_statistics);
    // The shortcuts work wherever the workspace is, toolbar shown or not.
    addActions({m_railToggle, m_listsToggle, m_listOnlyToggle, m_newList, m_statistics});
    // The timer's action is not in this list, as it was added to the toolbar alone.
    for (QAction *action : actions())
        action->setShortcutContext(Qt::WindowShortcut);
}

void Workspace::refreshToolBar()
{
    const bool listOnly = setting("listOnly");
    const bool hideLists = setting("hideLists");
    const bool onProject = m_route->page() == Route::Page::project;
    const std::optional<Project> shown = project();

    // Qt disables an action while it is hidden, so its shortcut rests in list-only mode as well.
    m_railToggle->setVisible(!listOnly);
    setTexts(m_railToggle,
             setting("compactProjects") ? QStringLiteral("Expand projects") : QStringLiteral("Show project icons"));

    m_listsToggle->setVisible(!listOnly && onProject);
    setTexts(m_listsToggle, hideLists ? QStringLiteral("Show lists") : QStringLiteral("Hide lists"));

    setTexts(m_listOnlyToggle,
             listOnly ? QStringLiteral("Show projects and lists") : QStringLiteral("Show only the editor"));
    setSymbol(m_listOnlyToggle,
              listOnly ? QStringLiteral("rectangle.split.3x1") : QStringLiteral("rectangle.center.inset.filled"));

    // Shown exactly when the lists column, with its own new-list control, is not.
    m_newList->setVisible(listOnly || hideLists || !onProject);
    // Without a project the action can still be seen, but there is nothing to add a list to.
    m_newList->setEnabled(shown.has_value());

    m_statistics->setVisible(onProject && shown.has_value());

    const bool todayPage = m_route->page() == Route::Page::today;
    // With todayTimer off, the button still appears on the Today page while Today is the store's
    // active project.
    if (todayPage && (setting("todayTimer") || m_store->activeProjectID() == Store::todayID)) {
        m_timer->setTarget(Store::todayID, std::nullopt);
        m_timerAction->setVisible(true);
    } else if (onProject && shown && !shown->isCompleted) {
        const std::optional<TodoList> current = list();
        m_timer->setTarget(shown->id, current ? std::optional<QUuid>(current->id) : std::nullopt);
        m_timerAction->setVisible(true);
    } else {
        // The hidden button keeps its last target; both branches above set a new one before
        // showing it.
        m_timerAction->setVisible(false);
    }
    // The symbol follows the route alone, so it is filled even while the project page, and with it
    // this action, is hidden.
    setSymbol(m_statistics, m_route->stats() ? QStringLiteral("chart.bar.fill") : QStringLiteral("chart.bar"));
}
