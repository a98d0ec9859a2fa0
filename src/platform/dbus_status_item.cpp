/*
 * Puts an icon, tool tip, label and menu into the desktop's panel through a watcher service on
 * D-Bus. The constructor exports the objects and looks up the watcher; setWanted(true) then takes
 * the item's bus name and registers it, and the watcher's answer decides whether the item counts
 * as shown. A change of watcher leads back to the same registration. The setters store a value and
 * emit a signal only when it differs, the adaptor passes that on to the bus, and panels read the
 * values through the adaptor's properties.
 */
#include "dbus_status_item.h"

#include "dbus_menu.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QtEndian>

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString menuPath = QStringLiteral("/MenuBar");

// Each item of the process has a name of its own.
int nextInstance()
{
    static int count = 0;
    return ++count;
}

void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<DBusImage>();
        qDBusRegisterMetaType<DBusImages>();
        qDBusRegisterMetaType<DBusToolTip>();
        return true;
    }();
    Q_UNUSED(once);
}

} // namespace

DBusImage DBusImage::from(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    DBusImage out{argb.width(), argb.height(), {}};
    // Widened before multiplying, so the byte count of a large image does not overflow int.
    out.pixels.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto *to = reinterpret_cast<uchar *>(out.pixels.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
        // Each pixel is one 32-bit number, written highest byte first whatever the machine's
        // order: 0x80FF0000 becomes the bytes 80 FF 00 00.
        for (int x = 0; x < argb.width(); ++x, to += 4)
            qToBigEndian(row[x], to);
    }
    return out;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusImage &image)
{
    arg.beginStructure();
    arg << image.width << image.height << image.pixels;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusImage &image)
{
    arg.beginStructure();
    arg >> image.width >> image.height >> image.pixels;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusToolTip &toolTip)
{
    arg.beginStructure();
    arg << toolTip.iconName << toolTip.icon << toolTip.title << toolTip.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusToolTip &toolTip)
{
    arg.beginStructure();
    arg >> toolTip.iconName >> toolTip.icon >> toolTip.title >> toolTip.text;
    arg.endStructure();
    return arg;
}

// The service watcher is given m_bus rather than bus, which has been moved from by then. This
// relies on m_bus being declared before m_watcher.
DBusStatusItem::DBusStatusItem(QDBusConnection bus, QList<QAction *> menu, QString id, QString title,
                               QObject *parent)
    : StatusItem(parent)
    , m_bus(std::move(bus))
    , m_id(std::move(id))
    , m_title(std::move(title))
    , m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(nextInstance()))
    , m_watcher(new QDBusServiceWatcher(QLatin1String(watcherService), m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this))
{
    registerTypes();
    m_toolTip.title = m_title;
    new StatusNotifierItemAdaptor(this);
    m_menu = new DBusMenu(std::move(menu), this);
    // Adaptors of both objects exist by now, and ExportAdaptors publishes them. If a step fails,
    // m_exported stays false and setWanted() does nothing.
    m_exported = m_bus.isConnected() && m_bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors)
                 && m_bus.registerObject(menuPath, m_menu, QDBusConnection::ExportAdaptors);
    // Connected before the owner is looked up, so a watcher that appears in between is not missed.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { watcherOwnerChanged(owner); });
    if (m_exported && m_bus.interface()) {
        // The signal reports only changes, so a watcher that was already running has to be asked
        // for. A failed lookup leaves the owner empty, as if there were none.
        const auto owner = m_bus.interface()->serviceOwner(QLatin1String(watcherService));
        if (owner.isValid())
            m_watcherOwner = owner.value();
    }
}

DBusStatusItem::~DBusStatusItem()
{
    if (m_exported) {
        // The name goes first, so that the watcher can drop the item before its objects disappear.
        if (m_wanted)
            m_bus.unregisterService(m_service);
        m_bus.unregisterObject(menuPath);
        m_bus.unregisterObject(itemPath);
    }
}

bool DBusStatusItem::hasWatcher() const
{
    return !m_watcherOwner.isEmpty();
}

bool DBusStatusItem::isShown() const
{
    return m_shown;
}

