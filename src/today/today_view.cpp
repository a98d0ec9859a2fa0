/*
 * Builds the Today page once and then keeps filling the same widgets from the store. Changes in
 * the store, the defaults or the task appearance go through changed(), which does nothing while
 * the page is hidden; showEvent() makes up for that with a full refresh(). While visible, a
 * single-shot timer also refreshes near the start of each minute and is armed again each time.
 * Clicks go to the store, and their result comes back as an edit. Due cards live in one hash by
 * list id, shared by the three sections, so a card can outlast many refreshes.
 */
#include "today_view.h"

#include "filled_button.h"
#include "click_tracker.h"
#include "completion_sound.h"
#include "date_text.h"
#include "defaults.h"
#include "due_card.h"
#include "duration_text.h"
#include "look.h"
#include "slim_scroller.h"
#include "store.h"
#include "symbols.h"
#include "task_appearance.h"
#include "timer_controls.h"
#include "today_shares.h"
#include "tick_text.h"
#include "today_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double headlinePixels = 13;
constexpr double calloutPixels = 12;
constexpr double bodyPixels = 13;
constexpr int columnWidth = 720;

const DynamicColor &secondary()
{
    return Color::system(SystemColor::secondaryLabel);
}

} // namespace

// The build methods create the widgets refresh() writes to, so they have to run before it. The
// last call is refresh() and not changed(), as the page is not visible yet and changed() would
// leave it empty.
TodayView::TodayView(Store &store, Defaults &defaults, OpenList open, CompletionSound *sound, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_open(std::move(open))
    , m_sound(sound)
    , m_appearance(new TaskAppearance(defaults, this))
    , m_scroll(new QScrollArea(this))
    , m_minute(new QTimer(this))
{
    setObjectName(QStringLiteral("todayView"));
    m_minute->setObjectName(QStringLiteral("minuteTimer"));
    // Each wait is worked out from the current time by armMinute(), so a repeating timer would not
    // do.
    m_minute->setSingleShot(true);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("todayPage"));
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget(page);
    columnWidget->setObjectName(QStringLiteral("todayColumn"));
    columnWidget->setMaximumWidth(columnWidth);
    // The column grows to its maximum first and the stretches share what is left: a page 1000 wide
    // gives a column of 720 with 140 on either side.
    centring->addStretch(0);
    centring->addWidget(columnWidget, 1);
    centring->addStretch(0);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(26, 20, 26, 20);
    column->setSpacing(24);

    buildHeader(column);
    buildTimerCard(column);
    buildSections(column);
    column->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("todayScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the viewport, which lets texts wrap and elide; there is no
    // horizontal scrolling to reach anything wider.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(page);
    // The host's background (the detail area's paper) shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the page's background filling on.
    page->setAutoFillBackground(false);
    slimScroller(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    connect(m_minute, &QTimer::timeout, this, [this] {
        refresh();
        armMinute();
    });
    // Due lists, tasks done today, time worked and the timer card: every change but
    // one of ideas or of Recently Deleted alone.
    connect(&m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        // This vetoes just the project part of the test below. An edit naming a project and an
        // idea but no list is skipped, unless it also touches the timer, the sessions or the
        // unassigned time.
        const bool ideasOnly = !edit.ideas.isEmpty() && edit.lists.isEmpty();
        if (edit.wide || edit.timer || edit.unassigned || !edit.lists.isEmpty() || !edit.sessions.isEmpty()
            || (!edit.projects.isEmpty() && !ideasOnly))
            changed();
    });
    connect(&m_store, &Store::dayChanged, this, &TodayView::changed);
    // Other keys need no refresh from here: the look of tasks reports through m_appearance, and
    // the sound setting is read at the click.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("todayTimer"))
            changed();
    });
    connect(m_appearance, &TaskAppearance::changed, this, &TodayView::changed);
    refresh();
}

TodayView::~TodayView() = default;

