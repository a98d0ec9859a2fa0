#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QAction;

// One entry of a menu on the wire: its id and properties, (ia{sv}); with its
// children, (ia{sv}av), each child a variant holding the same structure.
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};
// The properties an item no longer has, (ias).
struct DBusMenuRemoved {
    int id = 0;
    QStringList names;
};
// One event of EventGroup, (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuItems = QList<DBusMenuItem>;
using DBusMenuRemovals = QList<DBusMenuRemoved>;
using DBusMenuEvents = QList<DBusMenuEvent>;

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuItem &item);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuItem &item);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuLayout &layout);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuLayout &layout);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuRemoved &removed);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuRemoved &removed);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuEvent &event);

Q_DECLARE_METATYPE(DBusMenuItem)
Q_DECLARE_METATYPE(DBusMenuLayout)
Q_DECLARE_METATYPE(DBusMenuRemoved)
Q_DECLARE_METATYPE(DBusMenuEvent)

// A flat menu of actions for a panel to draw, as com.canonical.dbusmenu: item 0
// is the root, the actions are items 1, 2, … in their order. A "clicked" event
// triggers the action, later on the main loop, so the reply goes out first.
// Calls through its adaptor carry their D-Bus context here.
class DBusMenu final : public QObject, public QDBusContext {
    Q_OBJECT

public:
    explicit DBusMenu(QList<QAction *> actions, QObject *parent = nullptr);

    static void registerTypes();

    QList<QAction *> actions() const;
    // The layout below parent, depth levels deep (-1: all), with the named
    // properties (all when names is empty); nullopt for an unknown parent.
    std::optional<DBusMenuLayout> layout(int parent, int depth, const QStringList &names) const;
    std::optional<QVariantMap> properties(int id, const QStringList &names) const;
    // Runs a host's event; false for an unknown id.
    bool event(int id, const QString &eventId);

private:
    QList<QPointer<QAction>> m_actions;
};

class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenu *menu);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames, DBusMenuLayout &layout);
    DBusMenuItems GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const DBusMenuEvents &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const DBusMenuItems &updatedProps, const DBusMenuRemovals &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    void unknown(int id);

    DBusMenu *m_menu;
};
