#include "store_fixture.h"
#include "undo_commands.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A store with one list and two recorded edits, and a window of two fields.
class UndoCommandsTest : public StoreTest {
protected:
    void SetUp() override
    {
        Store &s = open();
        const QUuid project = s.addProject(QStringLiteral("Garden"));
        list = s.addList(project, QStringLiteral("Spring"));
        s.addItem(list, QStringLiteral("Dig"));
        ASSERT_EQ(s.undoLabel(), QStringLiteral("Add Task"));

        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        first = new QLineEdit(window.get());
        second = new QTextEdit(window.get());
        column->addWidget(first);
        column->addWidget(second);
        window->show();
        activate(window.get());
    }

    static void activate(QWidget *w)
    {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    static void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    int items()
    {
        for (const Project &p : store().committed().projects)
            for (const TodoList &l : p.lists)
                if (l.id == list)
                    return int(l.items.size());
        return -1;
    }

    QUuid list;
    std::unique_ptr<QWidget> window;
    QLineEdit *first = nullptr;
    QTextEdit *second = nullptr;
};

TEST_F(UndoCommandsTest, RoutesBetweenTypingAndHistory)
{
    // Text and typing: the field undoes, the store keeps its entry.
    type(first, QStringLiteral("ab"));
    UndoCommands::perform(store(), false);
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Task"));
    EXPECT_EQ(items(), 1);

    // Empty with typing behind it: the store undoes and no typing is left anywhere.
    type(second, QStringLiteral("x"));
    type(first, QStringLiteral("c"));
    first->backspace();
    ASSERT_TRUE(first->isUndoAvailable());
    UndoCommands::perform(store(), false);
    EXPECT_EQ(items(), 0);
    EXPECT_FALSE(first->isUndoAvailable());
    EXPECT_FALSE(second->document()->isUndoAvailable());
    EXPECT_EQ(second->toPlainText(), QStringLiteral("x"));

    // Redo the field cannot do goes to the store.
    ASSERT_FALSE(first->isRedoAvailable());
    UndoCommands::perform(store(), true);
    EXPECT_EQ(items(), 1);

    // Redo the field can do stays in the field.
    type(first, QStringLiteral("z"));
    UndoCommands::perform(store(), false);
    UndoCommands::perform(store(), true);
    EXPECT_EQ(first->text(), QStringLiteral("z"));
    EXPECT_EQ(store().redoLabel(), std::nullopt);
    EXPECT_EQ(items(), 1);
}

TEST_F(UndoCommandsTest, SheetUndoesItsFieldOrNothing)
{
    QDialog sheet(window.get(), Qt::Sheet);
    auto *field = new QLineEdit(&sheet);
    sheet.show();
    activate(&sheet);
    ASSERT_TRUE(UndoCommands::isSheet(QApplication::activeWindow()));

    type(field, QStringLiteral("a"));
    field->backspace();
    // Empty, yet in a sheet: the field's typing is undone.
    UndoCommands::perform(store(), false);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    UndoCommands::perform(store(), false);
    EXPECT_EQ(field->text(), QString());
    // Nothing left to undo: the store is never touched from a sheet.
    UndoCommands::perform(store(), false);
    UndoCommands::perform(store(), true);
    UndoCommands::perform(store(), true);
    UndoCommands::perform(store(), true);
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Task"));
    field->clearFocus();
    UndoCommands::perform(store(), false);
    EXPECT_EQ(items(), 1);
}

TEST_F(UndoCommandsTest, ClearTypingKeepsTextsCaretsAndUnfocusedOwnHistories)
{
    QWidget other;
    auto *note = new QTextEdit(&other);
    note->setProperty(UndoCommands::ownHistory, true);
    auto *plain = new QLineEdit(&other);
    other.show();

    type(first, QStringLiteral("hello"));
    first->setCursorPosition(2);
    note->setPlainText(QString());
    QTest::keyClicks(note, QStringLiteral("note"));
    QTest::keyClicks(plain, QStringLiteral("p"));
    type(second, QStringLiteral("y"));

    UndoCommands::clearTyping();
    EXPECT_EQ(first->text(), QStringLiteral("hello"));
    EXPECT_EQ(first->cursorPosition(), 2);
    EXPECT_FALSE(first->isUndoAvailable());
    EXPECT_FALSE(second->document()->isUndoAvailable());
    EXPECT_FALSE(plain->isUndoAvailable());
    EXPECT_EQ(plain->text(), QStringLiteral("p"));
    // The note's own history survives while another field has the focus...
    EXPECT_TRUE(note->document()->isUndoAvailable());

    // ...and goes once the note is its window's focused field.
    note->setFocus();
    ASSERT_EQ(other.focusWidget(), note);
    UndoCommands::clearTyping();
    EXPECT_FALSE(note->document()->isUndoAvailable());
    EXPECT_EQ(note->toPlainText(), QStringLiteral("note"));
}

TEST_F(UndoCommandsTest, UndoKeysGoThroughPerformOnce)
{
    UndoCommands commands(store());
    QTest::keyClick(first, Qt::Key_A);
    // Ctrl+Z undoes the typing in the field, not the store.
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->text(), QString());
    EXPECT_EQ(items(), 1);
    // Again, with the field empty and its redo pending: the store undoes.
    first->clear();
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(items(), 0);
    // Ctrl+Shift+Z redoes the store's change, once.
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(items(), 1);
    EXPECT_EQ(store().redoLabel(), std::nullopt);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Task"));
}

} // namespace
