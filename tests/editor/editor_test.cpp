/*
 * Drives an editor of one list with mouse and key events and compares the result in three places:
 * the items in the store, the drawn order above and below the composer, and the state of the
 * widgets. A test usually fills the store, calls show and then acts either on the widgets or on
 * the store, whose changes the editor renders. Rows are looked up by item id, and several tests
 * also hold on to a row or field pointer to prove that the widget survived a change. Clicks close
 * together form a series in which a later click on a checkbox may be ignored, so independent
 * clicks pass the fixture's longer delay. Settings changed through the appearance or the defaults
 * are followed by a round of events before they are checked.
 */
#include "editor_fixture.h"
#include "look_fixture.h"
#include "screenshots.h"
#include "task_appearance.h"
#include "task_field.h"
#include "task_row.h"
#include "undo_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Field = Editor::Field;

// Opens the row's context menu and returns it (it closes itself when done).
QMenu *contextMenu(TaskRow *row)
{
    // sendEvent delivers the event before it returns, so the menu already exists when the row's
    // children are searched. The result is null if the row opened none. The caller triggers
    // actions by hand and closes the menu itself, as trigger() does not close a menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QApplication::sendEvent(row, &event);
    // The newest; closed ones wait for their deferred deletion.
    const QList<QMenu *> menus = row->findChildren<QMenu *>(QStringLiteral("taskContextMenu"));
    // Children are listed in the order they were added, so the last one is the menu just opened.
    return menus.isEmpty() ? nullptr : menus.last();
}

// Adds nothing to the fixture; TEST_F takes the suite's name from the class, so the empty classes
// in this file only group the tests.
class EditorLayoutTest : public EditorTest {};