void DBusStatusItem::setShown(bool shown)
{
    // Registration can succeed again for an item already shown, and listeners should hear only
    // real changes.
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}

void DBusStatusItem::setWanted(bool wanted)
{
    if (!m_exported || wanted == m_wanted)
        return;
    // Set before registering, since registerWithWatcher() returns early for an unwanted item.
    m_wanted = wanted;
    if (!wanted) {
        // The watcher drops an item whose name has gone.
        m_bus.unregisterService(m_service);
        setShown(false);
        return;
    }
    if (!m_bus.registerService(m_service)) {
        // Taken back, so that a later setWanted(true) tries again instead of being ignored as no
        // change.
        m_wanted = false;
        return;
    }
    registerWithWatcher();
}

void DBusStatusItem::watcherOwnerChanged(const QString &owner)
{
    m_watcherOwner = owner;
    if (owner.isEmpty())
        setShown(false);
    else
        registerWithWatcher(); // a new watcher knows no item yet
}

void DBusStatusItem::registerWithWatcher()
{
    if (!m_wanted || m_watcherOwner.isEmpty())
        return;
    // Addressed to the watcher's current owner rather than its well-known name, so the call cannot
    // reach a successor, and the answer can be matched to that owner.
    QDBusMessage call = QDBusMessage::createMethodCall(m_watcherOwner, QStringLiteral("/StatusNotifierWatcher"),
                                                       QLatin1String(watcherService),
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // Never block: the watcher may ask this process questions before it answers.
    const QString owner = m_watcherOwner;
    auto *watch = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        // A late answer must not change the state. If watcher A leaves before answering and B
        // accepts the item, A's error would otherwise mark it as not shown; the same goes for an
        // answer that comes after the item is no longer wanted.
        if (owner == m_watcherOwner && m_wanted)
            setShown(!done->isError());
    });
}

void DBusStatusItem::setIcon(const QList<QImage> &sizes)
{
    DBusImages icon;
    icon.reserve(sizes.size());
    for (const QImage &image : sizes)
        icon.append(DBusImage::from(image));
    // Compared after conversion, so images with equal sizes and pixels in the same order cause no
    // signal, even if they are new objects.
    if (icon == m_icon)
        return;
    m_icon = icon;
    Q_EMIT newIcon();
}

void DBusStatusItem::setToolTip(const QString &title, const QString &text, bool announce)
{
    if (m_toolTip.title == title && m_toolTip.text == text)
        return;
    m_toolTip.title = title;
    m_toolTip.text = text;
    // Without announce the new text is only stored, and a panel finds it when it next reads the
    // property.
    if (announce)
        Q_EMIT newToolTip();
}

void DBusStatusItem::setLabel(const QString &label, const QString &guide)
{
    if (label == m_label && guide == m_guide)
        return;
    m_label = label;
    m_guide = guide;
    // This signal carries its values, while those for the icon and tool tip carry none and leave
    // the panel to read the property.
    Q_EMIT newLabel(label, guide);
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(DBusStatusItem *item)
    : QDBusAbstractAdaptor(item)
    , m_item(item)
{
    connect(item, &DBusStatusItem::newIcon, this, &StatusNotifierItemAdaptor::NewIcon);
    connect(item, &DBusStatusItem::newToolTip, this, &StatusNotifierItemAdaptor::NewToolTip);
    connect(item, &DBusStatusItem::newStatus, this, &StatusNotifierItemAdaptor::NewStatus);
    connect(item, &DBusStatusItem::newLabel, this, &StatusNotifierItemAdaptor::XAyatanaNewLabel);
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const
{
    // Must be the path the constructor registered the menu under, or panels find no menu there.
    return QDBusObjectPath(menuPath);
}

void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    // Emitted inside the D-Bus call, so directly connected slots run before the reply goes out and
    // should return soon.
    Q_EMIT m_item->activated(QPoint(x, y));
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y)
{
    Q_EMIT m_item->secondaryActivated(QPoint(x, y));
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    Q_EMIT m_item->contextMenuRequested(QPoint(x, y));
}

// Does nothing, but without the slot a panel's Scroll call would be answered with an
// unknown-method error.
void StatusNotifierItemAdaptor::Scroll(int, const QString &)
{
}
