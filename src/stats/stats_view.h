#pragma once

#include "records.h"

#include <QScrollArea>
#include <QUuid>

class CompletionWeek;
class FittedLabel;
class Defaults;
class ListProgress;
class LogoImage;
class CompletionRing;
class ElidedLabel;
class QLabel;
class QTimer;
class SessionLog;
class Store;
class SymbolView;

// The statistics panel of one project: its name and icon, the summary card
// with the live total time and the progress ring, the last seven days, the
// session log and the progress of each list. It follows the store in place;
// only the total time is redrawn each second, and only while the project's
// session exists.
class StatsView final : public QScrollArea {
    Q_OBJECT

public:
    StatsView(Store *store, Defaults *defaults, QUuid projectID, QWidget *parent = nullptr);

    QUuid projectID() const { return m_projectID; }

    struct Counts {
        int done = 0;
        int left = 0;
        int total() const { return done + left; }
        double fraction() const { return double(done) / double(std::max(total(), 1)); }
    };
    static Counts counts(const Project &project);
    // "–" when nothing counts, else done × 100 ÷ total, truncated, and "%".
    static QString percentText(const Counts &counts);
    // The lists in stored order, or most recently worked on first when recent.
    static QList<TodoList> ordered(QList<TodoList> lists, bool recent);

    // The parts, for tests.
    QLabel *deletedText() const { return m_deleted; }
    ElidedLabel *nameLabel() const { return m_name; }
    FittedLabel *totalLabel() const { return m_total; }
    Seconds totalSeconds() const { return m_totalSeconds; }
    CompletionRing *ring() const { return m_ring; }
    QLabel *doneLabel() const { return m_done; }
    QLabel *leftLabel() const { return m_left; }
    CompletionWeek *week() const { return m_week; }
    SessionLog *log() const { return m_log; }
    ListProgress *listProgress() const { return m_lists; }
    QLabel *noListsText() const { return m_noLists; }
    bool listsTitleShown() const { return m_listsTitle->isVisible(); }
    QTimer *secondTimer() const { return m_second; }
    QTimer *minuteTimer() const { return m_minute; }

    // Redraws what follows the library.
    void refresh();
    // The per-second step: the total time only.
    void tick();
    // The start of a minute: the chart and the day labels follow the day.
    void minuteTick();

private:
    void armMinute();
    void followSession();

    Store *m_store;
    Defaults *m_defaults;
    QUuid m_projectID;
    Seconds m_totalSeconds = -1;

    QWidget *m_content = nullptr;
    QLabel *m_deleted = nullptr;
    QWidget *m_body = nullptr;
    LogoImage *m_logo = nullptr;
    QLabel *m_emoji = nullptr;
    ElidedLabel *m_name = nullptr;
    FittedLabel *m_total = nullptr;
    CompletionRing *m_ring = nullptr;
    QLabel *m_done = nullptr;
    QLabel *m_left = nullptr;
    CompletionWeek *m_week = nullptr;
    SessionLog *m_log = nullptr;
    QWidget *m_listsTitle = nullptr;
    ListProgress *m_lists = nullptr;
    QLabel *m_noLists = nullptr;
    QTimer *m_second = nullptr;
    QTimer *m_minute = nullptr;
};