TEST_F(EditorLayoutTest, FinishedTasksSinkBelowTheComposerOnlyWhenSet)
{
    // B is finished in the middle of the list, so its place tells the two orders apart: A, C,
    // composer, B with sinking, and A, B, C, composer without.
    store().addItem(listA, QStringLiteral("A"));
    const QUuid b = store().addItem(listA, QStringLiteral("B"));
    store().addItem(listA, QStringLiteral("C"));
    store().toggleItem(b);

    Editor &e = show(listA);
    EXPECT_EQ(texts(e.above()), QStringList({"A", "C"}));
    EXPECT_EQ(texts(e.below()), QStringList({"B"}));
    const int composerY = e.composer()->y();
    EXPECT_LT(rowOf("C")->y(), composerY);
    EXPECT_GT(rowOf("B")->y(), composerY);

    // Sinking changes only the drawn order. B returns between A and C, where the store had kept it
    // all along.
    e.appearance().setSinkFinished(false);
    processEvents();
    EXPECT_EQ(texts(e.above()), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(e.below().isEmpty());
    EXPECT_LT(rowOf("C")->y(), e.composer()->y());
}

TEST_F(EditorLayoutTest, ComposerTrimsAddsAndKeepsTheCaret)
{
    Editor &e = show(listA);
    click(e.composerField());
    ASSERT_EQ(e.focus(), Field::newItem());

    // The spaces at both ends are dropped when the task is added: the stored text is "word". The
    // draft is then emptied and its undo history with it, so Ctrl+Z cannot bring the added text
    // back into the composer.
    QTest::keyClicks(e.composerField(), QStringLiteral("  word  "));
    QTest::keyClick(e.composerField(), Qt::Key_Return);
    ASSERT_EQ(findList(listA)->items.size(), 1);
    EXPECT_EQ(findList(listA)->items[0].text, QStringLiteral("word"));
    EXPECT_EQ(e.draft(), QString());
    EXPECT_TRUE(e.composerField()->hasFocus());
    EXPECT_FALSE(e.composerField()->document()->isUndoAvailable());
    EXPECT_EQ(e.composer()->findChild<QWidget *>(QStringLiteral("addButton"))->property("symbol"),
              QStringLiteral("plus"));

    // Neither an empty draft nor one of spaces adds a task, and the draft is left as typed: three
    // spaces stay three spaces. The item count therefore remains at the one task added before.
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        e.composerField()->setText(blank);
        QTest::keyClick(e.composerField(), Qt::Key_Return);
        EXPECT_EQ(findList(listA)->items.size(), 1);
        EXPECT_EQ(e.draft(), blank);
    }

    // Removes the three spaces left by the loop, so that the next text starts from an empty
    // composer.
    e.composerField()->setText(QString());
    QTest::keyClicks(e.composerField(), QStringLiteral("second"));
    EXPECT_EQ(e.composer()->findChild<QWidget *>(QStringLiteral("addButton"))->property("symbol"),
              QStringLiteral("plus.circle.fill"));
    EXPECT_TRUE(e.composer()->findChild<QWidget *>(QStringLiteral("returnButton"))->isVisible());
    // Return with Ctrl adds the task just as plain Return does, unlike Shift or Alt, which break
    // the line.
    QTest::keyClick(e.composerField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(findList(listA)->items.size(), 2);
    EXPECT_EQ(findList(listA)->items[1].text, QStringLiteral("second"));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Task"));
}

TEST_F(EditorLayoutTest, ComposerShowsTheLineBreaksItStoresAndShiftReturnBreaksTheLine)
{
    Editor &e = show(listA);
    click(e.composerField());
    // The height of the empty composer serves as the unit for the line counts below.
    const int oneLine = e.composerField()->height();
    QTest::keyClicks(e.composerField(), QStringLiteral("Buy"));
    // Shift+Return and Alt+Return each put one break into the draft and add no task. After "Buy"
    // the two breaks leave an empty line before "milk", three lines in all, and that empty line
    // must be kept when the task is stored.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        QTest::keyClick(e.composerField(), Qt::Key_Return, modifiers);
        EXPECT_TRUE(findList(listA)->items.isEmpty());
    }
    QTest::keyClicks(e.composerField(), QStringLiteral("milk"));
    EXPECT_EQ(e.draft(), QStringLiteral("Buy\n\nmilk"));
    // Three lines shown, as they will be stored.
    EXPECT_GE(e.composerField()->height(), 3 * oneLine - 4);
    QTest::keyClick(e.composerField(), Qt::Key_Return);
    ASSERT_EQ(findList(listA)->items.size(), 1);
    EXPECT_EQ(findList(listA)->items[0].text, QStringLiteral("Buy\n\nmilk"));
    // An added task empties the composer, which has to shrink back to exactly one line.
    EXPECT_EQ(e.composerField()->height(), oneLine);

    // A pasted text of several lines shows them all.
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    // Pasting must keep the break as well. With a line of 20 pixels the field has to be at least 2
    // * 20 - 4 = 36 high, so a field that hid the second line would fail.
    QTest::keyClick(e.composerField(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.draft(), QStringLiteral("one\ntwo"));
    EXPECT_GE(e.composerField()->height(), 2 * oneLine - 4);
    QTest::keyClick(e.composerField(), Qt::Key_Return);
    ASSERT_EQ(findList(listA)->items.size(), 2);
    EXPECT_EQ(findList(listA)->items[1].text, QStringLiteral("one\ntwo"));
}

TEST_F(EditorLayoutTest, FailedAddKeepsTheDraftAndItsTyping)
{
    Editor &e = show(listA);
    // Another program replaces the library file: every later save is refused.
    const QByteArray bytes = fileBytes();
    // The new file has the same bytes, so the refusal does not come from a change of content. The
    // old one is removed first because QFile::rename does not replace an existing file.
    writeFile(libraryPath() + QStringLiteral(".other"), bytes);
    ASSERT_TRUE(QFile::remove(libraryPath()));
    ASSERT_TRUE(QFile::rename(libraryPath() + QStringLiteral(".other"), libraryPath()));

    click(e.composerField());
    QTest::keyClicks(e.composerField(), QStringLiteral("keep me"));
    QTest::keyClick(e.composerField(), Qt::Key_Return);
    // A refused add must lose nothing: no item appears, the store reports an error, and the draft
    // stays with its undo history and the focus. After a successful add both the draft and the
    // history are gone.
    EXPECT_TRUE(findList(listA)->items.isEmpty());
    EXPECT_TRUE(store().errorMessage().has_value());
    EXPECT_EQ(e.draft(), QStringLiteral("keep me"));
    EXPECT_TRUE(e.composerField()->document()->isUndoAvailable());
    EXPECT_TRUE(e.composerField()->hasFocus());
}

TEST_F(EditorLayoutTest, PopupOpensInReadingMode)
{
    store().addItem(listA, QStringLiteral("A"));
    Editor &e = show(listA, true);
    // Reading is a focus of its own: no text field is active and the scroll area itself holds the
    // keyboard focus.
    EXPECT_EQ(e.focus(), Field::reading());
    EXPECT_TRUE(e.scrollArea()->hasFocus());
    ASSERT_NE(e.moreAction(), nullptr);
    EXPECT_EQ(e.moreAction()->text(), QStringLiteral("More"));
    EXPECT_EQ(e.moreAction()->toolTip(), QStringLiteral("More list actions"));
    EXPECT_EQ(menuTexts(e.moreMenu()), QStringList({"Add Task", "Rename List", "-", "Delete List"}));

    // The header's items go before the divider.
    QAction note(QStringLiteral("Add Note"));
    // Added actions are placed before the separator, which keeps Delete List alone at the end of
    // the menu.
    e.addMoreActions({&note});
    EXPECT_EQ(menuTexts(e.moreMenu()), QStringList({"Add Task", "Rename List", "Add Note", "-", "Delete List"}));

    findAction(e.moreMenu(), QStringLiteral("Add Task"))->trigger();
    EXPECT_EQ(e.focus(), Field::newItem());
    QSignalSpy renaming(&e, &Editor::renamingChanged);
    findAction(e.moreMenu(), QStringLiteral("Rename List"))->trigger();
    EXPECT_TRUE(e.renaming());

    // The main window's editor has no menu and takes no focus itself.
    Editor &main = show(listA, false);
    // Outside a popup the focus is empty rather than reading, and the scroll area cannot take the
    // focus at all.
    EXPECT_EQ(main.moreAction(), nullptr);
    EXPECT_EQ(main.focus(), std::nullopt);
    EXPECT_EQ(main.scrollArea()->focusPolicy(), Qt::NoFocus);
}

TEST_F(EditorLayoutTest, HeaderSlotMapsItsFieldsAndLeavingTheTitleEndsRenaming)
{
    // An empty name makes the list untitled.
    store().renameList(listA, QString());
    Editor &e = show(listA, true);
    auto *header = new QLineEdit;
    // setHeader puts the widget into the header slot, which becomes its parent and so its owner.
    // setFieldWidget then tells the editor which widget stands for the title, so that a focus on
    // that field can be passed to it and read back from it.
    e.setHeader(header);
    e.setFieldWidget(Field::Kind::title, header);
    EXPECT_EQ(header->parentWidget()->objectName(), QStringLiteral("headerSlot"));

    e.setRenaming(true);
    e.setFocus(Field::title());
    EXPECT_TRUE(header->hasFocus());
    EXPECT_EQ(e.focus(), Field::title());
    EXPECT_TRUE(e.renaming());
    // Moving the focus from the title to any other field is enough to end renaming; nothing calls
    // setRenaming(false) here.
    click(e.composerField());
    EXPECT_EQ(e.focus(), Field::newItem());
    EXPECT_FALSE(e.renaming());

    // An untitled, empty list in the main window asks for the title at once.
    Editor &main = show(listB, false);
    (void)main;
    store().renameList(listC, QString());
    // From here the editor is built by hand, because the spy must be connected before the window
    // is shown. The fixture's show would return only after the title had been asked for.
    close();
    auto window = std::make_unique<QWidget>();
    Editor::Environment environment{defaults.get(), sound.get(), &motion};
    // The window is its parent and deletes it.
    auto *fresh = new Editor(store(), listC, {}, false, environment, window.get());
    QSignalSpy requested(fresh, &Editor::fieldRequested);
    window->show();
    // Exactly one request is made although no title widget exists yet.
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested[0][0].value<Field>(), Field::title());
    auto *title = new QLineEdit;
    fresh->setHeader(title);
    // The request is still open at this point, and registering the widget fulfils it. The window
    // is asked for its focus widget, which is known even when the window is not active; hasFocus()
    // would depend on activation.
    fresh->setFieldWidget(Field::Kind::title, title);
    EXPECT_EQ(window->focusWidget(), title);
}

