/*
 * Tests the Today page as a whole: the header's counts, the timer card, and the cards of lists
 * that are overdue, due today or due within seven days. The tests open a store over a prepared
 * library, build the page on it, and then act through clicks, keys, settings or the store itself.
 * The page follows changes in the store and the settings while visible, and a minute timer carries
 * it across midnight. Many checks compare widget pointers, because cards and rows must be updated
 * in place to keep focus and survive clicks. Day boundaries are calendar days in a fixed zone, not
 * spans of 86400 seconds.
 */
#include "today_view.h"

#include "due_card.h"
#include "project_icon.h"
#include "project_palette.h"
#include "elided_label.h"
#include "long_names.h"
#include "screenshots.h"
#include "symbols.h"
#include "tick_text.h"
#include "timer_controls.h"
#include "today_fixture.h"
#include "today_shares.h"
#include "today_style.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <ctime>

namespace {

// The completion instant matters as much as the flag: it decides whether a finished task still
// shows and counts on the current day.
TodoItem doneAt(const QString &text, Instant when)
{
    TodoItem item = makeItem(text);
    item.isDone = true;
    item.completedAt = when;
    return item;
}

TodoList dueList(const QString &title, Instant deadline, QList<TodoItem> items)
{
    TodoList list = makeList(title, std::move(items));
    list.deadline = deadline;
    return list;
}

// Reads the rows in the card's displayed order, with the wording on screen, so an empty task gives
// "Untitled".
QStringList texts(const DueCard *card)
{
    QStringList result;
    for (const QUuid &id : card->order())
        result.append(card->row(id)->shownText());
    return result;
}

// Holds the page and records in opened what its open-list callback was given. The page refers to
// the store, so it has to be destroyed before another store is opened.
class TodayViewTest : public TodayTest {
protected:
    void SetUp() override { now = at(2026, 5, 13, 15, 30); } // a Wednesday

    TodayView &show(const Store::Library &library)
    {
        // Destroys the old page before its store is replaced. References returned by an earlier
        // show() are invalid from here on.
        view.reset();
        openWith(library);
        view = std::make_unique<TodayView>(
            store(), *defaults, [this](QUuid project, QUuid list) { opened.append({project, list}); }, &sound);
        view->resize(760, 1100);
        view->show();
        view->activateWindow();
        // Keyboard focus and key events need an active window, so wait for it here instead of in
        // every test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return *view;
    }

    // A click sent to the window, taking the application's whole path.
    void click(QWidget *widget, bool twice = false)
    {
        // The event goes to the native window, which delivers it to whatever lies at that point.
        // The widget's centre is therefore mapped to window coordinates, and the widget must be
        // visible and within the window.
        QWidget *window = widget->window();
        const QPoint pos = widget->mapTo(window, widget->rect().center());
        if (twice)
            QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, pos);
        else
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
    }

    std::unique_ptr<TodayView> view;
    QList<std::pair<QUuid, QUuid>> opened;
};

TEST_F(TodayViewTest, TimerCardShowsBySettingSessionAndUnassignedTime)
{
    const Project p = makeProject("Garden");
    // Runs all 12 combinations of the setting, the kind of session and the presence of unassigned
    // time, with a new store and page for each.
    for (const bool setting : {false, true}) {
        for (const char *session : {"none", "project", "today"}) {
            for (const bool unassigned : {false, true}) {
                SCOPED_TRACE(testing::Message() << setting << " " << session << " " << unassigned);
                defaults->set("todayTimer", setting);
                Store::Library library;
                library.projects = {p};
                if (QByteArray(session) != "none") {
                    Store::Session s;
                    s.projectID = QByteArray(session) == "today" ? Store::todayID : p.id;
                    s.startedAt = now - 60;
                    s.beganAt = now - 60;
                    library.session = s;
                }
                if (unassigned)
                    library.unassigned = {WorkSession{QUuid::createUuid(), now - 7200, 720}};
                TodayView &v = show(library);
                const bool today = QByteArray(session) == "today";
                // One reason suffices to show the card. A project's own session is not one: with
                // the setting off and no unassigned time the card stays hidden.
                EXPECT_EQ(v.timerCard()->isVisible(), setting || today || unassigned);
                EXPECT_EQ(v.timerControls()->isVisible(), today);
                EXPECT_EQ(v.shares()->isVisible(), today);
                // The idle part and the running controls exclude each other; a Today session
                // always takes the card over.
                EXPECT_EQ(v.idlePart()->isVisible(), (setting || unassigned) && !today);
                EXPECT_EQ(v.unassignedPart()->isVisible(), unassigned);
                if (unassigned) {
                    // 720 seconds are 12 minutes.
                    EXPECT_EQ(v.unassignedLabel()->text(), "12 min without a completed task");
                }
            }
        }
    }
    // The setting is followed at once.
    defaults->set("todayTimer", true);
    EXPECT_TRUE(view->timerCard()->isVisible());
}

