/*
 * Exercises a ListHeader against a test store, with no editor around it. A test usually opens a
 * list in a small window, acts on the header through clicks, keys or actions, and reads the result
 * back from the store. Changes made straight in the store check the other direction, from the
 * store to what the header shows. The popup flag picks between the title as a button, for a list
 * in its own window, and as a plain field. Results that arrive on a later turn of the event loop
 * are waited for, and the others are checked at once.
 */
#include "deadline_popover.h"
#include "alert.h"
#include "widget_store_fixture.h"
#include "list_header.h"
#include "note_card.h"
#include "note_text.h"
#include "plain_button.h"
#include "progress_ring.h"
#include "elided_label.h"
#include "long_names.h"
#include "look.h"
#include "screenshots.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Seconds in a day of 24 hours. It matches a calendar day only where the clocks do not change, so
// the tests that step by it count their days in UTC.
constexpr Instant day = 86400;

// Sets the flag and the completion time together, so the item looks like one that was completed
// through the store.
TodoItem done(const QString &text)
{
    TodoItem item = makeItem(text);
    item.isDone = true;
    item.completedAt = 650000000;
    return item;
}

// A rejected item is neither open nor done. It gets closedAt rather than completedAt, and the
// header leaves it out of both numbers of the progress text.
TodoItem rejected(const QString &text)
{
    TodoItem item = makeItem(text);
    item.isRejected = true;
    item.closedAt = 650000000;
    return item;
}

// A header in a window with stand-ins for the editor's task field, reading
// place and composer.
class ListHeaderTest : public WidgetStoreTest {
protected:
    // Puts the list in a project of its own and opens a header on it. A test may call this again
    // with another list: the store keeps the earlier projects, and the window is replaced.
    ListHeader &show(const TodoList &list, bool popup)
    {
        addProject({list});
        return showHeader(list.id, popup);
    }

    // Opens a header on a list that is already in the store. Assigning the new window destroys the
    // previous one with all its children, so pointers taken from an earlier header are invalid
    // after this call.
    ListHeader &showHeader(const QUuid &id, bool popup)
    {
        window = std::make_unique<QWidget>();
        window->resize(560, 320);
        auto *column = new QVBoxLayout(window.get());
        header = new ListHeader(store(), id, popup, window.get());
        task = new QLineEdit(window.get());
        task->setObjectName(QStringLiteral("task"));
        reading = new QWidget(window.get());
        // A plain QWidget has no focus policy by default. This one stands for a place that takes
        // the keyboard, so it is given one.
        reading->setFocusPolicy(Qt::StrongFocus);
        composer = new QLineEdit(window.get());
        composer->setPlaceholderText(QStringLiteral("Add a task"));
        // The targets are handed over before the window is shown. Return in the title goes to the
        // first one for a popup and to the second one otherwise.
        header->setReturnTargets(reading, composer);
        column->addWidget(header);
        column->addWidget(task);
        column->addWidget(composer);
        column->addWidget(reading);
        column->addStretch(1);
        // The window's own first focus goes to a task, as an editor gives none to the header.
        task->setFocus();
        showActive(*window);
        return *header;
    }

    QCalendarWidget *calendar() { return header->popover()->calendar(); }
    // The calendar's inner view is where the day grid handles its keys, so Return and Escape are
    // sent there and not to the calendar widget itself.
    QAbstractItemView *calendarGrid() { return calendar()->findChild<QAbstractItemView *>(); }

    // Owns the widgets below, which are its children. The raw pointers are valid as long as this
    // window lives.
    std::unique_ptr<QWidget> window;
    ListHeader *header = nullptr;
    QLineEdit *task = nullptr;
    QWidget *reading = nullptr;
    QLineEdit *composer = nullptr;
};

