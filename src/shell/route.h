#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Defaults;

// The main window's selection: the page, the selected project and list, and
// whose statistics are open. Project, list and the per-project remembered list
// persist in the preferences.
class Route final : public QObject {
    Q_OBJECT

public:
    enum class Page { project, today, deleted };

    // Reads lastProject, lastList and lastLists; writes nothing.
    explicit Route(Defaults *defaults, QObject *parent = nullptr);

    Page page() const { return m_page; }
    std::optional<QUuid> project() const { return m_project; }
    // May hold the selected project's own id: a request to show its ideas.
    std::optional<QUuid> list() const { return m_list; }
    std::optional<QUuid> stats() const { return m_stats; }
    // Project id (upper case) to the list last shown in it.
    const QMap<QString, QString> &remembered() const { return m_remembered; }

    void setPage(Page page);
    // Every assignment persists, also of an equal value.
    void setProject(std::optional<QUuid> project);
    void setList(std::optional<QUuid> list);
    void setStats(std::optional<QUuid> stats);

    // Selects a project with its remembered list on the project page; an open
    // statistics panel follows. Listeners are told once, after every assignment.
    void select(QUuid projectID);

    // Holds back the signals of the assignments made while it lives, so that no
    // listener sees a half-made selection; when the outermost one ends, each field
    // that differs from its value at the start is told once, then changed().
    class Batch {
    public:
        explicit Batch(Route &route);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Route &m_route;
    };

Q_SIGNALS:
    void pageChanged();
    void projectChanged();
    void listChanged();
    void statsChanged();
    // After any of the above.
    void changed();

private:
    // Emits the signal of one field and changed(), unless a batch holds them back.
    void tell(void (Route::*signal)());

    Defaults *m_defaults;
    Page m_page = Page::project;
    std::optional<QUuid> m_project;
    std::optional<QUuid> m_list;
    std::optional<QUuid> m_stats;
    QMap<QString, QString> m_remembered;
    // Open batches, and the fields as they stood when the outermost began.
    int m_batches = 0;
    Page m_startPage = Page::project;
    std::optional<QUuid> m_startProject;
    std::optional<QUuid> m_startList;
    std::optional<QUuid> m_startStats;
};
