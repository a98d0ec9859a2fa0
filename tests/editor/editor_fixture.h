#pragma once

#include "click_tracker.h"
#include "completion_sound.h"
#include "editor.h"
#include "reduced_motion.h"
#include "recording_player.h"
#include "store_fixture.h"

#include <QWidget>

#include <memory>

// Counts the sounds the editor starts.
// A store with project "Garden" holding lists A, B and C, and an editor of
// one list in a shown, active window. Motion is reduced unless a test says.
class EditorTest : public StoreTest {
protected:
    EditorTest();
    ~EditorTest() override;

    void SetUp() override;
    void TearDown() override;

    // The editor of list, in a window of the size.
    Editor &show(QUuid list, bool popup = false, QSize size = {460, 560});
    Editor &editor() { return *m_editor; }
    QWidget &window() { return *m_window; }
    void close();

    const TodoList *findList(QUuid id);
    const TodoItem *findItem(QUuid list, QUuid item);
    QStringList texts(const QList<QUuid> &ids);
    // The row of the item with the text, in the shown editor.
    TaskRow *rowOf(const QString &text);
    int undoCount() { return int(StoreTestAccess::undoStack(store()).size()); }

    // Clicks go to the window, so they take the application's whole path.
    void click(QWidget *widget, QPoint at = {}, int delay = -1);
    void doubleClick(QWidget *widget, int delay = -1);
    void processEvents();

    QUuid project, listA, listB, listC;
    RecordingPlayer player;
    std::unique_ptr<CompletionSound> sound;
    ReducedMotion motion{true};
    QList<QUuid> followed;

    static constexpr int interval = 1000; // double-click interval while testing
    static constexpr int apart = 2 * interval;

private:
    std::unique_ptr<ClickTracker> m_tracker;
    std::unique_ptr<QWidget> m_window;
    Editor *m_editor = nullptr;
    int m_previousInterval = 0;
};

// Every text of the menu's actions, in order; separators as "-".
QStringList menuTexts(const QMenu *menu);
QAction *findAction(const QMenu *menu, const QString &text);
