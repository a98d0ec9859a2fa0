/*
 * Drives an ideas view with simulated clicks and keys, then checks both what the board shows and
 * what the store has committed. A test saves a project straight into the store, which leaves no
 * undo entry, and shows it in an active window. Input then travels from a card or the composer to
 * the store, and the board follows the store's change. View, store, settings and sound player are
 * shared through the fixture, so a test can also edit the store directly and watch the view react.
 */
#include "click_tracker.h"
#include "completion_sound.h"
#include "idea_board.h"
#include "idea_card.h"
#include "idea_composer.h"
#include "ideas_view.h"
#include "masonry.h"
#include "plain_button.h"
#include "screenshots.h"
#include "recording_player.h"
#include "task_field.h"
#include "widget_store_fixture.h"

#include "blank_page.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets the done flag and the completion time together, so a done idea has a time to be sorted by.
// For example, a second argument of 100 gives an idea completed at instant 100, and leaving it out
// gives an open one.
TodoItem idea(const QString &text, std::optional<Instant> doneAt = std::nullopt)
{
    TodoItem item = makeItem(text);
    if (doneAt) {
        item.isDone = true;
        item.completedAt = doneAt;
    }
    return item;
}

// Member order matters: the sound is built from the player and the view from the sound. Members
// are destroyed in reverse, so the view goes before the sound, and the sound before the player.
class IdeasViewTest : public WidgetStoreTest {
protected:
    void SetUp() override
    {
        // The base opens the store that show() and addProject() work on, so it has to run before a
        // test body does.
        WidgetStoreTest::SetUp();
        sound = std::make_unique<CompletionSound>(*defaults, player);
    }

    // Replaces the view of an earlier call. The new view is built before the old one is destroyed,
    // and card or board pointers taken from the old view must not be used afterwards.
    IdeasView &show(const Project &project, int width = 744)
    {
        view = std::make_unique<IdeasView>(store(), project.id, *defaults, *sound);
        view->resize(width, 640);
        // The checks inside showActive() return from that function alone, so if activation fails
        // the failure is recorded and the test still runs on. The focus checks depend on the
        // window being active.
        showActive(*view);
        // Lets queued events run, so tests find the cards laid out when they read positions and
        // sizes.
        QCoreApplication::processEvents();
        return *view;
    }
    // Saves a further project on each call. After a second call in one test, project() still
    // returns the first project and not the one on screen.
    IdeasView &show(QList<TodoItem> ideas, QList<TodoList> lists = {}) { return show(addProject(lists, ideas)); }

    IdeaBoard *board() { return view->board(); }
    // Null once the idea has left the board. Tests that expect this ask the board directly, while
    // the others use the result unchecked.
    IdeaCard *card(const TodoItem &item) { return board()->card(item.id); }
    ComposerField *composer() { return board()->composer()->field(); }
    // The first committed project, or null in an empty library. The pointer leads into the store's
    // own data, so it is fetched again after each edit instead of being kept.
    const Project *project() { return store().committed().projects.isEmpty() ? nullptr : &store().committed().projects.first(); }
    // Searches the first project alone and gives null for an idea that is not there. Callers
    // dereference the result, so they must ask for an idea that project still holds.
    const TodoItem *storedIdea(const QUuid &id) { return project() ? findByID(project()->ideas, id) : nullptr; }
    // Centre of a widget in the view's coordinates, for events sent to the window itself rather
    // than to one widget.
    QPoint inWindow(QWidget *widget) { return widget->mapTo(view.get(), widget->rect().center()); }

    RecordingPlayer player;
    std::unique_ptr<CompletionSound> sound;
    ClickTracker tracker;
    std::unique_ptr<IdeasView> view;
};

