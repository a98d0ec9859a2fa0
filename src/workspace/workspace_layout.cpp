// The columns, the detail page and the blank pages of the workspace.
#include "workspace.h"

#include "filled_button.h"
#include "blank_page.h"
#include "editor.h"
#include "ideas_view.h"
#include "list_header.h"
#include "lists_column.h"
#include "project_rail.h"
#include "recently_deleted_view.h"
#include "stats_view.h"
#include "colors.h"
#include "defaults.h"
#include "look.h"
#include "panel_tint.h"
#include "project_paper.h"
#include "route.h"
#include "store.h"
#include "symbols.h"
#include "today_view.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A splitter handle drawn as its 1-px line and grabbed 4 px either side of it: the splitter
// widens a handle by its contents margins and draws it over its neighbours.
class GrabHandle final : public QSplitterHandle {
public:
    static constexpr int reach = 4;
    using QSplitterHandle::QSplitterHandle;

protected:
    // In place of the handle's own, which keeps 2 px either side.
    void resizeEvent(QResizeEvent *event) override
    {
        // Calls the base of QSplitterHandle directly, since the handle's own version would set its
        // narrower margins again.
        QWidget::resizeEvent(event);
        // The orientation is the splitter's, so a horizontal one has a vertical line and needs its
        // margins left and right. With a handle width of 1 the grab area is 4 + 1 + 4 = 9 px wide.
        if (orientation() == Qt::Horizontal)
            setContentsMargins(reach, 0, reach, 0);
        else
            setContentsMargins(0, reach, 0, reach);
        // The mask limits painting to the thin line inside the margins, and this attribute keeps
        // mouse events coming for the whole widget despite it. Without it the margins could not be
        // grabbed.
        setAttribute(Qt::WA_MouseNoMask);
        setMask(QRegion(contentsRect()));
        // The margins lie over the neighbouring widgets, which would take the mouse there if they
        // were stacked above the handle.
        raise();
    }
};

class GrabSplitter final : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // QSplitter makes its handles through this virtual function, so the wider grab area needs no
    // setup where the splitter is used.
    QSplitterHandle *createHandle() override { return new GrabHandle(orientation(), this); }
};

constexpr int railWidth = 223;
constexpr int compactRailWidth = 62;
constexpr int statsWidth = 306;

// The orientation is that of the line itself: vertical between side-by-side columns, horizontal
// beneath a header.
QFrame *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    Look::setForeground(line, Color::system(SystemColor::separator));
    return line;
}

// A push button at the large control size, filled with the accent when prominent.
QPushButton *button(const QString &text, bool prominent, QWidget *parent)
{
    QString escaped = text;
    // Qt reads a single ampersand in a button's text as a shortcut marker and hides it; a doubled
    // one is drawn as one. "R&D" is passed on as "R&&D" and shows as "R&D".
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QPushButton *b = nullptr;
    if (prominent) {
        b = new FilledButton(escaped, parent);
        b->setDefault(true);
    } else {
        b = new QPushButton(escaped, parent);
    }
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

} // namespace