TEST_F(TodayViewTest, StartSwitchesAProjectTimerToToday)
{
    const Project p = makeProject("Garden");
    Store::Library library;
    library.projects = {p};
    Store::Session s;
    s.projectID = p.id;
    s.startedAt = now - 300;
    s.beganAt = now - 300;
    library.session = s;
    TodayView &v = show(library);
    EXPECT_EQ(v.startButton()->text(), "Start");
    EXPECT_EQ(v.startButton()->property("symbol").toString(), "play.fill");
    click(v.startButton());
    EXPECT_EQ(store().activeProjectID(), Store::todayID);
    ASSERT_EQ(store().committed().projects[0].sessions.size(), 1);
    // The 300 seconds that ran for Garden are logged to it before the Today session takes over.
    EXPECT_EQ(store().committed().projects[0].sessions[0].seconds, 300);
    EXPECT_TRUE(v.timerControls()->isVisible());
    EXPECT_EQ(v.timerControls()->caption(), "Working");
    EXPECT_FALSE(v.idlePart()->isVisible());
}

TEST_F(TodayViewTest, GiveToProjectListsOpenProjectsAndDiscardAlwaysWorks)
{
    // Sits between the two open projects in the library, so leaving it out must not disturb the
    // order of the others.
    Project done = makeProject("Finished");
    done.isCompleted = true;
    const Project rd = makeProject("R&D");
    const Project garden = makeProject("Garden");
    Store::Library library;
    library.projects = {rd, done, garden};
    library.unassigned = {WorkSession{QUuid::createUuid(), now - 7200, 400}, WorkSession{QUuid::createUuid(), now - 3600, 320}};
    TodayView &v = show(library);
    EXPECT_EQ(v.giveButton()->text(), "Give to Project");
    EXPECT_EQ(v.discardButton()->text(), "Discard");

    // Built when it opens, so a project added meanwhile is there.
    EXPECT_TRUE(v.giveMenu()->actions().isEmpty());
    store().addProject("Kitchen");
    // popup() returns at once, unlike exec(), which would block the test in a nested event loop.
    v.giveMenu()->popup(v.giveButton()->mapToGlobal(QPoint()));
    QStringList items;
    for (QAction *action : v.giveMenu()->actions())
        items.append(action->text());
    // A single ampersand in a menu text marks a shortcut letter, so it is doubled to appear as
    // "R&D". The completed project is missing, and the one added after the page was built is
    // present.
    EXPECT_EQ(items, (QStringList{"R&&D", "Garden", "Kitchen"}));
    v.giveMenu()->actions()[0]->trigger();
    v.giveMenu()->hide();
    EXPECT_EQ(store().unassignedSeconds(), 0);
    // Both unassigned sessions move over as they are, 400 and 320 seconds, and are not merged into
    // one.
    EXPECT_EQ(store().committed().projects[0].sessions.size(), 2);
    EXPECT_EQ(store().notice()->text, "Time added");
    EXPECT_FALSE(v.unassignedPart()->isVisible());

    // Every project completed: no items, and Discard still drops the time.
    library.projects = {done};
    TodayView &w = show(library);
    w.giveMenu()->popup(QPoint());
    EXPECT_TRUE(w.giveMenu()->actions().isEmpty());
    w.giveMenu()->hide();
    click(w.discardButton());
    EXPECT_EQ(store().unassignedSeconds(), 0);
    EXPECT_EQ(store().notice()->text, "Time discarded");
    EXPECT_FALSE(w.unassignedPart()->isVisible());
}