// Lays out the fixed title and three texts that start empty; refreshHeader() fills them.
void TodayView::buildHeader(QVBoxLayout *column)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("todayHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto *left = new QVBoxLayout;
    left->setSpacing(3);
    QLabel *title = TodayStyle::label(QStringLiteral("Today"), 25, QFont::Bold, Color::system(SystemColor::label), header);
    title->setObjectName(QStringLiteral("todayTitle"));
    m_date = TodayStyle::label(QString(), bodyPixels, QFont::Normal, secondary(), header);
    m_date->setObjectName(QStringLiteral("todayDate"));
    left->addWidget(title);
    left->addWidget(m_date);

    auto *right = new QVBoxLayout;
    right->setSpacing(3);
    // Their texts change with the clock: no relayout of the page for a new text.
    m_worked = new TickText(calloutPixels, QFont::Normal, secondary(), header);
    m_worked->setObjectName(QStringLiteral("todayWorked"));
    m_done = new TickText(calloutPixels, QFont::Normal, secondary(), header);
    m_done->setObjectName(QStringLiteral("todayDone"));
    m_worked->setAlignment(Qt::AlignTrailing);
    m_done->setAlignment(Qt::AlignTrailing);
    right->addSpacing(10); // in line with the date under the larger title
    right->addWidget(m_worked, 0, Qt::AlignTrailing);
    right->addWidget(m_done, 0, Qt::AlignTrailing);

    row->addLayout(left);
    row->addStretch(1);
    row->addLayout(right);
    column->addWidget(header);
}

// Stacks three blocks in one panel. refreshTimerCard() shows either the running or the idle block,
// and the unassigned block independently of both.
void TodayView::buildTimerCard(QVBoxLayout *column)
{
    m_card = new RoundedPanel(12);
    m_card->setObjectName(QStringLiteral("todayTimerCard"));
    m_card->setFills({Color::kelvorBlue().opacity(0.08)});
    auto *stack = new QVBoxLayout(m_card);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(14);

    m_running = new QWidget(m_card);
    m_running->setObjectName(QStringLiteral("todayRunning"));
    auto *running = new QVBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(14);
    // These controls have a Start button of their own, for when their target lacks the session.
    // Here the whole block is hidden in that case, and m_startToday takes its place.
    m_controls = new TimerControls(m_store, m_defaults, Store::todayID, m_running);
    m_shares = new TodayShares(m_store, m_running);
    running->addWidget(m_controls);
    running->addWidget(m_shares);
    stack->addWidget(m_running);

    m_idle = new QWidget(m_card);
    m_idle->setObjectName(QStringLiteral("todayIdle"));
    auto *idle = new QHBoxLayout(m_idle);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(TodayStyle::label(QStringLiteral("Work through today"), headlinePixels, QFont::DemiBold,
                                       Color::system(SystemColor::label), m_idle));
    QLabel *explain = TodayStyle::label(
        QStringLiteral("One timer for everything. Each task you complete sends the time spent to its project."),
        bodyPixels, QFont::Normal, secondary(), m_idle);
    explain->setWordWrap(true);
    texts->addWidget(explain);
    idle->addLayout(texts, 1);
    m_startToday = new FilledButton(QStringLiteral("play.fill"), QStringLiteral("Start"), m_idle);
    m_startToday->setObjectName(QStringLiteral("startToday"));
    TodayStyle::makeProminent(m_startToday);
    idle->addWidget(m_startToday, 0, Qt::AlignVCenter);
    stack->addWidget(m_idle);
    connect(m_startToday, &QPushButton::clicked, this, [this] { m_store.startTimer(Store::todayID); });

    m_unassigned = new QWidget(m_card);
    m_unassigned->setObjectName(QStringLiteral("todayUnassigned"));
    auto *unassigned = new QVBoxLayout(m_unassigned);
    unassigned->setContentsMargins(0, 0, 0, 0);
    unassigned->setSpacing(14);
    auto *divider = new QFrame(m_unassigned);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    Look::setForeground(divider, Color::system(SystemColor::separator));
    unassigned->addWidget(divider);
    auto *line = new QHBoxLayout;
    m_unassignedText =
        TodayStyle::label(QString(), bodyPixels, QFont::Normal, Color::system(SystemColor::label), m_unassigned);
    m_unassignedText->setObjectName(QStringLiteral("unassignedText"));
    line->addWidget(m_unassignedText);
    line->addStretch(1);
    m_give = new QPushButton(QStringLiteral("Give to Project"), m_unassigned);
    m_give->setObjectName(QStringLiteral("giveToProject"));
    m_giveMenu = new QMenu(m_give);
    m_giveMenu->setObjectName(QStringLiteral("giveMenu"));
    m_give->setMenu(m_giveMenu);
    // Filled just before it opens, so the menu lists the projects as they are then and refreshes
    // need not keep it up to date.
    connect(m_giveMenu, &QMenu::aboutToShow, this, &TodayView::fillGiveMenu);
    m_discard = new QPushButton(QStringLiteral("Discard"), m_unassigned);
    m_discard->setObjectName(QStringLiteral("discardUnassigned"));
    // Settles the time without naming a project; an entry of the menu passes a project's id to the
    // same call.
    connect(m_discard, &QPushButton::clicked, this, [this] { m_store.settleUnassigned(std::nullopt); });
    line->addWidget(m_give);
    line->addWidget(m_discard);
    unassigned->addLayout(line);
    stack->addWidget(m_unassigned);

    column->addWidget(m_card);
}