// Creates the parts that last as long as the workspace. The contents of the detail area and the
// statistics view come later, from refreshDetail() and refreshLayout(). The row runs rail,
// divider, splitter, divider, statistics panel, and only the splitter stretches.
void Workspace::buildLayout()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_rail = new ProjectRail(this, this);
    connect(m_rail, &ProjectRail::settingsRequested, this, &Workspace::settingsRequested);
    // The thin material: the window colour, semi-opaque.
    m_rail->setAutoFillBackground(true);
    m_railDivider = divider(Qt::Vertical, this);
    row->addWidget(m_rail);
    row->addWidget(m_railDivider);

    m_splitter = new GrabSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_listsColumn = new ListsColumn(this, m_splitter);
    m_listsColumn->setMinimumWidth(185);
    m_listsColumn->setMaximumWidth(280);
    m_detailArea = new QWidget(m_splitter);
    m_detailArea->setObjectName(QStringLiteral("detailArea"));
    m_detailArea->setMinimumWidth(320);
    m_detailLayout = new QVBoxLayout(m_detailArea);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    // Adding both explicitly fixes their order, and the index-based stretch factors below rely on
    // it: 0 is the lists column, 1 the detail area.
    m_splitter->addWidget(m_listsColumn);
    m_splitter->addWidget(m_detailArea);
    // Extra width goes to the detail area when the window grows, while the lists column keeps its
    // width within 185 to 280 px.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({222, 10000});
    row->addWidget(m_splitter, 1);
    projectPaper(m_listsColumn, std::nullopt, 0.075);
    projectPaper(m_detailArea, std::nullopt, 0.13);
    // The rail's colour is computed from the application palette and stored in its own palette, so
    // it has to be worked out again when the appearance changes. The selection and the detail page
    // are unaffected, so the full refresh() is not needed.
    connect(&Look::instance(), &Look::appearanceChanged, this, &Workspace::refreshLayout);

    m_statsDivider = divider(Qt::Vertical, this);
    m_statsPanel = new QWidget(this);
    m_statsPanel->setObjectName(QStringLiteral("statsPanel"));
    m_statsPanel->setFixedWidth(statsWidth);
    m_statsLayout = new QVBoxLayout(m_statsPanel);
    m_statsLayout->setContentsMargins(0, 0, 0, 0);
    m_statsLayout->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    auto *heading = new QLabel(QStringLiteral("Statistics"), m_statsPanel);
    heading->setFont(Look::font(13, QFont::DemiBold));
    auto *close = new QToolButton(m_statsPanel);
    close->setObjectName(QStringLiteral("closeStats"));
    close->setAutoRaise(true);
    close->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), Color::system(SystemColor::secondaryLabel)));
    Symbols::mark(close, QStringLiteral("xmark.circle.fill"));
    close->setToolTip(QStringLiteral("Close statistics"));
    close->setAccessibleName(QStringLiteral("Close statistics"));
    // Just clears the route's value; hiding the panel is left to refreshLayout(), which derives
    // its visibility from the route.
    connect(close, &QToolButton::clicked, this, [this] { m_route->setStats(std::nullopt); });
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(close);
    m_statsLayout->addLayout(header);
    m_statsLayout->addWidget(divider(Qt::Horizontal, m_statsPanel));
    panelTint(m_statsPanel, *m_defaults);
    row->addWidget(m_statsDivider);
    row->addWidget(m_statsPanel);
}