TEST_F(TodayViewTest, HeaderCountsTasksDoneToday)
{
    // One open task and one finished exactly 24 hours ago, which belongs to yesterday and must not
    // be counted.
    Project p = makeProject("Garden", {makeList("Beds", {makeItem("weed"), doneAt("old", now - 86400)})});
    Project finished = makeProject("Old", {makeList("Shed", {makeItem("paint")})});
    finished.isCompleted = true;
    p.ideas = {doneAt("an idea", now - 60)};
    Store::Library library;
    library.projects = {p, finished};
    TodayView &v = show(library);
    EXPECT_EQ(v.dateLabel()->text(), "Wednesday, May 13");
    // The idea was finished a minute ago, yet ideas do not count as tasks done, so the header
    // starts from zero.
    EXPECT_EQ(v.doneLabel()->text(), "0 tasks done");
    EXPECT_EQ(v.workedLabel()->text(), "0 sec worked");
    store().toggleItem(p.lists[0].items[0].id);
    // The wording changes with the number: "1 task" but "0 tasks" and "2 tasks".
    EXPECT_EQ(v.doneLabel()->text(), "1 task done");
    store().toggleItem(finished.lists[0].items[0].id); // a completed project's task counts
    EXPECT_EQ(v.doneLabel()->text(), "2 tasks done");
    EXPECT_EQ(TodayView::doneText(0), "0 tasks done");
}

// Wednesday 2026-05-13: an overdue list from last year, yesterday's, today's, tomorrow's and next week's.
class AgendaFixture : public TodayViewTest {
protected:
    void SetUp() override
    {
        // Runs first because it sets now, the Wednesday afternoon on which the page is opened.
        TodayViewTest::SetUp();
        TodoItem rejected = makeItem("rejected");
        rejected.isRejected = true;
        const TodoItem placeholder = makePlaceholder("moved away", QUuid::createUuid(), QUuid::createUuid());
        // The tests rely on the positions in "Beds": weed is item 0 and water item 4, with a
        // rejected task, a placeholder and one done yesterday between them. "Nothing left" is due
        // today but was finished on May 1, so it must not get a card.
        garden = makeProject("Garden", {dueList("Last spring", at(2025, 4, 8, 9), {makeItem("prune")}),
                                        dueList("Beds", at(2026, 5, 12, 18),
                                                {makeItem("weed"), rejected, placeholder,
                                                 doneAt("done yesterday", at(2026, 5, 12, 20)), makeItem("water")}),
                                        dueList("Nothing left", at(2026, 5, 13, 9), {doneAt("long done", at(2026, 5, 1))})});
        garden.background = "Mint";
        // The deadlines probe the edges of the sections: 23:59 today, the first instant of
        // tomorrow, the seventh day ahead, and the first instant of the eighth. The empty title
        // and the empty task text check the substitutes shown for them.
        house = makeProject("House", {dueList("Kitchen", at(2026, 5, 13, 23, 59), {makeItem("tiles"), doneAt("sink", at(2026, 5, 13, 8))}),
                                      dueList("", at(2026, 5, 14, 0, 0), {makeItem("")}),
                                      dueList("Roof", at(2026, 5, 20, 17), {makeItem("gutter")}),
                                      dueList("Later", at(2026, 5, 21, 0, 0), {makeItem("paint")})});
        library.projects = {garden, house};
    }

    Project garden, house;
    Store::Library library;
};