TEST_F(ListHeaderTest, CountsDoneOfOpenAndDoneTasks)
{
    const QUuid elsewhere = QUuid::createUuid();
    // Three open items and one done item make 1 of 4, a fraction of 0.25. The rejected item and
    // the placeholder for a task elsewhere count in neither number; with them the total would be
    // 6.
    TodoList list = makeList(QStringLiteral("Garden"),
                             {makeItem(QStringLiteral("Dig")), makeItem(QStringLiteral("Sow")),
                              makeItem(QStringLiteral("Water")), done(QStringLiteral("Buy seeds")),
                              rejected(QStringLiteral("Pave it")),
                              makePlaceholder(QStringLiteral("Fence"), elsewhere, QUuid::createUuid(), 650000000)});
    show(list, false);
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("1 of 4 done"));
    EXPECT_DOUBLE_EQ(header->ring()->fraction(), 0.25);

    // Completing a task in the store moves the ring and the text.
    store().toggleItem(list.items[0].id);
    // There is no turn of the event loop between the toggle and these checks, so the header has to
    // update within the store's call.
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("2 of 4 done"));
    EXPECT_DOUBLE_EQ(header->ring()->fraction(), 0.5);
}

TEST_F(ListHeaderTest, DeadlineColourFollowsWhatIsLeft)
{
    // Today is taken from the fixture's clock, not the system's, so the cases give the same result
    // on whatever day the tests run.
    const Instant today = ListHeader::startOfDay(ListHeader::dateOf(now, QTimeZone::utc()), QTimeZone::utc());
    struct Case {
        const char *name;
        QList<TodoItem> items;
        Instant deadline;
        bool overdue;
        DynamicColor color;
    };
    // Overdue takes both a day that has passed and a task that is still open. The second and third
    // cases have the past day but nothing open, and the last one has an open task on the deadline
    // day itself, which still counts as in time.
    const QList<Case> cases = {
        {"yesterday, open task", {makeItem(QStringLiteral("a")), done(QStringLiteral("b"))}, today - day, true,
         Color::system(SystemColor::red)},
        {"yesterday, all done", {done(QStringLiteral("a"))}, today - day, false, Color::kelvorBlue()},
        {"yesterday, no tasks", {}, today - day, false, Color::kelvorBlue()},
        {"today, open task", {makeItem(QStringLiteral("a"))}, today, false, Color::kelvorBlue()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TodoList list = makeList(QStringLiteral("Trip"), c.items);
        list.deadline = c.deadline;
        show(list, false);
        EXPECT_EQ(header->overdue(), c.overdue);
        EXPECT_EQ(header->deadlineButton()->foreground(), c.color);
        // This shows that the button uses dueText with the right zone. The exact wording is pinned
        // by DueTextIsTheLocalesAbbreviatedDate.
        EXPECT_EQ(header->deadlineButton()->label(), ListHeader::dueText(c.deadline, QTimeZone::utc()));
        EXPECT_EQ(header->deadlineButton()->toolTip(), QStringLiteral("Change deadline"));
        if (c.items.isEmpty()) {
            EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("0 of 0 done"));
        }
    }

    // No deadline: the calendar alone, in the secondary colour.
    show(makeList(QStringLiteral("Plain"), {makeItem(QStringLiteral("a"))}), false);
    EXPECT_TRUE(header->deadlineButton()->label().isEmpty());
    EXPECT_EQ(header->deadlineButton()->foreground(), Color::system(SystemColor::secondaryLabel));
    EXPECT_EQ(header->deadlineButton()->toolTip(), QStringLiteral("Add deadline"));
}

TEST_F(ListHeaderTest, DueTextIsTheLocalesAbbreviatedDate)
{
    // The same zone has to be used in both directions. This instant is midnight in UTC, so read in
    // a zone behind UTC it would fall on March 4.
    const Instant march5 = ListHeader::startOfDay(QDate(2025, 3, 5), QTimeZone::utc());
    EXPECT_EQ(ListHeader::dueText(march5, QTimeZone::utc()), QStringLiteral("Due Mar 5, 2025"));
}