// Brings the columns, the statistics panel, the minimum size and the title in line with the
// settings and the route. It runs often, so width, palette, minimum size and title are compared
// first and written when they differ, which avoids needless relayouts and repeated titleChanged
// signals.
void Workspace::refreshLayout()
{
    const bool listOnly = setting("listOnly");
    const bool onProject = m_route->page() == Route::Page::project;
    const std::optional<Project> shown = project();
    const std::optional<QString> background = shown ? shown->background : std::nullopt;

    m_rail->setVisible(!listOnly);
    m_railDivider->setVisible(!listOnly);
    const int width = setting("compactProjects") ? compactRailWidth : railWidth;
    if (m_rail->minimumWidth() != width || m_rail->maximumWidth() != width)
        m_rail->setFixedWidth(width);
    QColor window = QApplication::palette().color(QPalette::Window);
    // Makes the colour translucent before the comparison, since the rail's palette holds the
    // translucent value from the last run; comparing the opaque colour would set the palette on
    // every refresh.
    window.setAlphaF(0.85f);
    if (m_rail->palette().color(QPalette::Window) != window) {
        QPalette material = m_rail->palette();
        material.setColor(QPalette::Window, window);
        m_rail->setPalette(material);
    }

    m_listsColumn->setVisible(!listOnly && !setting("hideLists") && onProject);
    m_rail->refresh();
    // Skipped while following a store edit that left the column's content as it was.
    if (!m_listsUnchanged)
        m_listsColumn->refresh();
    projectPaper(m_listsColumn, background, 0.075);
    // The detail area also hosts Today and Recently Deleted, which belong to no single project and
    // get no project background. The lists column is hidden on those pages, so it can keep its
    // own.
    projectPaper(m_detailArea, onProject ? background : std::nullopt, 0.13);

    const bool statsShown = onProject && m_route->stats().has_value();
    m_statsDivider->setVisible(statsShown);
    m_statsPanel->setVisible(statsShown);
    // The view outlives a closed panel: reopening it for the same project finds the same id and
    // reuses the view, while another project's id replaces it.
    if (statsShown && m_statsViewID != m_route->stats()) {
        if (m_statsView) {
            m_statsLayout->removeWidget(m_statsView);
            m_statsView->hide();
            m_statsView->deleteLater();
        }
        m_statsViewID = m_route->stats();
        m_statsView = new StatsView(m_store, m_defaults, *m_statsViewID, m_statsPanel);
        m_statsLayout->addWidget(m_statsView, 1);
        m_statsView->show();
    }

    // The minimum depends on the mode, the rail and the statistics panel, so it is recomputed
    // after each change to them.
    if (const QSize least = minimumContentSize(); minimumSize() != least)
        setMinimumSize(least);
    const QString text = title();
    if (windowTitle() != text) {
        setWindowTitle(text);
        Q_EMIT titleChanged(text);
    }
}

// Rebuilds the detail page when its key changes and otherwise leaves it alone, so an edit within
// the open list does not replace the editor in use.
void Workspace::refreshDetail()
{
    const Detail kind = detail();
    const std::optional<Project> shown = project();
    const std::optional<TodoList> current = list();
    // Pages that don't belong to one project or list keep a null id, so selecting another project
    // while on Today does not rebuild Today. The dereferences below hold because detail() derives
    // its result from the same project() and list().
    DetailKey key{kind, {}};
    if (kind == Detail::ideas || kind == Detail::firstList)
        key.id = shown->id;
    else if (kind == Detail::editor)
        key.id = current->id;
    // The pointer is tested too: it becomes null if the page is destroyed elsewhere, and the page
    // is then rebuilt under the same key.
    if (m_detailKey == key && m_detailPage) {
        // The same page: only the first-list title carries data of its own.
        if (kind == Detail::firstList) {
            // The key holds the project's id, not its name, so a rename keeps this page and its
            // title has to be updated in place.
            if (auto *page = qobject_cast<BlankPage *>(m_detailPage.data())) {
                const QString title = QStringLiteral("What\u2019s first for ") + Look::shownPart(shown->name) + QStringLiteral("?");
                if (page->title() != title)
                    page->setTitle(title);
            }
        }
        return;
    }
    m_detailKey = key;
    replaceDetail(makeDetail(kind, shown, current));
}

void Workspace::replaceDetail(QWidget *page)
{
    // The change can come from a button on the old page, such as New List, whose click handler is
    // still running. The page is therefore hidden at once and deleted later, from the event loop.
    if (m_detailPage) {
        m_detailLayout->removeWidget(m_detailPage);
        m_detailPage->hide();
        m_detailPage->deleteLater();
    }
    m_detailPage = page;
    m_detailLayout->addWidget(page, 1);
    page->show();
}