TEST_F(EditorLayoutTest, AddingKeepsTheComposerAtTheBottomOfALongList)
{
    for (int i = 0; i < 40; ++i)
        store().addItem(listA, QStringLiteral("Task %1").arg(i));
    Editor &e = show(listA, false, {420, 400});
    // Tabbing into the composer scrolls it into view.
    e.composerField()->setFocus(Qt::TabFocusReason);
    processEvents();
    ASSERT_EQ(e.focus(), Field::newItem());
    QWidget *viewport = e.scrollArea()->viewport();
    EXPECT_EQ(e.composer()->mapTo(viewport, QPoint(0, e.composer()->height())).y(), viewport->height());
    // An added row pushes the composer down by its height, so the view has to scroll along after
    // each add or the composer would slip below the edge. The 40 tasks and these three make 43.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(e.composerField(), QStringLiteral("more %1").arg(i));
        QTest::keyClick(e.composerField(), Qt::Key_Return);
        processEvents();
        EXPECT_EQ(e.composer()->mapTo(viewport, QPoint(0, e.composer()->height())).y(), viewport->height())
            << "after add " << i;
    }
    EXPECT_EQ(findList(listA)->items.size(), 43);
}

TEST_F(EditorLayoutTest, RowsGrowingOrShrinkingResizeTheContentAndTheScrollRange)
{
    QList<QUuid> ids;
    for (int i = 0; i < 6; ++i)
        ids.append(store().addItem(listA, QStringLiteral("Task %1").arg(i)));
    Editor &e = show(listA, false, {420, 600});
    QScrollBar *bar = e.scrollArea()->verticalScrollBar();
    QWidget *content = e.scrollArea()->widget();
    processEvents();
    // Six short rows fit into the window, so there is nothing to scroll. Visibility is asked of
    // the bar's parent, the container in which the scroll area keeps its bar and which it shows or
    // hides as a whole.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->parentWidget()->isVisible());
    const int height = content->height();

    // A row that wraps onto many lines makes the rows taller than the page.
    const QString many = QStringLiteral("a long task that wraps onto another line ").repeated(60);
    // 60 repeats of 41 characters give 2460, enough to make this one row taller than the page.
    store().updateItem(ids[2], many);
    processEvents();
    EXPECT_GT(content->height(), height);
    // The range is exactly what does not fit: content 900 high in a viewport of 560 gives a
    // maximum of 340. The content keeps the viewport's width, so text wraps instead of running out
    // to the side.
    EXPECT_EQ(bar->maximum(), content->height() - e.scrollArea()->viewport()->height());
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->parentWidget()->isVisible());
    EXPECT_EQ(content->width(), e.scrollArea()->viewport()->width());
    // The next row, built or out of reach below the page, starts where the grown one ends.
    EXPECT_EQ(e.row(ids[2])->geometry(), e.placeOf(ids[2]));
    EXPECT_EQ(e.placeOf(ids[3]).top(), e.row(ids[2])->geometry().bottom() + 1);

    // Shrinking has to undo all of it. The content returns to the height measured at the start,
    // with no rest of the tall row left in the range.
    store().updateItem(ids[2], QStringLiteral("short"));
    processEvents();
    EXPECT_EQ(content->height(), height);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->parentWidget()->isVisible());
}