TEST_F(AgendaFixture, LongNamesElideInTheCardHeadersBeforeTheDueDay)
{
    // Changes the library about to be opened, not the projects kept in the fixture. The ids are
    // the same in both, so lookups through garden still work.
    library.projects[0].name = longNames()[1];
    library.projects[0].lists[0].title = longNames()[0];
    TodayView &v = show(library);
    DueCard *card = v.card(garden.lists[0].id);
    ASSERT_TRUE(card);
    CardHeader *header = card->header();
    for (ElidedLabel *label : {header->title(), header->project()}) {
        EXPECT_TRUE(label->isElided());
        // Compares the label's right edge with the left edge of the due text in the header's
        // coordinates, which works however deeply the labels are nested.
        EXPECT_LE(label->mapTo(header, QPoint(label->width(), 0)).x(), header->due()->mapTo(header, QPoint()).x());
    }
    EXPECT_TRUE(header->due()->isVisible());
    // Eliding alone is not enough: the due text must also not be pushed past the card's right
    // edge.
    EXPECT_LE(header->due()->mapTo(card, QPoint(header->due()->width(), 0)).x(), card->width());
    saveScreenshots(&v, QStringLiteral("today"), QStringLiteral("long-names"));
}

TEST_F(AgendaFixture, SectionsCardsAndDueTexts)
{
    TodayView &v = show(library);
    EXPECT_FALSE(v.emptyState()->isVisible());
    struct Expected {
        const char *section;
        const char *title;
        QList<std::tuple<QString, QString, QStringList>> cards; // title, due text, rows
    };
    // Worked out from the fixture for Wednesday, May 13. Last year's deadline reads "Apr 8"
    // without a year, and May 20 reads "Wednesday" although today is one too. Beds shows its two
    // open tasks and leaves out the rejected one, the placeholder and the one done yesterday,
    // whereas Kitchen keeps "sink", done this morning.
    const QList<Expected> sections = {
        {"overdue", "Overdue", {{"Last spring", "Apr 8", {"prune"}}, {"Beds", "Yesterday", {"weed", "water"}}}},
        {"today", "Due today", {{"Kitchen", "Today", {"tiles", "sink"}}}},
        {"upcoming", "Next 7 days", {{"Untitled List", "Tomorrow", {"Untitled"}}, {"Roof", "Wednesday", {"gutter"}}}},
    };
    for (const Expected &e : sections) {
        SCOPED_TRACE(e.section);
        QWidget *section = v.section(e.section);
        ASSERT_TRUE(section);
        EXPECT_TRUE(section->isVisible());
        EXPECT_EQ(child<QLabel>(section, "sectionTitle")->text(), e.title);
        const QList<DueCard *> cards = v.cards(e.section);
        // Stops the test here on a mismatch, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(cards.size(), e.cards.size());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const auto &[title, due, rows] = e.cards[i];
            EXPECT_EQ(cards[i]->header()->title()->text(), title);
            EXPECT_EQ(cards[i]->header()->due()->text(), due);
            EXPECT_EQ(texts(cards[i]), rows);
            EXPECT_EQ(cards[i]->header()->toolTip(), "Open list");
        }
    }
    EXPECT_EQ(v.cards("overdue")[0]->header()->project()->text(), "Garden");
    EXPECT_EQ(v.cards("overdue")[0]->header()->icon()->iconSize(), 28);
    EXPECT_FALSE(v.card(garden.lists[2].id)); // all done on earlier days
    EXPECT_FALSE(v.card(house.lists[3].id));  // eight days ahead

    // A card's background: the faint fill, then the project's colour at a tenth.
    const DueCard *beds = v.card(garden.lists[1].id);
    ASSERT_EQ(beds->fills().size(), 2);
    EXPECT_EQ(beds->fills()[1], ProjectPalette::color(QString("Mint")).opacity(0.1));
    // House has no background set, so the second fill is there but draws nothing.
    EXPECT_TRUE(v.card(house.lists[0].id)->fills()[1].isClear());

    // Due texts by calendar day, weekday names past tomorrow.
    const Instant friday = at(2026, 5, 15, 0, 0);
    EXPECT_EQ(TodayView::dueText(friday, now, zone), "Friday");
    // Two days back is written as a date; weekday names are for days ahead.
    EXPECT_EQ(TodayView::dueText(at(2026, 5, 11, 0, 0), now, zone), "May 11");
}

