#pragma once

#include "colors.h"

#include <QObject>

class Defaults;
struct TodoItem;

// The nine stored settings that decide how task rows look, with the colour
// rules of a row. Live: reads the preferences on every call and emits
// changed() when one of its keys is written.
class TaskAppearance final : public QObject {
    Q_OBJECT

public:
    enum class Kind { open, completed, rejected, moved };

    explicit TaskAppearance(QObject *parent = nullptr); // the user's preferences
    explicit TaskAppearance(Defaults &defaults, QObject *parent = nullptr);

    // The preference keys, in field order.
    static const QStringList &keys();

    QString completed() const;
    void setCompleted(const QString &name);
    QString rejected() const;
    void setRejected(const QString &name);
    QString moved() const;
    void setMoved(const QString &name);
    double intensity() const;
    void setIntensity(double intensity);
    double size() const;
    void setSize(double size);
    bool compact() const;
    void setCompact(bool compact);
    bool strike() const;
    void setStrike(bool strike);
    bool dividers() const;
    void setDividers(bool dividers);
    bool sinkFinished() const;
    void setSinkFinished(bool sinkFinished);

    // The colour named exactly name in palette at opacity intensity(); clear when none matches.
    DynamicColor tint(const Palette &palette, const QString &name) const;
    // The highlight of an item's row: its kind's palette and setting; clear for an open item.
    DynamicColor highlight(const TodoItem &item) const;
    // The colour of an item's text: primary while open, else readable on its highlight.
    DynamicColor text(const TodoItem &item) const;

    // Black at 85 % or white, whichever reads on color at opacity over the window background.
    static DynamicColor readable(const DynamicColor &on, double opacity);
    // The relative luminance of color at opacity laid over the window background's grey.
    static double luminance(const QColor &color, double opacity, Appearance appearance);

    static Kind kind(const TodoItem &item);

Q_SIGNALS:
    void changed(const QString &key);

private:
    Defaults &m_defaults;
};