// Creates the empty-state text and three sections without cards. All four exist from the start,
// and refreshSections() only hides or shows them.
void TodayView::buildSections(QVBoxLayout *column)
{
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("todayEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 12, 0, 12);
    empty->setSpacing(6);
    empty->addWidget(TodayStyle::label(QStringLiteral("Nothing due this week"), headlinePixels, QFont::DemiBold,
                                       Color::system(SystemColor::label), m_empty));
    QLabel *hint = TodayStyle::label(
        QStringLiteral("Add a deadline to a list with its calendar button and it shows up here."), bodyPixels,
        QFont::Normal, secondary(), m_empty);
    hint->setWordWrap(true);
    empty->addWidget(hint);
    column->addWidget(m_empty);

    // The widgets are made without a parent; adding them to the column, whose layout is already
    // installed, gives them one.
    const auto make = [column](Section &section, const QString &name, const QString &title, const DynamicColor &color) {
        section.widget = new QWidget;
        section.widget->setObjectName(name);
        section.color = color;
        auto *stack = new QVBoxLayout(section.widget);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(10);
        section.title = TodayStyle::label(title, headlinePixels, QFont::DemiBold, color, section.widget);
        section.title->setObjectName(QStringLiteral("sectionTitle"));
        stack->addWidget(section.title);
        // Cards get a layout of their own under the title, so the first card is at index 0 and
        // arranging them cannot displace the title.
        section.cards = new QVBoxLayout;
        section.cards->setContentsMargins(0, 0, 0, 0);
        section.cards->setSpacing(10);
        stack->addLayout(section.cards);
        column->addWidget(section.widget);
    };
    // The order of these calls is the order on the page.
    make(m_overdue, QStringLiteral("overdue"), QStringLiteral("Overdue"), Color::system(SystemColor::red));
    make(m_today, QStringLiteral("today"), QStringLiteral("Due today"), Color::kelvorBlue());
    make(m_upcoming, QStringLiteral("upcoming"), QStringLiteral("Next 7 days"), secondary());
}

// The names are those given to the section widgets in buildSections(); any other name gives null.
QWidget *TodayView::section(const QString &name) const
{
    if (name == QLatin1String("overdue"))
        return m_overdue.widget;
    if (name == QLatin1String("today"))
        return m_today.widget;
    if (name == QLatin1String("upcoming"))
        return m_upcoming.widget;
    return nullptr;
}

// Reads the cards from the section's layout and not from the hash, which has no order, so they
// come as displayed. An unknown name gives an empty list.
QList<DueCard *> TodayView::cards(const QString &name) const
{
    const Section *s = name == QLatin1String("overdue") ? &m_overdue
                       : name == QLatin1String("today") ? &m_today
                       : name == QLatin1String("upcoming") ? &m_upcoming
                                                            : nullptr;
    QList<DueCard *> result;
    if (!s)
        return result;
    for (int i = 0; i < s->cards->count(); ++i) {
        // An item that holds no widget, or one of another type, casts to null and is passed over.
        if (auto *card = qobject_cast<DueCard *>(s->cards->itemAt(i)->widget()))
            result.append(card);
    }
    return result;
}

// Works on the difference in calendar days, not in hours. A day 3 ahead gives its weekday name,
// one 5 back gives month and day, since a weekday alone would not tell which week is meant. If no
// difference can be worked out, the text is "Today".
QString TodayView::dueText(Instant day, Instant now, const QTimeZone &zone)
{
    const auto d = CalendarDay::between(now, day, zone);
    if (!d || *d == 0)
        return QStringLiteral("Today");
    if (*d == -1)
        return QStringLiteral("Yesterday");
    if (*d == 1)
        return QStringLiteral("Tomorrow");
    if (*d > 1)
        return DateText::format(day, QStringLiteral("EEEE"), zone);
    return DateText::format(day, QStringLiteral("MMMd"), zone);
}

// One is the sole singular: 0 gives "0 tasks done".
QString TodayView::doneText(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 task done");
    return QStringLiteral("%1 tasks done").arg(count);
}

// Dropping the change while hidden loses nothing, as showEvent() refreshes everything.
void TodayView::changed()
{
    if (isVisible())
        refresh();
}

void TodayView::refresh()
{
    // One instant serves both the header and the sections, so around midnight they cannot disagree
    // about which day it is.
    const Instant now = m_store.now();
    refreshHeader(now);
    refreshTimerCard();
    refreshSections(now);
}

void TodayView::refreshHeader(Instant now)
{
    const QTimeZone zone = m_store.timeZone();
    const QString date = DateText::format(now, QStringLiteral("EEEEMMMMd"), zone);
    if (m_date->text() != date)
        m_date->setText(date);

    // Stays 0 if the instant has no calendar day, and the header then shows no time worked instead
    // of failing.
    Seconds worked = 0;
    if (const auto day = CalendarDay::date(now, zone))
        worked = m_store.timeWorked(*day);
    const QString workedText = durationText(worked) + QStringLiteral(" worked");
    if (m_worked->text() != workedText)
        m_worked->setText(workedText);

    qint64 count = 0;
    const auto today = Agenda::Day::of(now, zone);
    // Counts over the lists of all projects, completed ones included; each task that isToday()
    // accepts adds 1.
    for (const Project &project : m_store.committed().projects) {
        for (const TodoList &list : project.lists) {
            for (const TodoItem &item : list.items)
                count += Agenda::isToday(item, today);
        }
    }
    const QString done = doneText(count);
    if (m_done->text() != done)
        m_done->setText(done);
}

void TodayView::refreshTimerCard()
{
    const bool active = m_store.activeProjectID() == Store::todayID;
    const Seconds unassigned = m_store.unassignedSeconds();
    // Switching the setting off does not hide a running session or time still to be settled. With
    // it off, no session and 90 seconds unassigned, the card appears with the idle block and the
    // unassigned line.
    const bool shown = m_defaults.boolean(QStringLiteral("todayTimer")) || active || unassigned > 0;
    m_card->setHidden(!shown);
    m_running->setHidden(!active);
    m_idle->setHidden(active);
    m_unassigned->setHidden(!(unassigned > 0));
    const QString text = durationText(unassigned) + QStringLiteral(" without a completed task");
    if (m_unassignedText->text() != text)
        m_unassignedText->setText(text);
}

void TodayView::fillGiveMenu()
{
    // Also deletes the actions of the previous opening, and their connections with them.
    m_giveMenu->clear();
    for (const Project &project : m_store.committed().projects) {
        if (project.isCompleted)
            continue;
        QAction *action = m_giveMenu->addAction(TodayStyle::escapedMnemonic(project.name));
        // The action may be triggered after the loop's reference to the project is gone, so the
        // lambda takes a copy of the id.
        const QUuid id = project.id;
        connect(action, &QAction::triggered, this, [this, id] { m_store.settleUnassigned(id); });
    }
}

// Works out the agenda anew and matches the cards to it: a list that stays due keeps its card, a
// new one gets a card, and cards no section has claimed are removed at the end.
void TodayView::refreshSections(Instant now)
{
    const QTimeZone zone = m_store.timeZone();
    m_agenda = Agenda(m_store.committed().projects, now, zone);
    m_empty->setHidden(!m_agenda.isEmpty());

    // Shared by all three calls of fill, so a list id gets one card on the whole page, in the
    // first section that names it.
    QSet<QUuid> kept;
    const auto today = Agenda::Day::of(now, zone);
    const DueTaskRow::Style style(*m_appearance);
    const auto fill = [&](Section &section, const QList<DueList> &group) {
        section.widget->setHidden(group.isEmpty());
        QList<QWidget *> widgets;
        widgets.reserve(group.size());
        for (const DueList &due : group) {
            if (kept.contains(due.id()))
                continue; // a repeated list id keeps its first card
            kept.insert(due.id());
            // The lookup adds a null entry for an unknown id, and the reference lets the new card
            // be stored straight into it. The signals are connected in that branch alone, since
            // connecting at each refresh would make one click act several times.
            DueCard *&card = m_cards[due.id()];
            if (!card) {
                card = new DueCard(section.widget);
                connect(card, &DueCard::openRequested, this, [this](QUuid project, QUuid list) {
                    // The callback may be empty; the request is then ignored.
                    if (m_open)
                        m_open(project, list);
                });
                connect(card, &DueCard::rowClicked, this, &TodayView::toggle);
            }
            // The due text depends on the present day, so it is worked out again at each refresh,
            // for existing cards as well.
            DueCard::Context context{today, section.color, dueText(due.day, now, zone)};
            card->setDue(due, context, style);
            widgets.append(card);
        }
        arrangeWidgets(section.cards, widgets);
    };
    fill(m_overdue, m_agenda.overdue);
    fill(m_today, m_agenda.dueToday);
    fill(m_upcoming, m_agenda.upcoming);

    // Has to follow all three fills, as a list may have moved from one section to a later one;
    // dropping cards earlier would lose one still to be claimed.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!kept.contains(it.key())) {
            DueCard *card = *it;
            if (auto *layout = card->parentWidget() ? card->parentWidget()->layout() : nullptr)
                layout->removeWidget(card);
            card->hide();
            // Deletion waits for the event loop, because this refresh can be running inside a
            // signal of the very card being dropped, as when a click on one of its rows edits the
            // store.
            card->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
}

void TodayView::toggle(DueTaskRow *row)
{
    // Both values are copied before the store is changed: toggling can refresh the page and give
    // the row a new state or remove it.
    const QUuid id = row->item().id;
    const bool wasDone = row->item().isDone;
    // The tracker decides whether this click on the task counts. If it does not, neither the store
    // nor the sound is touched.
    const bool counts = m_checkbox.accepts(id, ClickTracker::currentEvent(), m_appearance->sinkFinished());
    if (!counts)
        return;
    m_store.toggleItem(id);
    // Plays when a task goes from open to done, not when it is reopened. A sound passed to the
    // constructor is preferred to the shared one.
    if (!wasDone && m_defaults.boolean(QStringLiteral("completionSound")))
        (m_sound ? *m_sound : CompletionSound::shared()).play();
}

// Sets the timer for the next full minute. At 125.5 seconds the next one is 180, so the wait is
// 54500 ms plus 1 to land just past it. Exactly on a minute the wait is a whole one, 60001, which
// is why the clamp ends there. Should the timer fire early, the next call waits for the short
// rest.
void TodayView::armMinute()
{
    if (!isVisible())
        return;
    const double unix = m_store.now() + unixEpochOffset;
    // Used as it is when the clock gives no finite number, which could not be converted to a wait.
    double wait = 60000;
    if (std::isfinite(unix)) {
        const double next = (std::floor(unix / 60.0) + 1.0) * 60.0;
        wait = std::ceil((next - unix) * 1000.0) + 1;
    }
    m_minute->start(int(std::clamp(wait, 1.0, 60001.0)));
}

void TodayView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again: the minute or the store may have moved on meanwhile.
    refresh();
    // Needs the page to be visible already, or armMinute() would return without starting the
    // timer.
    armMinute();
}

void TodayView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // No refresh is due while hidden; showEvent() arms the timer again.
    m_minute->stop();
}