// Builds the page for a kind and parents it to the detail area. The caller must pass a project for
// ideas and firstList and a list for editor, since they are dereferenced unchecked;
// refreshDetail() passes values that match the kind.
QWidget *Workspace::makeDetail(Detail kind, const std::optional<Project> &shown, const std::optional<TodoList> &current)
{
    switch (kind) {
    case Detail::today: {
        // "Open list" on a card: that project's page with the list shown.
        return new TodayView(*m_store, *m_defaults, [this](QUuid projectID, QUuid listID) {
            openList(projectID, listID);
        }, nullptr, m_detailArea);
    }
    case Detail::deleted:
        return new RecentlyDeletedView(m_store, m_defaults, m_detailArea);
    case Detail::ideas:
        return new IdeasView(*m_store, shown->id, m_detailArea);
    case Detail::editor: {
        // Following a list changes the route, and since the editor's key is its list id, the next
        // refresh puts a new editor in place of this one.
        auto *editor = new Editor(*m_store, current->id, [this](QUuid listID) { follow(listID); }, false, m_detailArea);
        ListHeader::install(*editor);
        return editor;
    }
    // Listed by name instead of under a default, so a compiler can warn when Detail gains a value
    // that is not handled here.
    case Detail::firstList:
    case Detail::allDone:
    case Detail::firstProject:
        break;
    }
    return makeBlankPage(kind, shown);
}

BlankPage *Workspace::makeBlankPage(Detail kind, const std::optional<Project> &shown)
{
    auto *actions = new QWidget;
    BlankPage *page = nullptr;
    if (kind == Detail::firstList) {
        auto *column = new QVBoxLayout(actions);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        QPushButton *newList = button(QStringLiteral("New List"), true, actions);
        newList->setObjectName(QStringLiteral("newListButton"));
        connect(newList, &QPushButton::clicked, this, &Workspace::createList);
        column->addWidget(newList, 0, Qt::AlignHCenter);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const QString &title : {QStringLiteral("This week"), QStringLiteral("Bugs"), QStringLiteral("Someday")}) {
            QPushButton *b = button(title, false, actions);
            // The title is copied into the handler because the loop variable is gone by the time
            // of the click. The project is looked up at that moment too, and nothing happens if
            // none is shown.
            connect(b, &QPushButton::clicked, this, [this, title] {
                const std::optional<Project> current = project();
                if (!current)
                    return;
                // Unlike createList(), this need not set the page: firstList is chosen while the
                // route is already on the project page.
                m_route->setList(m_store->addList(current->id, title));
            });
            row->addWidget(b);
        }
        column->addLayout(row);
        // The wording must match the title composed in refreshDetail(), or the next refresh would
        // replace it.
        page = new BlankPage(QStringLiteral("What\u2019s first for ") + Look::shownPart(shown->name) + QStringLiteral("?"),
                             QStringLiteral("Start with a list. You can rename it, add a deadline or open it in its "
                                            "own window later."),
                             actions, m_detailArea);
        // allDone means that projects exist but all are completed and hidden. Turning
        // showCompleted on, as the first button below does, makes project() fall back to the first
        // completed one, and the page gives way to that project's content.
        page->setObjectName(QStringLiteral("firstListPage"));
    } else if (kind == Detail::allDone) {
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        QPushButton *showCompleted = button(QStringLiteral("Show Completed"), false, actions);
        connect(showCompleted, &QPushButton::clicked, this,
                [this] { m_defaults->set(QStringLiteral("showCompleted"), true); });
        QPushButton *newProject = button(QStringLiteral("New Project"), true, actions);
        connect(newProject, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
        row->addWidget(showCompleted);
        row->addWidget(newProject);
        page = new BlankPage(QStringLiteral("Every project is done"),
                             QStringLiteral("Start something new, or look back at what you finished."), actions,
                             m_detailArea);
        page->setObjectName(QStringLiteral("allDonePage"));
    } else {
        // Reached for firstProject, when the library holds no projects at all, so there is nothing
        // completed to offer and a single button is enough.
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        QPushButton *newProject = button(QStringLiteral("New Project"), true, actions);
        connect(newProject, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
        row->addWidget(newProject);
        page = new BlankPage(QStringLiteral("Create your first project"),
                             QStringLiteral("A project holds its lists, its ideas and the time you spend on it."),
                             actions, m_detailArea);
        page->setObjectName(QStringLiteral("firstProjectPage"));
    }
    return page;
}
