/*
 * Visits the widgets of each top-level window, hidden ones included, and clears the undo and redo
 * stacks of rich and plain text editors without touching their text.
 */
#include "typing_seam.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

void TypingSeam::clearTyping()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // This is the window's own focus widget, which it keeps even while another window is
        // active.
        const QWidget *focus = window->focusWidget();
        QList<QWidget *> fields = window->findChildren<QWidget *>();
        // findChildren leaves out the window itself, which may be an editor too.
        fields.prepend(window);
        for (QWidget *field : std::as_const(fields)) {
            // A field keeping its own history loses it only while focused.
            if (field->property("ownUndoHistory").toBool() && field != focus)
                continue;
            if (auto *edit = qobject_cast<QTextEdit *>(field))
                edit->document()->clearUndoRedoStacks();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
                plain->document()->clearUndoRedoStacks();
        }
    }
}
