#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class ReducedMotion;
class Store;

// The store's notice in a capsule at the bottom of a host view, with an Undo
// button, shown only while the host's window is the active one. It fades in
// and out over 0.2 s, or at once while motion is reduced.
class UndoNotice final : public QWidget {
    Q_OBJECT

public:
    UndoNotice(Store *store, QWidget *host, ReducedMotion *motion = nullptr);

    // Whether the capsule is meant to show now.
    bool showing() const { return m_showing; }
    QString text() const;
    QPushButton *undoButton() const { return m_undo; }

    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    Store *m_store;
    QPointer<QWidget> m_host;
    ReducedMotion *m_motion;
    QLabel *m_label;
    QPushButton *m_undo;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    bool m_showing = false;
};
