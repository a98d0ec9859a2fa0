/*
 * Offers a fixed, one-level list of actions to a panel over D-Bus. Calls arrive at the adaptor's
 * slots, which pass ids on to DBusMenu; it reads each QAction's state at the time of the request,
 * so nothing is cached here. Ids DBusMenu refuses come back as an error reply, in a list of failed
 * ids, or are left out, depending on the slot. The stream operators write and read the structures
 * field by field, in the same order both ways, and the types must be registered before such a
 * value crosses the bus, which the constructor sees to.
 */
#include "dbus_menu.h"

#include <QAction>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QTimer>

namespace {

// A menu item's text as the panel reads it: "_" marks a mnemonic there, "&" here.
QString wireLabel(const QString &text)
{
    // "&Save_as && quit" becomes "_Save__as & quit": a literal underscore is doubled, a doubled
    // ampersand shrinks to one, and a single one turns into the mnemonic mark. A lone ampersand at
    // the very end marks no letter and is dropped.
    QString label;
    label.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else if (c == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                label += c;
                ++i;
            } else if (i + 1 < text.size()) {
                label += QLatin1Char('_');
            }
        } else {
            label += c;
        }
    }
    return label;
}

// Names without a value are skipped, so the result can hold fewer entries than were asked for, and
// callers have to test for a key.
QVariantMap picked(const QVariantMap &all, const QStringList &names)
{
    if (names.isEmpty())
        return all;
    QVariantMap some;
    for (const QString &name : names) {
        const auto it = all.constFind(name);
        if (it != all.constEnd())
            some.insert(name, *it);
    }
    return some;
}

} // namespace

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuItem &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuItem &item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuLayout &layout)
{
    arg.beginStructure();
    arg << layout.id << layout.properties;
    // A D-Bus signature cannot contain itself, so each child is wrapped in a variant, which hides
    // the nested structure's type.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayout &child : layout.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuLayout &layout)
{
    arg.beginStructure();
    arg >> layout.id >> layout.properties;
    // The target may still hold children from an earlier read, and the loop below only appends.
    layout.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        // The cast runs this same operator on the child, so nested levels are read by recursion.
        layout.children.append(qdbus_cast<DBusMenuLayout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuRemoved &removed)
{
    arg.beginStructure();
    arg << removed.id << removed.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuRemoved &removed)
{
    arg.beginStructure();
    arg >> removed.id >> removed.names;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuEvent &event)
{
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuEvent &event)
{
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

DBusMenu::DBusMenu(QList<QAction *> actions, QObject *parent)
    : QObject(parent)
{
    registerTypes();
    // Kept as guarded pointers: a deleted action turns null but holds its place, so the ids after
    // it do not shift.
    for (QAction *action : actions)
        m_actions.append(action);
    // Not stored, because the menu owns it as its parent and Qt finds adaptors among an exported
    // object's children.
    new DBusMenuAdaptor(this);
}

void DBusMenu::registerTypes()
{
    // The static's initializer runs once per process, however many menus are made.
    static const bool once = [] {
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuRemoved>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuItems>();
        qDBusRegisterMetaType<DBusMenuRemovals>();
        qDBusRegisterMetaType<DBusMenuEvents>();
        qDBusRegisterMetaType<QList<int>>();
        return true;
    }();
    Q_UNUSED(once);
}

QList<QAction *> DBusMenu::actions() const
{
    // Deleted actions appear as null entries, so an index here is still the item's id less one.
    QList<QAction *> all;
    for (const QPointer<QAction> &action : m_actions)
        all.append(action.data());
    return all;
}

std::optional<QVariantMap> DBusMenu::properties(int id, const QStringList &names) const
{
    if (id == 0)
        return picked({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
    // Ids start at 1, so the list's size is itself a valid id: three actions have ids 1 to 3 at
    // indexes 0 to 2.
    if (id < 0 || id > m_actions.size())
        return std::nullopt;
    // Only what differs from the protocol's defaults (a visible, enabled, standard item).
    QVariantMap all;
    if (const QAction *action = m_actions.at(id - 1)) {
        if (action->isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), wireLabel(action->text()));
            if (!action->isEnabled())
                all.insert(QStringLiteral("enabled"), false);
        }
        if (!action->isVisible())
            all.insert(QStringLiteral("visible"), false);
    } else {
        // A deleted action's id stays known but is reported as hidden, so the panel stops drawing
        // it without a layout change.
        all.insert(QStringLiteral("visible"), false);
    }
    return picked(all, names);
}

std::optional<DBusMenuLayout> DBusMenu::layout(int parent, int depth, const QStringList &names) const
{
    const std::optional<QVariantMap> own = properties(parent, names);
    if (!own)
        return std::nullopt;
    DBusMenuLayout layout{parent, *own, {}};
    // Only the root has children, and they have none, so every depth other than 0 gives the same
    // result. The ids in the loop are in range, which is why properties() can be dereferenced
    // unchecked.
    if (parent == 0 && depth != 0) {
        for (int id = 1; id <= m_actions.size(); ++id)
            layout.children.append({id, *properties(id, names), {}});
    }
    return layout;
}

bool DBusMenu::event(int id, const QString &eventId)
{
    if (id < 0 || id > m_actions.size())
        return false;
    if (id == 0 || eventId != QLatin1String("clicked"))
        return true; // opened, closed, hovered: nothing to do
    // The action may be deleted, disabled or hidden before the timer fires, hence the guarded copy
    // and the second look at its state. With this as the timer's context, a destroyed menu drops
    // the pending click.
    QPointer<QAction> action = m_actions.at(id - 1);
    QTimer::singleShot(0, this, [action] {
        if (action && action->isEnabled() && action->isVisible())
            action->trigger();
    });
    return true;
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenu *menu)
    : QDBusAbstractAdaptor(menu)
    , m_menu(menu)
{
}

QString DBusMenuAdaptor::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

void DBusMenuAdaptor::unknown(int id)
{
    // An error reply needs a D-Bus call to answer, so direct calls from C++ skip it. Once it is
    // sent, Qt ignores the slot's return value and output arguments, so the slots can simply
    // return afterwards.
    if (m_menu->calledFromDBus())
        m_menu->sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(id));
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayout &layout)
{
    if (const auto found = m_menu->layout(parentId, recursionDepth, propertyNames))
        layout = *found;
    else
        unknown(parentId);
    return 1; // the layout never changes
}

DBusMenuItems DBusMenuAdaptor::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    DBusMenuItems items;
    for (const int id : ids) {
        // Unknown ids are left out of the answer, and the others are still served.
        if (const auto found = m_menu->properties(id, propertyNames))
            items.append({id, *found});
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString &name)
{
    const auto found = m_menu->properties(id, {name});
    if (!found || !found->contains(name)) {
        unknown(id);
        // A D-Bus variant cannot be empty, so the return value needs some content even though the
        // error replaces it.
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(found->value(name));
}

void DBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    if (!m_menu->event(id, eventId))
        unknown(id);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEvents &events)
{
    QList<int> errors;
    for (const DBusMenuEvent &event : events) {
        // A bad id does not stop the group: later events still run, and the caller learns the
        // failures from the list instead of an error reply.
        if (!m_menu->event(event.id, event.eventId))
            errors.append(event.id);
    }
    return errors;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    // The properties are fetched only to find out whether the id exists. The answer false tells
    // the panel that it need not fetch the layout again.
    if (!m_menu->properties(id, {}))
        unknown(id);
    return false;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    for (const int id : ids) {
        if (!m_menu->properties(id, {}))
            idErrors.append(id);
    }
    return {};
}
