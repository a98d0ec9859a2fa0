#pragma once

#include "settings_form.h"

#include <QPointer>
#include <QTime>

#include <functional>

class NotificationProbe;
class QPushButton;
class QTimeEdit;

// The second settings tab: the Today entry and timer, and deadline reminders
// with a warning while the desktop does not show notifications.
class TodaySettings final : public SettingsPage {
    Q_OBJECT

public:
    // Opens the desktop's notification settings.
    using OpenSettings = std::function<void()>;

    // probe: may be null (never blocked).
    TodaySettings(Defaults &defaults, NotificationProbe *probe, OpenSettings openSettings,
                  QWidget *parent = nullptr);

    // The time a stored minute of the day shows: invalid minutes show the current time.
    static QTime timeOfMinute(qint64 minute);

    bool blocked() const { return m_blocked; }
    QTimeEdit *timeEdit() const { return m_time; }
    QWidget *blockedRow() const { return m_blockedRow; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void check();

    QPointer<NotificationProbe> m_probe;
    OpenSettings m_openSettings;
    bool m_blocked = false;
    QTimeEdit *m_time;
    QWidget *m_group;
    QWidget *m_blockedRow;
};
