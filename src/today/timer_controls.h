#pragma once

#include <QAbstractButton>
#include <QUuid>
#include <QWidget>

class Defaults;
class MinuteStepper;
class QLabel;
class QPushButton;
class QTimer;
class TickText;
class Store;

// A circular symbol button; its title is the tool tip and accessible name.
class RoundButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int diameter = 38;

    RoundButton(const QString &symbol, const QString &title, bool prominent, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol, const QString &title);
    QString symbol() const { return m_symbol; }
    bool prominent() const { return m_prominent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_symbol;
    bool m_prominent;
};

// The timer card of one target (a project's id or Store::todayID): a Start
// Timer button while another target or none has the session, else the caption,
// the clock, Pause/Resume, Stop, Take a break and the break stepper. Ticks once
// a second while its target has a session and it is visible.
class TimerControls final : public QWidget {
    Q_OBJECT

public:
    TimerControls(Store &store, Defaults &defaults, QUuid target, QWidget *parent = nullptr);

    QUuid target() const { return m_target; }

    QString caption() const;
    QString clock() const;
    QPushButton *startButton() const { return m_start; }
    RoundButton *pauseButton() const { return m_pause; }
    RoundButton *stopButton() const { return m_stop; }
    QPushButton *breakButton() const { return m_break; }
    MinuteStepper *stepper() const { return m_stepper; }
    QTimer *ticker() const { return m_ticker; }
    // Whether the running controls show (the target has the session).
    bool running() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void tick();
    void updateTicker();
    bool owns() const;

    Store &m_store;
    QUuid m_target;

    QPushButton *m_start;
    QWidget *m_controls;
    QLabel *m_caption;
    TickText *m_clock;
    RoundButton *m_pause;
    RoundButton *m_stop;
    QPushButton *m_break;
    MinuteStepper *m_stepper;
    QTimer *m_ticker;
};
