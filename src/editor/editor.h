#pragma once

#include "checkbox_clicks.h"
#include "records.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CompletionSound;
class Defaults;
class QAction;
class TaskField;
class QMenu;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class ReducedMotion;
class Store;
class SymbolButton;
class TaskAppearance;
class TaskRow;

// The editor of one task list: the header slot, the tasks as rows, the
// composer, and the finished tasks below it when they sink. It keeps no copy
// of the library: every store change looks the list up again and updates the
// rows in place, keyed by id. In a list's own window (isPopup) it opens in
// reading mode and offers the "More" menu for the window's toolbar.
class Editor final : public QWidget {
    Q_OBJECT

public:
    using Follow = std::function<void(QUuid listID)>;

    // The places that can hold the keyboard focus.
    struct Field {
        enum class Kind { item, reading, title, note, newItem };
        Kind kind = Kind::reading;
        QUuid id; // item only

        static Field item(QUuid id) { return {Kind::item, id}; }
        static Field reading() { return {Kind::reading, {}}; }
        static Field title() { return {Kind::title, {}}; }
        static Field note() { return {Kind::note, {}}; }
        static Field newItem() { return {Kind::newItem, {}}; }

        bool operator==(const Field &other) const { return kind == other.kind && (kind != Kind::item || id == other.id); }
    };

    // What the editor uses besides the store; null members take the application's.
    struct Environment {
        Defaults *defaults = nullptr;
        CompletionSound *sound = nullptr;
        ReducedMotion *motion = nullptr;
    };

    // The spring the rows move by.
    static constexpr double springResponse = 0.28;
    static constexpr double springDamping = 0.85;
    static constexpr int moveMilliseconds = 400;

    Editor(Store &store, QUuid listID, Follow follow, bool isPopup, QWidget *parent = nullptr);
    Editor(Store &store, QUuid listID, Follow follow, bool isPopup, const Environment &environment,
           QWidget *parent = nullptr);
    ~Editor() override;

    Store &store() const { return m_store; }
    QUuid listID() const { return m_listID; }
    bool isPopup() const { return m_isPopup; }
    void follow(QUuid listID) const;
    TaskAppearance &appearance() const { return *m_appearance; }
    Defaults &defaults() const { return *m_defaults; }

    // The list in the store's committed library now, or null.
    const TodoList *list() const;
    // The project holding the list, or null.
    const Project *project() const;

    // The header slot: the widget drawn above the rows (the editor takes ownership;
    // a previous header is deleted). The header registers its title and note
    // fields so that focus maps onto Field::title and Field::note.
    void setHeader(QWidget *header);
    QWidget *header() const { return m_header; }
    void setFieldWidget(Field::Kind kind, QWidget *widget);

    // Renaming the title in a list's own window; focus leaving the title ends it.
    bool renaming() const { return m_renaming; }
    void setRenaming(bool renaming);

    // The focus place now, from the focused widget; none outside the editor.
    std::optional<Field> focus() const { return m_focus; }
    // Moves the keyboard focus; title and note go to the registered widgets,
    // or, when none is registered, are announced by fieldRequested().
    void setFocus(const std::optional<Field> &field);
    using QWidget::setFocus;

    // The "More" pull-down of a list's own window (null in the main window): its
    // action carries the menu for the host's toolbar. The header adds its items
    // (note, deadline) through addMoreActions(), placed before the divider.
    QAction *moreAction() const { return m_moreAction; }
    QMenu *moreMenu() const { return m_moreMenu; }
    void addMoreActions(const QList<QAction *> &actions);

    // Adds the composer's text as a new task.
    void add();
    QString draft() const;

    // The task menu of an item into menu.
    void actions(QMenu *menu, const TodoItem &item);
    // The click on the checkbox of an item as its row shows it.
    void checkboxClicked(TodoItem shown);

    // Read access for hosts and tests.
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *composer() const { return m_composerRow; }
    TaskField *composerField() const { return m_composer; }
    // The row built for an item, or null while the item is out of view.
    TaskRow *row(const QUuid &id) const { return m_rows.value(id); }
    QList<TaskRow *> builtRows() const { return m_rows.values(); }
    // Where the rows' placement puts an item's row, or the composer for the null id,
    // once moves end; null for an id not shown.
    QRect placeOf(const QUuid &id) const;
    // The ids above and below the composer, in their order.
    QList<QUuid> above() const { return m_above; }
    QList<QUuid> below() const { return m_below; }
    bool isUnavailable() const;
    bool animating() const;
    bool reduceMotion() const;

