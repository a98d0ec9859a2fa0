/*
 * Shows the tray panel as one of three pages, the project list, a project's page or the Today
 * page, below a card that appears while the store has an away period. setPage() records the wanted
 * page in m_page; refresh() resolves it to m_shown, shows that page and fills it. Store edits, a
 * new day and three settings also lead to refresh(). placeRows() builds rows for the projects near
 * the visible part of the list and reuses them as it scrolls. Between refreshes, tick() updates
 * the running times once a second, and updateTicker() stops the timer when the shown page needs
 * none.
 */
#include "menu_panel.h"

#include "agenda.h"
#include "away_card.h"
#include "clock_text.h"
#include "defaults.h"
#include "duration_text.h"
#include "elided_label.h"
#include "look.h"
#include "project_icon.h"
#include "slim_scroller.h"
#include "store.h"
#include "symbols.h"
#include "tick_text.h"
#include "timer_controls.h"
#include "today_icon.h"
#include "today_shares.h"
#include "today_style.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString recentKey = QStringLiteral("menuRecent");
const QString showTodayKey = QStringLiteral("showToday");
const QString todayTimerKey = QStringLiteral("todayTimer");
constexpr int rowSpacing = 2;

DynamicColor secondary()
{
    return Color::system(SystemColor::secondaryLabel);
}

// The colour is resolved into the palette once, so it has to be set again when the appearance
// changes. The line is the connection's context object, which ends the connection when the line is
// deleted.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    auto apply = [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, Look::resolve(Color::system(SystemColor::separator), line));
        line->setPalette(palette);
    };
    apply();
    QObject::connect(&Look::instance(), &Look::appearanceChanged, line, apply);
    return line;
}

QString doneText(qint64 done, qint64 total)
{
    return QStringLiteral("%1 of %2 done").arg(done).arg(total);
}

// The accent colour on a flat button's text.
void accentText(QPushButton *button)
{
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    Look::setForeground(button, Color::kelvorBlue());
}

// A plain button the size of its label whose children take no clicks.
class RowOpenButton final : public QAbstractButton {
public:
    explicit RowOpenButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // The content is a layout of child widgets, so the size comes from that layout. Before one is
    // set the hint is invalid.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The children paint the content; the button itself adds nothing but the focus ring.
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Look::resolve(Color::kelvorBlue(), this), 2));
        // The inset of 1 keeps the 2 pixel pen inside the widget, where its outer half would
        // otherwise be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

} // namespace

RowTimerButton::RowTimerButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RowTimerButton::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    Symbols::mark(this, symbol);
    update();
}

QSize RowTimerButton::sizeHint() const
{
    // Symbols::side(17) is 21.25, rounded up to 22. The 4 extra pixels leave room for the focus
    // ring, so the button is 26 pixels square.
    const int side = int(std::ceil(Symbols::side(17))) + 4;
    return QSize(side, side);
}

void RowTimerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Look::resolve(Color::kelvorBlue(), this);
    if (isDown())
        color = color.darker(125);
    const double side = Symbols::side(17);
    Symbols::paint(&painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_symbol, color);
    if (hasFocus()) {
        painter.setPen(QPen(color, 1.5));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

MenuRow::MenuRow(QUuid target, QWidget *icon, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
    , m_open(new RowOpenButton(this))
    , m_icon(icon)
    , m_title(TodayStyle::fitted(13, QFont::Medium, Color::system(SystemColor::label), m_open))
    , m_subtitle(TodayStyle::fitted(10, QFont::Normal, secondary(), m_open))
    , m_clock(new TickText(12, QFont::Medium, Color::kelvorBlue(), m_open))
    , m_timer(new RowTimerButton(this))
{
    setObjectName(QStringLiteral("menuRow"));
    setFixedHeight(rowHeight);
    m_open->setObjectName(QStringLiteral("rowOpen"));
    m_timer->setObjectName(QStringLiteral("rowTimer"));
    m_clock->setObjectName(QStringLiteral("rowClock"));
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));

    // Takes ownership of the icon, which callers may pass without a parent.
    m_icon->setParent(m_open);
    auto *chevron = new SymbolView(QStringLiteral("chevron.right"), 10, m_open);
    chevron->setColor(Color::system(SystemColor::tertiaryLabel));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addStretch();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    auto *label = new QHBoxLayout(m_open);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(10);
    label->addWidget(m_icon);
    label->addLayout(texts, 1);
    label->addSpacing(4);
    label->addWidget(m_clock);
    label->addWidget(chevron);
    // Has to run after the label's widgets are in place, since it reaches just those that exist
    // now. Without it the texts and icon would take the clicks meant for m_open. m_timer is a
    // sibling of m_open, not a child, and keeps its own clicks.
    for (QWidget *child : m_open->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clock->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(10);
    layout->addWidget(m_open, 1);
    layout->addWidget(m_timer);

    // m_target is read at the time of the click, so a row that is given another project needs no
    // new connections.
    connect(m_open, &QAbstractButton::clicked, this, [this] { Q_EMIT opened(m_target); });
    connect(m_timer, &QAbstractButton::clicked, this, [this] { Q_EMIT timerClicked(m_target); });
    setState(false, false);
}

void MenuRow::setTexts(const QString &title, const QString &subtitle)
{
    if (title != m_titleText) {
        m_titleText = title;
        m_title->setText(title);
        m_open->setToolTip(Look::plainToolTip(QStringLiteral("Timer and details for ") + title));
        m_open->setAccessibleName(title);
        // The timer button's help contains the title, so it has to follow a new one.
        updateHelp();
    }
    if (subtitle != m_subtitle->text())
        m_subtitle->setText(subtitle);
}

void MenuRow::setState(bool active, bool running)
{
    const bool changed = active != m_active || running != m_running;
    m_active = active;
    // running describes the store's timer, which may belong to another row. setState(false, true)
    // therefore leaves this row with the play symbol.
    m_running = active && running;
    m_clock->setVisible(active);
    if (changed) {
        updateHelp();
        update();
    }
}

void MenuRow::updateHelp()
{
    m_timer->setSymbol(m_running ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill"));
    m_timer->setToolTip(Look::plainToolTip(m_running ? QStringLiteral("Pause") : QStringLiteral("Start working on ") + m_titleText));
    m_timer->setAccessibleName(m_running ? QStringLiteral("Pause ") + m_titleText
                                         : QStringLiteral("Start working on ") + m_titleText);
}

void MenuRow::setClock(const QString &text)
{
    m_clock->setText(text);
}

QString MenuRow::subtitle() const
{
    return m_subtitle->text();
}

QString MenuRow::clock() const
{
    return m_clock->text();
}

bool MenuRow::showsClock() const
{
    // isHidden() reports the row's own choice. isVisible() would also be false whenever the panel
    // is off screen.
    return !m_clock->isHidden();
}

void MenuRow::paintEvent(QPaintEvent *)
{
    // The active row alone has a background, also while its timer is paused.
    if (!m_active)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Look::resolve(Color::kelvorBlue().opacity(0.12), this));
    painter.drawPath(Look::continuousRoundedRect(QRectF(rect()), 9));
}

MenuPanel::MenuPanel(Store &store, Defaults &defaults, std::function<void(QUuid)> openProject,
                     std::function<void()> openToday, std::function<void()> openMain, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_openProjectAction(std::move(openProject))
    , m_openTodayAction(std::move(openToday))
    , m_openMainAction(std::move(openMain))
    , m_ticker(new QTimer(this))
{
    setObjectName(QStringLiteral("menuPanel"));
    setFixedWidth(panelWidth);
    setAutoFillBackground(true);
    m_ticker->setObjectName(QStringLiteral("panelTicker"));
    m_ticker->setInterval(1000);
    connect(m_ticker, &QTimer::timeout, this, &MenuPanel::tick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_away = new AwayCard(&store, this);
    m_away->setObjectName(QStringLiteral("awayCard"));
    m_awayDivider = divider(this);
    layout->addWidget(m_away);
    layout->addWidget(m_awayDivider);

    // The pages share one layout, and refresh() shows one of them at a time. All three must exist
    // before the first refresh(), which touches widgets on each.
    buildList();
    buildProjectPage();
    buildTodayPage();
    layout->addWidget(m_list);
    layout->addWidget(m_projectPage);
    layout->addWidget(m_todayPage);

    // A project's page follows its project; the list and Today pages every project.
    connect(&store, &Store::edited, this, [this](const Store::Edit &edit) {
        // Follows m_shown, the page on screen, rather than the requested one. With project A's
        // page open, an edit that names project B alone is passed over unless it is wide, concerns
        // the timer or is marked unassigned.
        const bool projectPage = m_shown && *m_shown != Store::todayID;
        if (edit.wide || edit.timer || edit.unassigned
            || (projectPage ? edit.projects.contains(*m_shown) : !edit.projects.isEmpty()))
            refresh();
    });
    // What is due today moves with the day.
    connect(&store, &Store::dayChanged, this, &MenuPanel::refresh);
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        // Other settings do not change what the panel lists, so they cause no refresh.
        if (key == recentKey || key == showTodayKey || key == todayTimerKey)
            refresh();
    });
    refresh();
}

MenuPanel::~MenuPanel() = default;

QPushButton *MenuPanel::makeBackButton(QWidget *parent)
{
    auto *back = new QPushButton(Symbols::icon(QStringLiteral("chevron.left"), Color::kelvorBlue()),
                                 QStringLiteral("All Projects"), parent);
    back->setObjectName(QStringLiteral("backButton"));
    Symbols::mark(back, QStringLiteral("chevron.left"));
    accentText(back);
    back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(back, &QPushButton::clicked, this, [this] { setPage(std::nullopt); });
    return back;
}

void MenuPanel::buildList()
{
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("listPage"));
    auto *layout = new QVBoxLayout(m_list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *headerRow = new QHBoxLayout;
    m_header = TodayStyle::label(QString(), 13, QFont::DemiBold, Color::system(SystemColor::label), m_list);
    m_header->setObjectName(QStringLiteral("progressHeader"));
    m_sort = new QToolButton(m_list);
    m_sort->setObjectName(QStringLiteral("sortProjects"));
    m_sort->setAutoRaise(true);
    m_sort->setPopupMode(QToolButton::InstantPopup);
    m_sort->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sort->setIcon(Symbols::icon(QStringLiteral("arrow.up.arrow.down")));
    Symbols::mark(m_sort, QStringLiteral("arrow.up.arrow.down"));
    m_sort->setToolTip(QStringLiteral("Sort projects"));
    m_sort->setAccessibleName(QStringLiteral("Sort projects"));
    auto *menu = new QMenu(m_sort);
    menu->setObjectName(QStringLiteral("sortMenu"));
    // refreshList() picks the checked action by its position in this group: recent has to stay at
    // 0 and the default order at 1.
    m_sortGroup = new QActionGroup(menu);
    m_sortGroup->setExclusive(true);
    QAction *recent = menu->addAction(QStringLiteral("Most recently worked on"));
    recent->setObjectName(QStringLiteral("sortRecent"));
    QAction *library = menu->addAction(QStringLiteral("Default order"));
    library->setObjectName(QStringLiteral("sortDefault"));
    for (QAction *action : {recent, library}) {
        action->setCheckable(true);
        m_sortGroup->addAction(action);
    }
    // triggered() fires for the user's choice but not for the setChecked() in refreshList(), so
    // the two do not loop. The handler just stores the setting; the list is sorted again when
    // Defaults reports the change.
    connect(recent, &QAction::triggered, this, [this] { m_defaults.set(recentKey, true); });
    connect(library, &QAction::triggered, this, [this] { m_defaults.set(recentKey, false); });
    m_sort->setMenu(menu);
    headerRow->addWidget(m_header);
    headerRow->addStretch();
    headerRow->addWidget(m_sort);
    layout->addLayout(headerRow);

    // This row is built once and stays outside m_rows, so placeRows() neither moves it nor gives
    // it to a project.
    m_todayRow = new MenuRow(Store::todayID, new TodayIcon(28), m_list);
    m_todayRow->setObjectName(QStringLiteral("todayRow"));
    m_todayDivider = divider(m_list);
    connect(m_todayRow, &MenuRow::opened, this, [this](QUuid id) { setPage(id); });
    connect(m_todayRow, &MenuRow::timerClicked, this, &MenuPanel::rowTimer);
    layout->addWidget(m_todayRow);
    layout->addWidget(m_todayDivider);

    m_empty = TodayStyle::label(QStringLiteral("Open Vantlo to create a project."), 13, QFont::Normal, secondary(), m_list);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    layout->addWidget(m_empty);

    m_scroll = new QScrollArea(m_list);
    m_scroll->setObjectName(QStringLiteral("projectScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows placed by hand at fixed pitch; only those near the visible area are built.
    m_rowHost = new QWidget;
    m_rowHost->setObjectName(QStringLiteral("projectRows"));
    m_rowHost->setAutoFillBackground(false);
    // The rows are not in a layout, so a new width of the host reaches them through eventFilter().
    m_rowHost->installEventFilter(this);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the host, which was created without a parent.
    m_scroll->setWidget(m_rowHost);
    slimScroller(m_rowHost);
    // Scrolling can bring in rows that do not exist yet. The tick() after placing them fills the
    // active row's clock at once instead of up to a second later.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        placeRows();
        tick();
    });
    layout->addWidget(m_scroll);

    layout->addWidget(divider(m_list));
    auto *footer = new QHBoxLayout;
    m_openMain = new QPushButton(QStringLiteral("Open Vantlo"), m_list);
    m_openMain->setObjectName(QStringLiteral("openVantlo"));
    m_quitButton = new QPushButton(QStringLiteral("Quit Vantlo"), m_list);
    m_quitButton->setObjectName(QStringLiteral("quitVantlo"));
    m_quitButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    footer->addWidget(m_openMain);
    footer->addStretch();
    footer->addWidget(m_quitButton);
    layout->addLayout(footer);
    connect(m_openMain, &QPushButton::clicked, this, [this] { dismissThen(m_openMainAction); });
    connect(m_quitButton, &QPushButton::clicked, this, [this] {
        if (m_quit)
            m_quit();
        else
            QCoreApplication::exit(0); // quit() would let a window that refuses to close keep it running
    });
}

void MenuPanel::buildProjectPage()
{
    m_projectPage = new QWidget(this);
    m_projectPage->setObjectName(QStringLiteral("projectPage"));
    auto *layout = new QVBoxLayout(m_projectPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_projectBack = makeBackButton(m_projectPage);
    layout->addWidget(m_projectBack);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_pageIcon = new ProjectIcon(m_projectPage);
    m_pageIcon->setSize(44);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_pageTitle = TodayStyle::fitted(15, QFont::DemiBold, Color::system(SystemColor::label), m_projectPage, 2);
    m_pageTitle->setObjectName(QStringLiteral("pageTitle"));
    m_pageProgress = TodayStyle::label(QString(), 13, QFont::Normal, secondary(), m_projectPage);
    m_pageProgress->setObjectName(QStringLiteral("pageProgress"));
    texts->addWidget(m_pageTitle);
    texts->addWidget(m_pageProgress);
    header->addWidget(m_pageIcon, 0, Qt::AlignVCenter);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    m_progress = new QProgressBar(m_projectPage);
    m_progress->setObjectName(QStringLiteral("pageProgressBar"));
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    layout->addWidget(m_progress);

    m_projectCard = new RoundedPanel(12, m_projectPage);
    m_projectCard->setObjectName(QStringLiteral("timerCard"));
    m_projectCard->setFills({Color::kelvorBlue().opacity(0.09)});
    // The card starts empty: refresh() adds the timer controls to this layout once a project is
    // shown.
    auto *card = new QVBoxLayout(m_projectCard);
    card->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_projectCard);

    auto *total = new QHBoxLayout;
    total->addWidget(TodayStyle::label(QStringLiteral("Total time"), 13, QFont::Normal,
                                       Color::system(SystemColor::label), m_projectPage));
    total->addStretch();
    m_total = new TickText(13, QFont::Normal, Color::system(SystemColor::label), m_projectPage);
    m_total->setObjectName(QStringLiteral("totalTime"));
    total->addWidget(m_total);
    layout->addLayout(total);

    layout->addWidget(divider(m_projectPage));
    m_openProject = new QPushButton(QStringLiteral("Open in Vantlo"), m_projectPage);
    m_openProject->setObjectName(QStringLiteral("openInVantlo"));
    m_openProject->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_openProject);
    connect(m_openProject, &QPushButton::clicked, this, [this] {
        if (!m_shown || *m_shown == Store::todayID)
            return;
        // Copied before the panel is dismissed: hiding it returns to the list, which clears
        // m_shown before the action runs.
        const QUuid id = *m_shown;
        dismissThen([this, id] {
            if (m_openProjectAction)
                m_openProjectAction(id);
        });
    });
}