TEST_F(ListHeaderTest, PopoverStartsOnTodayAndSetStoresTheStartOfTheChosenDay)
{
    // Set before the header is built, so that both the day the popover starts on and the deadline
    // it stores are reckoned in Santiago and not in UTC.
    store().setTimeZone(QTimeZone("America/Santiago"));
    TodoList list = makeList(QStringLiteral("Move"), {makeItem(QStringLiteral("Pack"))});
    show(list, false);

    QTest::mouseClick(header->deadlineButton(), Qt::LeftButton);
    ASSERT_TRUE(header->popover()->isVisible());
    // The expected day is worked out in the store's zone, because near midnight the date there
    // differs from the date in UTC.
    EXPECT_EQ(calendar()->selectedDate(), ListHeader::dateOf(now, store().timeZone()));
    EXPECT_FALSE(header->popover()->removeButton()->isVisible()); // nothing to remove yet

    // Clocks in Santiago went from 00:00 to 01:00 on 8 September 2024.
    calendar()->setSelectedDate(QDate(2024, 9, 8));
    // Return in the day grid accepts the selected day, just as the Set button does.
    QTest::keyClick(calendarGrid(), Qt::Key_Return);
    EXPECT_FALSE(header->popover()->isVisible());
    // That day has no midnight: it begins at 01:00 local time, three hours behind UTC, which is
    // 04:00 UTC. Subtracting unixEpochOffset turns Unix seconds into the scale that Instant uses.
    const Instant expected =
        double(QDateTime(QDate(2024, 9, 8), QTime(4, 0), QTimeZone::utc()).toSecsSinceEpoch()) - unixEpochOffset;
    ASSERT_TRUE(storedList(list.id)->deadline.has_value());
    EXPECT_DOUBLE_EQ(*storedList(list.id)->deadline, expected);
    EXPECT_EQ(header->deadlineAction()->text(), QStringLiteral("Change Deadline…"));

    // Reopened on the deadline; Cancel and Escape keep it, Remove takes it away.
    header->deadlineAction()->trigger();
    EXPECT_EQ(calendar()->selectedDate(), QDate(2024, 9, 8));
    EXPECT_TRUE(header->popover()->removeButton()->isVisible());
    // Picks another day first, so that Cancel has a choice to throw away. If the selection were
    // stored at once, the comparison with the expected instant below would fail.
    calendar()->setSelectedDate(QDate(2024, 10, 1));
    QTest::mouseClick(header->popover()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(header->popover()->isVisible());
    header->showDeadline();
    QTest::keyClick(calendarGrid(), Qt::Key_Escape);
    EXPECT_FALSE(header->popover()->isVisible());
    EXPECT_DOUBLE_EQ(*storedList(list.id)->deadline, expected);

    header->showDeadline();
    QTest::mouseClick(header->popover()->removeButton(), Qt::LeftButton);
    // Removing leaves the deadline without a value, rather than some special instant, and the
    // action goes back to its "Add" text.
    EXPECT_FALSE(storedList(list.id)->deadline.has_value());
    EXPECT_EQ(header->deadlineAction()->text(), QStringLiteral("Add Deadline…"));
}

TEST_F(ListHeaderTest, PopoverClosesOnAClickOutside)
{
    show(makeList(QStringLiteral("Move")), false);
    header->showDeadline();
    ASSERT_TRUE(header->popover()->isVisible());
    // The click is sent to the native window and not straight to a widget, so it passes through
    // Qt's handling of open popups as a real click would. The point is near the lower right corner
    // of the 560 by 320 window.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(500, 300));
    EXPECT_TRUE(waitFor([&] { return !header->popover()->isVisible(); }));
    // The popover had today selected when it closed, yet nothing is stored. Closing it this way
    // counts as cancelling.
    EXPECT_FALSE(storedList(header->listID())->deadline.has_value());
}

TEST_F(ListHeaderTest, OwnWindowTitleIsAButtonUntilClicked)
{
    TodoList list = makeList(QString());
    show(list, true);
    ASSERT_NE(header->titleButton(), nullptr);
    EXPECT_TRUE(header->titleButton()->isVisible());
    EXPECT_FALSE(header->titleField()->isVisible());
    // "Untitled List" is just what the button shows. The stored title stays empty, as the end of
    // this test checks.
    EXPECT_EQ(header->titleButton()->label(), QStringLiteral("Untitled List"));
    EXPECT_EQ(header->titleButton()->toolTip(), QStringLiteral("Rename list"));
    EXPECT_EQ(header->titleButton()->font().pixelSize(), 21);

    QTest::mouseClick(header->titleButton(), Qt::LeftButton);
    EXPECT_TRUE(header->renaming());
    EXPECT_TRUE(header->titleField()->hasFocus());
    // Taken before typing, because each of the nine letters is written to the store as it comes,
    // and together they may add just one undo entry.
    const qsizetype before = undoCount();
    QTest::keyClicks(header->titleField(), QStringLiteral("Groceries"));
    EXPECT_EQ(storedList(list.id)->title, QStringLiteral("Groceries"));
    EXPECT_EQ(undoCount(), before + 1); // one entry for the whole rename

    QTest::keyClick(header->titleField(), Qt::Key_Return);
    // The focus has moved as soon as the key is handled, while the end of the rename may come on a
    // later turn, hence the wait on the next line.
    EXPECT_TRUE(reading->hasFocus());
    EXPECT_TRUE(waitFor([&] { return !header->renaming(); }));
    EXPECT_TRUE(header->titleButton()->isVisible());
    EXPECT_EQ(header->titleButton()->label(), QStringLiteral("Groceries"));

    // Emptying the title stores the empty title.
    header->renameAction()->trigger();
    header->titleField()->selectAll();
    QTest::keyClick(header->titleField(), Qt::Key_Delete);
    EXPECT_EQ(storedList(list.id)->title, QString());
    // A click into a task ends the rename.
    QTest::mouseClick(task, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !header->renaming(); }));
    // The button falls back to the placeholder name as soon as the stored title is empty, even
    // though the list had a name before.
    EXPECT_EQ(header->titleButton()->label(), QStringLiteral("Untitled List"));
}

