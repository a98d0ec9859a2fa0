#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class Store;

// Routes Undo and Redo between the typing of the focused text field and the
// store's history. Qt text widgets keep their typing history themselves; an
// instance is the one application-wide filter that sends every key matching
// the platform's Undo or Redo keys (and Ctrl+Shift+Z) through perform(), so
// that no field undoes on its own.
//
// A text field whose typing history should outlive focus changes (the list
// note) carries property(ownHistory) = true: clearTyping() empties it only
// while it has the focus in its window. Every other field is emptied always.
// A window is a sheet when its window type is Qt::Sheet.
class UndoCommands final : public QObject {
    Q_OBJECT

public:
    static constexpr const char *ownHistory = "ownUndoHistory";

    // Installs the key filter on the running application.
    explicit UndoCommands(Store &store, QObject *parent = nullptr);
    ~UndoCommands() override;

    // Empties the typing histories of the text fields of every window; never
    // changes a text nor the store's own history.
    static void clearTyping();
    // Undo (or redo) the active window's focused field when it can (for undo:
    // while it holds text or sits in a sheet); else, outside a sheet, empty
    // every typing history and undo (redo) the store.
    static void perform(Store &store, bool redo);

    // Whether widget edits text with a typing history of its own that Undo reaches.
    static bool isTextField(const QWidget *widget);
    static bool isSheet(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<Store> m_store;
};