void MenuPanel::buildTodayPage()
{
    m_todayPage = new QWidget(this);
    m_todayPage->setObjectName(QStringLiteral("todayPage"));
    auto *layout = new QVBoxLayout(m_todayPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_todayBack = makeBackButton(m_todayPage);
    layout->addWidget(m_todayBack);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(
        TodayStyle::label(QStringLiteral("Today"), 15, QFont::DemiBold, Color::system(SystemColor::label), m_todayPage));
    QLabel *explain = TodayStyle::label(QStringLiteral("Time is split between projects by the tasks you complete."),
                                        13, QFont::Normal, secondary(), m_todayPage);
    explain->setWordWrap(true);
    texts->addWidget(explain);
    header->addWidget(new TodayIcon(44, m_todayPage), 0, Qt::AlignVCenter);
    header->addLayout(texts, 1);
    layout->addLayout(header);

    m_todayCard = new RoundedPanel(12, m_todayPage);
    m_todayCard->setObjectName(QStringLiteral("todayTimerCard"));
    m_todayCard->setFills({Color::kelvorBlue().opacity(0.09)});
    auto *card = new QVBoxLayout(m_todayCard);
    card->setContentsMargins(12, 12, 12, 12);
    // Today's target does not change, so these controls are built once, unlike the project page's.
    m_todayControls = new TimerControls(m_store, m_defaults, Store::todayID, m_todayCard);
    card->addWidget(m_todayControls);
    layout->addWidget(m_todayCard);

    m_shares = new TodayShares(m_store, m_todayPage);
    layout->addWidget(m_shares);
    layout->addWidget(divider(m_todayPage));
    m_openToday = new QPushButton(QStringLiteral("Open Today"), m_todayPage);
    m_openToday->setObjectName(QStringLiteral("openToday"));
    m_openToday->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_openToday);
    connect(m_openToday, &QPushButton::clicked, this, [this] { dismissThen(m_openTodayAction); });
}

