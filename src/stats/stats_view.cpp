/*
 * Builds one project's statistics panel once, then refills the same widgets as data changes. The
 * constructor lays out the parts and connects the signals, and refresh() looks the project up by
 * id and pushes its name, counts and list rows into them. Two timers carry the time-driven part:
 * m_second runs tick() while this project has the store's active session, and m_minute runs
 * minuteTick() for the chart and the log. minuteTick() ends by calling armMinute(), which starts
 * the single-shot m_minute again, so the chain depends on that call.
 */
#include "stats_view.h"

#include "completion_week.h"
#include "defaults.h"
#include "logo_image.h"
#include "elided_label.h"
#include "look.h"
#include "session_log.h"
#include "slim_scroller.h"
#include "stats_parts.h"
#include "store.h"
#include "symbols.h"

#if __has_include("clock_text.h")
#include "clock_text.h"
// Tells totalText() which of the two alternative headers was included, and so whether to call
// clockText() or durationText().
#define VANTLO_HAS_CLOCK_TEXT 1
#else
#include "duration_text.h"
#endif

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString totalText(Seconds seconds)
{
#ifdef VANTLO_HAS_CLOCK_TEXT
    return clockText(seconds);
#else
    return durationText(seconds);
#endif
}


QLabel *plainLabel(const QString &text, QWidget *parent)
{
    // QLabel guesses the format by default, so text that looks like HTML would be rendered as
    // markup; the plain format shows it literally.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label with its symbol before it, both in color.
QWidget *symbolLabel(const QString &symbol, const QString &text, double pixels, QFont::Weight weight,
                     const DynamicColor &color, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *view = new SymbolView(symbol, pixels, box);
    view->setColor(color);
    QLabel *label = plainLabel(text, box);
    label->setFont(Look::font(pixels, weight));
    Look::setForeground(label, color);
    row->addWidget(view);
    row->addWidget(label);
    row->addStretch(1);
    return box;
}

void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// The widgets are made before the signals are connected, and refresh() and armMinute() come last
// because they dereference nearly all of them. The defaults pointer may be null; lists then keep
// their stored order.
StatsView::StatsView(Store *store, Defaults *defaults, QUuid projectID, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_projectID(projectID)
    , m_second(new QTimer(this))
    , m_minute(new QTimer(this))
{
    setObjectName(QStringLiteral("statsView"));
    setProperty("projectID", projectID.toString());
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    // Has no parent yet: setWidget() below hands it to the scroll area, which then owns it.
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // refresh() shows either this line or m_body, depending on whether the id is still found in
    // the store.
    m_deleted = plainLabel(QStringLiteral("This project was deleted."), m_content);
    m_deleted->setObjectName(QStringLiteral("projectDeletedText"));
    m_deleted->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(m_deleted);

    m_body = new QWidget(m_content);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(20);
    outer->addWidget(m_body);
    outer->addStretch(1);

    // Header
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_logo = new LogoImage(QByteArray(), m_body);
    m_logo->setFixedSize(25, 25);
    m_emoji = plainLabel(QString(), m_body);
    m_emoji->setFont(Look::emojiFont(20, QFont::Bold));
    m_name = new ElidedLabel(m_body);
    m_name->setObjectName(QStringLiteral("statsName"));
    m_name->setFont(Look::font(17, QFont::Bold));
    m_name->setMaximumLines(2);
    // Ignoring the width hint keeps a long name from widening the row; the stretch of 1 below
    // gives the label whatever the icon leaves.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_logo, 0, Qt::AlignVCenter);
    header->addWidget(m_emoji, 0, Qt::AlignVCenter);
    header->addWidget(m_name, 1, Qt::AlignVCenter);
    column->addLayout(header);

    // Summary card
    auto *card = new SummaryCard(m_body);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(5 + 14, 3 + 14, 5 + 14, 7 + 14);
    cardColumn->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *totals = new QVBoxLayout;
    totals->setSpacing(5);
    totals->addWidget(symbolLabel(QStringLiteral("clock"), QStringLiteral("Total time"), 12, QFont::Medium,
                                  Color::kelvorBlue(), card));
    // The text may shrink from 28 to 28 × 0.65 = 18.2 before it is cut.
    m_total = new FittedLabel(Look::font(28, QFont::DemiBold), 0.65, card);
    m_total->setObjectName(QStringLiteral("totalTime"));
    totals->addWidget(m_total);
    top->addLayout(totals, 1);
    m_ring = new CompletionRing(card);
    top->addWidget(m_ring, 0, Qt::AlignVCenter);
    cardColumn->addLayout(top);
    cardColumn->addWidget(Look::divider(card));
    auto *tally = new QHBoxLayout;
    tally->setSpacing(5);
    auto *check = new SymbolView(QStringLiteral("checkmark.circle.fill"), 12, card);
    check->setColor(Color::kelvorBlue());
    m_done = plainLabel(QString(), card);
    m_done->setObjectName(QStringLiteral("doneText"));
    m_done->setFont(Look::font(12, QFont::Medium));
    m_left = plainLabel(QString(), card);
    m_left->setObjectName(QStringLiteral("leftText"));
    m_left->setFont(Look::font(12));
    Look::setForeground(m_left, Color::system(SystemColor::secondaryLabel));
    tally->addWidget(check);
    tally->addWidget(m_done);
    tally->addStretch(1);
    tally->addWidget(m_left);
    cardColumn->addLayout(tally);
    column->addWidget(card);

    m_week = new CompletionWeek(m_body);
    column->addWidget(m_week);
    column->addWidget(Look::divider(m_body));
    // The log reads the store by itself: refresh() passes it nothing, and minuteTick() just asks
    // it to refresh.
    m_log = new SessionLog(store, projectID, m_body);
    column->addWidget(m_log);
    column->addWidget(Look::divider(m_body));

    m_listsTitle = symbolLabel(QStringLiteral("checklist"), QStringLiteral("List progress"), 13, QFont::DemiBold,
                               Color::kelvorBlue(), m_body);
    m_listsTitle->setObjectName(QStringLiteral("listProgressTitle"));
    column->addWidget(m_listsTitle);
    m_lists = new ListProgress(m_body);
    column->addWidget(m_lists);
    m_noLists = plainLabel(QStringLiteral("Add a list to track its progress here."), m_body);
    m_noLists->setObjectName(QStringLiteral("noListsText"));
    m_noLists->setWordWrap(true);
    Look::setForeground(m_noLists, Color::system(SystemColor::secondaryLabel));
    column->addWidget(m_noLists);

    setWidget(m_content);
    slimScroller(m_content);

    // Set up but not started here; followSession() decides when it runs.
    m_second->setInterval(1000);
    connect(m_second, &QTimer::timeout, this, &StatsView::tick);
    m_minute->setSingleShot(true);
    connect(m_minute, &QTimer::timeout, this, &StatsView::minuteTick);
    // The panel shows its project and the timer's hold on it.
    connect(store, &Store::edited, this, [this](const Store::Edit &edit) {
        // A timer edit passes whichever project it concerns, because a session that starts or ends
        // elsewhere can change activeProjectID(), which followSession() compares.
        if (edit.touchesProject(m_projectID) || edit.timer)
            refresh();
    });
    // A day change also goes through minuteTick(), which restarts the pending minute wait instead
    // of adding a second one.
    connect(store, &Store::dayChanged, this, &StatsView::minuteTick);
    if (defaults) {
        connect(defaults, &Defaults::changed, this, [this](const QString &key) {
            if (key == QLatin1String("recentLists"))
                refresh();
        });
    }
    refresh();
    armMinute();
}

StatsView::Counts StatsView::counts(const Project &project)
{
    return {project.doneCount(), project.remainingCount()};
}

QString StatsView::percentText(const Counts &counts)
{
    // Avoids a division by zero for a project with nothing to count.
    if (counts.total() == 0)
        return QStringLiteral("\u2013");
    // Widening to 64 bits first keeps done × 100 from overflowing an int. Integer division
    // truncates, so 199 of 200 gives 19900 / 200 = 99%, and 100% appears only when nothing is
    // left.
    return QString::number(qint64(counts.done) * 100 / counts.total()) + QLatin1Char('%');
}

QList<TodoList> StatsView::ordered(QList<TodoList> lists, bool recent)
{
    if (recent) {
        // A list with a date goes before one without, and later dates go first: none, 5, 9 becomes
        // 9, 5, none. Two undated lists compare as equal, and the stable sort leaves them in
        // stored order.
        std::stable_sort(lists.begin(), lists.end(), [](const TodoList &a, const TodoList &b) {
            return a.lastWorkedAt && (!b.lastWorkedAt || *a.lastWorkedAt > *b.lastWorkedAt);
        });
    }
    return lists;
}

void StatsView::refresh()
{
    const Project *project = findByID(m_store->committed().projects, m_projectID);
    m_deleted->setVisible(!project);
    m_body->setVisible(project != nullptr);
    // Comes before the early return so that the second timer is still brought in line with the
    // session when the project is gone.
    followSession();
    if (!project)
        return;

    const bool hasLogo = project->logo.has_value() && !project->logo->isEmpty();
    // Comparing the bytes first avoids handing over the same image again on each unrelated edit.
    if (hasLogo && m_logo->data() != *project->logo)
        m_logo->setData(*project->logo);
    m_logo->setVisible(hasLogo);
    const QString emoji = project->emoji.value_or(QString());
    setText(m_emoji, emoji);
    // A logo takes precedence over the emoji; with neither, both widgets are hidden and the name
    // takes their room.
    m_emoji->setVisible(!hasLogo && !emoji.isEmpty());
    m_name->setText(project->name);

    tick();
    const Counts c = counts(*project);
    m_ring->setProgress(c.fraction(), percentText(c));
    setText(m_done, QStringLiteral("%1 of %2 done").arg(c.done).arg(c.total()));
    setText(m_left, QStringLiteral("%1 left").arg(c.left));

    m_week->show(*project, m_store->now(), m_store->timeZone());

    const bool recent = m_defaults && m_defaults->boolean(QStringLiteral("recentLists"));
    QList<ListProgress::Row> rows;
    rows.reserve(project->lists.size());
    for (const TodoList &list : ordered(project->lists, recent)) {
        ListProgress::Row row{list.id, list.title.isEmpty() ? QStringLiteral("Untitled") : list.title, 0, 0};
        // In this loop total counts open items only; the done ones are added after it. An item
        // that is neither done nor open counts in neither number: 2 done, 3 open and 1 other give
        // 3 + 2 = 5, shown as "2 of 5".
        for (const TodoItem &item : list.items) {
            if (item.isDone)
                ++row.done;
            else if (isOpen(item))
                ++row.total;
        }
        row.total += row.done;
        rows.append(row);
    }
    m_lists->setRows(rows);
    const bool hasLists = !rows.isEmpty();
    m_listsTitle->setVisible(hasLists);
    m_lists->setVisible(hasLists);
    m_noLists->setVisible(!hasLists);
}

void StatsView::followSession()
{
    const bool counting = m_store->activeProjectID() == m_projectID;
    // Starting a running QTimer begins its interval anew, so without this check frequent edits
    // could keep pushing the next tick back.
    if (counting && !m_second->isActive())
        m_second->start();
    else if (!counting && m_second->isActive())
        m_second->stop();
}

void StatsView::tick()
{
    const Seconds seconds = m_store->elapsed(m_projectID, m_store->now());
    // m_totalSeconds begins at -1, so a first total of 0 still differs and gets drawn. After that
    // an unchanged total costs no redraw.
    if (seconds == m_totalSeconds)
        return;
    m_totalSeconds = seconds;
    m_total->setText(totalText(seconds));
}

void StatsView::minuteTick()
{
    if (const Project *project = findByID(m_store->committed().projects, m_projectID)) {
        m_week->show(*project, m_store->now(), m_store->timeZone());
        m_log->refresh();
    }
    // Outside the if, so the minute chain goes on even when the project isn't found.
    armMinute();
}

void StatsView::armMinute()
{
    // To the next boundary of the wall-clock minute, on the store's clock.
    const double now = m_store->now();
    // Rounds down to the current minute in Unix time, adds one, and converts back to the store's
    // epoch. At Unix second 125 this is (2 + 1) × 60 = 180, a wait of 55 s; exactly on a boundary
    // it is a full minute.
    const double next = (std::floor((now + unixEpochOffset) / 60.0) + 1) * 60.0 - unixEpochOffset;
    // The lower bound keeps a sliver of a millisecond from becoming a zero wait. If the timer
    // fires slightly early, the next call waits only for the rest of that minute.
    m_minute->start(int(std::clamp((next - now) * 1000.0, 1.0, 60000.0)));
}
