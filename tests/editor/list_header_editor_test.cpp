// The header in the editor's header slot, driven through the editor.
#include "editor.h"
#include "deadline_popover.h"
#include "editor_fixture.h"
#include "look.h"
#include "look_fixture.h"
#include "task_field.h"
#include "list_header.h"
#include "note_text.h"
#include "plain_button.h"
#include "screenshots.h"
#include "task_row.h"
#include "undo_commands.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Field = Editor::Field;

// Runs the shared editor fixture with a real ListHeader installed in the editor, so focus,
// renaming and undo are checked where the two meet rather than in the header alone.
class HeaderInEditorTest : public EditorTest {
protected:
    // Opens the list through the fixture's show, then installs the header in the editor that show
    // returned. Pending events are run before returning, so the tests start from settled focus and
    // layout.
    ListHeader &showWithHeader(QUuid list, bool popup)
    {
        Editor &e = show(list, popup);
        header = ListHeader::install(e);
        processEvents();
        return *header;
    }

    // Points at the header from the latest showWithHeader call and is null before the first one.
    ListHeader *header = nullptr;
};

TEST_F(HeaderInEditorTest, SitsInTheSlotAndFollowsTheList)
{
    // The task is added before the header exists, so the first count, 0 of 1, comes from building
    // the header and not from an update.
    const QUuid task = store().addItem(listA, QStringLiteral("Rake leaves"));
    showWithHeader(listA, false);
    EXPECT_EQ(editor().header(), header);
    EXPECT_EQ(header->parentWidget()->objectName(), QStringLiteral("headerSlot"));
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("0 of 1 done"));
    // The click goes to the row's checkbox and nothing here tells the header about it, so the new
    // count shows that the header follows the list by itself.
    click(editor().row(task)->checkbox());
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("1 of 1 done"));
}

TEST_F(HeaderInEditorTest, OwnWindowTitleRenamesThroughTheEditor)
{
    const QUuid task = store().addItem(listA, QStringLiteral("Rake leaves"));
    showWithHeader(listA, true);
    EXPECT_EQ(editor().focus(), Field::reading());
    EXPECT_TRUE(header->titleButton()->isVisible());

    click(header->titleButton());
    EXPECT_TRUE(editor().renaming());
    EXPECT_EQ(editor().focus(), Field::title());
    EXPECT_EQ(header->titleField()->selectedText(), QStringLiteral("A"));
    // Starting a rename selects the whole title, "A". End drops that selection first; without it
    // the first typed character would replace "A" instead of being added after it.
    QTest::keyClick(header->titleField(), Qt::Key_End);
    QTest::keyClicks(header->titleField(), QStringLiteral(" and more"));
    // The title is stored while typing, before Return is pressed. Return only ends the rename and
    // moves the focus.
    EXPECT_EQ(findList(listA)->title, QStringLiteral("A and more"));
    QTest::keyClick(header->titleField(), Qt::Key_Return);
    processEvents();
    EXPECT_EQ(editor().focus(), Field::reading());
    EXPECT_FALSE(editor().renaming());
    EXPECT_TRUE(header->titleButton()->isVisible());

    // "Rename List" in the More menu, then a click into a task ends it.
    findAction(editor().moreMenu(), QStringLiteral("Rename List"))->trigger();
    processEvents();
    EXPECT_TRUE(header->renaming());
    EXPECT_TRUE(header->titleField()->hasFocus());
    // This rename ends without Return. The focus has to stay in the task that was clicked and not
    // be pulled back to the reading place, which is where Return sends it in a popup.
    click(editor().row(task)->field());
    EXPECT_EQ(editor().focus(), Field::item(task));
    EXPECT_FALSE(editor().renaming());
    EXPECT_FALSE(header->renaming());
    EXPECT_TRUE(header->titleButton()->isVisible());
}

TEST_F(HeaderInEditorTest, MainWindowTitleReturnsToTheComposer)
{
    // A list with an empty title and no tasks opens with the focus in its title, so the typing
    // below needs no click first.
    const QUuid fresh = store().addList(project, QString());
    showWithHeader(fresh, false);
    EXPECT_EQ(editor().focus(), Field::title());
    EXPECT_TRUE(header->titleField()->hasFocus());
    QTest::keyClicks(header->titleField(), QStringLiteral("Weekend"));
    QTest::keyClick(header->titleField(), Qt::Key_Return);
    processEvents();
    // With popup false, Return leads to the composer. The same key in the popup test above leads
    // to the reading place.
    EXPECT_EQ(editor().focus(), Field::newItem());
    EXPECT_EQ(findList(fresh)->title, QStringLiteral("Weekend"));
}

TEST_F(HeaderInEditorTest, MoreMenuCarriesTheNoteAndDeadlineItems)
{
    showWithHeader(listA, true);
    // The lists are compared in order, so moving an item in the menu fails this check just as a
    // changed text does.
    EXPECT_EQ(menuTexts(editor().moreMenu()),
              (QStringList{QStringLiteral("Add Task"), QStringLiteral("Rename List"), QStringLiteral("Add Note"),
                           QStringLiteral("Add Deadline…"), QStringLiteral("-"), QStringLiteral("Delete List")}));
    findAction(editor().moreMenu(), QStringLiteral("Add Note"))->trigger();
    // A new note gets its focus on a later turn of the event loop, so the test has to wait here.
    EXPECT_TRUE(waitFor([&] { return editor().focus() == Field::note(); }));
    findAction(editor().moreMenu(), QStringLiteral("Add Deadline…"))->trigger();
    EXPECT_TRUE(header->popover()->isVisible());
    // Set is pressed without picking a day. The popover already has a day selected when it opens,
    // so this is enough to store a deadline and turn "Add Deadline…" into "Change Deadline…".
    header->popover()->setButton()->click();
    EXPECT_EQ(menuTexts(editor().moreMenu()),
              (QStringList{QStringLiteral("Add Task"), QStringLiteral("Rename List"), QStringLiteral("Edit Note"),
                           QStringLiteral("Change Deadline…"), QStringLiteral("-"), QStringLiteral("Delete List")}));
}

