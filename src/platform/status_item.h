#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

// An item in the desktop's panel: an icon, a tool tip and a text label beside
// the icon where the panel draws one. Setters announce a value only when it
// changed.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a panel shows the item now.
    virtual bool isShown() const = 0;
    // Whether the item wants to be in the panel at all.
    virtual void setWanted(bool wanted) = 0;
    // The icon at each of its sizes; none for no icon.
    virtual void setIcon(const QList<QImage> &sizes) = 0;
    // The tool tip's heading and text; announce false changes the value that
    // is read without telling the panel.
    virtual void setToolTip(const QString &title, const QString &text, bool announce = true) = 0;
    // The label and the widest text it takes, so the panel keeps its width.
    virtual void setLabel(const QString &label, const QString &guide) = 0;

Q_SIGNALS:
    // A click on the item, at that point of the screen when the panel says.
    void activated(const QPoint &point);
    void secondaryActivated(const QPoint &point);
    // The panel asks the item to show its own menu there.
    void contextMenuRequested(const QPoint &point);
    void shownChanged(bool shown);
};