TEST_F(EditorLayoutTest, RowsSpringIntoPlaceUnlessMotionIsReduced)
{
    const QUuid a = store().addItem(listA, QStringLiteral("A"));
    store().addItem(listA, QStringLiteral("B"));
    // The fixture starts with reduced motion, which would put the row at its place at once with
    // nothing to observe.
    motion.setReduced(false);
    Editor &e = show(listA);
    click(e.row(a)->checkbox());
    EXPECT_TRUE(e.animating());
    // While the rows move, their positions lie between the old and the new place, so y is compared
    // only after the animation has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e.animating(); }, 2000));
    EXPECT_GT(e.row(a)->y(), e.composer()->y());
    // The spring starts at exactly 0 and ends at exactly 1, so a row lands on its place without a
    // jump. Most of the way is covered early: on a move of 100 pixels, fewer than 5 are left at
    // half time.
    EXPECT_DOUBLE_EQ(Editor::springProgress(0), 0);
    EXPECT_DOUBLE_EQ(Editor::springProgress(1), 1);
    EXPECT_GT(Editor::springProgress(0.5), 0.95);

    motion.setReduced(true);
    // The delay makes this a new single click. Within the interval it would be the second click of
    // a double click and would not count. With reduced motion the row is back above the composer
    // without any wait.
    click(e.row(a)->checkbox(), {}, apart);
    EXPECT_FALSE(e.animating());
    EXPECT_LT(e.row(a)->y(), e.composer()->y());
}

class EditorCheckboxTest : public EditorTest {};

