#pragma once

#include "agenda.h"
#include "colors.h"
#include "today_style.h"

#include <QAbstractButton>
#include <QFont>
#include <QHash>
#include <QMargins>
#include <QTimeZone>

#include <functional>

class ProjectIcon;
class ElidedLabel;
class QLabel;
class QVBoxLayout;
class SymbolView;
class TaskAppearance;

// One task of a due card: the whole row is the button; its click counts as a
// click on the checkbox. Accessible as "Mark complete" or "Mark incomplete"
// with the stored text as its value.
class DueTaskRow final : public QAbstractButton {
    Q_OBJECT

public:
    explicit DueTaskRow(QWidget *parent = nullptr);

    // The settings every row of a refresh shares, read once.
    struct Style {
        explicit Style(const TaskAppearance &appearance);

        const TaskAppearance &appearance;
        QFont font;
        QFont struck;
        QMargins margins;
        DynamicColor doneTint;
    };

    void setItem(const TodoItem &item, const Style &style);
    const TodoItem &item() const { return m_item; }
    QString shownText() const;
    SymbolView *checkbox() const { return m_check; }
    QLabel *textLabel() const { return m_text; }
    DynamicColor tint() const { return m_tint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    TodoItem m_item;
    SymbolView *m_check;
    QLabel *m_text;
    DynamicColor m_tint;
    DynamicColor m_textColor;
    bool m_set = false;
};

// A card's header: icon, titles, due text and chevron; one button, "Open list".
class CardHeader final : public QAbstractButton {
    Q_OBJECT

public:
    explicit CardHeader(QWidget *parent = nullptr);

    ProjectIcon *icon() const { return m_icon; }
    ElidedLabel *title() const { return m_title; }
    ElidedLabel *project() const { return m_project; }
    QLabel *due() const { return m_due; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    ProjectIcon *m_icon;
    ElidedLabel *m_title;
    ElidedLabel *m_project;
    QLabel *m_due;
    SymbolView *m_chevron;
};

// The card of one due list: its header and the tasks that matter today, rows
// kept by task id.
class DueCard final : public RoundedPanel {
    Q_OBJECT

public:
    struct Context {
        std::optional<Agenda::Day> today;
        DynamicColor color; // the section's
        QString dueText;
    };

    explicit DueCard(QWidget *parent = nullptr);

    void setDue(const DueList &due, const Context &context, const DueTaskRow::Style &style);
    const DueList &due() const { return m_due; }
    CardHeader *header() const { return m_header; }
    // The rows shown, in order.
    QList<QUuid> order() const { return m_order; }
    DueTaskRow *row(const QUuid &itemID) const { return m_rows.value(itemID); }

    // The tasks a card shows: done today, or open; finished last when sinking.
    static QList<TodoItem> shownItems(const TodoList &list, const std::optional<Agenda::Day> &today, bool sinkFinished);

Q_SIGNALS:
    void openRequested(QUuid projectID, QUuid listID);
    void rowClicked(DueTaskRow *row);

private:
    DueList m_due;
    CardHeader *m_header;
    QVBoxLayout *m_rowLayout;
    QHash<QUuid, DueTaskRow *> m_rows;
    QList<QUuid> m_order;
};

// Puts the widgets into the layout at the start, in this order, moving only those out of place.
void arrangeWidgets(QVBoxLayout *layout, const QList<QWidget *> &widgets, int first = 0);
