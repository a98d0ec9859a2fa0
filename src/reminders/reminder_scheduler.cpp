/*
 * Replaces the notification centre's pending deadline requests whenever the plan computed from the
 * store and the preferences changes. Signals reach tick, which restarts a single-shot timer, and
 * its timeout runs sync to build the plan. An empty plan goes straight to hand, while any other
 * waits for the probe, whose reply answered turns into a hand-over or a reset. m_scheduled,
 * m_generation and m_asking tie the asking half to the answering half.
 */
#include "reminder_scheduler.h"

#include "defaults.h"
#include "notification_centre.h"
#include "notification_probe.h"
#include "store.h"
#include "uuid.h"

#include <QGuiApplication>

ReminderScheduler::ReminderScheduler(Store *store, Defaults *defaults, NotificationCentre *centre,
                                     NotificationProbe *probe, Open open, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_centre(centre)
    , m_probe(probe)
    , m_open(std::move(open))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounce);
    // With the gate closed nothing below is connected and m_active stays false, so a tick from
    // outside starts no timer.
    if (!m_probe->gate())
        return;
    m_active = true;
    connect(&m_debounce, &QTimer::timeout, this, &ReminderScheduler::sync);
    // The plan reads projects and lists: the history, the notice, the trash and
    // the unassigned time never change it.
    connect(m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.touchesProjects())
            tick();
    });
    connect(m_store, &Store::errorMessageChanged, this, &ReminderScheduler::tick);
    connect(m_defaults, &Defaults::changed, this, &ReminderScheduler::tick);
    // qGuiApp casts without a check: a plain QCoreApplication has no application state.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, &ReminderScheduler::stateChanged);
    connect(m_probe, &NotificationProbe::checked, this, &ReminderScheduler::answered);
    connect(m_centre, &NotificationCentre::responded, this,
            [this](const QString &, const QVariantMap &userInfo) { responded(userInfo); });
    sync();
}

void ReminderScheduler::tick()
{
    if (m_active)
        m_debounce.start();
}

void ReminderScheduler::stateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        tick();
}

void ReminderScheduler::sync()
{
    QList<DeadlineReminder> plan;
    // With the preference off the plan stays empty, which clears pending reminders instead of
    // leaving them in place.
    if (m_defaults->boolean(QStringLiteral("deadlineReminders"))) {
        plan = DeadlineReminder::plan(m_store->committed().projects, m_store->now(),
                                      m_defaults->integer(QStringLiteral("reminderMinute")),
                                      m_defaults->boolean(QStringLiteral("remindDayBefore")), m_store->timeZone());
    }
    // An unset m_scheduled differs from an empty plan, so the first run reaches hand even with
    // nothing to plan and clears requests that are already pending.
    if (m_scheduled && *m_scheduled == plan)
        return;
    m_scheduled = plan;
    const quint64 generation = ++m_generation;
    if (plan.isEmpty()) {
        hand(plan);
        return;
    }
    m_asking.append(generation);
    m_probe->check();
}

void ReminderScheduler::answered(bool blocked)
{
    // Any answer after a plan asked is at least as fresh as its own would be.
    if (m_asking.isEmpty())
        return;
    // If plans 1 and 2 are both waiting, the first answer hands over plan 2 and the second finds
    // the list empty. If plan 3 was empty, it never asked, so a late answer to plan 2 hands
    // nothing over.
    const bool newest = m_asking.contains(m_generation);
    m_asking.clear();
    if (blocked) {
        // Forgetting the plan lets the next sync ask again; if it were kept, the equality check
        // there would stop an unchanged plan.
        m_scheduled.reset();
        return;
    }
    if (newest && m_scheduled)
        hand(*m_scheduled);
}

void ReminderScheduler::hand(const QList<DeadlineReminder> &plan)
{
    const QString ours = QLatin1String(prefix);
    QStringList stale;
    for (const QString &id : m_centre->pendingIdentifiers()) {
        if (id.startsWith(ours))
            stale.append(id);
    }
    // The old requests go before the new ones are added, because a new plan can use the same ids
    // again.
    if (!stale.isEmpty())
        m_centre->remove(stale);
    for (const DeadlineReminder &reminder : plan) {
        NotificationRequest request;
        request.id = reminder.id;
        request.title = reminder.title;
        request.body = reminder.body;
        request.date = reminder.date;
        request.userInfo.insert(QStringLiteral("list"), uuid::text(reminder.listID));
        m_centre->add(request); // a failed add leaves the others
    }
}

void ReminderScheduler::responded(const QVariantMap &userInfo)
{
    const QVariant list = userInfo.value(QStringLiteral("list"));
    if (list.typeId() != QMetaType::QString)
        return;
    if (const std::optional<QUuid> id = uuid::parse(list.toString()))
        m_open(*id);
}
