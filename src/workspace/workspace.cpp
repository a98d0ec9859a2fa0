/*
 * Works out which projects and lists are shown, which of them the route selects and what the
 * detail area displays. Route changes, edits to projects or the timer, and changes to settings
 * other than the route's own keys lead to refresh(), which first repairs the route if the shown
 * projects or lists differ from the last check, then updates layout, detail and toolbar. The
 * getters recompute from the store's committed library, the settings and the route on each call,
 * with the sorted copies cached. Deleting runs from setRemoval() through an alert to
 * confirmRemoval(), which makes the store call.
 */
#include "workspace.h"

#include "alert.h"
#include "defaults.h"
#include "lists_column.h"
#include "project_form.h"
#include "route.h"
#include "store.h"

#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>

#include <algorithm>

namespace {

// Newest activity first; none sorts after every time; ties keep their order.
template<typename Record>
QList<Record> byRecency(QList<Record> records)
{
    // Two records without a time must compare false both ways, as a sort predicate requires; the
    // first test gives that, since it then asks whether a has a time. Times none, 3, 5 come out as
    // 5, 3, none.
    std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        if (!b.lastWorkedAt)
            return a.lastWorkedAt.has_value();
        if (!a.lastWorkedAt)
            return false;
        return *a.lastWorkedAt > *b.lastWorkedAt;
    });
    return records;
}

// Keeps the order of the records, so comparing two results in refresh() detects a reordering as
// well as an addition or removal.
template<typename Record>
QList<QUuid> idsOf(const QList<Record> &records)
{
    QList<QUuid> ids;
    ids.reserve(records.size());
    for (const Record &record : records)
        ids.append(record.id);
    return ids;
}

} // namespace

Workspace::Workspace(Store *store, Route *route, Defaults *defaults, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_route(route)
    , m_defaults(defaults)
    , m_showToday(defaults->boolean(QStringLiteral("showToday")))
{
    setObjectName(QStringLiteral("workspace"));
    buildLayout();
    buildToolBar();
    // Recently Deleted and unassigned time have pages of their own, which follow them.
    // Every project can matter to the rest: the rail counts what is due in all of them.
    connect(m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (!edit.touchesProjects() && !edit.timer)
            return;
        // Holds for this one refresh and is rolled back on return, so refreshes started by the
        // route or a setting still update the lists column.
        const QScopedValueRollback<bool> lists(m_listsUnchanged, !m_listsColumn->changedBy(edit));
        refresh();
    });
    connect(m_route, &Route::changed, this, &Workspace::refresh);
    connect(m_defaults, &Defaults::changed, this, [this](const QString &key) {
        // The route's own keys follow from the route's signals.
        if (key != QLatin1String("lastProject") && key != QLatin1String("lastList")
            && key != QLatin1String("lastLists"))
            refresh();
    });
    // Fills the widgets before the first show. The route is not repaired yet, because m_shownOnce
    // is still false.
    refresh();
}

Workspace::~Workspace() = default;

bool Workspace::setting(const char *key) const
{
    return m_defaults->boolean(QLatin1String(key));
}

void Workspace::toggle(const char *key)
{
    m_defaults->set(QLatin1String(key), !setting(key));
}

QList<Project> Workspace::ordered(QList<Project> projects, bool recent)
{
    return recent ? byRecency(std::move(projects)) : projects;
}

// Rebuilds the two cached lists when the store's project list or the sort setting has changed. On
// the first call m_derivedRecent is empty and equals neither true nor false, so the lists are
// built even if the library is empty.
void Workspace::deriveProjects() const
{
    const QList<Project> &projects = m_store->committed().projects;
    const bool recent = setting("recentProjects");
    // A cheap identity test instead of comparing records. The copy held in m_derivedFrom keeps the
    // old buffer alive, so an edit has to detach to a new one and the test fails.
    if (m_derivedRecent == recent && m_derivedFrom.isSharedWith(projects))
        return;
    m_derivedFrom = projects;
    m_derivedRecent = recent;
    m_active.clear();
    m_completed.clear();
    for (const Project &project : projects)
        (project.isCompleted ? m_completed : m_active).append(project);
    m_active = ordered(std::move(m_active), recent);
    m_completed = ordered(std::move(m_completed), recent);
}