TEST_F(EditorCheckboxTest, CompletesWithOneSoundAndReopensSilently)
{
    const QUuid a = store().addItem(listA, QStringLiteral("A"));
    Editor &e = show(listA);
    TaskRow *row = e.row(a);
    EXPECT_EQ(row->checkbox()->property("symbol"), QStringLiteral("circle"));
    EXPECT_EQ(row->checkbox()->accessibleName(), QStringLiteral("Mark complete"));
    EXPECT_EQ(row->checkbox()->accessibleDescription(), QStringLiteral("A"));
    EXPECT_TRUE(row->tint().isClear());

    // Completing plays one sound and changes the row in place: the same TaskRow gets the new
    // symbol and accessible name.
    click(row->checkbox());
    EXPECT_TRUE(findItem(listA, a)->isDone);
    EXPECT_EQ(player.played.size(), 1);
    EXPECT_EQ(e.row(a), row);
    EXPECT_EQ(row->checkbox()->property("symbol"), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(row->checkbox()->accessibleName(), QStringLiteral("Mark incomplete"));

    // Reopening is silent, so the count of sounds stays at one.
    click(row->checkbox(), {}, apart);
    EXPECT_FALSE(findItem(listA, a)->isDone);
    EXPECT_EQ(player.played.size(), 1);

    // With the setting off the task is still completed and only the sound is left out, so the
    // count stays at one for a third time.
    defaults->set(QStringLiteral("completionSound"), false);
    click(row->checkbox(), {}, apart);
    EXPECT_TRUE(findItem(listA, a)->isDone);
    EXPECT_EQ(player.played.size(), 1);
}

TEST_F(EditorCheckboxTest, DoubleClickTogglesOnce)
{
    // The two settings fail in different ways. With sinking, the first click sends A below the
    // composer and B slides under the pointer, so a counted second click would tick B. Without it,
    // the second click hits A again and would untick it.
    for (const bool sink : {true, false}) {
        SCOPED_TRACE(sink ? "rows move" : "rows fixed");
        defaults->set(QStringLiteral("finishedLast"), sink);
        // A new list for each pass, so both items start open whatever the pass before did to its
        // own.
        const QUuid list = store().addList(project, QStringLiteral("Double"));
        const QUuid a = store().addItem(list, QStringLiteral("A"));
        const QUuid b = store().addItem(list, QStringLiteral("B"));
        Editor &e = show(list);
        // The delay keeps the second pass from continuing the click series of the first, which
        // ended at about the same spot.
        doubleClick(e.row(a)->checkbox(), apart);
        EXPECT_TRUE(findItem(list, a)->isDone);
        EXPECT_FALSE(findItem(list, b)->isDone);
    }
}

TEST_F(EditorCheckboxTest, RejectedTaskRestoresSilently)
{
    const QUuid a = store().addItem(listA, QStringLiteral("A"));
    store().toggleRejected(a);
    Editor &e = show(listA);
    TaskRow *row = e.row(a);
    EXPECT_EQ(row->checkbox()->property("symbol"), QStringLiteral("xmark.circle.fill"));
    EXPECT_EQ(row->checkbox()->accessibleName(), QStringLiteral("Restore task"));
    // One click takes the rejection back and leaves the task open, not done. As nothing was
    // completed, no sound is played.
    click(row->checkbox());
    EXPECT_FALSE(findItem(listA, a)->isRejected);
    EXPECT_FALSE(findItem(listA, a)->isDone);
    EXPECT_TRUE(player.played.isEmpty());
    EXPECT_EQ(row->checkbox()->property("symbol"), QStringLiteral("circle"));
}

TEST_F(EditorCheckboxTest, MarkColourFollowsTheIntensity)
{
    const QUuid done = store().addItem(listA, QStringLiteral("Done"));
    const QUuid rejected = store().addItem(listA, QStringLiteral("Rejected"));
    store().toggleItem(done);
    store().toggleRejected(rejected);
    Editor &e = show(listA);
    // A clear colour in a case means that the mark is expected in the item's own text colour. At
    // 0.4 the marks have fixed colours, and at 0.8 they follow the text.
    struct Case {
        double intensity;
        DynamicColor done, rejected;
    };
    const TodoItem doneItem = *findItem(listA, done);
    const TodoItem rejectedItem = *findItem(listA, rejected);
    for (const Case &c : {Case{0.4, Color::kelvorBlue(), Color::system(SystemColor::red)},
                          Case{0.8, DynamicColor(), DynamicColor()}}) {
        e.appearance().setIntensity(c.intensity);
        processEvents();
        // The text colour is asked for after the new intensity has been set, so the expected value
        // belongs to the same setting as the colour the row shows.
        const DynamicColor wantDone = c.done.isClear() ? e.appearance().text(doneItem) : c.done;
        const DynamicColor wantRejected = c.rejected.isClear() ? e.appearance().text(rejectedItem) : c.rejected;
        EXPECT_EQ(e.row(done)->checkbox()->color(), wantDone) << c.intensity;
        EXPECT_EQ(e.row(rejected)->checkbox()->color(), wantRejected) << c.intensity;
        EXPECT_FALSE(e.row(done)->tint().isClear());
    }
}

TEST_F(EditorCheckboxTest, StrikeLiftsWhileTheFieldHasFocus)
{
    const QUuid a = store().addItem(listA, QStringLiteral("Done task"));
    store().toggleItem(a);
    Editor &e = show(listA);
    TaskField *field = e.row(a)->field();
    // The line through a done task is lifted while its text is edited and comes back when the
    // focus leaves, while the task itself stays done. With the strike setting off it is gone even
    // without focus.
    EXPECT_TRUE(field->struck());
    click(field);
    EXPECT_EQ(e.focus(), Field::item(a));
    EXPECT_FALSE(field->struck());
    click(e.composerField());
    EXPECT_TRUE(field->struck());
    e.appearance().setStrike(false);
    processEvents();
    EXPECT_FALSE(field->struck());
}

class EditorMenuTest : public EditorTest {};

TEST_F(EditorMenuTest, MoveToListOffersTheOtherListsOfTheProject)
{
    // Without a name the list appears as "Untitled List" in the submenu below.
    store().renameList(listC, QString());
    const QUuid task = store().addItem(listB, QStringLiteral("Task"));
    Editor &e = show(listB);
    // A right click on the text opens the task menu too.
    QWidget *text = e.row(task)->field()->viewport();
    QContextMenuEvent onText(QContextMenuEvent::Mouse, text->rect().center(), text->mapToGlobal(text->rect().center()));
    QApplication::sendEvent(text, &onText);
    QMenu *fromText = e.row(task)->findChild<QMenu *>(QStringLiteral("taskContextMenu"));
    ASSERT_NE(fromText, nullptr);
    EXPECT_EQ(menuTexts(fromText).first(), QStringLiteral("Move to List"));
    fromText->close();
    processEvents();

    QMenu *menu = contextMenu(e.row(task));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTexts(menu), QStringList({"Move to List", "Move to Ideas", "Reject Task", "-", "Delete Task"}));
    QMenu *move = findAction(menu, QStringLiteral("Move to List"))->menu();
    EXPECT_TRUE(move->menuAction()->isEnabled());
    // The list that holds the task is left out, so B does not appear among the targets.
    EXPECT_EQ(menuTexts(move), QStringList({"A", "Untitled List"}));
    findAction(move, QStringLiteral("Untitled List"))->trigger();
    menu->close();
    processEvents();
    ASSERT_EQ(findList(listC)->items.size(), 1);
    EXPECT_EQ(findList(listC)->items[0].text, QStringLiteral("Task"));
    // The placeholder left behind leads to C.
    ASSERT_EQ(findList(listB)->items.size(), 1);
    // Copied, so the values can still be used after the link has been removed from the list.
    const TodoItem placeholder = findList(listB)->items[0];
    ASSERT_EQ(placeholder.movedTo, listC);
    TaskRow *row = e.row(placeholder.id);
    ASSERT_NE(row, nullptr);
    // A placeholder can be neither ticked nor edited: it has a link in place of the checkbox and
    // the field, which are null here.
    EXPECT_EQ(row->checkbox(), nullptr);
    EXPECT_EQ(row->field(), nullptr);
    EXPECT_EQ(row->link()->text(), QStringLiteral("Task"));
    EXPECT_EQ(row->link()->toolTip(), QStringLiteral("Open destination list"));

    QMenu *links = contextMenu(row);
    EXPECT_EQ(menuTexts(links), QStringList({"Open Destination List", "Remove Link"}));
    findAction(links, QStringLiteral("Open Destination List"))->trigger();
    links->close();
    EXPECT_EQ(followed, QList<QUuid>({listC}));
    // Clicks 5 pixels from the right edge at half height, for example at (295, 10) in a link 300
    // wide and 20 high. The link must react over its whole width, not only where its text is
    // drawn.
    click(row->link(), QPoint(row->link()->width() - 5, row->link()->height() / 2));
    EXPECT_EQ(followed, QList<QUuid>({listC, listC}));

    QMenu *again = contextMenu(row);
    findAction(again, QStringLiteral("Remove Link"))->trigger();
    again->close();
    processEvents();
    EXPECT_TRUE(findList(listB)->items.isEmpty());
    EXPECT_EQ(e.row(placeholder.id), nullptr);
}