TEST_F(ListHeaderTest, MainWindowTitleReturnsToTheComposer)
{
    // A new untitled, empty list opens with the caret in its title.
    TodoList list = makeList(QString());
    show(list, false);
    // Outside a popup there is no title button at all, so titleButton() is null here and the field
    // is in view from the start.
    EXPECT_EQ(header->titleButton(), nullptr);
    EXPECT_TRUE(header->titleField()->hasFocus());
    EXPECT_EQ(header->titleField()->placeholderText(), QStringLiteral("Untitled List"));
    EXPECT_EQ(header->titleField()->accessibleName(), QStringLiteral("List title"));
    EXPECT_EQ(header->titleField()->font().pixelSize(), 25);
    QTest::keyClicks(header->titleField(), QStringLiteral("Books"));
    QTest::keyClick(header->titleField(), Qt::Key_Return);
    EXPECT_TRUE(composer->hasFocus());
    EXPECT_EQ(storedList(list.id)->title, QStringLiteral("Books"));

    // A list with a title or tasks leaves the focus alone.
    show(makeList(QStringLiteral("Named")), false);
    // show built a new window and header for this list, and the focus stays where the fixture put
    // it, in the task field.
    EXPECT_FALSE(header->titleField()->hasFocus());
}

TEST_F(ListHeaderTest, TitleIsRewrittenOnlyWhenTheStoreDiffers)
{
    TodoList list = makeList(QStringLiteral("Shopping"));
    show(list, false);
    QLineEdit *field = header->titleField();
    field->setFocus();
    // The caret goes into the middle, as "Shop|ping", so that a needless rewrite would show.
    // Typing X gives "ShopXping" with the caret at 5, whereas QLineEdit::setText would move it to
    // the end, 9, and clear the field's undo history.
    field->setCursorPosition(4);
    QTest::keyClicks(field, QStringLiteral("X"));
    EXPECT_EQ(field->cursorPosition(), 5); // the echo of its own edit left the caret
    EXPECT_TRUE(field->isUndoAvailable());

    store().undo();
    EXPECT_EQ(field->text(), QStringLiteral("Shopping"));
    // Here the store does differ, so the text is rewritten, but the caret is put back at 5 instead
    // of being left at the end, 8.
    EXPECT_EQ(field->cursorPosition(), 5);
}

