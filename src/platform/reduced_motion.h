#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

// Whether the desktop asks applications to reduce motion. The base class holds
// a value that tests and callers set; PortalReducedMotion follows the desktop.
class ReducedMotion : public QObject {
    Q_OBJECT

public:
    explicit ReducedMotion(bool reduced = false, QObject *parent = nullptr);

    bool reduced() const { return m_reduced; }
    void setReduced(bool reduced);

    // The application's: the desktop's setting, followed on change.
    static ReducedMotion &shared();

Q_SIGNALS:
    void reducedChanged(bool reduced);

private:
    bool m_reduced;
};

// Reads the settings portal: org.freedesktop.appearance reduced-motion (1:
// reduce), else GNOME's org.gnome.desktop.interface enable-animations (false:
// reduce), and follows SettingChanged. Without a portal, motion stays on.
// The answers arrive asynchronously; nothing waits on the bus.
class PortalReducedMotion final : public ReducedMotion {
    Q_OBJECT

public:
    static constexpr const char *service = "org.freedesktop.portal.Desktop";
    static constexpr const char *path = "/org/freedesktop/portal/desktop";
    static constexpr const char *interface = "org.freedesktop.portal.Settings";
    static constexpr const char *appearance = "org.freedesktop.appearance";
    static constexpr const char *gnome = "org.gnome.desktop.interface";

    explicit PortalReducedMotion(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // The reading of a reduced-motion value (a uint, maybe wrapped in variants); none when unusable.
    static std::optional<bool> fromReducedMotion(const QVariant &value);
    // The reading of an enable-animations value (a bool, maybe wrapped in variants).
    static std::optional<bool> fromEnableAnimations(const QVariant &value);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &group, const QString &key, bool oldMethod);
    void answered(const QString &group, const QString &key, std::optional<bool> reduced);

    QDBusConnection m_bus;
    bool m_fromAppearance = false; // the portal's own key answered: GNOME's is ignored
};
