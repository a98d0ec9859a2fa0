#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class Defaults;
#include "editor.h"
class QToolBar;
class Store;
class TimerButton;
class UndoNotice;
class WindowPin;

// A list's own window: the editor in its popup mode on the project's paper,
// titled with the project's name, with the editor's "More" menu, the timer
// button and the pin in its toolbar. It closes for good once its list is gone.
class NoteWindow final : public QMainWindow {
    Q_OBJECT

public:
    using Open = std::function<void(QUuid listID)>;

    NoteWindow(Store *store, QUuid listID, Open open, QWidget *parent = nullptr);
    ~NoteWindow() override;

    QUuid listID() const { return m_listID; }
    Editor *editor() const { return m_editor; }
    TimerButton *timerButton() const { return m_timer; }
    WindowPin *pin() const { return m_pin; }
    QToolBar *toolBar() const { return m_toolBar; }
    UndoNotice *notice() const { return m_notice; }

    // The project holding the list now, if any.
    std::optional<QUuid> projectID() const;

private:
    void refresh();

    Store *m_store;
    QUuid m_listID;
    Open m_open;
    std::optional<QUuid> m_shownProject;
    QPointer<Editor> m_editor;
    QToolBar *m_toolBar;
    QAction *m_timerAction = nullptr;
    TimerButton *m_timer = nullptr;
    WindowPin *m_pin;
    UndoNotice *m_notice = nullptr;
};
