#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Keep-on-top for one window: a toolbar action that toggles the pinned state
// and applies it to the window whenever it is shown or changed. On X11 a
// pinned window is also sticky (on every desktop); Wayland ignores both hints.
class WindowPin final : public QObject {
    Q_OBJECT

public:
    WindowPin(QWidget *window, bool pinned, QObject *parent = nullptr);

    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned);
    // "Keep on Top" / "Unpin Window", symbol "pin" / "pin.fill".
    QAction *action() const { return m_action; }

    // Applies the state to a window that has a native handle.
    static void apply(QWidget *window, bool pinned);

Q_SIGNALS:
    void pinnedChanged(bool pinned);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QPointer<QWidget> m_window;
    bool m_pinned;
    QAction *m_action;
    // The window manager was told the state since the window was last shown.
    bool m_told = false;
};