TEST_F(AgendaFixture, RowsShowStateAndTheirAccessibleTexts)
{
    TodayView &v = show(library);
    const DueCard *kitchen = v.card(house.lists[0].id);
    DueTaskRow *open = kitchen->row(house.lists[0].items[0].id);
    DueTaskRow *sink = kitchen->row(house.lists[0].items[1].id);
    EXPECT_EQ(open->checkbox()->name(), "circle");
    EXPECT_EQ(sink->checkbox()->name(), "checkmark.circle.fill");
    // A finished task differs in symbol, colour, row tint and strike-through, so the state does
    // not depend on colour alone.
    EXPECT_EQ(sink->checkbox()->color(), Color::kelvorBlue());
    EXPECT_TRUE(open->tint().isClear());
    EXPECT_FALSE(sink->tint().isClear());
    EXPECT_TRUE(sink->textLabel()->font().strikeOut());
    EXPECT_FALSE(open->textLabel()->font().strikeOut());
    // Task texts come from the user and must be displayed literally, not interpreted as markup.
    EXPECT_EQ(open->textLabel()->textFormat(), Qt::PlainText);

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(open);
    ASSERT_TRUE(a);
    // The name says what activating the row will do, and the value carries the task's text.
    EXPECT_EQ(a->text(QAccessible::Name), "Mark complete");
    EXPECT_EQ(a->text(QAccessible::Value), "tiles");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sink)->text(QAccessible::Name), "Mark incomplete");

    // An untitled task reads "Untitled" but its value is the stored, empty text.
    const DueCard *untitled = v.card(house.lists[1].id);
    DueTaskRow *blank = untitled->row(house.lists[1].items[0].id);
    EXPECT_EQ(blank->shownText(), "Untitled");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(blank)->text(QAccessible::Value), "");

    // Strike-through and compact rows follow the settings in place.
    defaults->set("strikeDone", false);
    defaults->set("compactTasks", true);
    EXPECT_FALSE(sink->textLabel()->font().strikeOut());
    // The settings restyle the existing row; a rebuilt one would be a different object and would
    // have lost any focus it had.
    EXPECT_EQ(kitchen->row(house.lists[0].items[1].id), sink);
    EXPECT_EQ(sink->layout()->contentsMargins().top(), 1);
}

TEST_F(AgendaFixture, CompletingOnTheCardKeepsItAndItsWidgets)
{
    // Makes finished tasks sink to the end of their card, so completing one may reorder rows and
    // put their reuse to the test.
    defaults->set("finishedLast", true);
    TodayView &v = show(library);
    // These pointers are kept to be compared after each change: equal pointers show that the page
    // updated its widgets instead of replacing them.
    DueCard *beds = v.card(garden.lists[1].id);
    DueTaskRow *weed = beds->row(garden.lists[1].items[0].id);
    DueTaskRow *water = beds->row(garden.lists[1].items[4].id);
    DueCard *kitchen = v.card(house.lists[0].id);

    water->setFocus();
    QTest::keyClick(water, Qt::Key_Space); // a non-mouse click counts
    EXPECT_TRUE(store().committed().projects[0].lists[1].items[4].isDone);
    EXPECT_EQ(player.played.size(), 1);
    EXPECT_EQ(v.card(garden.lists[1].id), beds);
    EXPECT_EQ(v.card(house.lists[0].id), kitchen);
    EXPECT_EQ(beds->row(garden.lists[1].items[0].id), weed);
    EXPECT_EQ(beds->row(garden.lists[1].items[4].id), water);
    // Focus stays on the row just completed, so a keyboard user can go on from there.
    EXPECT_EQ(QApplication::focusWidget(), water);

    // The last open task done: the card stays with only done-today tasks, finished last.
    click(weed);
    // Also guards the click itself: the row handling the event must not be deleted while the
    // store's change redraws the card.
    EXPECT_EQ(beds->row(garden.lists[1].items[0].id), weed);
    EXPECT_EQ(texts(beds), (QStringList{"weed", "water"})); // the newest first
    EXPECT_EQ(weed->accessibleName(), "Mark incomplete");
    EXPECT_EQ(player.played.size(), 2);
    // Beds has no open task left but remains in its section, since both were completed today.
    EXPECT_EQ(v.cards("overdue").size(), 2);

    // Reopening plays nothing and brings the task back as open, first.
    click(water);
    EXPECT_FALSE(store().committed().projects[0].lists[1].items[4].isDone);
    // The open task comes first although weed precedes water in the library, because finished
    // tasks go last.
    EXPECT_EQ(texts(beds), (QStringList{"water", "weed"}));
    // Still the two sounds from the two completions; the reopening added none.
    EXPECT_EQ(player.played.size(), 2);

    // Without the sound setting, completing is silent.
    defaults->set("completionSound", false);
    click(water);
    EXPECT_TRUE(store().committed().projects[0].lists[1].items[4].isDone);
    // The task was completed again, but the count has not moved from 2.
    EXPECT_EQ(player.played.size(), 2);
}