QList<Project> Workspace::active() const
{
    deriveProjects();
    return m_active;
}

QList<Project> Workspace::completed() const
{
    deriveProjects();
    return m_completed;
}

QList<Project> Workspace::shownProjects() const
{
    QList<Project> projects = active();
    if (setting("showCompleted"))
        projects += completed();
    return projects;
}

// Picks the selected project if it is shown, else the first active one, else the first completed
// one while those are shown. A selected project that is completed while showCompleted is off is
// passed over for the first active project; the route itself is left to stabilizeSelection().
std::optional<Project> Workspace::project() const
{
    deriveProjects();
    const bool showCompleted = setting("showCompleted");
    // Read through const views: the derived lists share their records with the store's.
    const QList<Project> &active = m_active;
    const QList<Project> &completed = m_completed;
    if (const std::optional<QUuid> selected = m_route->project()) {
        if (const Project *found = findByID(active, *selected))
            return *found;
        if (showCompleted) {
            if (const Project *found = findByID(completed, *selected))
                return *found;
        }
    }
    if (!active.isEmpty())
        return active.first();
    if (showCompleted && !completed.isEmpty())
        return completed.first();
    return std::nullopt;
}

QList<TodoList> Workspace::orderedLists() const
{
    const std::optional<Project> shown = project();
    if (!shown)
        return {};
    if (!setting("recentLists"))
        return shown->lists;
    // project() returns a copy, but its lists still share their buffer with the store's, so this
    // test holds until the lists are edited or another project is shown.
    if (!m_orderedFrom.isSharedWith(shown->lists)) {
        m_orderedFrom = shown->lists;
        m_ordered = byRecency(shown->lists);
    }
    return m_ordered;
}

// The ideas page has no route field of its own: a list id equal to the project's id stands for it.
// Code that reads the route's list must therefore rule out this case before looking for a list.
bool Workspace::showingIdeas() const
{
    const std::optional<Project> shown = project();
    return shown && m_route->list() == shown->id;
}

std::optional<TodoList> Workspace::list() const
{
    const std::optional<Project> shown = project();
    if (!shown || m_route->list() == shown->id)
        return std::nullopt;
    if (const std::optional<QUuid> selected = m_route->list()) {
        if (const TodoList *found = findByID(shown->lists, *selected))
            return *found;
    }
    // The route names no list of this project, for example after that list was deleted, so the
    // first in display order stands in. With recentLists on, that is the one worked on last.
    const QList<TodoList> lists = orderedLists();
    if (lists.isEmpty())
        return std::nullopt;
    return lists.first();
}

Workspace::Detail Workspace::detail() const
{
    switch (m_route->page()) {
    case Route::Page::today:
        return Detail::today;
    case Route::Page::deleted:
        return Detail::deleted;
    case Route::Page::project:
        break;
    }
    // Without a shown project, an empty library leads to firstProject, while one holding nothing
    // but hidden completed projects leads to allDone.
    if (project()) {
        if (showingIdeas())
            return Detail::ideas;
        return list() ? Detail::editor : Detail::firstList;
    }
    return m_store->committed().projects.isEmpty() ? Detail::firstProject : Detail::allDone;
}

