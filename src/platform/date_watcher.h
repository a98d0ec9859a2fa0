#pragma once

#include <QDate>
#include <QObject>

#include <functional>

class QTimer;
class Store;

// Tells when the local date changes: a 60-second timer compares the date with
// the last one seen (the timer stops while the machine sleeps; the first check
// after waking catches the change).
class DateWatcher final : public QObject {
    Q_OBJECT

public:
    using Today = std::function<QDate()>;

    explicit DateWatcher(Today today = localToday, QObject *parent = nullptr);

    static QDate localToday();
    // A watcher of the date on the store's clock and in its zone that tells the store's dayChanged().
    static DateWatcher *forStore(Store *store, QObject *parent = nullptr);

    // Remembers today's date and checks every minute from now on.
    void start();
    // Emits dayChanged() when the date differs from the last one seen.
    void check();

Q_SIGNALS:
    void dayChanged();

private:
    Today m_today;
    QDate m_seen;
    QTimer *m_timer;
};