QList<Project> MenuPanel::projects(const QList<Project> &library, bool recent)
{
    QList<Project> shown;
    shown.reserve(library.size());
    for (const Project &project : library) {
        // Completed projects are left out here, so the list, the header's totals and the page
        // lookup in refresh() work on open projects alone.
        if (!project.isCompleted)
            shown.append(project);
    }
    if (recent) {
        // Projects with a date come first, newest first. Those without one compare as equal, and
        // the stable sort leaves them in library order: A (none), B (10), C (20), D (none) becomes
        // C, B, A, D.
        std::stable_sort(shown.begin(), shown.end(), [](const Project &a, const Project &b) {
            return a.lastWorkedAt && (!b.lastWorkedAt || *a.lastWorkedAt > *b.lastWorkedAt);
        });
    }
    return shown;
}

QList<Project> MenuPanel::projects() const
{
    return projects(m_store.committed().projects, m_defaults.boolean(recentKey));
}

bool MenuPanel::showsTodayRow() const
{
    return !m_todayRow->isHidden();
}

QList<MenuRow *> MenuPanel::rows() const
{
    QList<MenuRow *> shown = m_rows.values();
    // The hash has no order of its own, so the rows are put in screen order by their position.
    std::sort(shown.begin(), shown.end(), [](const MenuRow *a, const MenuRow *b) { return a->y() < b->y(); });
    return shown;
}