TEST_F(AgendaFixture, ADoubleClickTogglesOnceWhenRowsMove)
{
    defaults->set("finishedLast", true);
    TodayView &v = show(library);
    const QUuid tiles = house.lists[0].items[0].id;
    DueTaskRow *row = v.card(house.lists[0].id)->row(tiles);
    // Created after the page is up, so that saves made while opening the library are not counted.
    QSignalSpy saves(&store(), &Store::committedChanged);
    // The first click completes the task and may move its row, so the second could undo the change
    // or hit another row. One save, one sound and a task that is still done show that it was
    // ignored.
    click(row, true);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_TRUE(store().committed().projects[1].lists[0].items[0].isDone);
    EXPECT_EQ(player.played.size(), 1);
}

TEST_F(AgendaFixture, OpenListCallsBackWithTheCardsProjectAndList)
{
    TodayView &v = show(library);
    click(v.card(house.lists[2].id)->header());
    ASSERT_EQ(opened.size(), 1);
    // The callback gets the project's id first and then the list's, matching the pairs stored in
    // opened.
    EXPECT_EQ(opened[0], std::make_pair(house.id, house.lists[2].id));
    // Keyboard too.
    CardHeader *header = v.card(garden.lists[0].id)->header();
    header->setFocus();
    // The space key has to activate the header just as a click does, without depending on the
    // pointer.
    QTest::keyClick(header, Qt::Key_Space);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], std::make_pair(garden.id, garden.lists[0].id));
}

TEST_F(AgendaFixture, StoreChangesKeepUnchangedCards)
{
    TodayView &v = show(library);
    // Kept from before the changes, to show that adding a task extends the existing card and
    // leaves its first row alone.
    DueCard *roof = v.card(house.lists[2].id);
    DueTaskRow *gutter = roof->row(house.lists[2].items[0].id);
    store().addItem(house.lists[2].id, "ladder");
    EXPECT_EQ(v.card(house.lists[2].id), roof);
    EXPECT_EQ(roof->row(house.lists[2].items[0].id), gutter);
    EXPECT_EQ(texts(roof), (QStringList{"gutter", "ladder"}));
    // A list whose deadline goes away leaves; one that gets a deadline arrives.
    store().setDeadline(house.lists[2].id, std::nullopt);
    // The card is found by list id across all sections, so a null result means that the list is
    // gone from the page.
    EXPECT_FALSE(v.card(house.lists[2].id));
    store().setDeadline(house.lists[3].id, now);
    EXPECT_EQ(v.cards("today").size(), 2);
    // Later is now due at 15:30 and Kitchen at 23:59, yet Later comes second: the time of day does
    // not decide the order within a section.
    EXPECT_EQ(v.cards("today")[1]->header()->title()->text(), "Later");

    // Hidden, the page waits: no minute timer, and it catches up when shown.
    v.hide();
    EXPECT_FALSE(v.minuteTimer()->isActive());
    store().addItem(house.lists[3].id, "primer");
    // The store already holds "primer", but the hidden page still shows its old rows; the update
    // must wait for show().
    EXPECT_EQ(texts(v.card(house.lists[3].id)), QStringList{"paint"});
    v.show();
    EXPECT_EQ(texts(v.card(house.lists[3].id)), (QStringList{"paint", "primer"}));
    EXPECT_TRUE(v.minuteTimer()->isActive());
}

