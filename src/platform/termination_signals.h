#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into quitRequested() on the main loop
// through a self-pipe, so the application quits normally. One instance at a
// time; the default handlers come back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place.
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void quitRequested(int signal);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};
