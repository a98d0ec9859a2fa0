// Long lists in the editor: every row where the placement puts it after each kind of change,
// and only the rows within reach of the view built, reused as it scrolls.
#include "editor.h"
#include "editor_fixture.h"
#include "list_header.h"
#include "look.h"
#include "screenshots.h"
#include "task_field.h"
#include "task_row.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Field = Editor::Field;

// Base of the long-list tests. ids runs parallel to list A as showLong fills it: ids[i] is the
// item "Task i" as long as the list started out empty. Tests keep these ids rather than row
// widgets, because a row out of reach has no widget and a widget may go on to show another item.
class EditorRowsTest : public EditorTest {
protected:
    // List A with a note and count tasks, shown with its header in a window of the size.
    Editor &showLong(int count, QSize size = {420, 400})
    {
        store().setNote(listA, QStringLiteral("Bring gloves"));
        for (int i = 0; i < count; ++i)
            ids.append(store().addItem(listA, QStringLiteral("Task %1").arg(i)));
        Editor &e = show(listA, false, size);
        ListHeader::install(e);
        processEvents();
        return e;
    }

    // Scrolls the widget into view and clicks it.
    void clickInView(QWidget *widget)
    {
        // The scroll has to be worked off before the click, since the click is sent to the window
        // at the place where the widget then stands.
        editor().scrollArea()->ensureWidgetVisible(widget, 0, 0);
        processEvents();
        click(widget);
    }

    void settle()
    {
        // Events run before the wait so that a change can start its animation; asked too early,
        // animating() would be false and the wait would end at once. The last pass lets whatever
        // the end of the animation posts take effect before places are compared.
        processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor().animating(); }, 2000));
        processEvents();
    }

    // Header, rows and composer follow each other with no gap and no overlap; each built
    // row sits at its place at the height its settled field asks for.
    void expectPlaced(const std::string &when)
    {
        // Walks the column from top to bottom. The null id stands for the composer, between the
        // rows above it and the finished ones below. QRect::bottom() is the last pixel inside, so
        // the next place starts at bottom() + 1: a row with top 100 and height 30 has bottom 129,
        // and the next one must start at 130.
        Editor &e = editor();
        QList<QUuid> sequence = e.above();
        sequence.append(QUuid());
        sequence.append(e.below());
        int next = e.findChild<QWidget *>(QStringLiteral("headerSlot"))->geometry().bottom() + 1;
        for (const QUuid &id : sequence) {
            const QRect place = e.placeOf(id);
            // A failed ASSERT leaves only this helper; the calling test goes on with its next
            // step.
            ASSERT_TRUE(place.isValid()) << when;
            EXPECT_EQ(place.top(), next) << when << " " << texts({id}).join(QString()).toStdString();
            next = place.bottom() + 1;
        }
        EXPECT_EQ(e.composer()->geometry(), e.placeOf(QUuid())) << when;
        EXPECT_EQ(e.scrollArea()->widget()->minimumHeight(), next + 18) << when;
        // placeOf answers for unbuilt rows too, so the loop above covers the whole list, while
        // this one compares the widgets that exist with those places. A field's height is the
        // document's height rounded up: 34.2 must give 35, or the last line would be cut.
        for (TaskRow *row : e.builtRows()) {
            const std::string text = row->item().text.toStdString();
            EXPECT_EQ(row->geometry(), e.placeOf(row->id())) << when << " " << text;
            EXPECT_EQ(row->height(), row->heightAt(row->width())) << when << " " << text;
            EXPECT_TRUE(row->isVisible()) << when << " " << text;
            if (TaskField *field = row->field()) {
                EXPECT_EQ(field->height(), int(std::ceil(field->document()->size().height()))) << when << " " << text;
            }
        }
    }

    QList<QUuid> ids;
};

