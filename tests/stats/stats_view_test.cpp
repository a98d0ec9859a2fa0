/*
 * Exercises the statistics panel against a real store: counts, list rows, total time, the chart of
 * days and the text for a deleted project. Each fixture test builds a library, hands it to show(),
 * and then edits the store, the defaults or the clock and reads the panel's widgets. Time moves
 * through the fixture's now, and tick() and minuteTick() are called by hand in place of the
 * timers. One test covers the shrinking label on its own, and two also save screenshots.
 */
#include "stats_view.h"

#include "completion_week.h"
#include "elided_label.h"
#include "long_names.h"
#include "look.h"
#include "screenshots.h"
#include "session_log.h"
#include "stats_parts.h"
#include "store_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QHelpEvent>
#include <QToolTip>

#if __has_include("clock_text.h")
#include "clock_text.h"
// Marks that clockText() can be called; without the header, the checks of the total's exact text
// are left out of the build.
#define VANTLO_HAS_CLOCK_TEXT 1
#endif

namespace {

// Without an instant the item is done but has no completion time, which is enough for tests that
// look at counts and not at days.
TodoItem doneItem(const QString &text, std::optional<Instant> at = std::nullopt)
{
    TodoItem item = makeItem(text);
    item.isDone = true;
    item.completedAt = at;
    return item;
}

TodoItem rejectedItem(const QString &text)
{
    TodoItem item = makeItem(text);
    item.isRejected = true;
    return item;
}

QStringList rowTitles(const ListProgress &progress)
{
    QStringList titles;
    for (const ListProgress::Row &row : progress.rows())
        titles << row.title;
    return titles;
}

} // namespace

// The locale is fixed so that expected texts don't depend on the machine. The store is not opened
// in SetUp() but in show(), since each test brings its own library.
class StatsViewTest : public StoreTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override
    {
        // The view goes before the locale is put back, so it never sees the change.
        view.reset();
        QLocale::setDefault(QLocale::c());
    }
    // Builds a panel for projects[index] in a newly committed library. A further call destroys the
    // previous view, so references from an earlier call must not be used after it.
    StatsView &show(QList<Project> projects, int index = 0)
    {
        Store::Library library;
        library.projects = projects;
        open();
        // Set before the view is built, so that days begin at midnight UTC and not in the
        // machine's zone.
        store().setTimeZone(QTimeZone::utc());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a reference.
        EXPECT_TRUE(StoreTestAccess::commit(store(), library));
        view = std::make_unique<StatsView>(&store(), defaults.get(), projects[index].id);
        view->resize(306, 900);
        view->show();
        // Lets pending layout and show events run, so that sizes and visibility can be read at
        // once.
        QCoreApplication::processEvents();
        return *view;
    }
    std::unique_ptr<StatsView> view;
};

// Rejected items count neither as done nor as open. Home has 2 done, 1 open and 1 rejected item,
// which gives 2 of 3; 66.67 percent is cut to 66, while the ring keeps the exact fraction.
TEST_F(StatsViewTest, CountsPercentageAndListRows)
{
    TodoList two = makeList(QStringLiteral("Groceries"), {doneItem(QStringLiteral("a")), doneItem(QStringLiteral("b")),
                                                          makeItem(QStringLiteral("c"))});
    TodoList rejected = makeList(QStringLiteral("Rejected"), {rejectedItem(QStringLiteral("r"))});
    TodoList all = makeList(QString(), {doneItem(QStringLiteral("x"))});
    Project project = makeProject(QStringLiteral("Home"), {two, rejected});
    Project onlyRejected = makeProject(QStringLiteral("Nothing"), {rejected});
    StatsView &v = show({project, onlyRejected});
    EXPECT_EQ(v.ring()->text(), QStringLiteral("66%"));
    EXPECT_DOUBLE_EQ(v.ring()->fraction(), 2.0 / 3.0);
    EXPECT_EQ(v.doneLabel()->text(), QStringLiteral("2 of 3 done"));
    EXPECT_EQ(v.leftLabel()->text(), QStringLiteral("1 left"));
    ASSERT_EQ(v.listProgress()->rows().size(), 2);
    EXPECT_EQ(v.listProgress()->rows()[0].countText(), QStringLiteral("2 of 3"));
    EXPECT_FALSE(v.listProgress()->rows()[0].complete());
    // A list holding just a rejected item has nothing to count, so it reads as empty and is not
    // complete, although nothing in it is open.
    EXPECT_EQ(v.listProgress()->rows()[1].countText(), QStringLiteral("Empty"));
    EXPECT_FALSE(v.listProgress()->rows()[1].complete());
    EXPECT_EQ(v.listProgress()->barWidth(1), 0);
    EXPECT_TRUE(v.listsTitleShown());

    // A list with everything done gets the check and a full bar; "Untitled" stands for no title.
    QCoreApplication::processEvents();
    Store::Library library = store().committed();
    library.projects[0].lists.append(all);
    // The open view must follow this commit by itself; show() is not called again.
    ASSERT_TRUE(StoreTestAccess::commit(store(), library));
    ASSERT_EQ(v.listProgress()->rows().size(), 3);
    EXPECT_EQ(v.listProgress()->rows()[2].title, QStringLiteral("Untitled"));
    EXPECT_EQ(v.listProgress()->rows()[2].countText(), QStringLiteral("1 of 1"));
    EXPECT_TRUE(v.listProgress()->rows()[2].complete());
    EXPECT_DOUBLE_EQ(v.listProgress()->barWidth(2), v.listProgress()->width());

    StatsView &nothing = show({project, onlyRejected}, 1);
    // With nothing to count, 0 of 0 must not be divided: the ring shows a dash and draws no arc.
    EXPECT_EQ(nothing.ring()->text(), QStringLiteral("\u2013"));
    EXPECT_EQ(nothing.ring()->spanAngle(), 0);
    EXPECT_EQ(nothing.doneLabel()->text(), QStringLiteral("0 of 0 done"));
    EXPECT_EQ(nothing.leftLabel()->text(), QStringLiteral("0 left"));
}

