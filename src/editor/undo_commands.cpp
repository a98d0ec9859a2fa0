/*
 * Splits Undo and Redo between two kinds of history: the typing in the focused widget and the
 * changes kept by the store. The event filter recognises the keys and hands the direction to
 * perform(), which tries the field first and falls back to the store. The helpers in the unnamed
 * namespace hide the differences between QLineEdit, which keeps its own history, and the two
 * editors that keep theirs in a QTextDocument. Typing histories are emptied before the store
 * steps, so that none is left describing text from before that step.
 */
#include "undo_commands.h"

#include "store.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Null means there is no document history to reach: the editor is read-only, has undo switched
// off, or the widget is of another kind, QLineEdit included.
QTextDocument *documentOf(const QWidget *widget)
{
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return edit->isReadOnly() || !edit->isUndoRedoEnabled() ? nullptr : edit->document();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return edit->isReadOnly() || !edit->isUndoRedoEnabled() ? nullptr : edit->document();
    return nullptr;
}

QString textOf(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (QTextDocument *document = documentOf(widget))
        return document->toPlainText();
    return {};
}

bool canUndo(const QWidget *widget, bool redo)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return redo ? line->isRedoAvailable() : line->isUndoAvailable();
    if (QTextDocument *document = documentOf(widget))
        return redo ? document->isRedoAvailable() : document->isUndoAvailable();
    return false;
}

void undo(QWidget *widget, bool redo)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        redo ? line->redo() : line->undo();
    } else if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        redo ? edit->redo() : edit->undo();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        redo ? plain->redo() : plain->undo();
    }
}

// QLineEdit clears its history only through setText; the same text keeps
// textChanged silent, and the caret and selection are put back.
void clearHistory(QWidget *widget)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        if (!line->isUndoAvailable() && !line->isRedoAvailable())
            return;
        const int caret = line->cursorPosition();
        const int start = line->selectionStart();
        const int length = int(line->selectedText().size());
        // Blocked signals keep listeners from seeing the caret and selection jump while setText
        // resets them.
        const bool blocked = line->blockSignals(true);
        line->setText(line->text());
        // With positions 2 to 5 selected and the caret at 2, setSelection(5, -3) leaves the caret
        // at 2 again; with the caret at 5, setSelection(2, 3) does the same for the other end.
        if (start >= 0 && length > 0) {
            // The caret sits at one end of the selection.
            if (caret == start)
                line->setSelection(start + length, -length);
            else
                line->setSelection(start, length);
        } else {
            line->setCursorPosition(caret);
        }
        line->blockSignals(blocked);
    } else if (QTextDocument *document = documentOf(widget)) {
        document->clearUndoRedoStacks();
    }
}

QWidget *focusedField(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    return UndoCommands::isTextField(focus) ? focus : nullptr;
}

// Writes redo only when the key matches, so the caller may use it only after a true result.
bool isUndoKey(const QKeyEvent *key, bool &redo)
{
    if (key->matches(QKeySequence::Redo)
        || key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
        redo = true;
        return true;
    }
    if (key->matches(QKeySequence::Undo)) {
        redo = false;
        return true;
    }
    return false;
}

} // namespace

UndoCommands::UndoCommands(Store &store, QObject *parent)
    : QObject(parent)
    , m_store(&store)
{
    qApp->installEventFilter(this);
}

UndoCommands::~UndoCommands()
{
    // The application object can be gone before this one at exit; qApp is then null.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool UndoCommands::isTextField(const QWidget *widget)
{
    if (!widget)
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    return documentOf(widget) != nullptr;
}

bool UndoCommands::isSheet(const QWidget *window)
{
    return window && window->windowType() == Qt::Sheet;
}

void UndoCommands::clearTyping()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QWidget *focus = focusedField(window);
        QList<QWidget *> fields;
        // findChildren leaves out the window itself, which could be a text field too.
        fields.append(window);
        fields.append(window->findChildren<QWidget *>());
        for (QWidget *field : std::as_const(fields)) {
            if (!isTextField(field))
                continue;
            if (field->property(ownHistory).toBool() && field != focus)
                continue;
            clearHistory(field);
        }
    }
}

void UndoCommands::perform(Store &store, bool redo)
{
    if (QWidget *window = QApplication::activeWindow()) {
        if (QWidget *field = focusedField(window)) {
            // Outside a sheet, Undo in an emptied field goes to the store even if the field could
            // bring its old text back. Redo has no such condition, so typing undone down to
            // nothing can still be redone in the field.
            if (canUndo(field, redo) && (redo || !textOf(field).isEmpty() || isSheet(window))) {
                undo(field, redo);
                return;
            }
        }
        // In a sheet the key ends here when the field has no step left, and the store stays as it
        // is.
        if (isSheet(window))
            return;
    }
    clearTyping();
    redo ? store.redo() : store.undo();
}

bool UndoCommands::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        bool redo = false;
        if (isUndoKey(static_cast<QKeyEvent *>(event), redo)) {
            // Accepting the override keeps menu shortcuts and the widgets' own
            // undo out; the key press that follows does the work, once.
            event->accept();
            // If the store has been destroyed, the key is still consumed but does nothing.
            if (type == QEvent::KeyPress && m_store)
                perform(*m_store, redo);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