QPushButton *MenuPanel::backButton() const
{
    // An empty m_shown equals no id, so the list falls through both tests and yields null.
    if (m_shown == Store::todayID)
        return m_todayBack;
    return m_shown ? m_projectBack : nullptr;
}

TimerControls *MenuPanel::timerControls() const
{
    if (m_shown == Store::todayID)
        return m_todayControls;
    return m_shown ? m_controls : nullptr;
}

bool MenuPanel::showsAway() const
{
    return !m_away->isHidden();
}

void MenuPanel::setPage(std::optional<QUuid> page)
{
    if (page == m_page)
        return;
    // Holds the request, which refresh() may not be able to meet. Returning early for the same
    // page spares a refresh.
    m_page = page;
    refresh();
}

void MenuPanel::refresh()
{
    const bool away = m_store.awayPeriod().has_value();
    m_away->setVisible(away);
    m_awayDivider->setVisible(away);

    const QList<Project> shown = projects();
    std::optional<QUuid> page;
    const Project *project = nullptr;
    // A requested project that is completed or gone is not found in shown. page then stays empty
    // and the list appears, while m_page keeps the id, so the project's page comes back if the
    // project is open again at a later refresh.
    if (m_page == Store::todayID) {
        page = Store::todayID;
    } else if (m_page) {
        for (const Project &candidate : shown) {
            if (candidate.id == *m_page) {
                // Points into shown, which therefore has to stay unchanged until
                // refreshProjectPage() has used it.
                project = &candidate;
                page = candidate.id;
                break;
            }
        }
    }
    // Compared before m_shown is overwritten, as both the new controls and the focus depend on the
    // difference.
    const bool pageChanged = page != m_shown;
    m_shown = page;
    if (pageChanged && project) {
        // The timer card follows one target: a new project gets new controls.
        delete m_controls;
        // The old controls were deleted just before, so m_controls must be set again before
        // anything reads it. Going back to the list leaves them in the hidden card; opening a
        // project from there builds a fresh set, even for the same project.
        m_controls = new TimerControls(m_store, m_defaults, project->id, m_projectCard);
        m_projectCard->layout()->addWidget(m_controls);
    }

    // The three conditions exclude each other: no page, a project that was found, or Today.
    m_list->setVisible(!page);
    m_projectPage->setVisible(project != nullptr);
    m_todayPage->setVisible(page == Store::todayID);
    // The project rows are built while the panel is seen (showing it refreshes): a library
    // of many projects does not build them all at start-up.
    if (!page && isVisible())
        refreshList(shown);
    else if (project)
        refreshProjectPage(*project);
    if (pageChanged) {
        // The keyboard stays in the panel when the page holding it hides.
        if (!focusWidget() || !focusWidget()->isVisibleTo(this))
            setFocus(Qt::OtherFocusReason);
    }
    // Comes after m_shown is settled, since the page decides whether the ticker is needed.
    updateTicker();
    // On its own (as in a test), the height follows the content; in the popup its layout does.
    if (isWindow())
        adjustSize();
}