// Writes the fallbacks that project() and list() choose back into the route. The project is
// settled first, since list() and showingIdeas() depend on it. If the route names a hidden project
// and A is the first active one, the route ends up with A and A's first list.
void Workspace::stabilizeSelection()
{
    if (m_stabilizing)
        return;
    m_stabilizing = true;
    const Route::Batch batch(*m_route);
    const std::optional<Project> shown = project();
    if (shown && m_route->project() != shown->id) {
        // Read before select() and written back after it, so that repairing the project leaves the
        // user on the same page, such as Today.
        const Route::Page page = m_route->page();
        m_route->select(shown->id);
        m_route->setPage(page);
    } else if (!shown) {
        m_route->setProject(std::nullopt);
    }
    if (!showingIdeas()) {
        const std::optional<TodoList> current = list();
        m_route->setList(current ? std::optional<QUuid>(current->id) : std::nullopt);
    }
    // An open statistics panel moves to the project now shown, and closes if there is none.
    if (m_route->stats()) {
        const std::optional<Project> now = project();
        m_route->setStats(now ? std::optional<QUuid>(now->id) : std::nullopt);
    }
    m_stabilizing = false;
}

void Workspace::createList()
{
    const std::optional<Project> shown = project();
    if (!shown)
        return;
    const Route::Batch batch(*m_route);
    m_route->setPage(Route::Page::project);
    const QUuid id = m_store->addList(shown->id, QString());
    m_route->setList(id);
}

// A second call for the same project closes the panel. For another project the selection moves
// first and the panel is set last, so the panel request stands whatever select() does to it.
void Workspace::showStats(QUuid projectID)
{
    if (m_route->stats() == projectID) {
        m_route->setStats(std::nullopt);
        return;
    }
    const std::optional<Project> shown = project();
    if (!shown || shown->id != projectID)
        m_route->select(projectID);
    m_route->setStats(projectID);
}

QString Workspace::suggestedEmoji(qsizetype count)
{
    static const QStringList emoji = {
        QStringLiteral("\U0001F680"), QStringLiteral("\U0001F331"), QStringLiteral("\U0001F3A8"),
        QStringLiteral("\U0001F48E"), QStringLiteral("\U0001FA90"), QStringLiteral("\U0001F3AF"),
        QStringLiteral("\U0001F47B"), QStringLiteral("\U0001F98B"), QStringLiteral("\U0001F4A1"),
        QStringLiteral("\U0001F433"), QStringLiteral("\u26A1\uFE0F"), QStringLiteral("\U0001F319"),
    };
    // Wraps around the twelve entries: 11 projects give the last one, 12 the first again. The
    // count must not be negative.
    return emoji.at(int(count % emoji.size()));
}

void Workspace::edit(std::optional<QUuid> projectID)
{
    // One sheet at a time.
    for (ProjectForm *open : findChildren<ProjectForm *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A form that is closed but not yet destroyed is still a child, so visibility decides, not
        // existence.
        if (open->isVisible())
            return;
    }
    m_renameID = projectID;
    m_editing = true;
    const QString suggested = suggestedEmoji(m_store->committed().projects.size());
    Q_EMIT editRequested(projectID, suggested);
    Route *route = m_route;
    ProjectForm *form = ProjectForm::present(
        m_store, projectID, suggested, [route](QUuid id) { route->select(id); }, this);
    connect(form, &QDialog::finished, this, &Workspace::endEditing);
}

void Workspace::endEditing()
{
    m_editing = false;
}

// The project has to be selected before the list, because a list id is looked up among the lists
// of the selected project.
void Workspace::openList(QUuid projectID, QUuid listID)
{
    const Route::Batch batch(*m_route);
    m_route->select(projectID);
    m_route->setList(listID);
}

void Workspace::follow(QUuid listID)
{
    m_route->setList(listID);
}

QSize Workspace::minimumContentSize() const
{
    // List-only mode takes precedence over the compact rail. The 307 added below covers the 306 px
    // statistics panel and its 1 px divider, so the full layout with statistics needs 745 + 307 =
    // 1052 px.
    int width = setting("listOnly") ? 390 : setting("compactProjects") ? 585 : 745;
    if (m_route->page() == Route::Page::project && m_route->stats())
        width += 307;
    return {width, 420};
}

QString Workspace::title() const
{
    if (setting("listOnly")) {
        const std::optional<Project> shown = project();
        return shown ? shown->name : QStringLiteral("Vantlo");
    }
    return QStringLiteral("Vantlo");
}