TEST_F(ListHeaderTest, MoreItemsFollowTheListAndActAsTheButtons)
{
    TodoList list = makeList(QStringLiteral("Chores"), {makeItem(QStringLiteral("Sweep"))});
    show(list, true);
    EXPECT_EQ(header->renameAction()->text(), QStringLiteral("Rename List"));
    EXPECT_EQ(header->noteAction()->text(), QStringLiteral("Add Note"));
    EXPECT_EQ(header->deadlineAction()->text(), QStringLiteral("Add Deadline…"));
    EXPECT_EQ(header->noteButton()->symbol(), QStringLiteral("note.text.badge.plus"));
    EXPECT_EQ(header->noteButton()->toolTip(), QStringLiteral("Add note"));

    header->noteAction()->trigger();
    ASSERT_TRUE(storedList(list.id)->note.has_value());
    // An empty note and no note are different states. The empty one already has a card and a
    // field, and it turns the action's text into "Edit Note".
    EXPECT_EQ(*storedList(list.id)->note, QString()); // an empty note
    EXPECT_EQ(header->noteAction()->text(), QStringLiteral("Edit Note"));
    EXPECT_EQ(header->noteButton()->symbol(), QStringLiteral("note.text"));
    EXPECT_EQ(header->noteButton()->accessibleName(), QStringLiteral("Edit note"));
    // The field is tested for null before its focus is asked for, and the wait is needed because
    // the focus comes on a later turn.
    EXPECT_TRUE(waitFor([&] { return header->noteField() && header->noteField()->hasFocus(); }));

    header->deadlineAction()->trigger();
    EXPECT_TRUE(header->popover()->isVisible());
    // Accepts the day the popover opened on, without choosing one, which is enough to store a
    // deadline.
    QTest::keyClick(calendarGrid(), Qt::Key_Return);
    EXPECT_EQ(header->deadlineAction()->text(), QStringLiteral("Change Deadline…"));

    header->renameAction()->trigger();
    EXPECT_TRUE(header->renaming());
    EXPECT_TRUE(header->titleField()->hasFocus());
}

TEST_F(ListHeaderTest, AddNoteCreatesAnEmptyNoteAndFocusesItOnALaterTurn)
{
    TodoList list = makeList(QStringLiteral("Ideas"));
    show(list, false);
    EXPECT_EQ(header->noteCard(), nullptr);
    QTest::mouseClick(header->noteButton(), Qt::LeftButton);
    // The card is there as soon as the click returns; just the focus is put off. Code that needs
    // the field can use it at once but must not count on it having the keyboard yet.
    ASSERT_NE(header->noteCard(), nullptr);
    EXPECT_FALSE(header->noteField()->hasFocus()); // queued, not at once
    EXPECT_TRUE(waitFor([&] { return header->noteField()->hasFocus(); }));
    EXPECT_EQ(header->noteField()->height(), NoteText::minimumFieldHeight);
    EXPECT_EQ(header->noteField()->accessibleName(), QStringLiteral("List note"));

    QTest::keyClicks(header->noteField(), QStringLiteral("Call the plumber"));
    EXPECT_EQ(*storedList(list.id)->note, QStringLiteral("Call the plumber"));
    // "Edit note" on an existing note only moves the focus there.
    task->setFocus();
    header->editNote();
    EXPECT_TRUE(waitFor([&] { return header->noteField()->hasFocus(); }));
    EXPECT_EQ(*storedList(list.id)->note, QStringLiteral("Call the plumber"));
}