TEST_F(StatsViewTest, RecentListsOrderAndNoLists)
{
    TodoList a = makeList(QStringLiteral("A"));
    TodoList b = makeList(QStringLiteral("B"));
    TodoList c = makeList(QStringLiteral("C"));
    TodoList d = makeList(QStringLiteral("D"));
    b.lastWorkedAt = 100;
    d.lastWorkedAt = 200;
    StatsView &v = show({makeProject(QStringLiteral("Home"), {a, b, c, d}), makeProject(QStringLiteral("Bare"))});
    EXPECT_EQ(rowTitles(*v.listProgress()), (QStringList{"A", "B", "C", "D"}));
    defaults->set(QStringLiteral("recentLists"), true);
    // Latest worked first: D at 200, then B at 100. A and C have no stamp and follow in their
    // library order. The open panel reorders as soon as the default is set.
    EXPECT_EQ(rowTitles(*v.listProgress()), (QStringList{"D", "B", "A", "C"}));

    StatsView &bare = show({makeProject(QStringLiteral("Home"), {a}), makeProject(QStringLiteral("Bare"))}, 1);
    EXPECT_TRUE(bare.noListsText()->isVisible());
    EXPECT_FALSE(bare.listsTitleShown());
    EXPECT_FALSE(bare.listProgress()->isVisible());
}

// Tooltips detect rich text by themselves, so a title with tags would be rendered as markup unless
// it is escaped; the row itself keeps the raw title.
TEST_F(StatsViewTest, ListTitlesArePlainTextInTheirTooltips)
{
    const QString title = QStringLiteral("<b>Bold</b> & co");
    StatsView &v = show({makeProject(QStringLiteral("Home"), {makeList(title)})});
    ListProgress *progress = v.listProgress();
    ASSERT_EQ(progress->rows().size(), 1);
    EXPECT_EQ(progress->rows()[0].title, title);
    const QPoint at = progress->rowRect(0).center().toPoint();
    // The event is built and sent directly, so the test needs neither a resting pointer nor the
    // tooltip delay.
    QHelpEvent help(QEvent::ToolTip, at, progress->mapToGlobal(at));
    QCoreApplication::sendEvent(progress, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("<qt>&lt;b&gt;Bold&lt;/b&gt; &amp; co</qt>"));
    QToolTip::hideText();
}

TEST_F(StatsViewTest, DeletedProjectAndItsRestore)
{
    Project home = makeProject(QStringLiteral("Home"));
    StatsView &v = show({home, makeProject(QStringLiteral("Other"))});
    EXPECT_FALSE(v.deletedText()->isVisible());
    store().deleteProject(home.id);
    EXPECT_TRUE(v.deletedText()->isVisible());
    EXPECT_EQ(v.deletedText()->text(), QStringLiteral("This project was deleted."));
    EXPECT_FALSE(v.nameLabel()->isVisible());
    ASSERT_EQ(store().committed().trash.size(), 1);
    // Restoring goes by the id of the trash entry, not the id of the project. The same view must
    // then find its project again.
    store().restoreDeleted(store().committed().trash[0].id);
    EXPECT_FALSE(v.deletedText()->isVisible());
    EXPECT_TRUE(v.nameLabel()->isVisible());
    EXPECT_EQ(v.nameLabel()->text(), QStringLiteral("Home"));
}