TEST_F(EditorRowsTest, EveryChangeLeavesEveryRowAtItsPlace)
{
    const QString multiLine = QStringLiteral("first line\nsecond line\nthird line that is long enough to wrap "
                                             "over the width of the row once more");
    // One change made to a shown list of 40 tasks. The places are checked before it and again once
    // the rows have settled.
    struct Case {
        const char *name;
        std::function<void(Editor &)> change;
    };
    const QList<Case> cases = {
        {"two adds from the composer at the end",
         [this](Editor &e) {
             clickInView(e.composerField());
             for (const char *text : {"plain one", "x"}) {
                 QTest::keyClicks(e.composerField(), QString::fromLatin1(text));
                 QTest::keyClick(e.composerField(), Qt::Key_Return);
                 processEvents();
             }
         }},
        {"a delete", [this](Editor &) { store().deleteItem(ids[1]); }},
        {"a move to another list", [this](Editor &) { store().move(ids[2], listB); }},
        {"a completion", [this](Editor &e) { click(e.row(ids[0])->checkbox()); }},
        {"a completion undone",
         [this](Editor &e) {
             // The completion has to come to rest before the undo, so the undo starts from a
             // finished layout with the row already below the composer.
             click(e.row(ids[0])->checkbox());
             settle();
             store().undo();
         }},
        {"a multi-line paste into a row",
         [this, &multiLine](Editor &e) {
             QApplication::clipboard()->setText(multiLine);
             TaskField *field = e.row(ids[3])->field();
             clickInView(field);
             QTest::keyClick(field, Qt::Key_End);
             QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
         }},
        {"a row growing and shrinking back",
         [this](Editor &) {
             // Events run between the two edits so that the tall row is laid out before it shrinks
             // again.
             store().updateItem(ids[4], QStringLiteral("grows onto many lines ").repeated(30));
             processEvents();
             store().updateItem(ids[4], QStringLiteral("short"));
         }},
        {"the window narrowing", [this](Editor &) { window().resize(300, 400); }},
        {"scrolled to the end, then an add",
         [this](Editor &e) {
             e.scrollArea()->verticalScrollBar()->setValue(e.scrollArea()->verticalScrollBar()->maximum());
             processEvents();
             store().addItem(listA, QStringLiteral("at the end"));
         }},
        {"scrolled to the middle, then a completion in view",
         [this](Editor &e) {
             QScrollBar *bar = e.scrollArea()->verticalScrollBar();
             bar->setValue(bar->maximum() / 2);
             processEvents();
             // The viewport's centre is mapped into the rows' parent, because row geometry is in
             // content coordinates and shifts against the viewport with the scroll value.
             const QPoint centre = e.scrollArea()->viewport()->rect().center();
             TaskRow *middle = nullptr;
             for (TaskRow *row : e.builtRows()) {
                 if (row->geometry().contains(row->parentWidget()->mapFrom(e.scrollArea()->viewport(), centre)))
                     middle = row;
             }
             ASSERT_NE(middle, nullptr);
             click(middle->checkbox());
         }},
    };
    for (const Case &c : cases) {
        // Each case fills its own list, and without this the indexes used in the changes, such as
        // ids[1], would still name tasks of the case before.
        ids.clear();
        SetUp();
        Editor &e = showLong(40);
        motion.setReduced(false);
        // The list must be taller than the view; otherwise the cases that scroll would have
        // nowhere to go.
        ASSERT_GT(e.scrollArea()->verticalScrollBar()->maximum(), 0);
        expectPlaced(std::string(c.name) + " (before)");
        c.change(e);
        settle();
        expectPlaced(c.name);
        close();
        TearDown();
    }
}

TEST_F(EditorRowsTest, TheScrollBarAppearingLeavesEveryRowAtItsPlace)
{
    Editor &e = showLong(3, {420, 600});
    motion.setReduced(false);
    QScrollBar *bar = e.scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0);
    clickInView(e.composerField());
    // Stops at the first add that overflows the page, so the check falls right where the bar comes
    // in. The limit of 40 adds ends the loop should the bar never appear.
    for (int i = 0; bar->maximum() == 0 && i < 40; ++i) {
        QTest::keyClicks(e.composerField(), QStringLiteral("more %1").arg(i));
        QTest::keyClick(e.composerField(), Qt::Key_Return);
        processEvents();
    }
    settle();
    EXPECT_GT(bar->maximum(), 0);
    expectPlaced("bar shown");
}

TEST_F(EditorRowsTest, AHugeTaskShowsItsFirstCharactersAndIsEditedWhole)
{
    // 4000 times five characters makes 20000. The field holds only the first Look::shownCharacters
    // of them until it is clicked, then the whole text.
    const QString huge = QStringLiteral("word ").repeated(4000);
    const QUuid task = store().addItem(listA, huge);
    Editor &e = show(listA);
    TaskField *field = e.row(task)->field();
    EXPECT_EQ(field->text(), huge.left(Look::shownCharacters));
    click(field, {5, 5});
    EXPECT_EQ(field->text(), huge);
    // Ctrl+End goes to the end of the document, while End alone would stop at the end of the
    // wrapped line and put the typing in the middle.
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("end"));
    EXPECT_EQ(findItem(listA, task)->text, huge + QStringLiteral("end"));
    // Leaving the field cuts its text back to the short form. That cut is for display only and
    // must not be written to the store, which the check of the stored text below proves.
    e.setFocus(Field::newItem());
    processEvents();
    EXPECT_EQ(field->text(), huge.left(Look::shownCharacters));
    EXPECT_EQ(findItem(listA, task)->text, huge + QStringLiteral("end"));
    expectPlaced("a huge task");
}

