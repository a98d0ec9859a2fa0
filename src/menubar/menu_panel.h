#pragma once

#include "records.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AwayCard;
class Defaults;
class ProjectIcon;
class QActionGroup;
class QFrame;
class ElidedLabel;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;
class RoundedPanel;
class Store;
class SymbolView;
class TickText;
class TimerControls;
class TodayShares;

// The round play or pause symbol of a panel row, drawn in the accent colour.
class RowTimerButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RowTimerButton(QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};

// One row of the panel's list: icon, title, subtitle, the clock while active and
// a chevron on a button that opens the target's page, then the timer button.
class MenuRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 48;

    // icon: the row's icon widget, taken over.
    MenuRow(QUuid target, QWidget *icon, QWidget *parent = nullptr);

    QUuid target() const { return m_target; }
    // A row given to another target as the list scrolls.
    void setTarget(QUuid target) { m_target = target; }
    void setTexts(const QString &title, const QString &subtitle);
    // Active: the target has the session; running: active and neither paused nor on a break.
    void setState(bool active, bool running);
    void setClock(const QString &text);

    bool isActive() const { return m_active; }
    bool isRunning() const { return m_running; }
    QString title() const { return m_titleText; }
    QString subtitle() const;
    QString clock() const;
    bool showsClock() const;
    QAbstractButton *openButton() const { return m_open; }
    RowTimerButton *timerButton() const { return m_timer; }
    QWidget *icon() const { return m_icon; }

Q_SIGNALS:
    void opened(QUuid target);
    void timerClicked(QUuid target);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateHelp();

    QUuid m_target;
    QString m_titleText;
    bool m_active = false;
    bool m_running = false;
    QAbstractButton *m_open;
    QWidget *m_icon;
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    TickText *m_clock;
    RowTimerButton *m_timer;
};

// The tray panel: an absence waiting on top, then the project list, one
// project's page or the Today page. 355 pixels wide; its height follows the
// content. Ticks once a second only while shown and a row's clock or the
// project page's total time counts.
class MenuPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 355;
    static constexpr int visibleRows = 6;
    // Rows built beyond each edge of the visible ones.
    static constexpr int rowMargin = 6;

    MenuPanel(Store &store, Defaults &defaults, std::function<void(QUuid)> openProject,
              std::function<void()> openToday, std::function<void()> openMain, QWidget *parent = nullptr);
    ~MenuPanel() override;

    // Closes the panel's window; the popup sets it. Hides the panel when unset.
    void setDismiss(std::function<void()> dismiss) { m_dismiss = std::move(dismiss); }
    // Quits the application; QCoreApplication::exit(0) when unset.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    // None: the list; Store::todayID: the Today page; else that project's page.
    std::optional<QUuid> page() const { return m_page; }
    void setPage(std::optional<QUuid> page);
    // What is shown: the list, Store::todayID or the shown project's id.
    std::optional<QUuid> shownPage() const { return m_shown; }

    // The projects that are not completed, most recently worked on first when recent.
    static QList<Project> projects(const QList<Project> &library, bool recent);
    QList<Project> projects() const;

    // List page
    QLabel *header() const { return m_header; }
    QToolButton *sortButton() const { return m_sort; }
    MenuRow *todayRow() const { return m_todayRow; }
    bool showsTodayRow() const;
    QLabel *emptyText() const { return m_empty; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The project rows built, in order: those in view plus a margin (and the one
    // holding the keyboard focus), placed as the list scrolls.
    QList<MenuRow *> rows() const;
    // A project's row while it is built; null otherwise.
    MenuRow *row(QUuid projectID) const { return m_rows.value(projectID); }
    // The number of projects the list holds.
    int projectCount() const { return int(m_projects.size()); }
    QPushButton *openMainButton() const { return m_openMain; }
    QPushButton *quitButton() const { return m_quitButton; }

    // Detail pages
    QPushButton *backButton() const;
    ElidedLabel *pageTitle() const { return m_pageTitle; }
    QLabel *pageProgressText() const { return m_pageProgress; }
    QProgressBar *progressBar() const { return m_progress; }
    TickText *totalTime() const { return m_total; }
    // The shown page's timer controls; null on the list.
    TimerControls *timerControls() const;
    TodayShares *todayShares() const { return m_shares; }
    QPushButton *openProjectButton() const { return m_openProject; }
    QPushButton *openTodayButton() const { return m_openToday; }

    AwayCard *awayCard() const { return m_away; }
    bool showsAway() const;
    // The panel's own second ticker (row clock, total time).
    QTimer *ticker() const { return m_ticker; }

Q_SIGNALS:
    // Esc on the list page: the popup closes.
    void escapeOnList();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildList();
    void buildProjectPage();
    void buildTodayPage();
    QPushButton *makeBackButton(QWidget *parent);
    void refresh();
    void refreshList(QList<Project> shown);
    void placeRows();
    void refreshProjectPage(const Project &project);
    void refreshTodayPage();
    void tick();
    void updateTicker();
    void dismissThen(const std::function<void()> &action);
    void rowTimer(QUuid target);

    Store &m_store;
    Defaults &m_defaults;
    std::function<void(QUuid)> m_openProjectAction;
    std::function<void()> m_openTodayAction;
    std::function<void()> m_openMainAction;
    std::function<void()> m_dismiss;
    std::function<void()> m_quit;
    std::optional<QUuid> m_page;
    std::optional<QUuid> m_shown;

    AwayCard *m_away;
    QFrame *m_awayDivider;

    QWidget *m_list;
    QLabel *m_header;
    QToolButton *m_sort;
    QActionGroup *m_sortGroup;
    MenuRow *m_todayRow;
    QFrame *m_todayDivider;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_rowHost;
    QList<Project> m_projects;
    QHash<QUuid, MenuRow *> m_rows;
    QPushButton *m_openMain;
    QPushButton *m_quitButton;

    QWidget *m_projectPage;
    QPushButton *m_projectBack;
    ProjectIcon *m_pageIcon;
    ElidedLabel *m_pageTitle;
    QLabel *m_pageProgress;
    QProgressBar *m_progress;
    RoundedPanel *m_projectCard;
    TimerControls *m_controls = nullptr;
    TickText *m_total;
    QPushButton *m_openProject;

    QWidget *m_todayPage;
    QPushButton *m_todayBack;
    RoundedPanel *m_todayCard;
    TimerControls *m_todayControls;
    TodayShares *m_shares;
    QPushButton *m_openToday;

    QTimer *m_ticker;
};