TEST_F(StatsViewTest, TotalTimeTicksOnlyWhileItsSessionRuns)
{
    Project home = makeProject(QStringLiteral("Home"));
    home.earlierSeconds = 3600;
    home.sessions = {{QUuid::createUuid(), now - 10000, 60}, {QUuid::createUuid(), now - 5000, 5.5}};
    Project other = makeProject(QStringLiteral("Other"));
    StatsView &v = show({home, other});
    // 3600 earlier seconds plus sessions of 60 and 5.5 seconds make 3665.5.
    EXPECT_DOUBLE_EQ(v.totalSeconds(), 3665.5);
    EXPECT_FALSE(v.secondTimer()->isActive());
    store().startTimer(other.id);
    // Another project's running session doesn't change this total, so the panel has no reason to
    // wake every second.
    EXPECT_FALSE(v.secondTimer()->isActive());
    store().startTimer(home.id);
    ASSERT_TRUE(v.secondTimer()->isActive());
    EXPECT_EQ(v.secondTimer()->interval(), 1000);
    QStringList texts;
    for (int i = 1; i <= 3; ++i) {
        now += 1;
        // Called by hand because now stands still while the real timer runs.
        v.tick();
        EXPECT_DOUBLE_EQ(v.totalSeconds(), 3665.5 + i);
        texts << v.totalLabel()->text();
    }
#ifdef VANTLO_HAS_CLOCK_TEXT
    texts.removeDuplicates();
    // Three ticks must give three different texts; a repeated one would mean that a second was
    // skipped on screen.
    EXPECT_EQ(texts.size(), 3);
    EXPECT_EQ(v.totalLabel()->text(), clockText(3668.5));
#endif
    store().stopTimer();
    EXPECT_FALSE(v.secondTimer()->isActive());
    // The three running seconds are now part of a stored session: they are neither lost nor
    // counted twice.
    EXPECT_DOUBLE_EQ(v.totalSeconds(), 3668.5);
}

TEST_F(StatsViewTest, TheFirstMinuteAfterMidnightMovesTheChart)
{
    // 23:59:30 UTC on 2023-03-08 and a task done at 23:00.
    const Instant midnight = 700000000 - 73600 + 86400;
    now = midnight - 30;
    Project home = makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("L"), {doneItem("a", now - 3600)})});
    StatsView &v = show({home});
    // The timer aims at the next full minute, not 60 seconds ahead: at 23:59:30 that is 30 seconds
    // away. The tolerance allows for real time passing during the test.
    EXPECT_NEAR(v.minuteTimer()->remainingTime(), 30000, 1000);
    EXPECT_EQ(v.week()->shown().last().day, QDate(2023, 3, 8));
    EXPECT_EQ(v.week()->shown().last().count, 1);
    now = midnight + 1;
    v.minuteTick();
    EXPECT_EQ(v.week()->shown().last().day, QDate(2023, 3, 9));
    EXPECT_EQ(v.week()->shown().last().count, 0);
    // The last entry is today, so yesterday's finished task has moved one place back, to index 5.
    EXPECT_EQ(v.week()->shown()[5].count, 1);
    // One second past midnight leaves 59 seconds to the next full minute.
    EXPECT_NEAR(v.minuteTimer()->remainingTime(), 59000, 1000);
}

TEST_F(StatsViewTest, Screenshots)
{
    const Instant day = 86400;
    QList<TodoItem> items;
    for (int i = 0; i < 7; ++i)
        items << doneItem(QStringLiteral("done"), now - day * (i % 4) - 60 * i);
    items << makeItem(QStringLiteral("open")) << makeItem(QStringLiteral("open 2"));
    TodoList groceries = makeList(QStringLiteral("Groceries & errands"), items);
    TodoList garden = makeList(QStringLiteral("Garden"), {doneItem(QStringLiteral("g"), now - 2 * day)});
    TodoList empty = makeList(QStringLiteral("A list with a very long title that does not fit"));
    Project home = makeProject(QStringLiteral("Home"), {groceries, garden, empty});
    home.emoji = QStringLiteral("\U0001F3E1");
    home.earlierSeconds = 7200;
    for (int i = 0; i < 6; ++i)
        home.sessions << WorkSession{QUuid::createUuid(), now - day * i - 3600, 1500.0 + 600 * i};
    StatsView &v = show({home});
    store().startTimer(home.id);
    // Leaves a session of 65 seconds running, so that the pictures show a live total.
    now += 65;
    v.tick();
    v.resize(306, 1100);
    saveScreenshots(&v, QStringLiteral("stats"), QStringLiteral("panel"));
    saveScreenshots(&v, QStringLiteral("stats"), QStringLiteral("panel"), 2);
    store().stopTimer();
}