TEST_F(ListHeaderTest, RemovingANoteAsksOnlyWhenItHoldsText)
{
    TodoList list = makeList(QStringLiteral("Notes"));
    // An empty string, unlike a missing value, means that the list has a note, so the card is
    // shown.
    list.note = QString();
    show(list, false);
    ASSERT_NE(header->noteCard(), nullptr);
    QTest::mouseClick(header->noteCard()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(header->removeAlert(), nullptr);
    EXPECT_FALSE(storedList(list.id)->note.has_value());
    // The store has dropped the note by now, but the card may go on a later turn, so the test
    // waits for it before adding a note again.
    EXPECT_TRUE(waitFor([&] { return header->noteCard() == nullptr; }));

    // A note of blanks asks first.
    store().setNote(list.id, QStringLiteral("  "));
    ASSERT_NE(header->noteCard(), nullptr);
    QTest::mouseClick(header->noteCard()->removeButton(), Qt::LeftButton);
    // The click has returned while the alert is still open, so the alert does not block its
    // caller. It has to be fetched from the header, and its answer arrives later through its
    // buttons.
    Alert *alert = header->removeAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->title(), QStringLiteral("Remove this note?"));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Remove this note?"));
    EXPECT_EQ(alert->message(), QStringLiteral("This will delete the note from this list."));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    saveScreenshots(alert, QStringLiteral("list-header"), QStringLiteral("remove-note-alert"));

    // Compares the whole button text and returns null when no button has it, so the names passed
    // in must match the alert's texts exactly.
    auto buttonNamed = [](Alert *box, const QString &text) -> QAbstractButton * {
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    };
    QTest::mouseClick(buttonNamed(alert, QStringLiteral("Cancel")), Qt::LeftButton);
    // The first alert has to be gone before the card's button is clicked again. The pointer to it
    // is out of date afterwards, which is why the header is asked for the new one below.
    EXPECT_TRUE(waitFor([&] { return header->removeAlert() == nullptr; }));
    EXPECT_EQ(*storedList(list.id)->note, QStringLiteral("  "));

    QTest::mouseClick(header->noteCard()->removeButton(), Qt::LeftButton);
    alert = header->removeAlert();
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(buttonNamed(alert, QStringLiteral("Remove")), Qt::LeftButton);
    EXPECT_FALSE(storedList(list.id)->note.has_value());
    EXPECT_TRUE(waitFor([&] { return header->noteCard() == nullptr; }));
}

