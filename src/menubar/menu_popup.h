#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class MenuPanel;
class QSystemTrayIcon;
class QWidget;

// The window the tray item's activation opens: a frameless popup holding the
// panel beside the icon, which a second activation closes, as do Esc on the
// list page, a click outside and deactivation. On Wayland, where a client
// cannot place itself, an ordinary frameless tool window.
class MenuPopup final : public QObject {
    Q_OBJECT

public:
    // Takes the panel into its window.
    explicit MenuPopup(MenuPanel *panel, QObject *parent = nullptr);
    ~MenuPopup() override;

    // Whether there is a panel at all: only with a tray host.
    static bool isAvailable();

    MenuPanel *panel() const { return m_panel; }
    QWidget *window() const { return m_window; }
    bool isOpen() const;

    // The activation: opens the panel by the icon (or the cursor, or the
    // screen's top-right corner), or closes it when open.
    void activate(const std::optional<QRect> &iconGeometry, const std::optional<QPoint> &cursor);
    void open(const std::optional<QRect> &iconGeometry, const std::optional<QPoint> &cursor);
    void close();

    // Activations of the icon (a click, or Activate over D-Bus) toggle the panel.
    void attach(QSystemTrayIcon *icon);

Q_SIGNALS:
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    MenuPanel *m_panel;
    QWidget *m_window;
    std::optional<QRect> m_icon;
    std::optional<QPoint> m_cursor;
    // A click on the icon first closes the popup as a click outside; the
    // activation that follows at once must not open it again.
    QElapsedTimer m_closedAt;
    bool m_closing = false;
};
