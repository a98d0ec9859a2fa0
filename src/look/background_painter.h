#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QPainter;

// Paints behind a widget's own drawing: each paint event of the widget (the
// viewport, for a scroll area) first runs paintBackground, then the widget paints.
class BackgroundPainter : public QObject {
    Q_OBJECT

public:
    explicit BackgroundPainter(QWidget *target);

    // The widget whose background this paints.
    QWidget *target() const { return m_target; }
    // The widget painted on: the target, or its viewport when it is a scroll area.
    QWidget *surface() const { return m_surface; }
    void repaint();

protected:
    virtual void paintBackground(QPainter &painter, const QRect &rect) = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_surface;
};

// The painter of type T installed on widget, or null.
template<typename T>
T *installedPainter(QWidget *widget)
{
    return widget ? widget->findChild<T *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
