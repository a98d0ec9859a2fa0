#pragma once

#include "agenda.h"
#include "checkbox_clicks.h"
#include "colors.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>

class CompletionSound;
class Defaults;
class DueCard;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class RoundedPanel;
class Store;
class TaskAppearance;
class DueTaskRow;
class TickText;
class TimerControls;
class TodayShares;

// The Today page: the date with time worked and tasks done today, the card of
// Today's timer, and the overdue, due-today and next-seven-days lists as cards
// whose tasks complete in place. Refreshes on store and preference changes and
// at each wall-clock minute; widgets are kept by list and task id.
class TodayView final : public QWidget {
    Q_OBJECT

public:
    // Shows that list of that project (project id, list id).
    using OpenList = std::function<void(QUuid, QUuid)>;

    // sound: what plays on completing a task; the application's when null.
    TodayView(Store &store, Defaults &defaults, OpenList open, CompletionSound *sound = nullptr,
              QWidget *parent = nullptr);
    ~TodayView() override;

    // The relative due text of a list's day seen from now: "Today", "Yesterday",
    // "Tomorrow", a weekday name, else an abbreviated month and day.
    static QString dueText(Instant day, Instant now, const QTimeZone &zone);
    // "1 task done", else "%lld tasks done".
    static QString doneText(qint64 count);

    // Rebuilds what the store, the clock and the preferences say, in place.
    void refresh();

    QTimer *minuteTimer() const { return m_minute; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QLabel *dateLabel() const { return m_date; }
    TickText *workedLabel() const { return m_worked; }
    TickText *doneLabel() const { return m_done; }
    RoundedPanel *timerCard() const { return m_card; }
    TimerControls *timerControls() const { return m_controls; }
    TodayShares *shares() const { return m_shares; }
    QWidget *idlePart() const { return m_idle; }
    QPushButton *startButton() const { return m_startToday; }
    QWidget *unassignedPart() const { return m_unassigned; }
    QLabel *unassignedLabel() const { return m_unassignedText; }
    QPushButton *giveButton() const { return m_give; }
    QMenu *giveMenu() const { return m_giveMenu; }
    QPushButton *discardButton() const { return m_discard; }
    QWidget *emptyState() const { return m_empty; }
    // "overdue", "today" or "upcoming".
    QWidget *section(const QString &name) const;
    // The cards of a section, in order.
    QList<DueCard *> cards(const QString &name) const;
    DueCard *card(const QUuid &listID) const { return m_cards.value(listID); }
    const Agenda &agenda() const { return m_agenda; }
    const CheckboxClicks &checkbox() const { return m_checkbox; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Section {
        QWidget *widget = nullptr;
        QLabel *title = nullptr;
        QVBoxLayout *cards = nullptr;
        DynamicColor color;
    };

    void buildHeader(QVBoxLayout *column);
    void buildTimerCard(QVBoxLayout *column);
    void buildSections(QVBoxLayout *column);
    void refreshHeader(Instant now);
    void refreshTimerCard();
    void refreshSections(Instant now);
    void fillGiveMenu();
    void armMinute();
    // A store or preference change: refreshed now when seen, else on the next show.
    void changed();
    void toggle(DueTaskRow *row);

    Store &m_store;
    Defaults &m_defaults;
    OpenList m_open;
    CompletionSound *m_sound;
    TaskAppearance *m_appearance;
    CheckboxClicks m_checkbox;
    Agenda m_agenda;

    QScrollArea *m_scroll;
    QTimer *m_minute;
    QLabel *m_date = nullptr;
    TickText *m_worked = nullptr;
    TickText *m_done = nullptr;
    RoundedPanel *m_card = nullptr;
    QWidget *m_running = nullptr;
    TimerControls *m_controls = nullptr;
    TodayShares *m_shares = nullptr;
    QWidget *m_idle = nullptr;
    QPushButton *m_startToday = nullptr;
    QWidget *m_unassigned = nullptr;
    QLabel *m_unassignedText = nullptr;
    QPushButton *m_give = nullptr;
    QMenu *m_giveMenu = nullptr;
    QPushButton *m_discard = nullptr;
    QWidget *m_empty = nullptr;
    Section m_overdue;
    Section m_today;
    Section m_upcoming;
    QHash<QUuid, DueCard *> m_cards;
};
