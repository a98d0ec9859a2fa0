/*
 * Keeps the main window's selection in memory and mirrors the project, the list and the remembered
 * lists to the preferences. A setter assigns first, then stores what persists, and signals last,
 * so listeners find both places up to date. Open batches silence the setters' signals, and the end
 * of the outermost batch works out from a snapshot what to tell. Page and statistics live in
 * memory only.
 */
#include "route.h"

#include "defaults.h"
#include "uuid.h"

#include <QVariantMap>

namespace {

const QString lastProjectKey = QStringLiteral("lastProject");
const QString lastListKey = QStringLiteral("lastList");
const QString lastListsKey = QStringLiteral("lastLists");

std::optional<QUuid> storedID(Defaults *defaults, const QString &key)
{
    const std::optional<QString> text = defaults->optionalText(key);
    if (!text)
        return std::nullopt;
    return uuid::parse(*text);
}

// The whole dictionary, or nothing when any value is not text.
QMap<QString, QString> storedLists(Defaults *defaults)
{
    QMap<QString, QString> lists;
    const QVariant raw = defaults->raw(lastListsKey);
    if (raw.typeId() != QMetaType::QVariantMap)
        return lists;
    const QVariantMap map = raw.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // One value of another type discards the entries already gathered too. The next list to be
        // remembered then replaces the stored dictionary.
        if (it.value().typeId() != QMetaType::QString)
            return {};
        lists.insert(it.key(), it.value().toString());
    }
    return lists;
}

// No id removes the key, so that storedID() later reads none.
void storeID(Defaults *defaults, const QString &key, const std::optional<QUuid> &id)
{
    if (id)
        defaults->set(key, uuid::text(*id));
    else
        defaults->remove(key);
}

} // namespace

// Fills the fields directly instead of through the setters, which would write and signal.
Route::Route(Defaults *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_project(storedID(defaults, lastProjectKey))
    , m_list(storedID(defaults, lastListKey))
    , m_remembered(storedLists(defaults))
{
}

void Route::setPage(Page page)
{
    const bool differs = page != m_page;
    m_page = page;
    if (differs)
        tell(&Route::pageChanged);
}

void Route::setProject(std::optional<QUuid> project)
{
    const bool differs = project != m_project;
    m_project = project;
    storeID(m_defaults, lastProjectKey, m_project);
    if (differs)
        tell(&Route::projectChanged);
}

void Route::setList(std::optional<QUuid> list)
{
    const bool differs = list != m_list;
    m_list = list;
    storeID(m_defaults, lastListKey, m_list);
    // The list is filed under the project selected at this moment, so a new project must be set
    // before its list. Clearing the list leaves the remembered entry in place.
    if (m_project && m_list) {
        const QString key = uuid::text(*m_project);
        const QString value = uuid::text(*m_list);
        const auto found = m_remembered.constFind(key);
        // The dictionary is stored as a whole, so an unchanged entry skips the write.
        if (found == m_remembered.constEnd() || *found != value) {
            m_remembered.insert(key, value);
            QVariantMap map;
            for (auto it = m_remembered.begin(); it != m_remembered.end(); ++it)
                map.insert(it.key(), it.value());
            m_defaults->set(lastListsKey, map);
        }
    }
    if (differs)
        tell(&Route::listChanged);
}

void Route::setStats(std::optional<QUuid> stats)
{
    const bool differs = stats != m_stats;
    m_stats = stats;
    if (differs)
        tell(&Route::statsChanged);
}

void Route::tell(void (Route::*signal)())
{
    if (m_batches > 0)
        return;
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

Route::Batch::Batch(Route &route)
    : m_route(route)
{
    // Only the outermost batch takes the snapshot; a nested one would overwrite the true start.
    if (m_route.m_batches++ > 0)
        return;
    m_route.m_startPage = m_route.m_page;
    m_route.m_startProject = m_route.m_project;
    m_route.m_startList = m_route.m_list;
    m_route.m_startStats = m_route.m_stats;
}

Route::Batch::~Batch()
{
    // The count drops to zero before any signal, so a setter called by a listener tells at once.
    if (--m_route.m_batches > 0)
        return;
    // All comparisons come before the first signal, because a listener may open a batch of its own
    // and replace the snapshot. A change from A to B and back to A tells nothing.
    const bool page = m_route.m_page != m_route.m_startPage;
    const bool project = m_route.m_project != m_route.m_startProject;
    const bool list = m_route.m_list != m_route.m_startList;
    const bool stats = m_route.m_stats != m_route.m_startStats;
    if (page)
        Q_EMIT m_route.pageChanged();
    if (project)
        Q_EMIT m_route.projectChanged();
    if (list)
        Q_EMIT m_route.listChanged();
    if (stats)
        Q_EMIT m_route.statsChanged();
    if (page || project || list || stats)
        Q_EMIT m_route.changed();
}

void Route::select(QUuid projectID)
{
    const Batch batch(*this);
    if (m_stats)
        setStats(projectID);
    setProject(projectID);
    // Must follow setProject(): setList() would otherwise file this list under the project being
    // left.
    const QString remembered = m_remembered.value(uuid::text(projectID));
    setList(uuid::parse(remembered));
    setPage(Page::project);
}