// Three widths cover the cases: room to spare keeps the full size, 80 percent of the text's width
// scales to 0.8, and a quarter would need 0.25 but stops at the floor of 0.65.
TEST(FittedLabelTest, ShrinksToItsFloorBeforeItIsCut)
{
    FittedLabel label(Look::font(28), 0.65);
    label.setText(QStringLiteral("00:00:05"));
    const int full = label.sizeHint().width();
    struct Case {
        int width;
        double scale;
    };
    for (const Case &c : {Case{full + 10, 1.0}, Case{int(full * 0.8), 0.8}, Case{full / 4, 0.65}}) {
        label.resize(c.width, label.sizeHint().height());
        EXPECT_NEAR(label.scale(), c.scale, 0.02);
    }
    // A minimum width of zero lets a layout make the label narrower than its text, without which
    // it could never shrink.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
}

// The en_US locale would write 1,000 with a comma; the expected texts have none. 334 done items of
// 1000 leave 666.
TEST_F(StatsViewTest, CountsArePlainNumbersLikeTheTrayAndHeader)
{
    QList<TodoItem> items;
    for (int i = 0; i < 1000; ++i)
        items << (i < 334 ? doneItem(QStringLiteral("d"), 600000000) : makeItem(QStringLiteral("o")));
    StatsView &v = show({makeProject(QStringLiteral("Big"), {makeList(QStringLiteral("All"), items)})});
    EXPECT_EQ(v.doneLabel()->text(), QStringLiteral("334 of 1000 done"));
    EXPECT_EQ(v.leftLabel()->text(), QStringLiteral("666 left"));
    ASSERT_EQ(v.listProgress()->rows().size(), 1);
    EXPECT_EQ(v.listProgress()->rows()[0].countText(), QStringLiteral("334 of 1000"));
}

TEST_F(StatsViewTest, LongNamesTakeTwoLinesAndEndInAnEllipsis)
{
    for (const QString &name : longNames()) {
        SCOPED_TRACE(name.toStdString());
        StatsView &v = show({makeProject(name)});
        ElidedLabel *label = v.nameLabel();
        EXPECT_EQ(label->shownLines().size(), 2);
        EXPECT_TRUE(label->isElided());
        EXPECT_TRUE(label->shownLines().last().endsWith(QChar(0x2026)));
        // The label must be given the height its two lines need at this width, or the second would
        // be clipped.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // The label's right edge, in the panel's coordinates, must stay inside the panel: a long
        // name may not widen it.
        EXPECT_LE(label->mapTo(&v, QPoint(label->width(), 0)).x(), v.width());
        EXPECT_EQ(label->toolTip(), Look::plainToolTip(name));
    }
    // Each show() replaced the view, so this pictures the last of the names.
    saveScreenshots(view.get(), QStringLiteral("stats"), QStringLiteral("long-name"));
}

TEST_F(StatsViewTest, OnlyAChangeOfItsOwnProjectIsReadAgain)
{
    StatsView &stats = show({makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("To Do"))}),
                             makeProject(QStringLiteral("Work"), {makeList(QStringLiteral("Inbox"))})});
    ElidedLabel *name = stats.nameLabel();
    ASSERT_TRUE(name);
    // A text the panel never shows tells whether it read the library again.
    name->setText(QStringLiteral("not read again"));
    // A copy, because its ids are still used while the edits below change and finally delete the
    // project.
    const Project work = store().committed().projects[1];
    store().addItem(work.lists[0].id, QStringLiteral("Mail"));
    store().renameList(work.lists[0].id, QStringLiteral("Later"));
    store().deleteProject(work.id);
    EXPECT_EQ(name->text(), QStringLiteral("not read again"));
    // An edit inside the panel's own project makes it read again, which overwrites the marker with
    // the real name.
    store().addItem(store().committed().projects[0].lists[0].id, QStringLiteral("Milk"));
    EXPECT_EQ(name->text(), QStringLiteral("Home"));
    // Undo is library-wide.
    name->setText(QStringLiteral("not read again"));
    store().undo();
    EXPECT_EQ(name->text(), QStringLiteral("Home"));
}