void MenuPanel::refreshList(QList<Project> shown)
{
    qint64 done = 0;
    qint64 open = 0;
    for (const Project &project : shown) {
        done += project.doneCount();
        open += project.remainingCount();
    }
    // With 3 tasks done and 5 remaining over all open projects this reads 3 of 8 done.
    const QString header = doneText(done, done + open);
    if (m_header->text() != header)
        m_header->setText(header);
    const bool recent = m_defaults.boolean(recentKey);
    m_sort->setText(recent ? QStringLiteral("Recent") : QStringLiteral("Default"));
    m_sortGroup->actions().at(recent ? 0 : 1)->setChecked(true);

    const std::optional<QUuid> active = m_store.activeProjectID();
    // A paused timer or a break keeps its active project but does not count as running.
    const bool running = active && !m_store.isPaused() && !m_store.breakUntil();
    // Both settings are needed for the row, except while Today's own timer is active: then the row
    // shows regardless, so that the timer can still be seen and paused from the list.
    const bool today = (m_defaults.boolean(showTodayKey) && m_defaults.boolean(todayTimerKey)) || active == Store::todayID;
    m_todayRow->setVisible(today);
    m_todayDivider->setVisible(today);
    if (today) {
        const int due = Agenda(shown, m_store.now(), m_store.timeZone()).openCount();
        m_todayRow->setTexts(QStringLiteral("Today"),
                             due == 1 ? QStringLiteral("1 task due") : QStringLiteral("%1 tasks due").arg(due));
        m_todayRow->setState(active == Store::todayID, running);
    }

    // The totals and the agenda have read shown by now, and from here on it is empty. m_projects
    // has to be set before the host is resized, because that resize can call placeRows() through
    // the event filter.
    m_projects = std::move(shown);
    const int count = int(m_projects.size());
    const int pitch = MenuRow::rowHeight + rowSpacing;
    // There is no gap below the last row: three rows take three pitches less the spacing of 2.
    m_rowHost->setFixedHeight(count > 0 ? count * pitch - rowSpacing : 0);
    // Up to visibleRows projects fit without scrolling; beyond that the height stays and the list
    // scrolls.
    m_scroll->setFixedHeight(std::min(count, int(visibleRows)) * pitch);
    m_scroll->setVisible(count > 0);
    m_empty->setVisible(count == 0);
    placeRows();
    tick();
}