TEST_F(EditorMenuTest, SingleListDisablesMoveAndTheMenuButtonOffersTheSameItems)
{
    // Works on a copy of the committed library and commits it in one step, which gives a project
    // whose only list has no other to move to.
    Store::Library library = store().committed();
    library.projects.append(makeProject(QStringLiteral("Solo"), {makeList(QStringLiteral("Only"))}));
    ASSERT_TRUE(StoreTestAccess::commit(store(), library));
    const QUuid list = library.projects.last().lists[0].id;
    const QUuid task = store().addItem(list, QStringLiteral("Task"));
    Editor &e = show(list);
    QMenu *menu = contextMenu(e.row(task));
    // The entry stays in the menu but is disabled, so the menu has the same items whatever the
    // number of lists.
    EXPECT_FALSE(findAction(menu, QStringLiteral("Move to List"))->isEnabled());
    findAction(menu, QStringLiteral("Reject Task"))->trigger();
    menu->close();
    processEvents();
    EXPECT_TRUE(findItem(list, task)->isRejected);

    SymbolButton *button = e.row(task)->menuButton();
    EXPECT_EQ(button->property("symbol"), QStringLiteral("ellipsis"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Task actions"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Task actions"));
    // The button's menu has another object name than the context menu, so the search cannot find
    // the one closed before. Its third entry now reads "Restore Task" because the task was
    // rejected above.
    click(button, {}, apart);
    auto *popup = e.row(task)->findChild<QMenu *>(QStringLiteral("taskMenu"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menuTexts(popup), QStringList({"Move to List", "Move to Ideas", "Restore Task", "-", "Delete Task"}));
    findAction(popup, QStringLiteral("Delete Task"))->trigger();
    popup->close();
    processEvents();
    EXPECT_TRUE(findList(list)->items.isEmpty());
    EXPECT_EQ(store().notice()->text, QStringLiteral("Task deleted"));
}

TEST_F(EditorMenuTest, DeletedListShowsUnavailableUntilUndone)
{
    const QUuid task = store().addItem(listA, QStringLiteral("Task"));
    Editor &e = show(listA, true);
    // Deleting the list from its own editor leaves the editor alive. It swaps its content for a
    // notice and hides the menu action, as there is no list left to act on.
    findAction(e.moreMenu(), QStringLiteral("Delete List"))->trigger();
    processEvents();
    EXPECT_TRUE(e.isUnavailable());
    EXPECT_FALSE(e.moreAction()->isVisible());
    auto *title = e.findChild<QLabel *>(QStringLiteral("unavailableTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("List unavailable"));
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("unavailable"));

    store().undo();
    processEvents();
    EXPECT_FALSE(e.isUnavailable());
    EXPECT_TRUE(e.moreAction()->isVisible());
    // The row is looked up again by id, because the deletion may have taken the earlier widget
    // with it.
    ASSERT_NE(e.row(task), nullptr);
    EXPECT_TRUE(e.row(task)->isVisible());
}

class EditorTypingTest : public EditorTest {};

TEST_F(EditorTypingTest, TypingKeepsTheRowFocusAndCaretWithOneUndoEntryPerField)
{
    const QUuid x = store().addItem(listA, QStringLiteral("X"));
    const QUuid y = store().addItem(listA, QStringLiteral("Y"));
    Editor &e = show(listA);
    TaskRow *rowX = e.row(x);
    TaskField *fieldX = rowX->field();
    // The counts below are relative to this, as adding the two tasks has already left entries on
    // the stack.
    const int before = undoCount();

    click(fieldX);
    QTest::keyClick(fieldX, Qt::Key_End);
    // Three keys change the stored text three times but make a single undo entry. The row, the
    // field and the focus stay, and the caret stands after the last letter: "Xabc" gives 4.
    QTest::keyClicks(fieldX, QStringLiteral("abc"));
    EXPECT_EQ(findItem(listA, x)->text, QStringLiteral("Xabc"));
    EXPECT_EQ(e.row(x), rowX);
    EXPECT_EQ(rowX->field(), fieldX);
    EXPECT_TRUE(fieldX->hasFocus());
    EXPECT_EQ(fieldX->textCursor().position(), 4);
    EXPECT_EQ(undoCount(), before + 1);

    TaskField *fieldY = e.row(y)->field();
    click(fieldY);
    QTest::keyClick(fieldY, Qt::Key_End);
    QTest::keyClicks(fieldY, QStringLiteral("z"));
    EXPECT_EQ(findItem(listA, y)->text, QStringLiteral("Yz"));
    // Typing in another field starts an entry of its own, so the count is now two above the start.
    EXPECT_EQ(undoCount(), before + 2);

    // Return leaves the text and goes to the composer.
    QTest::keyClick(fieldY, Qt::Key_Return);
    // In a row, Return neither breaks the line nor adds an item.
    EXPECT_EQ(findItem(listA, y)->text, QStringLiteral("Yz"));
    EXPECT_EQ(findList(listA)->items.size(), 2);
    EXPECT_EQ(e.focus(), Field::newItem());

    // Ctrl+Z in a field with typing undoes the typing and writes the text back.
    UndoCommands commands(store());
    click(fieldX);
    // Undoes the field's own typing, all of "abc" at once. The store's newest entry at this point
    // is the edit of Y, and "Yz" staying as it is shows that this entry was not the one undone.
    QTest::keyClick(fieldX, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fieldX->toPlainText(), QStringLiteral("X"));
    EXPECT_EQ(findItem(listA, x)->text, QStringLiteral("X"));
    EXPECT_EQ(findItem(listA, y)->text, QStringLiteral("Yz"));

    // An undo from the store rewrites the field in place.
    click(e.composerField());
    store().undo();
    processEvents();
    // (The newest entry is X's text written back by the field's undo.)
    EXPECT_EQ(findItem(listA, x)->text, QStringLiteral("Xabc"));
    EXPECT_EQ(fieldX->toPlainText(), QStringLiteral("Xabc"));
    EXPECT_EQ(e.row(x)->field(), fieldX);
}

TEST_F(EditorTypingTest, RefusedEditShowsTheStoredTextAgain)
{
    const QUuid x = store().addItem(listA, QStringLiteral("X"));
    Editor &e = show(listA);
    TaskField *field = e.row(x)->field();
    click(field);
    // Holds the folder's lock until the test ends, so the store cannot save the edit. It is taken
    // after the task has been stored and the field focused.
    HeldLock lock(folder());
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("q"));
    // The store keeps "X" and the field drops the typed letter, so the editor never goes on
    // showing a text that was not saved.
    EXPECT_EQ(findItem(listA, x)->text, QStringLiteral("X"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("X"));
}

TEST_F(EditorTypingTest, EditsOfOtherListsAndProjectsLeaveTheEditorAndUndoReachesIt)
{
    // Each edit leaves list A as it is; its undo, which puts the whole library back, renders again.
    const QUuid inB = store().addItem(listB, QStringLiteral("B"));
    const QUuid elsewhere = store().addProject(QStringLiteral("Shed"));
    const QUuid shedList = store().addList(elsewhere, QStringLiteral("Tools"));
    const QUuid shedTask = store().addItem(shedList, QStringLiteral("Saw"));
    const QUuid x = store().addItem(listA, QStringLiteral("X"));
    // An edit that does not touch list A. Since every case is undone again, the next one starts
    // from the same library, and the ids captured above stay valid even after the cases that
    // delete.
    struct Case {
        const char *name;
        std::function<void()> edit;
    };
    const QList<Case> cases = {
        {"task text in another list", [&] { store().updateItem(inB, QStringLiteral("B2")); }},
        {"task done in another list", [&] { store().toggleItem(inB); }},
        {"task moved between other lists", [&] { store().move(inB, listC); }},
        {"another list renamed", [&] { store().renameList(listB, QStringLiteral("Bee")); }},
        {"another list's deadline", [&] { store().setDeadline(listC, 700000000); }},
        {"another list deleted", [&] { store().deleteList(listC); }},
        {"list added to the project", [&] { store().addList(project, QStringLiteral("D")); }},
        {"own project renamed", [&] { store().configureProject(project, QStringLiteral("Yard"), std::nullopt, false, std::nullopt); }},
        {"idea added to the project", [&] { store().addIdea(project, QStringLiteral("Pond")); }},
        {"task in another project", [&] { store().updateItem(shedTask, QStringLiteral("Hammer")); }},
        {"another project deleted", [&] { store().deleteProject(elsewhere); }},
    };
    Editor &e = show(listA);
    TaskRow *rowX = e.row(x);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case starts its count at zero.
        QSignalSpy rendered(&e, &Editor::rendered);
        const int before = undoCount();
        c.edit();
        // Closes the running text edit. The cases that type would otherwise leave it open, and a
        // later edit could join the same undo entry, so the count would not grow by one.
        store().finishTextEdit();
        EXPECT_EQ(undoCount(), before + 1);
        EXPECT_EQ(rendered.count(), 0);
        store().undo();
        // The undo restores the library as a whole, list A included, so one render follows even
        // though its items are the same. The row widget must come through it unchanged.
        EXPECT_EQ(rendered.count(), 1);
        EXPECT_EQ(e.row(x), rowX);
        EXPECT_EQ(e.above(), (QList<QUuid>{x}));
    }

    // Its own edits, and their undo and redo, reach it.
    QSignalSpy rendered(&e, &Editor::rendered);
    const QUuid y = store().addItem(listA, QStringLiteral("Y"));
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_EQ(e.above(), (QList<QUuid>{x, y}));
    store().renameList(listA, QStringLiteral("Aye"));
    EXPECT_EQ(rendered.count(), 2);
    // The first undo takes back the new name, the second the task Y. The redo then returns Y under
    // its old id, which is why the comparison with y holds.
    store().undo();
    store().undo();
    EXPECT_EQ(e.above(), (QList<QUuid>{x}));
    store().redo();
    EXPECT_EQ(e.above(), (QList<QUuid>{x, y}));
    // With its project gone the list is unavailable; the undo brings it back.
    store().deleteProject(project);
    EXPECT_TRUE(e.isUnavailable());
    store().undo();
    EXPECT_FALSE(e.isUnavailable());
    EXPECT_EQ(texts(e.above()), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
}

TEST_F(EditorTypingTest, RowsFollowEveryChangeOfTheirListAndNoOtherOne)
{
    // Rows of an unchanged list, and unchanged rows of a changed one, are left as they are;
    // each change, an undo putting back the very items shown before included, still reaches them.
    defaults->set(QStringLiteral("finishedLast"), true);
    const QUuid x = store().addItem(listA, QStringLiteral("X"));
    const QUuid y = store().addItem(listA, QStringLiteral("Y"));
    const QUuid other = store().addItem(listB, QStringLiteral("B"));
    Editor &e = show(listA);
    TaskRow *rowX = e.row(x);
    TaskRow *rowY = e.row(y);
    QSignalSpy rendered(&e, &Editor::rendered);

    // A change in list B must not cause a render here at all.
    store().updateItem(other, QStringLiteral("B2"));
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_EQ(rowX->field()->toPlainText(), QStringLiteral("X"));

    store().updateItem(x, QStringLiteral("X2"));
    // The fields are checked without running events: a change in the store reaches the rows before
    // the call returns.
    EXPECT_EQ(rowX->field()->toPlainText(), QStringLiteral("X2"));
    EXPECT_EQ(rowY->field()->toPlainText(), QStringLiteral("Y"));
    EXPECT_EQ(e.above(), (QList<QUuid>{x, y}));

    store().toggleItem(x);
    EXPECT_EQ(e.above(), (QList<QUuid>{y}));
    EXPECT_EQ(e.below(), (QList<QUuid>{x}));
    EXPECT_EQ(rowX->checkbox()->symbol(), QStringLiteral("checkmark.circle.fill"));

    // Undo goes back from the newest entry: first the tick is taken off X, then its text returns
    // from "X2" to "X". The redo brings back the text only, so X is open when it is ticked again
    // further down.
    store().undo();
    EXPECT_EQ(e.above(), (QList<QUuid>{x, y}));
    EXPECT_EQ(rowX->checkbox()->symbol(), QStringLiteral("circle"));
    store().undo();
    EXPECT_EQ(rowX->field()->toPlainText(), QStringLiteral("X"));
    store().redo();
    EXPECT_EQ(rowX->field()->toPlainText(), QStringLiteral("X2"));
    // After all these changes both items still have the widgets they started with.
    EXPECT_EQ(e.row(x), rowX);
    EXPECT_EQ(e.row(y), rowY);

    // Sinking is the editor's own setting: the same items take their new places.
    store().toggleItem(x);
    defaults->set(QStringLiteral("finishedLast"), false);
    processEvents();
    // X is done but stands above the composer again, in the order of the store. Only the setting
    // changed, so the rows have to be placed anew although no item did.
    EXPECT_EQ(e.above(), (QList<QUuid>{x, y}));
    defaults->set(QStringLiteral("finishedLast"), true);
    processEvents();
    EXPECT_EQ(e.below(), (QList<QUuid>{x}));
}

class EditorScreenshotTest : public EditorTest {};

TEST_F(EditorScreenshotTest, EveryRowState)
{
    // The list gets one row of each kind: open, done, rejected, moved away and wrapped onto a
    // second line.
    store().addItem(listA, QStringLiteral("Water the seedlings"));
    const QUuid done = store().addItem(listA, QStringLiteral("Order compost"));
    const QUuid rejected = store().addItem(listA, QStringLiteral("Paint the fence blue"));
    const QUuid moved = store().addItem(listA, QStringLiteral("Fix the gate"));
    store().addItem(listA, QStringLiteral("A longer task that wraps onto a second line because it keeps on going"));
    store().toggleItem(done);
    store().toggleRejected(rejected);
    store().move(moved, listB);
    Editor &e = show(listA, false, {460, 520});
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("default"));
    // Editing a done task lifts its strike.
    click(e.row(done)->field());
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("editing-done"));
    // Takes the focus out of the done task, so its strike is back in the pictures that follow.
    e.composerField()->setFocus();

    e.appearance().setCompact(true);
    e.appearance().setDividers(true);
    processEvents();
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("compact-dividers"));
    EXPECT_TRUE(e.row(done)->divider());

    // The settings add up from picture to picture: compact rows and dividers are still on while
    // the finished tasks go back to their places and the colours get stronger.
    e.appearance().setSinkFinished(false);
    e.appearance().setIntensity(0.8);
    processEvents();
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("strong-unsorted"));

    Editor &popup = show(listA, true, {460, 520});
    click(popup.composerField());
    QTest::keyClicks(popup.composerField(), QStringLiteral("Draft"));
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("popup-draft"));
}

} // namespace
