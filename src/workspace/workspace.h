#pragma once

#include "alert.h"
#include "records.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BlankPage;
class ListsColumn;
class ProjectRail;
class Defaults;
class QAction;
class QFrame;
class QLabel;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class Route;
class Store;

// The main window's root view: rail, lists column, detail area and statistics
// panel, the toolbar, the blank pages, and the selection they share. It derives
// what it shows from the store and the route on every read, and repairs the
// route so that it always names something shown.
class Workspace final : public QWidget {
    Q_OBJECT

public:
    // The project or list whose deletion awaits confirmation.
    struct Removal {
        QUuid id;
        QString name;
        bool project = false;

        bool operator==(const Removal &other) const = default;
    };

    // What the detail area shows.
    enum class Detail { today, deleted, ideas, editor, firstList, allDone, firstProject };

    Workspace(Store *store, Route *route, Defaults *defaults, QWidget *parent = nullptr);
    ~Workspace() override;

    Store *store() const { return m_store; }
    Route *route() const { return m_route; }
    Defaults *defaults() const { return m_defaults; }

    // Derived values, read from the committed library, the settings and the route.
    static QList<Project> ordered(QList<Project> projects, bool recent);
    QList<Project> active() const;
    QList<Project> completed() const;
    QList<Project> shownProjects() const;
    std::optional<Project> project() const;
    QList<TodoList> orderedLists() const;
    bool showingIdeas() const;
    std::optional<TodoList> list() const;
    Detail detail() const;

    // Repairs the route to name a shown project and list.
    void stabilizeSelection();
    // Adds an untitled list to the shown project and selects it.
    void createList();
    // Opens, moves or closes the statistics panel.
    void showStats(QUuid projectID);
    // Presents the project form for a project, or for a new one.
    void edit(std::optional<QUuid> projectID);
    bool editing() const { return m_editing; }
    std::optional<QUuid> renameID() const { return m_renameID; }
    // The form closed.
    void endEditing();

    // The emoji offered for a new project when the library holds count projects.
    static QString suggestedEmoji(qsizetype count);

    std::optional<Removal> removal() const { return m_removal; }
    // Records the deletion to confirm and asks.
    void setRemoval(std::optional<Removal> removal);
    Alert *removalAlert() const { return m_alert; }

    // Minimum content size of the layout now.
    QSize minimumContentSize() const;
    // "Vantlo", or the shown project's name in list-only mode.
    QString title() const;

    QToolBar *toolBar() const { return m_toolBar; }
    // The toolbar's timer: Today's on the Today page, the shown project's on its page.
    QAction *timerAction() const { return m_timerAction; }
    class TimerButton *timerButton() const { return m_timer; }
    ProjectRail *rail() const { return m_rail; }
    ListsColumn *listsColumn() const { return m_listsColumn; }
    QWidget *detailArea() const { return m_detailArea; }
    QWidget *detailPage() const { return m_detailPage; }
    QWidget *statsPanel() const { return m_statsPanel; }
    QSplitter *splitter() const { return m_splitter; }

    // Open action of the Today page: the project page with that list.
    void openList(QUuid projectID, QUuid listID);
    // Follow action of the editor.
    void follow(QUuid listID);

Q_SIGNALS:
    // The project form is to be presented; suggested is the emoji for a new project.
    void editRequested(std::optional<QUuid> projectID, const QString &suggested);
    void titleChanged(const QString &title);
    // A list is to open in a window of its own.
    void openListWindow(QUuid listID);
    // The settings window is to open.
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void buildToolBar();
    void refresh();
    void refreshLayout();
    void refreshDetail();
    void refreshToolBar();
    void replaceDetail(QWidget *page);
    QWidget *makeDetail(Detail detail, const std::optional<Project> &project, const std::optional<TodoList> &list);
    BlankPage *makeBlankPage(Detail detail, const std::optional<Project> &project);
    void confirmRemoval(bool deleting);

    bool setting(const char *key) const;
    void toggle(const char *key);
    // The active and completed projects in their order, derived once per library and setting.
    void deriveProjects() const;

    Store *m_store;
    Route *m_route;
    Defaults *m_defaults;

    bool m_editing = false;
    std::optional<QUuid> m_renameID;
    std::optional<Removal> m_removal;

    // What the last check saw, to repair the selection when it changes.
    QList<QUuid> m_shownIDs;
    std::optional<QList<QUuid>> m_listIDs;
    bool m_stabilizing = false;
    bool m_refreshing = false;
    // The store edit being followed left the lists column's project as it was.
    bool m_listsUnchanged = false;
    bool m_shownOnce = false;
    bool m_showToday = true;

    // The detail page's identity: replaced only when it changes.
    struct DetailKey {
        Detail detail = Detail::firstProject;
        QUuid id;
        bool operator==(const DetailKey &other) const = default;
    };
    std::optional<DetailKey> m_detailKey;

    ProjectRail *m_rail = nullptr;
    QFrame *m_railDivider = nullptr;
    QSplitter *m_splitter = nullptr;
    ListsColumn *m_listsColumn = nullptr;
    QWidget *m_detailArea = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QPointer<QWidget> m_detailPage;
    QFrame *m_statsDivider = nullptr;
    QWidget *m_statsPanel = nullptr;
    QVBoxLayout *m_statsLayout = nullptr;
    QPointer<QWidget> m_statsView;
    std::optional<QUuid> m_statsViewID;
    QPointer<Alert> m_alert;

    // What deriveProjects() read it from (held, so that an edit detaches) and its result.
    mutable QList<Project> m_derivedFrom;
    mutable std::optional<bool> m_derivedRecent;
    mutable QList<Project> m_active;
    mutable QList<Project> m_completed;
    // The shown project's lists by recency, and the lists they were sorted from.
    mutable QList<TodoList> m_orderedFrom;
    mutable QList<TodoList> m_ordered;

    QToolBar *m_toolBar = nullptr;
    QAction *m_railToggle = nullptr;
    QAction *m_listsToggle = nullptr;
    QAction *m_listOnlyToggle = nullptr;
    QAction *m_newList = nullptr;
    QAction *m_statistics = nullptr;
    QAction *m_timerAction = nullptr;
    class TimerButton *m_timer = nullptr;
};
