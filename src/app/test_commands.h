#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;
class Windows;

// Commands that an end-to-end test writes to the application's standard input,
// one a line, where no input device can reach the windows (a headless
// compositor): "open-list <UUID>", "close-list <UUID>", "pin-main". Read only
// when VANTLO_TEST_COMMANDS is 1 at launch; only the process that started the
// application holds its standard input. Anything else is ignored.
class TestCommands final : public QObject {
    Q_OBJECT

public:
    static bool wanted();

    explicit TestCommands(Windows &windows, QObject *parent = nullptr);

    // Carries out one line; false when it is not a command.
    bool perform(const QByteArray &line);

private:
    void readInput();

    Windows &m_windows;
    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};
