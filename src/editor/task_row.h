#pragma once

#include "colors.h"
#include "records.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class Editor;
class QLabel;
class QMenu;
class TaskAppearance;
class TaskField;

// A flat button showing one symbol centred in a square frame.
class SymbolButton final : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(const QString &symbol, double fontPixels, int side, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    DynamicColor color() const { return m_color; }
    void setColor(const DynamicColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    DynamicColor m_color;
    double m_fontPixels;
    int m_side;
};

// The link a moved placeholder shows in place of a task: an arrow and the
// text, leading to the list that now holds the task.
class PlaceholderLink final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlaceholderLink(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setTextStyle(double size, const DynamicColor &color);
    QLabel *label() const { return m_label; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolButton *m_arrow;
    QLabel *m_label;
};

// One item of the list: checkbox, task field and menu button, or the
// placeholder link and menu button; tinted by the item's state. Kept by id
// and updated in place: a field is rewritten only when its text differs.
class TaskRow final : public QWidget {
    Q_OBJECT

public:
    TaskRow(Editor &editor, const TodoItem &item, QWidget *parent = nullptr);

    QUuid id() const { return m_item.id; }
    const TodoItem &item() const { return m_item; }
    bool isPlaceholder() const { return m_placeholder; }
    // Shows item (same id) with the current appearance settings.
    void update(const TodoItem &item);
    // Shows another item of the same kind (task or placeholder): a reused row.
    void bind(const TodoItem &item);
    // The row's height at a width as its layout asks for it now.
    int heightAt(int width) const;
    // About the height a row of item takes at a width, without a row: its text's lines
    // (of at most its first Look::shownCharacters) at the font's average character width.
    static int measure(const TodoItem &item, int width, const TaskAppearance &look);
    // Reads the appearance settings again.
    void restyle();
    // The strike follows the focus of the field.
    void refreshStrike();

    SymbolButton *checkbox() const { return m_checkbox; }
    TaskField *field() const { return m_field; }
    PlaceholderLink *link() const { return m_link; }
    SymbolButton *menuButton() const { return m_menuButton; }
    DynamicColor tint() const { return m_tint; }
    bool divider() const { return m_divider; }

    // The symbol, its colour and accessible name of an item's checkbox.
    static QString checkboxSymbol(const TodoItem &item);
    static QString checkboxName(const TodoItem &item);

    static constexpr int dividerIndent = 32;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void build();
    void applyItem();
    // The task menu, opened at a global position without waiting on it.
    QMenu *popupMenu(const QPoint &at, const QString &name);
    int outerPadding() const;

    Editor &m_editor;
    TodoItem m_item;
    bool m_placeholder;
    DynamicColor m_tint;
    bool m_divider = false;

    SymbolButton *m_checkbox = nullptr;
    TaskField *m_field = nullptr;
    PlaceholderLink *m_link = nullptr;
    SymbolButton *m_menuButton = nullptr;
};
