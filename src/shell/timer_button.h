#pragma once

#include <QToolButton>
#include <QUuid>

#include <optional>

class QTimer;
class Store;

// The toolbar button that starts, stops or resumes one target's timer (a
// project or Today), with the session's clock beside its symbol while that
// target owns the session.
class TimerButton final : public QToolButton {
    Q_OBJECT

public:
    TimerButton(Store *store, QUuid id, std::optional<QUuid> listID, QWidget *parent = nullptr);

    QUuid target() const { return m_id; }
    std::optional<QUuid> listID() const { return m_listID; }
    void setTarget(QUuid id, std::optional<QUuid> listID);

    // "Start timer", "Stop timer" or "Resume timer".
    QString label() const;
    // The clock while active, else empty.
    QString clock() const;
    bool isActive() const;
    // Active and neither paused nor on a break.
    bool isCounting() const;

    // Redraws from the store (also each tick).
    void refresh();

private:
    void act();
    void arm();

    Store *m_store;
    QUuid m_id;
    std::optional<QUuid> m_listID;
    QTimer *m_tick;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