TEST_F(EditorRowsTest, RowsAboveTheViewChangingHeightLeaveTheViewAsItWas)
{
    Editor &e = showLong(300);
    QScrollBar *bar = e.scrollArea()->verticalScrollBar();
    QWidget *viewport = e.scrollArea()->viewport();
    bar->setValue(bar->maximum() / 2);
    processEvents();
    TaskRow *seen = nullptr;
    for (TaskRow *row : e.builtRows()) {
        if (row->geometry().contains(e.scrollArea()->widget()->mapFrom(viewport, QPoint(40, 30))))
            seen = row;
    }
    ASSERT_NE(seen, nullptr);
    // The row is remembered by id and by its height in the viewport, as its widget may be handed
    // to another item when the rows are rebuilt.
    const QUuid id = seen->id();
    const int drawn = seen->mapTo(viewport, QPoint()).y();
    // One far above grows (unbuilt), one just above the view grows (built): the view stays.
    store().updateItem(ids[1], QStringLiteral("grows onto many lines ").repeated(40));
    processEvents();
    const qsizetype at = e.above().indexOf(id);
    // The index is looked up in the drawn order, and two rows up is near enough to the view to be
    // built. If the scroll value were not moved by the added height, the seen row would slide
    // down.
    store().updateItem(e.above().at(at - 2), QStringLiteral("grows onto many lines ").repeated(10));
    processEvents();
    ASSERT_NE(e.row(id), nullptr);
    EXPECT_EQ(e.row(id)->mapTo(viewport, QPoint()).y(), drawn);
    expectPlaced("after rows above grew");
}

TEST_F(EditorRowsTest, OnlyRowsWithinReachAreBuiltAndTheFocusedOneSurvivesScrollingAway)
{
    Editor &e = showLong(1000, {420, 500});
    QScrollBar *bar = e.scrollArea()->verticalScrollBar();
    // Measured at the top, where the view and one page below it are built. Further down a page
    // above joins them, about one and a half times as many: 40 rows here would become about 60
    // there, within the limit of 80 used below.
    const qsizetype built = e.builtRows().size();
    EXPECT_GT(built, 10);
    EXPECT_LT(built, 100);

    // Typing into a row, then scrolling it far away and back: the same field, caret and text.
    TaskField *field = e.row(ids[5])->field();
    clickInView(field);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral(" typed"));
    const int caret = field->textCursor().position();
    QSet<TaskRow *> seen;
    for (int value = 0; value <= bar->maximum(); value += 97) {
        bar->setValue(value);
        processEvents();
        // Two pages from the top; three (the view and a page either side) further down.
        EXPECT_LE(e.builtRows().size(), 2 * built);
        for (TaskRow *row : e.builtRows())
            seen.insert(row);
    }
    // Widgets are reused: far fewer were made than rows passed by.
    EXPECT_LT(seen.size(), 200);
    // The bar is now near its end, far from row 5, yet the row still has the same field because
    // that field holds the focus.
    EXPECT_EQ(e.row(ids[5])->field(), field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    bar->setValue(bar->maximum() / 2);
    processEvents();
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("long-middle"));
    bar->setValue(0);
    processEvents();
    EXPECT_EQ(e.focus(), Field::item(ids[5]));
    EXPECT_EQ(field->textCursor().position(), caret);
    // Typed without another click, so it lands at the kept caret: "Task 5 typed" has 12 characters
    // and the caret stands at 12, which puts the mark at the end.
    QTest::keyClicks(field, QStringLiteral("!"));
    EXPECT_EQ(findItem(listA, ids[5])->text, QStringLiteral("Task 5 typed!"));
    // Every row passed by showed its own item's text.
    for (TaskRow *row : e.builtRows())
        EXPECT_EQ(row->field() ? row->field()->text() : row->link()->text(), findItem(listA, row->id())->text);

    // Focusing a row out of reach scrolls to it and builds it.
    const QUuid far = ids[900];
    ASSERT_EQ(e.row(far), nullptr);
    e.setFocus(Field::item(far));
    processEvents();
    ASSERT_NE(e.row(far), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), e.row(far)->field());
    QTest::keyClick(e.row(far)->field(), Qt::Key_End);
    QTest::keyClicks(e.row(far)->field(), QStringLiteral(" edited"));
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("long-editing-after-scroll"));
    EXPECT_EQ(findItem(listA, far)->text, QStringLiteral("Task 900 edited"));

    // Tab moves on to the next row's field in drawn order, scrolling to it.
    QTest::keyClick(e.row(far)->field(), Qt::Key_Tab); // the row's menu button
    // The focused widget is asked for anew at each Tab, since the key has to go to wherever the
    // last one led.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the next row's checkbox
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(e.focus(), Field::item(ids[901]));

    // The end: the composer after the last row.
    e.setFocus(Field::newItem());
    processEvents();
    saveScreenshots(&window(), QStringLiteral("editor"), QStringLiteral("long-end-composer"));
    expectPlaced("at the end");
    QWidget *viewport = e.scrollArea()->viewport();
    // The point at the composer's full height is one pixel past its last one, so equality with the
    // viewport's height means that it ends flush with the bottom edge.
    EXPECT_EQ(e.composer()->mapTo(viewport, QPoint(0, e.composer()->height())).y(), viewport->height());
}

} // namespace
