#pragma once

#include "colors.h"

#include <QFont>
#include <QObject>
#include <QPainterPath>
#include <QPalette>

class QFrame;
class QWidget;

// Light or dark appearance, fonts and shapes shared by every view.
// The appearance is dark when the palette's window colour has a lightness below 128.
class Look final : public QObject {
    Q_OBJECT

public:
    // The one instance; it watches the application palette from its first use on.
    static Look &instance();

    // The application's appearance, read from its palette now.
    static Appearance appearance();
    static Appearance appearance(const QPalette &palette);
    // The appearance a widget draws in (its own palette, normally the application's).
    static Appearance appearance(const QWidget *widget);
    static QColor resolve(const DynamicColor &color, const QWidget *widget);

    // A palette built from the system colour table for the appearance.
    static QPalette palette(Appearance appearance);

    // The system font at a size in device-independent pixels.
    static QFont font(double pixels, QFont::Weight weight = QFont::Normal);
    // The same with the colour emoji font first, so emoji draw in colour.
    static QFont emojiFont(double pixels, QFont::Weight weight = QFont::Normal);

    // A rounded rectangle with continuous (curvature-smooth) corners.
    static QPainterPath continuousRoundedRect(const QRectF &rect, double radius);

    // Keeps the widget's text roles (WindowText, Text, ButtonText) in color,
    // resolved again whenever the widget's appearance changes.
    static void setForeground(QWidget *widget, const DynamicColor &color);

    // A one-pixel separator line in the separator colour of the appearance.
    static QFrame *divider(QWidget *parent, Qt::Orientation orientation = Qt::Horizontal);

    // A tool tip that shows text literally. Qt renders a tool tip as rich text when it looks like
    // markup, so such a text is escaped and then marked as rich text; any other is kept as it is.
    static QString plainToolTip(const QString &text);
    // The part of a user's text that a view lays out: at most its first shownCharacters,
    // never half a surrogate pair. The store keeps the whole text, and a field that edits
    // it holds it whole.
    static constexpr qsizetype shownCharacters = 4000;
    static QString shownPart(const QString &text);

    // The widget's tooltip (shown literally) and, when named, its accessible name. Qt tells the
    // widget of each even when the value stays, so only a different one is set.
    static void setHelp(QWidget *widget, const QString &text, bool named = true);

Q_SIGNALS:
    // The application palette changed between light and dark.
    void appearanceChanged(Appearance appearance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Look();

    Appearance m_appearance;
};