    // The spring's step response at t of moveMilliseconds, normalised to end at 1.
    static double springProgress(double t);

Q_SIGNALS:
    void focusChanged(std::optional<Editor::Field> field);
    void renamingChanged(bool renaming);
    // A focus place with no registered widget was asked for (title, note).
    void fieldRequested(Editor::Field field);
    // The list was looked up again after a store change (null when it is gone).
    void rendered();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void renderRows(const TodoList &list);
    void applyOrder(const QList<QUuid> &order, qsizetype split);
    // Whether items place their rows as before placed them: the same ids, open
    // states and finish times at the same places.
    static bool sameOrder(const QList<TodoItem> &items, const QList<TodoItem> &before);
    // Moves the rows (and the composer, under the null id) from where they are drawn,
    // keyed by id, to the places place() computes on every frame.
    void animateMoves(const QHash<QUuid, int> &before);
    // Lays the content out: header, rows and composer top to bottom, at the heights
    // they take at the content's width; builds the rows in view (and the focused
    // one) and gives the others' widgets back for reuse.
    void place();
    int heightOf(const QUuid &id, int width);
    const TodoItem *shownItem(const QUuid &id) const;
    TaskRow *build(const TodoItem &item);
    void recycle(TaskRow *row);
    void chainFocus();
    void syncFocus(QWidget *focused);
    std::optional<Field> fieldOf(QWidget *widget) const;
    void scrollComposerIntoView();
    void updateComposer();
    void updateMoreMenu();

    Store &m_store;
    const QUuid m_listID;
    Follow m_follow;
    const bool m_isPopup;
    Defaults *m_defaults;
    CompletionSound *m_sound;
    ReducedMotion *m_motion;
    TaskAppearance *m_appearance;

    CheckboxClicks m_checkbox;
    bool m_renaming = false;
    std::optional<Field> m_focus;
    bool m_shown = false;
    bool m_pendingTitle = false;

    QStackedLayout *m_pages;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QWidget *m_unavailable;
    QWidget *m_headerSlot;
    QPointer<QWidget> m_header;
    QHash<int, QPointer<QWidget>> m_fieldWidgets;

    QWidget *m_composerRow;
    SymbolButton *m_addButton;
    TaskField *m_composer;
    SymbolButton *m_returnButton;

    QAction *m_moreAction = nullptr;
    QMenu *m_moreMenu = nullptr;
    QAction *m_moreDivider = nullptr;

    QHash<QUuid, TaskRow *> m_rows; // built, by item id
    QList<TaskRow *> m_spare; // hidden, for reuse
    QList<QUuid> m_above;
    QList<QUuid> m_below;
    // Above, the composer (null id), below; the top of each, then the end.
    QList<QUuid> m_sequence;
    QList<int> m_tops;
    QHash<QUuid, qsizetype> m_placeIndex; // into m_sequence
    QHash<QUuid, qsizetype> m_index; // into m_shownItems
    struct Measure {
        int height;
        QString text;
        bool placeholder;
    };
    QHash<QUuid, Measure> m_measures; // at m_measuredWidth
    int m_measuredWidth = -1;
    bool m_placing = false;
    // The first row in view and how far the view's top is into it, at the scroll value
    // last placed: rows above that take their real heights do not move the view.
    QUuid m_anchor;
    int m_anchorOffset = 0;
    int m_anchorValue = -1;
    bool m_chainDirty = false;
    // Where each moving row started, and how far the move has come (0 to 1).
    QHash<QUuid, int> m_moveFrom;
    double m_moveProgress = 1;
    QList<bool> m_openFlags;
    qsizetype m_count = -1;
    // The items the rows last showed (held, so that an edit detaches them) and how they sank.
    QList<TodoItem> m_shownItems;
    bool m_shownSink = false;
    bool m_itemsShown = false;
    QPointer<QObject> m_animation;
};
