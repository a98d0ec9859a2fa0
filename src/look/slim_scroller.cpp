#include "slim_scroller.h"

#include "look.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

namespace {

// Fusion's transient scroll bars, narrower: they overlay the content, fade out
// after scrolling stops and widen while hovered.
class SlimStyle final : public QProxyStyle {
public:
    SlimStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    using QProxyStyle::polish;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_ScrollBarExtent:
        case PM_ScrollView_ScrollBarOverlap:
            return ScrollTuner::extent;
        case PM_ScrollBarSliderMin:
            return 24;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (qobject_cast<QScrollBar *>(widget)) {
            // Let the content show through the lane around the slider.
            widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
            widget->setAttribute(Qt::WA_Hover, true);
        }
    }
};

constexpr char coalescedKey[] = "vantloCoalescedLayout";
constexpr char pendingKey[] = "vantloLayoutPending";

// Whether the scroll bar of one orientation should show, by the rule the scroll area lays
// its bars out with.
bool barNeeded(const QScrollBar *bar, Qt::ScrollBarPolicy policy)
{
    if (policy == Qt::ScrollBarAlwaysOff)
        return false;
    const bool transient = bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar);
    if (policy == Qt::ScrollBarAlwaysOn && !transient)
        return true;
    return bar->minimum() < bar->maximum() && !bar->sizeHint().isEmpty();
}

// True while each scroll bar is shown exactly when it is needed, so that laying the area
// out again would move nothing. With overlay bars the viewport does not depend on them.
bool barsShownAsNeeded(const QAbstractScrollArea *area)
{
    const QScrollBar *v = area->verticalScrollBar();
    const QScrollBar *h = area->horizontalScrollBar();
    if (!v->parentWidget() || !h->parentWidget())
        return false;
    return barNeeded(v, area->verticalScrollBarPolicy()) == !v->parentWidget()->isHidden()
        && barNeeded(h, area->horizontalScrollBarPolicy()) == !h->parentWidget()->isHidden();
}

// A scroll area lays its children out again on every change of a scroll bar's range, and
// with overlay bars that layout searches every descendant for header views: in a list of
// a thousand rows, each row growing by a line cost milliseconds. The layout now runs only
// when a bar must show or hide; changes in one turn of the event loop are taken together.
void layOutOnlyToShowOrHide(QAbstractScrollArea *area, QScrollBar *bar)
{
    if (bar->property(coalescedKey).toBool())
        return;
    // Without the scroll area's own connection, its layout would run twice: leave it be.
    if (!QObject::disconnect(bar, SIGNAL(rangeChanged(int,int)), area, SLOT(_q_showOrHideScrollBars())))
        return;
    bar->setProperty(coalescedKey, true);
    QObject::connect(bar, &QAbstractSlider::rangeChanged, area, [area] {
        if (area->property(pendingKey).toBool())
            return;
        area->setProperty(pendingKey, true);
        QMetaObject::invokeMethod(
            area,
            [area] {
                area->setProperty(pendingKey, false);
                if (!barsShownAsNeeded(area))
                    QMetaObject::invokeMethod(area, "_q_showOrHideScrollBars", Qt::DirectConnection);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

ScrollTuner::ScrollTuner(QWidget *content)
    : QObject(content)
    , m_content(content)
{
    content->installEventFilter(this);
    schedule();
}

QStyle *ScrollTuner::slimStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new SlimStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

bool ScrollTuner::isSlim(const QScrollBar *bar)
{
    return bar && bar->style() == slimStyle();
}

QAbstractScrollArea *ScrollTuner::enclosingScrollArea(QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        return area;
    for (QWidget *child = widget, *parent = widget->parentWidget(); parent;
         child = parent, parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (area && child == area->viewport())
            return area;
        if (area)
            return nullptr; // a scroll bar, corner or other chrome of the area, not its content
    }
    return nullptr;
}

QAbstractScrollArea *ScrollTuner::scrollArea() const
{
    return enclosingScrollArea(m_content);
}

void ScrollTuner::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] { tune(); });
}

void ScrollTuner::watch(QAbstractScrollArea *area)
{
    if (m_watched == area && (!area || m_viewport == area->viewport()))
        return;
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_viewport = nullptr;
    if (m_watched) {
        m_watched->removeEventFilter(this);
        for (QScrollBar *bar : {m_watched->verticalScrollBar(), m_watched->horizontalScrollBar()}) {
            if (bar && bar->parentWidget())
                bar->parentWidget()->removeEventFilter(this);
        }
    }
    m_watched = area;
    if (area) {
        area->installEventFilter(this);
        // Installed after the scroll area's own filter, so it sees the viewport's events first.
        m_viewport = area->viewport();
        m_viewport->installEventFilter(this);
        // Scroll bars live in containers; a replaced bar arrives as a child there.
        for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            if (bar->parentWidget())
                bar->parentWidget()->installEventFilter(this);
        }
    }
}

void ScrollTuner::tune()
{
    m_pending = false;
    QAbstractScrollArea *area = scrollArea();
    watch(area);
    if (!area)
        return;
    QStyle *slim = slimStyle();
    bool restyled = false;
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        if (bar->style() != slim) {
            bar->setStyle(slim);
            restyled = true;
        }
    }
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        layOutOnlyToShowOrHide(area, bar);
    if (restyled) {
        // Lay the bars out again, now over the viewport instead of beside it.
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(area, &relayout);
    }
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
        // No selection highlight of the view's own: rows draw theirs.
        QPalette p = view->palette();
        const QColor text = QApplication::palette(view).color(QPalette::Text);
        if (p.color(QPalette::Highlight).alpha() != 0 || p.color(QPalette::HighlightedText) != text) {
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                p.setColor(group, QPalette::Highlight, Qt::transparent);
                p.setColor(group, QPalette::HighlightedText, QApplication::palette(view).color(group, QPalette::Text));
            }
            view->setPalette(p);
        }
    }
}

bool ScrollTuner::laysOutOnlyToShowOrHide(const QAbstractScrollArea *area)
{
    return area->verticalScrollBar()->property(coalescedKey).toBool()
        && area->horizontalScrollBar()->property(coalescedKey).toBool();
}

bool ScrollTuner::refitContent()
{
    auto *area = qobject_cast<QScrollArea *>(m_watched.data());
    if (!area || !area->widgetResizable() || !area->widget() || !laysOutOnlyToShowOrHide(area))
        return false;
    // Fits the content to its new size and sets the scroll ranges, without laying the
    // area's own children out. It also asks the area's parent for a layout, which finds
    // every geometry in place: cheap beside the area's search of all its descendants.
    area->setWidgetResizable(true);
    return barsShownAsNeeded(area);
}

bool ScrollTuner::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // The content's size changed: the scroll area would lay everything out again.
        if (watched == m_viewport && refitContent())
            return true;
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == m_content)
            schedule();
        break;
    case QEvent::StyleChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
        if (watched == m_watched)
            schedule();
        break;
    case QEvent::ChildAdded:
        if (watched != m_content && watched != m_watched && watched != m_viewport)
            schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

ScrollTuner *slimScroller(QWidget *content)
{
    if (!content)
        return nullptr;
    if (auto *existing = content->findChild<ScrollTuner *>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->tune();
        return existing;
    }
    return new ScrollTuner(content);
}