TEST_F(ListHeaderTest, StoreUndoReplacesTheNoteAndLeavesNoTyping)
{
    TodoList list = makeList(QStringLiteral("Notes"));
    list.note = QStringLiteral("first draft");
    show(list, false);
    NoteText *field = header->noteField();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTextCursor cursor = field->textCursor();
    cursor.movePosition(QTextCursor::End);
    field->setTextCursor(cursor);
    QTest::keyClicks(field, QStringLiteral(", longer"));
    EXPECT_EQ(*storedList(list.id)->note, QStringLiteral("first draft, longer"));

    // Typing then Ctrl+Z undoes in the field and writes the text back.
    EXPECT_TRUE(field->document()->isUndoAvailable());
    // An undo inside the field is written to the store as one more edit and takes no entry off the
    // store's own stack, so the count may stay or grow but must not fall below this.
    const qsizetype entries = undoCount();
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("first draft"));
    EXPECT_EQ(*storedList(list.id)->note, QStringLiteral("first draft"));
    QTest::keyClicks(field, QStringLiteral(" again"));
    EXPECT_EQ(*storedList(list.id)->note, QStringLiteral("first draft again"));
    EXPECT_GE(undoCount(), entries);

    // A store undo: the text is replaced, the caret stays, no typing is left.
    cursor = field->textCursor();
    // Puts the caret right after "first", away from both ends, so that the check below can tell a
    // kept caret from one reset to the start or moved to the end.
    cursor.setPosition(5);
    field->setTextCursor(cursor);
    // Closes the typing, so that setNote becomes an undo entry of its own. The store undo further
    // down then takes back just ", and more" and leaves " again" in place.
    store().finishTextEdit(); // as when another window takes the keys
    store().setNote(list.id, QStringLiteral("first draft again, and more"));
    EXPECT_EQ(field->text(), QStringLiteral("first draft again, and more"));
    EXPECT_EQ(field->textCursor().position(), 5);
    EXPECT_FALSE(field->document()->isUndoAvailable());

    cursor.movePosition(QTextCursor::End);
    field->setTextCursor(cursor);
    store().undo();
    EXPECT_EQ(field->text(), QStringLiteral("first draft again"));
    // The caret was at 27, the end of the longer text, which is past the end of the restored one.
    // It is brought back to 17, the length of "first draft again".
    EXPECT_EQ(field->textCursor().position(), int(QStringLiteral("first draft again").size()));
    EXPECT_FALSE(field->textCursor().hasSelection());
    EXPECT_FALSE(field->document()->isUndoAvailable());
}

TEST_F(ListHeaderTest, NoteIsNotReplacedWhileAnInputMethodComposes)
{
    TodoList list = makeList(QStringLiteral("Notes"));
    list.note = QStringLiteral("kana");
    show(list, false);
    NoteText *field = header->noteField();
    field->setFocus();
    // An input method event with preedit text and no commit string starts a composition. The
    // preedit is not part of the note yet, so text() still gives "kana" below.
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(field, &preedit);
    ASSERT_TRUE(field->isComposing());
    store().setNote(list.id, QStringLiteral("changed elsewhere"));
    // The store has moved on but the field holds its text, since replacing it now would break off
    // what the user is composing.
    EXPECT_EQ(field->text(), QStringLiteral("kana"));

    // An event without preedit and with an empty commit string ends the composition and inserts
    // nothing.
    QInputMethodEvent commit;
    commit.setCommitString(QString());
    QCoreApplication::sendEvent(field, &commit);
    EXPECT_FALSE(field->isComposing());
    // With the composition over, a store change goes into the field again.
    store().setNote(list.id, QStringLiteral("changed again"));
    EXPECT_EQ(field->text(), QStringLiteral("changed again"));
}

TEST_F(ListHeaderTest, NoteTakesTheFocusOnlyWhileItsWindowIsActive)
{
    TodoList list = makeList(QStringLiteral("Notes"));
    show(list, false);
    // A second top-level window, shown active so that the header's own window loses activation
    // before the note is asked for.
    QWidget other;
    other.resize(100, 100);
    showActive(other);
    ASSERT_FALSE(window->isActiveWindow());

    header->editNote();
    ASSERT_NE(header->noteField(), nullptr);
    // Gives the queued focus request time to run. Without the wait the check below would pass
    // simply because nothing had happened yet.
    QTest::qWait(20);
    EXPECT_FALSE(header->noteField()->hasFocus());
    // focused() tells that the note is meant to have the keyboard, and hasFocus() whether the
    // widget really has it. They differ while another window is active, and the header acts on the
    // first one later.
    EXPECT_TRUE(header->noteField()->focused());

    // A later update with the window active takes it.
    showActive(*window);
    // Renaming the list does not concern the note, but the update it causes is enough for the
    // header to give the field the focus it was waiting for.
    store().renameList(list.id, QStringLiteral("Notes 2"));
    EXPECT_TRUE(waitFor([&] { return header->noteField()->hasFocus(); }));
}

