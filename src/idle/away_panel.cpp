/*
 * Floats an AwayCard in a small frameless window for as long as the store reports an absence.
 * Edits of the store lead to update(), which creates the window when an absence appears and drops
 * it once it is settled. In between, the card follows the store by itself, and its contentChanged
 * signal makes the window fit its height to the text. The position is chosen once, in create(), so
 * a window the user has dragged stays where it was put.
 */
#include "away_panel.h"

#include "away_card.h"
#include "colors.h"
#include "look.h"
#include "store.h"
#include "x11_window.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

// The floating window: a rounded, near-opaque sheet of the window colour, dragged by its background.
class AwayWindow final : public QWidget {
public:
    // The window has no parent, so AwayPanel has to delete it.
    AwayWindow(Store *store, bool translucent)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowDoesNotAcceptFocus)
        , m_translucent(translucent)
        , m_card(new AwayCard(store, this))
    {
        setObjectName(QStringLiteral("awayPanel"));
        setWindowTitle(QStringLiteral("Away"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Without a compositor translucent pixels turn black: the corners are masked instead.
        if (m_translucent)
            setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(AwayPanel::padding, AwayPanel::padding, AwayPanel::padding, AwayPanel::padding);
        layout->addWidget(m_card);
        connect(m_card, &AwayCard::contentChanged, this, &AwayWindow::fit);
        // The card filled itself in its constructor, before the connection above existed, so the
        // first size is taken by hand.
        fit();
    }

    AwayCard *card() const { return m_card; }

    // The window to hand the focus back to should a platform activate this one anyway
    // (the offscreen platform activates every window it shows; some window managers
    // ignore the no-input hint).
    void setReturnFocusTo(QWidget *window) { m_returnFocusTo = window; }

    void fit()
    {
        // The detail text wraps, so the height depends on the width: 330 less a padding of 16 on
        // both sides leaves 298 for the card.
        const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(AwayPanel::width)
                                                         : layout()->sizeHint().height();
        // Comes before the mask, which is cut from the new rect().
        setFixedSize(AwayPanel::width, height);
        if (!m_translucent)
            setMask(QRegion(Look::continuousRoundedRect(QRectF(rect()), AwayPanel::radius).toFillPolygon().toPolygon()));
    }

protected:
    bool event(QEvent *event) override
    {
        // The window handed back to may have been closed or hidden since; then nothing happens.
        // The same goes when none of the application's windows was active at creation.
        if (event->type() == QEvent::WindowActivate && m_returnFocusTo && m_returnFocusTo->isVisible())
            m_returnFocusTo->activateWindow();
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Look::appearance(this);
        // Read at each paint, so the sheet follows a change of palette.
        QColor material = palette().color(QPalette::Window);
        if (m_translucent)
            material.setAlphaF(0.97f);
        // The inset of half a pixel puts the one-pixel outline on pixel centres: at a width of 330
        // it runs from 0.5 to 329.5 and is not cut off at the edge.
        const QPainterPath shape = Look::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                                               AwayPanel::radius);
        painter.fillPath(shape, material);
        painter.setPen(QPen(Color::system(SystemColor::separator, appearance), 1));
        painter.drawPath(shape);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // The window manager moves the window where it can (X11, Wayland); otherwise we follow the pointer.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // Empty means that mouseMoveEvent() leaves the window alone, so the two ways of moving
            // do not work against each other.
            m_dragFrom.reset();
        } else {
            // The pointer at (500, 300) over a window at (400, 250) gives (100, 50); once the
            // pointer is at (520, 310), the window goes to (420, 260).
            m_dragFrom = event->globalPosition().toPoint() - pos();
        }
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragFrom && (event->buttons() & Qt::LeftButton))
            move(event->globalPosition().toPoint() - *m_dragFrom);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_dragFrom.reset();
        QWidget::mouseReleaseEvent(event);
    }

private:
    bool m_translucent;
    AwayCard *m_card;
    // The pointer's offset from the window's corner during a drag we carry out ourselves.
    std::optional<QPoint> m_dragFrom;
    QPointer<QWidget> m_returnFocusTo;
};

std::optional<QRect> areaOf(const QScreen *screen)
{
    // screenAt() returns null for a point on no screen; the empty result lets origin() try its
    // next choice.
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

} // namespace

AwayPanel::AwayPanel(Store *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.wide || edit.timer)
            update();
    });
    // An absence that already waits at construction is shown without an edit.
    update();
}

AwayPanel::~AwayPanel()
{
    // A window dropped by update() is no longer in m_panel, so it is not deleted a second time
    // here; deleting null does nothing.
    delete m_panel.data();
}

AwayCard *AwayPanel::card() const
{
    // The cast holds because create() stores nothing but an AwayWindow in m_panel.
    return m_panel ? static_cast<AwayWindow *>(m_panel.data())->card() : nullptr;
}

QPoint AwayPanel::origin(const std::optional<QRect> &activeWindowArea, const std::optional<QRect> &cursorArea,
                         const std::optional<QRect> &primaryArea, int panelWidth)
{
    const std::optional<QRect> area = activeWindowArea ? activeWindowArea : cursorArea ? cursorArea : primaryArea;
    if (!area)
        return {};
    // An area at (1920, 27) that is 1280 wide puts a panel of 330 at x = 1920 + 1280 - 330 - 16 =
    // 2854 and y = 39. Uses x() + width() because QRect::right() is one less.
    return {area->x() + area->width() - panelWidth - rightMargin, area->y() + topMargin};
}

void AwayPanel::update()
{
    if (!m_store->awayPeriod()) {
        if (m_panel) {
            m_panel->hide();
            // Later: the click that settled the absence may come from a button inside it.
            m_panel->deleteLater();
            // Cleared at once, since the window lives on until the event loop deletes it; a new
            // absence in the meantime must get its own window.
            m_panel = nullptr;
        }
        return;
    }
    if (m_panel)
        return;
    create();
}

void AwayPanel::create()
{
    auto *window = new AwayWindow(m_store, X11Window::compositing());
    // Asked before show(), after which the new window itself might be the active one.
    QWidget *active = QApplication::activeWindow();
    window->setReturnFocusTo(active);
    const QPoint at = origin(active ? areaOf(active->screen()) : std::nullopt,
                             areaOf(QGuiApplication::screenAt(QCursor::pos())),
                             areaOf(QGuiApplication::primaryScreen()), window->width());
    window->move(at);
    window->show();
    X11Window::showOnAllDesktops(window->winId());
    m_panel = window;
}