void MenuPanel::placeRows()
{
    const int pitch = MenuRow::rowHeight + rowSpacing;
    const int count = int(m_projects.size());
    const int top = m_scroll->verticalScrollBar()->value();
    // The viewport may not have its final height before the first layout, so at least visibleRows
    // rows are assumed.
    const int seen = std::max(m_scroll->viewport()->height(), int(visibleRows) * pitch);
    // Scrolled to the top of row 10, the range starts rowMargin rows above it, but not before row
    // 0. Without projects last is -1, so the range is empty.
    const int first = std::max(0, top / pitch - rowMargin);
    const int last = std::min(count - 1, (top + seen) / pitch + rowMargin);

    // The row holding the keyboard focus stays built wherever it is.
    QWidget *focus = QApplication::focusWidget();
    std::optional<QUuid> focused;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (focus && it.value()->isAncestorOf(focus))
            focused = it.key();
    }
    QList<int> indices;
    for (int i = first; i <= last; ++i)
        indices.append(i);
    if (focused) {
        const auto at = std::find_if(m_projects.cbegin(), m_projects.cend(),
                                     [&](const Project &project) { return project.id == *focused; });
        const int index = int(at - m_projects.cbegin());
        // A focused row outside the range is added to it. If its project has left the list, the
        // search ends at cend() and the row becomes free for another project.
        if (at != m_projects.cend() && (index < first || index > last))
            indices.append(index);
    }

    // Rows of projects that stay keep their target; the others are given to the newcomers.
    QHash<QUuid, MenuRow *> kept;
    // Rows are claimed by project before any is handed out. In a single pass, a newcomer early in
    // the list could take the row of a project further down and force both to be filled again.
    for (int i : indices) {
        if (MenuRow *row = m_rows.take(m_projects[i].id))
            kept.insert(m_projects[i].id, row);
    }
    // What is left in m_rows belongs to projects outside the range.
    QList<MenuRow *> spare = m_rows.values();
    m_rows = kept;

    const std::optional<QUuid> active = m_store.activeProjectID();
    const bool running = active && !m_store.isPaused() && !m_store.breakUntil();
    const int width = m_rowHost->width();
    // The tab order is chained from here: the Today row's timer, then the open and timer button of
    // each placed row, then the Open Vantlo button.
    QWidget *previous = m_todayRow->timerButton();
    for (int i : indices) {
        const Project &project = m_projects[i];
        MenuRow *row = m_rows.value(project.id);
        if (!row && !spare.isEmpty()) {
            row = spare.takeLast();
            row->setTarget(project.id);
            // The cast holds because the rows in m_rows are created below with a ProjectIcon; the
            // Today row, whose icon is a TodayIcon, is not among them.
            static_cast<ProjectIcon *>(row->icon())->setProject(project);
            m_rows.insert(project.id, row);
        } else if (!row) {
            // Reached when no spare row is left, as on the first fill. The signals are connected
            // here once and stay connected when the row is reused.
            row = new MenuRow(project.id, new ProjectIcon(project, 28), m_rowHost);
            connect(row, &MenuRow::opened, this, [this](QUuid id) { setPage(id); });
            connect(row, &MenuRow::timerClicked, this, &MenuPanel::rowTimer);
            m_rows.insert(project.id, row);
        } else {
            // The project is the same, but its data may have been edited since.
            static_cast<ProjectIcon *>(row->icon())->setProject(project);
        }
        const int projectDone = project.doneCount();
        row->setTexts(project.name,
                      QStringLiteral("%1 of %2 done").arg(projectDone).arg(projectDone + project.remainingCount()));
        // running is shared by all rows, and setState() applies it to the active one alone.
        row->setState(active == project.id, running);
        // The position follows from the index in m_projects, not from the order of creation: index
        // 3 starts at three pitches.
        const QRect place(0, i * pitch, width, MenuRow::rowHeight);
        if (row->geometry() != place)
            row->setGeometry(place);
        // A widget created under a parent that is already visible stays hidden until it is shown.
        if (row->isHidden())
            row->show();
        // Tab walks the rows in their order.
        QWidget::setTabOrder(previous, row->openButton());
        QWidget::setTabOrder(row->openButton(), row->timerButton());
        previous = row->timerButton();
    }
    QWidget::setTabOrder(previous, m_openMain);
    // Spare rows that no newcomer took are deleted, so the number of rows follows the range and
    // not the library.
    qDeleteAll(spare);
}

