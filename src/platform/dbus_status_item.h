#pragma once

#include "status_item.h"

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>

class DBusMenu;
class QAction;
class QDBusServiceWatcher;

// One image on the wire, (iiay): width, height, ARGB32 pixels in network byte order.
struct DBusImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;

    static DBusImage from(const QImage &image);
    bool operator==(const DBusImage &) const = default;
};
using DBusImages = QList<DBusImage>;
// A tool tip, (sa(iiay)ss): icon name, icon, heading, text.
struct DBusToolTip {
    QString iconName;
    DBusImages icon;
    QString title;
    QString text;

    bool operator==(const DBusToolTip &) const = default;
};

QDBusArgument &operator<<(QDBusArgument &arg, const DBusImage &image);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusImage &image);
QDBusArgument &operator<<(QDBusArgument &arg, const DBusToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &arg, DBusToolTip &toolTip);

Q_DECLARE_METATYPE(DBusImage)
Q_DECLARE_METATYPE(DBusToolTip)

// The panel item as org.kde.StatusNotifierItem at /StatusNotifierItem, its
// menu as com.canonical.dbusmenu at /MenuBar, under the name
// org.kde.StatusNotifierItem-<pid>-<n>. It registers with
// org.kde.StatusNotifierWatcher whenever a watcher takes that name, and leaves
// the panel by giving up its own name while not wanted.
class DBusStatusItem final : public StatusItem {
    Q_OBJECT

public:
    static constexpr const char *watcherService = "org.kde.StatusNotifierWatcher";

    // menu: the actions the panel's menu offers. id, title: the item's Id and Title.
    DBusStatusItem(QDBusConnection bus, QList<QAction *> menu, QString id, QString title, QObject *parent = nullptr);
    ~DBusStatusItem() override;

    // Whether the objects are on the bus; false without a bus.
    bool isExported() const { return m_exported; }
    // Whether a watcher is on the bus now.
    bool hasWatcher() const;
    QString serviceName() const { return m_service; }

    bool isShown() const override;
    void setWanted(bool wanted) override;
    void setIcon(const QList<QImage> &sizes) override;
    void setToolTip(const QString &title, const QString &text, bool announce = true) override;
    void setLabel(const QString &label, const QString &guide) override;

    // What the properties read.
    QString id() const { return m_id; }
    QString title() const { return m_title; }
    DBusImages icon() const { return m_icon; }
    DBusToolTip toolTip() const { return m_toolTip; }
    QString label() const { return m_label; }
    QString labelGuide() const { return m_guide; }

Q_SIGNALS:
    // The adaptor relays these as the interface's signals.
    void newIcon();
    void newToolTip();
    void newStatus(const QString &status);
    void newLabel(const QString &label, const QString &guide);

private:
    void watcherOwnerChanged(const QString &owner);
    void registerWithWatcher();
    void setShown(bool shown);

    QDBusConnection m_bus;
    QString m_id;
    QString m_title;
    QString m_service;
    DBusMenu *m_menu;
    QDBusServiceWatcher *m_watcher;
    bool m_exported = false;
    bool m_wanted = false;
    bool m_shown = false;
    QString m_watcherOwner;
    DBusImages m_icon;
    DBusToolTip m_toolTip;
    QString m_label;
    QString m_guide;
};

class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(DBusImages IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(DBusImages OverlayIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(DBusImages AttentionIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(DBusToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    explicit StatusNotifierItemAdaptor(DBusStatusItem *item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_item->id(); }
    QString title() const { return m_item->title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    DBusImages iconPixmap() const { return m_item->icon(); }
    DBusImages noImages() const { return {}; }
    DBusToolTip toolTip() const { return m_item->toolTip(); }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    QString label() const { return m_item->label(); }
    QString labelGuide() const { return m_item->labelGuide(); }
    uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);
    void XAyatanaNewLabel(const QString &label, const QString &guide);

private:
    DBusStatusItem *m_item;
};
