#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include "colors.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class Defaults;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QVBoxLayout;

// One rounded group of rows in a settings form.
class SettingsSection final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(QWidget *parent = nullptr);

    QFormLayout *rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFormLayout *m_rows;
};

// A settings page bound to stored preferences: every control reads its key
// when the page is shown and whenever a key changes, without writing; only
// the user's own changes write.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    using Option = QPair<QString, QVariant>; // label, stored value

    explicit SettingsPage(Defaults &defaults, QWidget *parent = nullptr);

    Defaults &defaults() const { return m_defaults; }

    // Reads every control from the preferences again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

    // A section with an optional header above and footer below.
    SettingsSection *section(const QString &header = {}, const QString &footer = {});
    void addStretch();

    // A check box bound to a Boolean key.
    QCheckBox *toggle(SettingsSection *section, const QString &key, const QString &text);
    // A pop-up picker; a stored value that no option holds selects nothing.
    QComboBox *picker(SettingsSection *section, const QString &key, const QString &label,
                      const QList<Option> &options);
    // A row of exclusive buttons; a stored value that no option holds checks none.
    QWidget *segmented(SettingsSection *section, const QString &key, const QString &label,
                       const QList<Option> &options);
    // Runs on every refresh.
    void onRefresh(std::function<void()> reader);

    // The stored value of key in the type of its table entry.
    QVariant stored(const QString &key) const;

    static QLabel *secondaryText(const QString &text, QWidget *parent);

private:
    Defaults &m_defaults;
    QVBoxLayout *m_layout;
    QList<std::function<void()>> m_readers;
};

// A circle of colour, outlined while selected; property "name" and "selected".
class ColorSwatch final : public QAbstractButton {
    Q_OBJECT

public:
    ColorSwatch(const QString &name, const DynamicColor &color, int diameter, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setSelectedSwatch(bool selected);
    bool isSelectedSwatch() const { return m_selected; }
    // A symbol drawn on the circle ("nosign" for no colour).
    void setSymbol(const QString &symbol);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_name;
    DynamicColor m_color;
    int m_diameter;
    bool m_selected = false;
    QString m_symbol;
};

// Text for buttons and tabs: a user's & shows as itself.
QString mnemonicSafe(const QString &text);