void MenuPanel::refreshProjectPage(const Project &project)
{
    m_pageIcon->setProject(project);
    if (m_pageTitle->text() != project.name)
        m_pageTitle->setText(project.name);
    const int done = project.doneCount();
    const int total = done + project.remainingCount();
    const QString progress = doneText(done, total);
    if (m_pageProgress->text() != progress)
        m_pageProgress->setText(progress);
    // A project without tasks gets the range 0 to 1 and an empty bar; a range of 0 to 0 would turn
    // QProgressBar into a busy indicator.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
    tick();
}

void MenuPanel::tick()
{
    const Instant now = m_store.now();
    if (!m_shown) {
        const std::optional<QUuid> active = m_store.activeProjectID();
        // The active project's row may be out of range or not built, in which case the lookup
        // gives null and there is no clock to write.
        MenuRow *row = !active ? nullptr : *active == Store::todayID ? m_todayRow : m_rows.value(*active);
        if (!row || row->isHidden())
            return;
        Seconds seconds;
        // During a break the clock counts down and is rounded up, so 0.2 seconds left still reads
        // as 1. Otherwise it counts the session up.
        if (const auto until = m_store.breakUntil())
            seconds = std::ceil(*until - now);
        else
            seconds = m_store.sessionElapsed(now);
        row->setClock(clockText(seconds));
    } else if (*m_shown != Store::todayID) {
        // The Today page has no time label of this panel's to update, so it is left out here and
        // gets no ticker.
        m_total->setText(durationText(m_store.elapsed(*m_shown, now)));
    }
}

void MenuPanel::updateTicker()
{
    // Only while shown, and only for a counting row clock or the project page's total.
    bool counting = false;
    if (isVisible()) {
        // A paused timer counts as well, since its row still shows a clock.
        if (!m_shown)
            counting = m_store.activeProjectID().has_value();
        else
            counting = *m_shown != Store::todayID;
    }
    // Starting a running QTimer restarts its interval, so frequent refreshes would keep pushing
    // the next tick back.
    if (counting && !m_ticker->isActive())
        m_ticker->start();
    else if (!counting)
        m_ticker->stop();
}

void MenuPanel::rowTimer(QUuid target)
{
    // Read from the store at the click rather than from the row's picture. A target that is
    // paused, on a break or not active is started.
    const bool running = m_store.activeProjectID() == target && !m_store.isPaused() && !m_store.breakUntil();
    if (running)
        m_store.pauseTimer();
    else
        m_store.startTimer(target);
}

void MenuPanel::dismissThen(const std::function<void()> &action)
{
    // The panel goes before the action runs, so it is out of the way when a window opens. Without
    // a dismiss callback it hides itself, and an empty action is skipped.
    if (m_dismiss)
        m_dismiss();
    else
        hide();
    if (action)
        action();
}

void MenuPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape works in two steps: from a page it goes back to the list, and on the list it is
        // reported for the owner to handle. With a modifier held it is left to the base class.
        if (m_page) {
            setPage(std::nullopt);
        } else {
            Q_EMIT escapeOnList();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MenuPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The rows take their width from the host, so they are placed again whenever it is resized.
    // The event itself is passed on.
    if (watched == m_rowHost && event->type() == QEvent::Resize)
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void MenuPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list is not built while the panel is hidden, so this fills it and starts the ticker if
    // something counts.
    refresh();
}

void MenuPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopped here directly, because setPage() returns early when the list was already showing and
    // then reaches no updateTicker().
    m_ticker->stop();
    // The next opening starts on the list.
    setPage(std::nullopt);
}