TEST_F(TodayViewTest, NothingDueShowsTheEmptyState)
{
    Store::Library library;
    // One list is due past the seven-day span and the other has no deadline at all, so there is
    // open work but nothing for the page to list.
    library.projects = {makeProject("Garden", {dueList("Later", at(2026, 5, 21, 9), {makeItem("a")}), makeList("No deadline", {makeItem("b")})})};
    // Without the timer setting, a session or unassigned time, the timer card is out of the way
    // too.
    defaults->set("todayTimer", false);
    TodayView &v = show(library);
    EXPECT_TRUE(v.emptyState()->isVisible());
    const QList<QLabel *> labels = v.emptyState()->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Nothing due this week");
    EXPECT_EQ(labels[1]->text(), "Add a deadline to a list with its calendar button and it shows up here.");
    // The sections still exist as widgets and are merely hidden, so looking them up by name
    // remains valid.
    for (const char *name : {"overdue", "today", "upcoming"})
        EXPECT_FALSE(v.section(name)->isVisible());
    saveScreenshots(&v, "today", "empty");
}

// Days of 23 and 25 hours in Berlin: texts by calendar day, the date switching at the first minute tick.
TEST_F(TodayViewTest, FollowsCalendarDaysAcrossDaylightSavingChanges)
{
    // Switches the process to Berlin time and puts the old zone back when the test is left,
    // including through a failed ASSERT, which returns early.
    struct ZoneScope {
        QByteArray previous = qgetenv("TZ");
        ZoneScope()
        {
            qputenv("TZ", "Europe/Berlin");
            // Makes the C library read TZ again; changing the variable alone may leave an earlier
            // zone in effect.
            tzset();
        }
        ~ZoneScope()
        {
            // A null value means that TZ was not set at all, which differs from set but empty, so
            // the variable is removed again in that case.
            if (previous.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", previous);
            tzset();
        }
    } scope;
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin");

    // A moment 30.5 seconds before midnight on the day the clocks change, and another 30 seconds
    // after it, with the header date expected at each.
    struct Case {
        const char *title;
        Instant now;
        Instant justAfterMidnight;
        const char *date;
        const char *nextDate;
    };
    const QList<Case> cases = {
        {"spring forward", at(2026, 3, 29, 23, 59, 29.5), at(2026, 3, 30, 0, 0, 30), "Sunday, March 29", "Monday, March 30"},
        {"fall back", at(2026, 10, 25, 23, 59, 29.5), at(2026, 10, 26, 0, 0, 30), "Sunday, October 25", "Monday, October 26"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        now = c.now;
        // An Instant counts seconds from another epoch than Unix time; adding unixEpochOffset
        // converts it, and Qt wants milliseconds.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64((now + unixEpochOffset) * 1000), zone);
        const QDate day = local.date();
        // Builds instants from a calendar date and a wall-clock time. Adding or subtracting 86400
        // seconds would be an hour off across a day of 23 or 25 hours.
        const auto atDay = [&](const QDate &d, int h, int m) {
            return double(QDateTime(d, QTime(h, m), zone).toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
        };
        // "Today's" is due at 00:05 and thus almost a day past its time, but a list becomes
        // overdue by calendar day and stays under today until midnight. Its two finished tasks lie
        // on either side of the previous midnight, so "early" is visible and "late yesterday" is
        // not.
        Project p = makeProject("Garden", {dueList("Yesterday's", atDay(day.addDays(-1), 23, 50), {makeItem("a")}),
                                           dueList("Tomorrow's", atDay(day.addDays(1), 0, 15), {makeItem("b")}),
                                           dueList("Today's", atDay(day, 0, 5),
                                                   {makeItem("c"), doneAt("early", atDay(day, 0, 10)),
                                                    doneAt("late yesterday", atDay(day.addDays(-1), 23, 55))})});
        // 30 minutes of this session fall on the day, then an hour at noon.
        p.sessions = {WorkSession{QUuid::createUuid(), atDay(day.addDays(-1), 23, 0), 5400},
                      WorkSession{QUuid::createUuid(), atDay(day, 12, 0), 3600}};
        Store::Library library;
        library.projects = {p};
        TodayView &v = show(library);
        EXPECT_EQ(v.dateLabel()->text(), c.date);
        EXPECT_EQ(v.cards("overdue")[0]->header()->due()->text(), "Yesterday");
        EXPECT_EQ(v.cards("upcoming")[0]->header()->due()->text(), "Tomorrow");
        EXPECT_EQ(v.cards("today")[0]->header()->due()->text(), "Today");
        EXPECT_EQ(texts(v.cards("today")[0]), (QStringList{"c", "early"}));
        EXPECT_EQ(v.doneLabel()->text(), "1 task done");
        EXPECT_EQ(v.workedLabel()->text(), "1 hr 30 min worked");

        // The minute timer waits for the next wall-clock minute, and redraws the new day.
        ASSERT_TRUE(v.minuteTimer()->isActive());
        // 30.5 seconds remain until the minute is full, 30500 ms, and one more millisecond makes
        // the timer fire just after the boundary and not before it.
        EXPECT_EQ(v.minuteTimer()->interval(), 30501);
        now = c.justAfterMidnight;
        EXPECT_EQ(v.dateLabel()->text(), c.date); // nothing changed in the store
        // The tick has to reread the clock and regroup everything, since no change in the store
        // announces midnight.
        fire(v.minuteTimer());
        EXPECT_EQ(v.dateLabel()->text(), c.nextDate);
        // The task completed at 00:10 now belongs to yesterday, and so does the time worked, which
        // brings both counts back to zero.
        EXPECT_EQ(v.doneLabel()->text(), "0 tasks done");
        EXPECT_EQ(v.workedLabel()->text(), "0 sec worked");
        EXPECT_EQ(v.cards("upcoming").size(), 0);
        EXPECT_EQ(v.cards("today")[0]->header()->title()->text(), "Tomorrow's");
        // The two are "Yesterday's" and "Today's", each with an open task; "Tomorrow's" has moved
        // into the today section.
        EXPECT_EQ(v.cards("overdue").size(), 2); // today's open task is now overdue, "early" is hidden
        EXPECT_EQ(texts(v.card(p.lists[2].id)), QStringList{"c"});
        // From 30 seconds past midnight the next minute is 30000 ms away, plus the same extra
        // millisecond.
        EXPECT_EQ(v.minuteTimer()->interval(), 30001);
    }
}

TEST_F(AgendaFixture, Screenshots)
{
    // Today's timer running with one share, and time waiting for a project.
    library.session = Store::Session{};
    library.session->projectID = Store::todayID;
    library.session->startedAt = now - 1500;
    library.session->beganAt = now - 1500;
    // The session began 1500 seconds ago and the mark was set 600 seconds ago, so the 900 seconds
    // between them belong to House through its finished task "sink".
    library.session->marks = QList<Store::Mark>{Store::Mark{house.id, house.lists[0].items[1].id, 900, now - 600}};
    // 1140 seconds, 19 minutes, of earlier time without a project, so the picture shows the
    // running timer and the unassigned part together.
    library.unassigned = {WorkSession{QUuid::createUuid(), now - 9000, 1140}};
    TodayView &v = show(library);
    v.resize(760, 1260);
    ASSERT_TRUE(v.timerControls()->isVisible());
    // Checked before the pictures are written, so that they are not saved without the parts they
    // are meant to show.
    ASSERT_EQ(v.shares()->order().size(), 1);
    ASSERT_TRUE(v.unassignedPart()->isVisible());
    saveScreenshots(&v, "today", "running");
}

} // namespace