TEST_F(HeaderInEditorTest, UndoReachesTheNoteTypingThenTheStore)
{
    UndoCommands commands(store());
    store().setNote(listA, QStringLiteral("Plant"));
    // Closes the text edit, so that creating the note stays an undo entry of its own. The typing
    // below would otherwise join it, and the last undo could not take away the note alone.
    store().finishTextEdit();
    showWithHeader(listA, false);
    NoteText *field = header->noteField();
    ASSERT_NE(field, nullptr);
    click(field);
    EXPECT_EQ(editor().focus(), Field::note());
    // textCursor() returns a copy, so the moved cursor has to be set back on the field. The click
    // may have put the caret anywhere in the text.
    QTextCursor cursor = field->textCursor();
    cursor.movePosition(QTextCursor::End);
    field->setTextCursor(cursor);
    QTest::keyClicks(field, QStringLiteral(" bulbs"));
    EXPECT_EQ(*findList(listA)->note, QStringLiteral("Plant bulbs"));

    // Ctrl+Z first undoes the typing in the field, which writes the text back.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Plant"));
    EXPECT_EQ(*findList(listA)->note, QStringLiteral("Plant"));

    // A store undo replaces the text and leaves no typing: the next Ctrl+Z reaches the store.
    QTest::keyClicks(field, QStringLiteral(" tulips"));
    // Ends the run of edits that began with " bulbs". That typing, its undo in the field and "
    // tulips" form one store entry: one store undo gives "Plant", and the next one removes the
    // note.
    store().finishTextEdit();
    store().undo();
    EXPECT_EQ(field->text(), QStringLiteral("Plant"));
    EXPECT_FALSE(field->document()->isUndoAvailable());
    const auto label = store().undoLabel();
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(store().undoLabel(), label);
    EXPECT_FALSE(findList(listA)->note.has_value()); // the note's creation undone
    // A list without a note has no note field, so the local pointer must not be used from here on.
    EXPECT_EQ(header->noteField(), nullptr);
}

// A megabyte of note is shown and edited whole, and its typing history outlives a trip to another field.
TEST_F(HeaderInEditorTest, HugeNoteIsEditedWholeAndKeepsItsTyping)
{
    UndoCommands commands(store());
    // One unit gives a single huge line and the other very many short ones. Both are 12 characters
    // long, so the loop below stops after 83334 units at 1000008 characters, and "end" makes it
    // 1000011.
    for (const QString &unit : {QStringLiteral("a note word "), QStringLiteral("a note line\n")}) {
        SCOPED_TRACE(unit.toStdString());
        QString note;
        while (note.size() < 1000000)
            note += unit;
        note += QStringLiteral("end");
        store().setNote(listA, note);
        store().finishTextEdit();
        showWithHeader(listA, false);
        NoteText *field = header->noteField();
        ASSERT_NE(field, nullptr);
        // text() gives the whole note even while the document holds just its first part, as the
        // check of toPlainText() below shows. Code that needs the note has to use text().
        EXPECT_EQ(field->text(), note);
        EXPECT_EQ(field->height(), NoteText::maximumFieldHeight);
        EXPECT_TRUE(field->showsScroller());
        // Until it is used, the field lays out only the first part.
        EXPECT_FALSE(field->showsWhole());
        EXPECT_EQ(field->document()->toPlainText(), note.left(Look::shownCharacters));

        click(field);
        EXPECT_EQ(editor().focus(), Field::note());
        EXPECT_TRUE(field->showsWhole());
        EXPECT_EQ(field->document()->toPlainText(), note);
        // Ctrl+End goes to the end of the whole note, so the comparison below would also show
        // whether the part that was not laid out at first had been lost or changed.
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("!"));
        EXPECT_EQ(*findList(listA)->note, note + QStringLiteral("!"));

        // Leaves the field and comes back. One Ctrl+Z must then still remove the "!", which needs
        // the document and its undo history to be kept while the focus is elsewhere.
        click(editor().composerField());
        EXPECT_EQ(editor().focus(), Field::newItem());
        click(field);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->text(), note);
        EXPECT_EQ(*findList(listA)->note, note);
        EXPECT_TRUE(field->showsWhole());
    }
}

TEST_F(HeaderInEditorTest, Screenshot)
{
    store().addItem(listA, QStringLiteral("Order compost"));
    const QUuid done = store().addItem(listA, QStringLiteral("Sharpen the shears"));
    store().toggleItem(done);
    store().setNote(listA, QStringLiteral("Ask about the hedge."));
    // The chosen date is turned into an instant in the store's own time zone, so that the header
    // reads the same day back from it.
    store().setDeadline(listA, ListHeader::startOfDay(QDate(2023, 3, 1), store().timeZone()));
    showWithHeader(listA, false);
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("with-header"));
}

} // namespace
