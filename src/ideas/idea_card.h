#pragma once

#include "colors.h"
#include "records.h"

#include <QUuid>
#include <QWidget>

class PlainButton;
class TaskField;

// One idea on the board: its text field above a row with the done button,
// the move menu's button and the delete button. Kept by id across changes;
// its height follows its width (heightForWidth), measured apart from the field.
class IdeaCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 12;
    static constexpr int spacing = 14;
    static constexpr int rowHeight = 24;

    // How the board wants a card drawn.
    struct Style {
        bool compact = false;
        double size = 15;
        bool struck = false;
        DynamicColor tint; // the done tint at full strength; drawn at half

        bool operator==(const Style &other) const = default;
    };

    explicit IdeaCard(const QUuid &id, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }
    const TodoItem &idea() const { return m_idea; }
    const Style &style() const { return m_style; }
    // Shows an idea value; the field is rewritten only when its text differs.
    void showIdea(const TodoItem &idea, const Style &style);

    int padding() const { return m_style.compact ? 10 : 14; }

    TaskField *field() const { return m_field; }
    PlainButton *doneButton() const { return m_done; }
    PlainButton *moveButton() const { return m_move; }
    PlainButton *deleteButton() const { return m_delete; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textEdited(const QUuid &id, const QString &text);
    void doneClicked(const QUuid &id);
    void moveClicked(const QUuid &id);
    void deleteClicked(const QUuid &id);
    void editingChanged(const QUuid &id, bool editing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int fieldHeight(int width) const;
    void place();
    void heightMayHaveChanged();

    const QUuid m_id;
    TodoItem m_idea;
    Style m_style;
    bool m_shown = false;
    TaskField *m_field;
    QWidget *m_row;
    PlainButton *m_done;
    PlainButton *m_move;
    PlainButton *m_delete;

    // The field's text as last shown or typed, and the last measurement of it.
    QString m_text;
    mutable bool m_measureStale = true;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
    int m_reportedHeight = -1;
};
