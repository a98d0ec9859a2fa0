/*
 * Builds a settings page for the Today entry and deadline reminders, and keeps its warning row in
 * step with a notification probe. Edits are written to Defaults, and one refresh callback reads
 * them back into the widgets. The probe is asked when the page is shown, when the reminder setting
 * changes and when the application becomes active again. Its answer arrives by signal, is kept in
 * m_blocked and leads to another refresh, which decides whether the warning is visible.
 */
#include "today_settings.h"

#include "defaults.h"
#include "look.h"
#include "notification_probe.h"
#include "symbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The toggle, the change listener and the refresh must agree on this key, so it is spelled once.
const QString remindersKey = QStringLiteral("deadlineReminders");
const QString minuteKey = QStringLiteral("reminderMinute");

} // namespace

TodaySettings::TodaySettings(Defaults &defaults, NotificationProbe *probe, OpenSettings openSettings,
                             QWidget *parent)
    : SettingsPage(defaults, parent)
    , m_probe(probe)
    , m_openSettings(std::move(openSettings))
{
    setObjectName(QStringLiteral("todaySettings"));

    SettingsSection *today = section(
        {}, QStringLiteral("Today gathers overdue lists, lists due today and the next 7 days. Its timer gives the time "
                           "before each completed task to that task\u2019s project. Tasks completed within a minute of "
                           "each other share it equally, and time after the last one stays with it."));
    toggle(today, QStringLiteral("showToday"), QStringLiteral("Show Today in the sidebar"));
    toggle(today, QStringLiteral("todayTimer"), QStringLiteral("Offer a timer for Today"));

    SettingsSection *reminders = section(
        QStringLiteral("Reminders"), QStringLiteral("Reminders cover lists that still have open tasks. They arrive while "
                                                    "Vantlo runs, also with its windows closed."));
    toggle(reminders, remindersKey, QStringLiteral("Remind me about deadlines"));
    // Runs when reminders are switched on or off. A hidden page skips the check, because showEvent
    // makes one when it next appears.
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == remindersKey && isVisible())
            check();
    });

    m_group = new QWidget(reminders);
    m_group->setObjectName(QStringLiteral("reminderGroup"));
    auto *group = new QFormLayout(m_group);
    group->setContentsMargins(0, 0, 0, 0);
    group->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_time = new QTimeEdit(m_group);
    m_time->setObjectName(QStringLiteral("reminderTime"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setAccessibleName(QStringLiteral("Time"));
    group->addRow(QStringLiteral("Time"), m_time);
    auto *dayBefore = new QCheckBox(QStringLiteral("Also remind me the day before"), m_group);
    dayBefore->setObjectName(QStringLiteral("remindDayBefore"));
    group->addRow(dayBefore);
    reminders->rows()->addRow(m_group);
    connect(dayBefore, &QCheckBox::clicked, this,
            [this](bool on) { this->defaults().set(QStringLiteral("remindDayBefore"), on); });
    connect(m_time, &QTimeEdit::timeChanged, this, [this](QTime time) {
        if (!time.isValid())
            return;
        // Stored as minutes since midnight: 09:30 becomes 9 * 60 + 30 = 570.
        const qint64 minute = time.hour() * 60 + time.minute();
        if (this->defaults().storedInteger(minuteKey) != minute)
            this->defaults().set(minuteKey, minute);
    });

    m_blockedRow = new QWidget(reminders);
    m_blockedRow->setObjectName(QStringLiteral("notificationsOff"));
    auto *row = new QHBoxLayout(m_blockedRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *bell = new SymbolView(QStringLiteral("bell.slash"), 13, m_blockedRow);
    bell->setColor(Color::system(SystemColor::red));
    auto *warning = new QLabel(QStringLiteral("Notifications are off for Vantlo"), m_blockedRow);
    warning->setObjectName(QStringLiteral("notificationsOffText"));
    Look::setForeground(warning, Color::system(SystemColor::red));
    auto *open = new QPushButton(QStringLiteral("Open System Settings"), m_blockedRow);
    open->setObjectName(QStringLiteral("openSystemSettings"));
    row->addWidget(bell);
    row->addWidget(warning);
    row->addStretch(1);
    row->addWidget(open);
    reminders->rows()->addRow(m_blockedRow);
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_openSettings)
            m_openSettings();
    });

    // The warning needs both conditions: reminders switched on and a last probe answer of blocked.
    // With reminders off, the time and day-before controls are disabled but keep their values.
    onRefresh([this, dayBefore] {
        const bool on = this->defaults().boolean(remindersKey);
        m_group->setEnabled(on);
        m_blockedRow->setVisible(on && m_blocked);
        const bool before = this->defaults().boolean(QStringLiteral("remindDayBefore"));
        if (dayBefore->isChecked() != before) {
            const QSignalBlocker quiet(dayBefore);
            dayBefore->setChecked(before);
        }
        const QTime shown = timeOfMinute(this->defaults().integer(minuteKey));
        // Seconds are left out of the comparison because the setting holds whole minutes.
        if (m_time->time().hour() != shown.hour() || m_time->time().minute() != shown.minute()) {
            // For an invalid stored minute, shown is the current time. Without the blocker,
            // timeChanged would store that time as if the user had picked it.
            const QSignalBlocker quiet(m_time);
            m_time->setTime(shown);
        }
    });

    // Without a probe nothing sets m_blocked, so it stays false and the warning stays hidden.
    if (m_probe) {
        connect(m_probe, &NotificationProbe::checked, this, [this](bool blocked) {
            m_blocked = blocked;
            refresh();
        });
    }
    // Catches the return from the desktop's settings, where the user may just have changed the
    // notification permission.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            check();
    });
    addStretch();
    refresh();
}

// Valid minutes run from 0 to 1439: 570 gives 09:30 and 1439 gives 23:59, while -1 and 1440 fall
// back to the clock.
QTime TodaySettings::timeOfMinute(qint64 minute)
{
    if (minute < 0 || minute >= 24 * 60)
        return QTime::currentTime();
    return QTime(int(minute / 60), int(minute % 60));
}

void TodaySettings::showEvent(QShowEvent *event)
{
    SettingsPage::showEvent(event);
    check();
}

// Asks for a new answer without waiting for it; the handler of the checked signal takes the
// result. The QPointer turns null if the probe is destroyed first, and a probe whose gate() is
// false is not asked.
void TodaySettings::check()
{
    if (m_probe && m_probe->gate())
        m_probe->check();
}