// Done ideas are mixed in between the open ones with the older first, so the expected order (200
// before 100) cannot come from stored order. The open ones must keep their stored order, a, b, c.
TEST_F(IdeasViewTest, CountsOpenIdeasAndListsDoneOnesNewestFirst)
{
    const TodoItem a = idea(QStringLiteral("Bird feeder")), b = idea(QStringLiteral("Herb box")),
                   c = idea(QStringLiteral("Pond")), older = idea(QStringLiteral("Compost"), 100),
                   newer = idea(QStringLiteral("Rain barrel"), 200);
    show({a, older, b, newer, c});
    EXPECT_TRUE(board()->countLabel()->isVisible());
    EXPECT_EQ(board()->countLabel()->text(), QStringLiteral("3 ideas"));
    EXPECT_EQ(board()->openOrder(), (QList<QUuid>{a.id, b.id, c.id}));
    EXPECT_EQ(board()->doneOrder(), (QList<QUuid>{newer.id, older.id}));
    EXPECT_TRUE(board()->doneHeading()->isVisible());
    EXPECT_FALSE(board()->emptyState()->isVisible());
    EXPECT_EQ(card(newer)->doneButton()->label(), QStringLiteral("Done"));
    EXPECT_EQ(card(newer)->doneButton()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(card(newer)->doneButton()->foreground(), Color::kelvorBlue());
    EXPECT_EQ(card(a)->doneButton()->label(), QStringLiteral("Mark done"));
    EXPECT_EQ(card(a)->doneButton()->symbol(), QStringLiteral("circle"));
    EXPECT_TRUE(card(newer)->field()->struck());
    EXPECT_FALSE(card(a)->field()->struck());
    // Done cards sit below the open ones, open cards fill the columns left to right.
    EXPECT_GT(card(newer)->y(), card(a)->y() + card(a)->height());
    EXPECT_LT(card(a)->x(), card(b)->x());

    // Editing a done idea lifts its strike-through.
    card(newer)->field()->setFocus();
    EXPECT_FALSE(card(newer)->field()->struck());
    // Taking the focus elsewhere ends the editing, and the strike-through returns because the idea
    // was done all along.
    composer()->setFocus();
    EXPECT_TRUE(card(newer)->field()->struck());
}

// The count covers open ideas alone, while the empty state needs a project with no ideas at all.
// One done idea therefore reads "0 ideas" with the empty state hidden.
TEST_F(IdeasViewTest, CountAndEmptyStateFollowTheIdeas)
{
    show({idea(QStringLiteral("Only"), 100)});
    EXPECT_EQ(board()->countLabel()->text(), QStringLiteral("0 ideas"));
    EXPECT_FALSE(board()->emptyState()->isVisible());
    EXPECT_TRUE(board()->openOrder().isEmpty());
    EXPECT_EQ(board()->doneOrder().size(), 1);

    show({idea(QStringLiteral("One"))});
    EXPECT_EQ(board()->countLabel()->text(), QStringLiteral("1 idea"));
    EXPECT_FALSE(board()->doneHeading()->isVisible());

    // The type is spelled out to choose the overload that takes ideas, since bare braces would not
    // tell it from the one taking a project.
    show(QList<TodoItem>{});
    EXPECT_FALSE(board()->countLabel()->isVisible());
    EXPECT_TRUE(board()->emptyState()->isVisible());
    EXPECT_FALSE(board()->doneHeading()->isVisible());
    // The message wraps within 300 and shows whole.
    auto *message = board()->emptyState()->findChild<QLabel *>(QStringLiteral("ideasEmptyMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_LE(message->width(), 300);
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    // Demands at least two lines of text. With a font height of 16 the label must be taller than
    // 31, so two lines (32) pass and one line (16) fails.
    EXPECT_GT(message->height(), 2 * message->fontMetrics().height() - 1);
}

TEST_F(IdeasViewTest, ComposerAddsTheTrimmedTextAndKeepsTheCaret)
{
    const Project p = addProject();
    show(p);
    QTest::mouseClick(board()->composer(), Qt::LeftButton, {}, QPoint(4, 4)); // anywhere on the box
    ASSERT_TRUE(composer()->hasFocus());
    EXPECT_TRUE(board()->composer()->composing());
    EXPECT_EQ(composer()->placeholderText(), QStringLiteral("What’s on your mind?"));

    // Blanks: "Add" is disabled and Return adds nothing.
    QTest::keyClicks(composer(), QStringLiteral("   "));
    // Shift+Return breaks the line instead of submitting, which makes the draft three blanks and a
    // newline. It still counts as blank, and the plain Return below leaves it as it is.
    QTest::keyClick(composer(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(board()->composer()->addButton()->isEnabled());
    QTest::keyClick(composer(), Qt::Key_Return);
    EXPECT_TRUE(project()->ideas.isEmpty());
    EXPECT_EQ(composer()->toPlainText(), QStringLiteral("   \n"));

    composer()->clear();
    QTest::keyClicks(composer(), QStringLiteral("  idea "));
    // Alt+Return does not submit either: the button is still enabled after it, which an emptied
    // composer would not allow. The plain Return then stores "idea", without the surrounding
    // blanks.
    QTest::keyClick(composer(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(board()->composer()->addButton()->isEnabled());
    QTest::keyClick(composer(), Qt::Key_Return);
    ASSERT_EQ(project()->ideas.size(), 1);
    EXPECT_EQ(project()->ideas.first().text, QStringLiteral("idea"));
    EXPECT_TRUE(composer()->toPlainText().isEmpty());
    EXPECT_TRUE(composer()->hasFocus());
    // The typing history goes along with the text, so the next undo has the store's "Add Idea" to
    // act on and not letters already submitted.
    EXPECT_FALSE(composer()->document()->isUndoAvailable());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Idea"));

    // "Add" does the same.
    QTest::keyClicks(composer(), QStringLiteral("second"));
    QTest::mouseClick(board()->composer()->addButton(), Qt::LeftButton);
    ASSERT_EQ(project()->ideas.size(), 2);
    EXPECT_EQ(board()->countLabel()->text(), QStringLiteral("2 ideas"));
}

// Five line breaks make six lines and a height of six. Six more make twelve lines, but the height
// stops at eight while the text keeps them all. An empty composer is already two lines high.
TEST_F(IdeasViewTest, ComposerGrowsFromTwoToEightLines)
{
    show(addProject());
    const int line = QFontMetrics(composer()->font()).lineSpacing();
    EXPECT_EQ(composer()->height(), 2 * line);
    composer()->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(composer(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(composer()->height(), 6 * line);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(composer(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(composer()->height(), 8 * line);
    EXPECT_EQ(composer()->lineCount(), 12);
}

TEST_F(IdeasViewTest, RefusedSaveKeepsTheDraftAndItsTyping)
{
    show(addProject());
    composer()->setFocus();
    QTest::keyClicks(composer(), QStringLiteral("keep me"));
    {
        // Holding the lock on the store's folder makes the save fail inside this block. The lock
        // must be gone before the second Return, hence the scope.
        HeldLock lock(folder());
        QTest::keyClick(composer(), Qt::Key_Return);
    }
    EXPECT_TRUE(project()->ideas.isEmpty());
    EXPECT_TRUE(store().errorMessage().has_value());
    EXPECT_EQ(composer()->toPlainText(), QStringLiteral("keep me"));
    // Text and typing history may be cleared only after a successful save, so a refused one leaves
    // the draft as editable as before.
    EXPECT_TRUE(composer()->document()->isUndoAvailable());

    // The same draft is accepted without being typed again.
    QTest::keyClick(composer(), Qt::Key_Return);
    EXPECT_EQ(project()->ideas.size(), 1);
    EXPECT_TRUE(composer()->toPlainText().isEmpty());
}

TEST_F(IdeasViewTest, DoubleClickOnMarkDoneTogglesOnceAndSpaceEachTime)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A long interval keeps the two clicks one double click even on a slow machine. The setting is
    // application-wide and is put back below; the checks in between are EXPECTs, which do not
    // leave the test early.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(2000);
    const TodoItem a = idea(QStringLiteral("Kite")), b = idea(QStringLiteral("Sled"));
    show({a, b});
    // Sent to the window, so each click reaches whatever lies under the point at that moment. The
    // first click moves a to the done cards and b can take its place, so the second must neither
    // reopen a nor complete b.
    QTest::mouseDClick(view->windowHandle(), Qt::LeftButton, {}, inWindow(card(a)->doneButton()));
    EXPECT_TRUE(storedIdea(a.id)->isDone);
    EXPECT_FALSE(storedIdea(b.id)->isDone);
    EXPECT_EQ(player.played.size(), 1);
    EXPECT_EQ(board()->doneOrder(), QList<QUuid>{a.id});
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);

    // The keyboard toggles every time; the card keeps the focus as it moves.
    IdeaCard *kept = card(b);
    kept->doneButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(kept->doneButton(), Qt::Key_Space);
    EXPECT_TRUE(storedIdea(b.id)->isDone);
    EXPECT_EQ(card(b), kept);
    EXPECT_TRUE(kept->doneButton()->hasFocus());
    QTest::keyClick(kept->doneButton(), Qt::Key_Space);
    EXPECT_FALSE(storedIdea(b.id)->isDone);
    EXPECT_EQ(player.played.size(), 2); // reopening is silent

    // Switched off while the view is open, so the setting has to be honoured at the next
    // completion: the idea is done, yet the count stays at 2.
    defaults->set(QStringLiteral("completionSound"), false);
    QTest::keyClick(kept->doneButton(), Qt::Key_Space);
    EXPECT_TRUE(storedIdea(b.id)->isDone);
    EXPECT_EQ(player.played.size(), 2);
}

TEST_F(IdeasViewTest, MoveMenuOffersTheListsAndMovingRemovesTheCard)
{
    const TodoItem a = idea(QStringLiteral("Shed"));
    show({a});
    // The click returns with the menu open, so the menu must not block in a loop of its own or the
    // lines below would not be reached.
    QTest::mouseClick(card(a)->moveButton(), Qt::LeftButton);
    QMenu *menu = board()->moveMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Create a list first"));
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    menu->close();

    const TodoList inbox = makeList(QStringLiteral("Tools & parts")), untitled = makeList(QString());
    const TodoItem b = idea(QStringLiteral("Greenhouse"));
    const Project p = addProject({inbox, untitled}, {b});
    show(p);
    QTest::mouseClick(card(b)->moveButton(), Qt::LeftButton);
    menu = board()->moveMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // A single ampersand in an action's text marks a shortcut letter, so the title's "&" has to be
    // doubled to be displayed.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Tools && parts"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Untitled List"));
    // Menu entries follow the order of the project's lists, so entry 1 puts the idea into
    // lists[1].
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(board()->card(b.id), nullptr);
    // Looked up by id because this is the second project saved in the test, and project() would
    // return the first.
    const Project &moved = *findByID(store().committed().projects, p.id);
    EXPECT_TRUE(moved.ideas.isEmpty());
    ASSERT_EQ(moved.lists[1].items.size(), 1);
    EXPECT_EQ(moved.lists[1].items.first().text, QStringLiteral("Greenhouse"));
}

// No event loop runs between the click and the checks, so the card has to be gone by the time the
// click returns, with no confirmation in between.
TEST_F(IdeasViewTest, DeleteRemovesTheCardAtOnce)
{
    const TodoItem a = idea(QStringLiteral("Treehouse")), b = idea(QStringLiteral("Swing"));
    show({a, b});
    EXPECT_EQ(card(a)->deleteButton()->toolTip(), QStringLiteral("Delete idea"));
    QTest::mouseClick(card(a)->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(board()->card(a.id), nullptr);
    EXPECT_EQ(board()->openOrder(), QList<QUuid>{b.id});
    EXPECT_EQ(store().notice()->text, QStringLiteral("Idea deleted"));
}

// Typing reaches the store as it happens, but the keystrokes in one card merge into one undo
// entry. The ten characters typed here add two entries, split where the focus moves to the other
// card.
TEST_F(IdeasViewTest, TypingInTwoCardsMakesTwoUndoEntries)
{
    const TodoItem a = idea(QStringLiteral("Boat")), b = idea(QStringLiteral("Car"));
    show({a, b});
    const qsizetype before = undoCount();
    IdeaCard *first = card(a);
    QTest::mouseClick(first->field()->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    // End sets the caret behind the text wherever the click landed, so the typed letters are
    // appended.
    QTest::keyClick(first->field(), Qt::Key_End);
    QTest::keyClicks(first->field(), QStringLiteral(" trip"));
    QTest::mouseClick(card(b)->field()->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    QTest::keyClick(card(b)->field(), Qt::Key_End);
    QTest::keyClicks(card(b)->field(), QStringLiteral(" wash"));
    EXPECT_EQ(storedIdea(a.id)->text, QStringLiteral("Boat trip"));
    EXPECT_EQ(storedIdea(b.id)->text, QStringLiteral("Car wash"));
    EXPECT_EQ(undoCount(), before + 2);
    EXPECT_EQ(card(a), first); // kept, not rebuilt
    EXPECT_EQ(board()->editing(), b.id);

    // Takes back " wash" as a whole, and the focused field shows it at once. The other card keeps
    // its text.
    store().undo();
    EXPECT_EQ(card(b)->field()->text(), QStringLiteral("Car"));
    EXPECT_EQ(card(a)->field()->text(), QStringLiteral("Boat trip"));
}

// The view outlives its project: it swaps the board for a message, and brings the board back when
// the undo restores the project.
TEST_F(IdeasViewTest, DeletedProjectIsUnavailableUntilUndone)
{
    const Project p = addProject({}, {idea(QStringLiteral("Hammock"))});
    show(p);
    EXPECT_TRUE(view->showsBoard());
    store().deleteProject(p.id);
    EXPECT_FALSE(view->showsBoard());
    EXPECT_EQ(view->unavailable()->title(), QStringLiteral("Project unavailable"));
    EXPECT_EQ(view->unavailable()->message(), QStringLiteral("It may have been deleted."));
    store().undo();
    EXPECT_TRUE(view->showsBoard());
    EXPECT_EQ(board()->openOrder().size(), 1);
}

// Edits outside this project's ideas must cause no refresh, whereas each undo causes exactly one,
// even if it restores something the view does not show. Each case is undone, so the next one
// starts from the same library.
TEST_F(IdeasViewTest, FollowsItsProjectsIdeasAloneAndEveryUndo)
{
    const TodoItem own = idea(QStringLiteral("Hammock"));
    const TodoItem theirs = idea(QStringLiteral("Kiln"));
    const TodoItem task = makeItem(QStringLiteral("Rake"));
    const TodoItem otherTask = makeItem(QStringLiteral("Glaze"));
    const Project p = addProject({makeList(QStringLiteral("Chores"), {task})}, {own});
    const Project other = addProject({makeList(QStringLiteral("Pots"), {otherTask})}, {theirs});
    struct Case {
        const char *name;
        std::function<void()> edit;
    };
    const QList<Case> cases = {
        {"another project's idea", [&] { store().updateItem(theirs.id, QStringLiteral("Wheel")); }},
        {"idea added to another project", [&] { store().addIdea(other.id, QStringLiteral("Slip")); }},
        {"another project renamed", [&] { store().configureProject(other.id, QStringLiteral("Studio"), std::nullopt, false, std::nullopt); }},
        {"another project deleted", [&] { store().deleteProject(other.id); }},
        {"task in another project", [&] { store().toggleItem(otherTask.id); }},
        {"task in its own project", [&] { store().updateItem(task.id, QStringLiteral("Rake leaves")); }},
        {"list added to its own project", [&] { store().addList(p.id, QStringLiteral("Later")); }},
    };
    show(p);
    // This local hides the helper of the same name, hence this->card() further down. It is
    // compared after each undo to show that the refresh keeps the card.
    IdeaCard *card = this->card(own);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case, so the counts start at zero.
        QSignalSpy refreshed(view.get(), &IdeasView::refreshed);
        c.edit();
        // Ends any text edit still open, so the undo below meets a finished entry.
        store().finishTextEdit();
        EXPECT_EQ(refreshed.count(), 0);
        store().undo();
        EXPECT_EQ(refreshed.count(), 1);
        EXPECT_EQ(this->card(own), card);
        EXPECT_EQ(board()->openOrder(), (QList<QUuid>{own.id}));
    }

    // Its own ideas, their undo and redo, and its project going and coming back.
    QSignalSpy refreshed(view.get(), &IdeasView::refreshed);
    const QUuid added = store().addIdea(p.id, QStringLiteral("Swing"));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(board()->openOrder().size(), 2);
    EXPECT_TRUE(board()->card(added));
    store().updateItem(own.id, QStringLiteral("Hammock by the oak"));
    EXPECT_EQ(refreshed.count(), 2);
    store().finishTextEdit();
    // The first undo takes back the new text and the second the added idea, which leaves the
    // original one alone. The redo then brings back "Swing", making two.
    store().undo();
    store().undo();
    EXPECT_EQ(board()->openOrder(), (QList<QUuid>{own.id}));
    store().redo();
    EXPECT_EQ(board()->openOrder().size(), 2);
    // A task turned into an idea joins the board as the third, after "Hammock" and "Swing".
    store().moveToIdeas(task.id);
    EXPECT_EQ(board()->openOrder().size(), 3);
    store().deleteProject(p.id);
    EXPECT_FALSE(view->showsBoard());
    store().undo();
    EXPECT_TRUE(view->showsBoard());
}

TEST_F(IdeasViewTest, CompactRowsPadCardsByTen)
{
    const TodoItem a = idea(QStringLiteral("Telescope"));
    show({a});
    EXPECT_EQ(card(a)->padding(), 14);
    EXPECT_EQ(card(a)->field()->x(), 14);
    defaults->set(QStringLiteral("compactTasks"), true);
    // Gives the view a chance to handle the changed setting before it is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(card(a)->padding(), 10);
    EXPECT_EQ(card(a)->field()->geometry().topLeft(), QPoint(10, 10));
    // The height must match the new padding too, so the card has to be laid out again and not
    // merely repainted.
    EXPECT_EQ(card(a)->height(), card(a)->heightForWidth(card(a)->width()));
}

TEST_F(IdeasViewTest, ScreenshotsAtTwoWidths)
{
    // The long first text wraps in a narrow column, which gives the cards different heights for
    // the masonry to pack.
    const QList<TodoItem> ideas = {
        idea(QStringLiteral("A reading nook under the stairs with a lamp and a shelf for the library books")),
        idea(QStringLiteral("Bird feeder")),
        idea(QStringLiteral("Herb box on the kitchen window")),
        idea(QStringLiteral("Swap the hallway bulbs for warm white")),
        idea(QStringLiteral("Rain barrel"), 200),
        idea(QStringLiteral("Compost bin behind the shed"), 100),
    };
    const Project p = addProject({makeList(QStringLiteral("Garden"))}, ideas);
    for (const int width : {518, 744}) {
        SCOPED_TRACE(width);
        show(p, width);
        // The masonry gets the width less 22 on each side: two and three columns.
        EXPECT_EQ(board()->openLayout()->geometry().width(), width - 44);
        // Width 518 leaves 474 for two columns, and 744 leaves 700 for three.
        EXPECT_EQ(board()->openLayout()->masonry().columns(width - 44), width == 518 ? 2 : 3);
        saveScreenshots(view.get(), QStringLiteral("ideas"), QStringLiteral("board-%1").arg(width));
    }
    // A project without ideas, for a picture of the empty state.
    show(addProject());
    saveScreenshots(view.get(), QStringLiteral("ideas"), QStringLiteral("empty"));
}

} // namespace
