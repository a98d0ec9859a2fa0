/*
 * Tracks whether the user wants less motion, as told by the desktop's settings portal. The
 * constructor subscribes to changes and then starts an asynchronous read of the appearance
 * setting; if that yields nothing usable, answered() reads GNOME's enable-animations key instead.
 * Replies and change signals both end in setReduced(), which emits only on a real change. Once the
 * appearance setting has given a value, m_fromAppearance shuts out the GNOME key.
 */
#include "reduced_motion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// Portal values arrive as variants, one level deeper through the old Read.
QVariant unwrap(QVariant value)
{
    // Values that are not wrapped pass straight through, and the depth limit bounds the work on a
    // deeply nested reply.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

constexpr int timeoutMs = 2000;

} // namespace

ReducedMotion::ReducedMotion(bool reduced, QObject *parent)
    : QObject(parent)
    , m_reduced(reduced)
{
}

void ReducedMotion::setReduced(bool reduced)
{
    if (m_reduced == reduced)
        return;
    m_reduced = reduced;
    Q_EMIT reducedChanged(reduced);
}

ReducedMotion &ReducedMotion::shared()
{
    // Held by pointer and not deleted, so no destructor runs for it during static destruction at
    // exit.
    static auto *motion = new PortalReducedMotion();
    return *motion;
}

PortalReducedMotion::PortalReducedMotion(const QDBusConnection &bus, QObject *parent)
    : ReducedMotion(false, parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // The slot's argument type must be known before the signal can be matched to it.
    qRegisterMetaType<QDBusVariant>();
    // Subscribe before reading, so that a change made while the read is under way still arrives.
    m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                  QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(QString::fromLatin1(appearance), QStringLiteral("reduced-motion"), false);
}

std::optional<bool> PortalReducedMotion::fromReducedMotion(const QVariant &value)
{
    const QVariant v = unwrap(value);
    // Check the type first: toUInt() turns an unsuitable value into 0, which would pass for a real
    // "no preference".
    if (v.metaType() != QMetaType::fromType<uint>() && v.metaType() != QMetaType::fromType<int>())
        return std::nullopt;
    // Only 1 asks for reduced motion; 0 and any other number count as no.
    return v.toUInt() == 1;
}

std::optional<bool> PortalReducedMotion::fromEnableAnimations(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    // The key has the opposite sense: animations enabled (true) means motion is not reduced
    // (false).
    return !v.toBool();
}

void PortalReducedMotion::read(const QString &group, const QString &key, bool oldMethod)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface),
                                                       oldMethod ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key, oldMethod] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            // An older portal has only Read; an unknown key goes on to the next source.
            if (!oldMethod && reply.error().type() == QDBusError::UnknownMethod) {
                // Repeat the same question with Read. The flag is now true, so a second
                // UnknownMethod goes to answered() and cannot loop.
                read(group, key, true);
                return;
            }
            answered(group, key, std::nullopt);
            return;
        }
        const QVariant value = QVariant::fromValue(reply.value());
        // The group tells which key was read, and with it which of the two opposite meanings
        // applies.
        answered(group, key, group == QLatin1String(appearance) ? fromReducedMotion(value) : fromEnableAnimations(value));
    });
}

void PortalReducedMotion::answered(const QString &group, const QString &, std::optional<bool> reduced)
{
    if (group == QLatin1String(appearance)) {
        if (reduced) {
            m_fromAppearance = true;
            setReduced(*reduced);
        } else {
            // No usable appearance value, so ask the second source; its answer comes back here
            // under the other group and ends below.
            read(QString::fromLatin1(gnome), QStringLiteral("enable-animations"), false);
        }
        return;
    }
    // A change signal may have set the appearance value while the GNOME read was under way; that
    // value stands.
    if (!m_fromAppearance && reduced)
        setReduced(*reduced);
}

void PortalReducedMotion::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == QLatin1String(appearance) && key == QLatin1String("reduced-motion")) {
        // A value of an unexpected type gives no result, so the current state and the choice of
        // source stay as they are.
        if (const auto reduced = fromReducedMotion(value.variant())) {
            m_fromAppearance = true;
            setReduced(*reduced);
        }
    } else if (group == QLatin1String(gnome) && key == QLatin1String("enable-animations") && !m_fromAppearance) {
        if (const auto reduced = fromEnableAnimations(value.variant()))
            setReduced(*reduced);
    }
}