TEST_F(ListHeaderTest, LongTitlesElideBeforeTheProgress)
{
    for (const QString &name : longNames()) {
        SCOPED_TRACE(name.toStdString());
        show(makeList(name, {makeItem(QStringLiteral("a"))}), false);
        window->resize(560, 200);
        // Lets the layout settle at the new size, because the elision and the positions below
        // depend on the final widths.
        QCoreApplication::processEvents();
        auto *field = qobject_cast<ElidedLineEdit *>(header->titleField());
        ASSERT_TRUE(field);
        // The field has to be without the focus here, so that the test looks at the title at rest
        // and not while it is edited.
        ASSERT_FALSE(field->hasFocus());
        EXPECT_TRUE(field->isElided());
        EXPECT_EQ(field->toolTip(), Look::plainToolTip(name));
        EXPECT_TRUE(header->progressLabel()->isVisible());
        // Both positions are mapped to the window, since the two widgets may have different
        // parents. The field's right edge must not pass the left edge of the progress text, and
        // that text must end within the window.
        const QPoint progress = header->progressLabel()->mapTo(window.get(), QPoint());
        EXPECT_LE(field->mapTo(window.get(), QPoint(field->width(), 0)).x(), progress.x());
        EXPECT_LE(progress.x() + header->progressLabel()->width(), window->width());
    }
    // Taken after the loop, so the picture shows the last of the long names.
    saveScreenshots(window.get(), QStringLiteral("list-header"), QStringLiteral("long-title"));
}

TEST_F(ListHeaderTest, Screenshots)
{
    const Instant today = ListHeader::startOfDay(ListHeader::dateOf(now, QTimeZone::utc()), QTimeZone::utc());
    TodoList list = makeList(QStringLiteral("Spring cleaning"),
                             {makeItem(QStringLiteral("Windows")), makeItem(QStringLiteral("Attic")),
                              done(QStringLiteral("Garage"))});
    // Two days past with two tasks open, so the picture shows the overdue look together with the
    // note.
    list.deadline = today - 2 * day;
    list.note = QStringLiteral("Borrow the ladder from Sam.\nRecycling goes out on Tuesday.");
    show(list, false);
    window->resize(560, 260);
    saveScreenshots(window.get(), QStringLiteral("list-header"), QStringLiteral("overdue-note"));

    header->showDeadline();
    ASSERT_TRUE(header->popover()->isVisible());
    saveScreenshots(header->popover(), QStringLiteral("list-header"), QStringLiteral("deadline-popover"));
    // Closed before the next show destroys the window this header belongs to.
    header->popover()->close();

    show(makeList(QString()), true);
    window->resize(480, 140);
    saveScreenshots(window.get(), QStringLiteral("list-header"), QStringLiteral("own-window"));
}

} // namespace

TEST_F(ListHeaderTest, UnchangedListStillTurnsOverdueOnALaterDayAndFollowsUndo)
{
    const Instant today = ListHeader::startOfDay(ListHeader::dateOf(now, QTimeZone::utc()), QTimeZone::utc());
    TodoList list = makeList(QStringLiteral("Trip"), {makeItem(QStringLiteral("a")), makeItem(QStringLiteral("b"))});
    list.deadline = today;
    TodoList other = makeList(QStringLiteral("Other"));
    // Both lists go into one project, and showHeader is used because show would add the list a
    // second time in another project.
    addProject({list, other});
    showHeader(list.id, false);
    EXPECT_FALSE(header->overdue());
    // A change elsewhere on a later day: the list is as it was, its day is not.
    now += 2 * day;
    store().renameList(other.id, QStringLiteral("Elsewhere"));
    EXPECT_TRUE(header->overdue());
    EXPECT_EQ(header->deadlineButton()->foreground(), Color::system(SystemColor::red));

    // Completing, undoing and redoing give 1, 0 and 1 of 2, each checked straight after the
    // store's call, so the header must follow undo and redo as it follows a direct change.
    store().toggleItem(list.items[0].id);
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("1 of 2 done"));
    store().undo();
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("0 of 2 done"));
    store().redo();
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("1 of 2 done"));
}
