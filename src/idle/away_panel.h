#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>

class AwayCard;
class QWidget;
class Store;

// Shows the away card in a small floating window near the top right corner of
// the screen while an absence waits to be settled, whichever application is in
// front, without taking the keyboard focus. One window per absence: it is placed
// once when created and dropped when the absence is settled.
//
// On X11 the window stays above other windows on every desktop. On Wayland Qt 6.4
// can neither place a window nor keep it above others: it is an ordinary small window.
class AwayPanel final : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 330;
    static constexpr int padding = 16;
    static constexpr double radius = 14;
    static constexpr int rightMargin = 16;
    static constexpr int topMargin = 12;

    explicit AwayPanel(Store *store, QObject *parent = nullptr);
    ~AwayPanel() override;

    // Shows the panel when an absence waits and none is shown; hides it when none waits.
    void update();

    // The window while shown; null otherwise.
    QWidget *panel() const { return m_panel; }
    AwayCard *card() const;

    // Where the panel's top-left corner goes: on the available area of the screen of
    // the active window, else of the screen under the cursor, else of the primary
    // screen; 16 in from the right and 12 down from the top.
    static QPoint origin(const std::optional<QRect> &activeWindowArea, const std::optional<QRect> &cursorArea,
                         const std::optional<QRect> &primaryArea, int panelWidth);

private:
    void create();

    Store *m_store;
    QPointer<QWidget> m_panel;
};