void Workspace::refresh()
{
    // Repairs made below change the route, whose signal leads back here. The nested call can be
    // dropped because the layout, detail and toolbar are updated after the repairs and read the
    // route afresh.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const bool showToday = setting("showToday");
    // Acts on the change of the setting, not on its value: the Today page is left at the moment
    // showToday goes off.
    if (showToday != m_showToday) {
        m_showToday = showToday;
        if (!showToday && m_route->page() == Route::Page::today)
            m_route->setPage(Route::Page::project);
    }
    if (m_shownOnce) {
        const QList<QUuid> shownIDs = idsOf(shownProjects());
        const std::optional<Project> shown = project();
        const std::optional<QList<QUuid>> listIDs =
            shown ? std::optional<QList<QUuid>>(idsOf(shown->lists)) : std::nullopt;
        // No project and a project without lists are told apart: the first gives no value, the
        // second an empty list.
        if (shownIDs != m_shownIDs || listIDs != m_listIDs) {
            stabilizeSelection();
            // Read again after the repair, since it can have moved to another project; storing the
            // earlier ids would make the next refresh see a change that is already handled.
            m_shownIDs = idsOf(shownProjects());
            const std::optional<Project> repaired = project();
            m_listIDs = repaired ? std::optional<QList<QUuid>>(idsOf(repaired->lists)) : std::nullopt;
        }
    }
    refreshLayout();
    refreshDetail();
    refreshToolBar();
    m_refreshing = false;
}

void Workspace::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before the calls below so that later shows skip this block and refresh() starts checking
    // the selection.
    m_shownOnce = true;
    stabilizeSelection();
    m_shownIDs = idsOf(shownProjects());
    const std::optional<Project> shown = project();
    m_listIDs = shown ? std::optional<QList<QUuid>>(idsOf(shown->lists)) : std::nullopt;
    refresh();
}

void Workspace::setRemoval(std::optional<Removal> removal)
{
    m_removal = removal;
    if (m_alert) {
        // Must come before close(): otherwise the old alert's finished signal would reach
        // confirmRemoval() and clear the removal just stored.
        m_alert->disconnect(this);
        m_alert->close();
        m_alert->deleteLater();
        m_alert = nullptr;
    }
    if (!m_removal)
        return;
    m_alert = new Alert(QStringLiteral("Delete \u201C") + m_removal->name + QStringLiteral("\u201D?"),
                        m_removal->project ? QStringLiteral("Its lists, ideas and recorded time move to Recently Deleted, "
                                                            "where you can restore them.")
                                           : QStringLiteral("Its tasks and note move to Recently Deleted, where you can "
                                                            "restore them."),
                        window());
    m_alert->setObjectName(QStringLiteral("removalAlert"));
    QPushButton *cancel = m_alert->addButton(QStringLiteral("Cancel"), Alert::Role::cancel);
    QPushButton *remove = m_alert->addButton(QStringLiteral("Delete"), Alert::Role::destructive);
    remove->setObjectName(QStringLiteral("deleteButton"));
    m_alert->setDefaultButton(cancel);
    connect(m_alert, &Alert::finished, this, [this, remove] {
        const bool deleting = m_alert && m_alert->clickedButton() == remove;
        confirmRemoval(deleting);
    });
    m_alert->open();
}

void Workspace::confirmRemoval(bool deleting)
{
    // The request is copied and cleared before the store is touched, because deleting triggers a
    // refresh, and anything reading removal() by then should find nothing pending.
    const std::optional<Removal> pending = m_removal;
    m_removal.reset();
    if (m_alert) {
        // This runs inside the alert's own finished signal, so the alert can't be deleted on the
        // spot.
        m_alert->deleteLater();
        m_alert = nullptr;
    }
    if (!deleting || !pending)
        return;
    if (pending->project)
        m_store->deleteProject(pending->id);
    else
        m_store->deleteList(pending->id);
}
