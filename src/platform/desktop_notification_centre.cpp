/*
 * Holds each request in m_pending until its date, then in m_unsent until the server's markup
 * support is known, and once Notify replies records it in m_shown under the server's id, where a
 * later ActionInvoked signal finds it. checkDue() drives this, called by the timer and by the
 * methods that list, add or remove requests. Calls to the server are asynchronous, and
 * m_ownerGeneration tells their reply handlers whether the service has changed owner since the
 * call.
 */
#include "desktop_notification_centre.h"

#include "store.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotificationCentre::DesktopNotificationCentre(QDBusConnection bus, Clock now, QString desktopEntry,
                                                     QObject *parent)
    : NotificationCentre(parent)
    , m_bus(std::move(bus))
    , m_now(now ? std::move(now) : Clock(Store::systemClock))
    , m_desktopEntry(std::move(desktopEntry))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DesktopNotificationCentre::checkDue);
    // Without a bus the centre still keeps and times requests, but show() drops each one as it
    // falls due.
    if (!m_bus.isConnected())
        return;
    // With the service name, Qt delivers these signals only from the name's current owner.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint, QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        // Ids belong to the server that gave them out.
        m_shown.clear();
        m_bodyMarkup.reset();
        // Replies to calls made before this change now hold an outdated number, so their ids are
        // not recorded and their capabilities not remembered.
        ++m_ownerGeneration;
    });
}

DesktopNotificationCentre::~DesktopNotificationCentre() = default;

QStringList DesktopNotificationCentre::pendingIdentifiers()
{
    checkDue();
    QStringList ids;
    ids.reserve(m_pending.size());
    for (const NotificationRequest &request : std::as_const(m_pending))
        ids.append(request.id);
    return ids;
}

void DesktopNotificationCentre::remove(const QStringList &ids)
{
    checkDue();
    m_pending.removeIf([&ids](const NotificationRequest &request) { return ids.contains(request.id); });
    arm();
}

bool DesktopNotificationCentre::add(const NotificationRequest &request)
{
    // A NaN date would pass the comparison in checkDue() as already due, and positive infinity
    // would never fall due.
    if (request.id.isEmpty() || !std::isfinite(request.date))
        return false;
    // The old request goes before checkDue() runs, so it is not shown even if its own date has
    // passed.
    m_pending.removeIf([&request](const NotificationRequest &r) { return r.id == request.id; });
    m_pending.append(request);
    checkDue();
    return true;
}

void DesktopNotificationCentre::checkDue()
{
    const Instant now = m_now();
    QList<NotificationRequest> due;
    m_pending.removeIf([&](const NotificationRequest &request) {
        if (request.date > now)
            return false;
        due.append(request);
        return true;
    });
    // Equal dates keep the order of adding: A at 30, B at 10 and C at 10 are shown as B, C, A.
    std::stable_sort(due.begin(), due.end(),
                     [](const NotificationRequest &a, const NotificationRequest &b) { return a.date < b.date; });
    for (const NotificationRequest &request : std::as_const(due))
        show(request);
    arm();
}

int DesktopNotificationCentre::nextCheck() const
{
    return m_timer.isActive() ? m_timer.interval() : -1;
}

// Rounding up keeps the wait from ending a fraction before the date. A request 2.5 s ahead waits
// 2500 ms; one 10 minutes ahead is capped at 60000 ms, after which checkDue() finds nothing due
// and arms again; one already past waits 0.
void DesktopNotificationCentre::arm()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    Instant next = m_pending.first().date;
    for (const NotificationRequest &request : std::as_const(m_pending))
        next = std::min(next, request.date);
    // The monotonic timer stops in suspend: wake at least once a minute to read the wall clock.
    const double wait = std::clamp(std::ceil((next - m_now()) * 1000.0), 0.0, double(maxWait));
    m_timer.start(int(wait));
}

void DesktopNotificationCentre::show(const NotificationRequest &request)
{
    if (!m_bus.isConnected())
        return;
    m_unsent.append(request);
    if (m_bodyMarkup) {
        sendUnsent(*m_bodyMarkup);
        return;
    }
    // The handler of the call under way sends all of m_unsent, so requests that fall due together
    // share one GetCapabilities call.
    if (m_askingCapabilities)
        return;
    // Whether the server reads markup in bodies decides how they are sent.
    m_askingCapabilities = true;
    const QDBusMessage ask = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    const quint64 generation = m_ownerGeneration;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_askingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = *w;
        const bool markup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        // After an error this batch goes out as plain text and m_bodyMarkup stays empty, so the
        // next show() asks again. An answer that spans an owner change serves this batch but is
        // not kept.
        if (!reply.isError() && generation == m_ownerGeneration)
            m_bodyMarkup = markup;
        sendUnsent(markup);
    });
}

QString DesktopNotificationCentre::bodyText(const QString &body, bool markup)
{
    if (!markup)
        return body;
    QString escaped;
    escaped.reserve(body.size());
    // One pass over the original text, so the ampersands that the replacements bring in are not
    // escaped again.
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void DesktopNotificationCentre::sendUnsent(bool markup)
{
    const QList<NotificationRequest> unsent = std::exchange(m_unsent, {});
    for (const NotificationRequest &request : unsent)
        notify(request, markup);
}

void DesktopNotificationCentre::notify(const NotificationRequest &request, bool markup)
{
    // The id 0 asks for a new notification instead of replacing one, the timeout -1 leaves expiry
    // to the server, and the "default" action is the click on the notification itself.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), m_desktopEntry},
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
    };
    // The summary and the action's label are plain text to every server; the body may be markup.
    call << QStringLiteral("Vantlo") << uint(0) << m_desktopEntry << request.title << bodyText(request.body, markup)
         << QStringList{QStringLiteral("default"), request.title} << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 generation = m_ownerGeneration;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, id = request.id, userInfo = request.userInfo](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError() || generation != m_ownerGeneration)
                    return;
                // The reply's sender is the server's unique bus name, which its signals carry too,
                // so the slots can compare the two.
                m_shown.insert(reply.value(), Shown{reply.reply().service(), id, userInfo});
            });
}

void DesktopNotificationCentre::actionInvoked(uint id, const QString &, const QDBusMessage &message)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend() || it->owner != message.service())
        return;
    // Copied because erasing invalidates the iterator; the entry goes before the signal, so a
    // repeated ActionInvoked for this id finds nothing.
    const Shown shown = *it;
    // A non-resident notification is gone once acted on.
    m_shown.erase(it);
    Q_EMIT responded(shown.id, shown.userInfo);
}

void DesktopNotificationCentre::notificationClosed(uint id, uint, const QDBusMessage &message)
{
    const auto it = m_shown.constFind(id);
    if (it != m_shown.cend() && it->owner == message.service())
        m_shown.erase(it);
}
