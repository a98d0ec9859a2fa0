/*
 * Shows one list of the store as a scrolling page: a header slot, task rows and a composer for new
 * tasks, or a notice when the list cannot be found. Store edits and appearance changes lead to
 * render(), which hands changed items to renderRows(); that works out the drawn order, and place()
 * then measures, builds, recycles and positions the rows by hand. Rows exist as widgets near the
 * view, so code here must expect an item without a row. The null id stands for the composer
 * wherever ids are kept in drawn order. Focus is tracked as a Field through syncFocus(), whichever
 * widget holds the keys.
 */
#include "editor.h"

#include "click_tracker.h"
#include "completion_sound.h"
#include "defaults.h"
#include "finished_last.h"
#include "look.h"
#include "reduced_motion.h"
#include "slim_scroller.h"
#include "store.h"
#include "symbols.h"
#include "task_appearance.h"
#include "task_field.h"
#include "task_row.h"
#include "unchanged.h"
#include "undo_commands.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Rows reach this far beyond the text column on either side, for their tint.
constexpr int rowOverhang = 6;
// The content's margins around header, rows and composer.
constexpr int sideMargin = 22 - rowOverhang;
constexpr int topMargin = 18;
constexpr int bottomMargin = 18;
// Rows hidden for reuse, at most.
constexpr qsizetype spareRows = 48;

// For a widget whose content wraps, the height follows from the width; for others the size hint is
// used and width has no effect.
int heightAt(const QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// Qt menus read a single ampersand as a mnemonic mark, so a list titled "R&D" is passed as "R&&D"
// to be shown as written.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction *addSymbolAction(QMenu *menu, const QString &text, const QString &symbol)
{
    QAction *action = menu->addAction(Symbols::icon(symbol), text);
    Symbols::mark(action, symbol);
    return action;
}

} // namespace

Editor::Editor(Store &store, QUuid listID, Follow follow, bool isPopup, QWidget *parent)
    : Editor(store, listID, std::move(follow), isPopup, Environment{}, parent)
{
}

// A null pointer in environment selects the shared object for that role, so a caller can replace
// just one of them. Members are initialised in the order of their declaration, and m_appearance
// dereferences m_defaults, so m_defaults has to be declared before it.
Editor::Editor(Store &store, QUuid listID, Follow follow, bool isPopup, const Environment &environment,
               QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_listID(listID)
    , m_follow(std::move(follow))
    , m_isPopup(isPopup)
    , m_defaults(environment.defaults ? environment.defaults : &Defaults::shared())
    , m_sound(environment.sound ? environment.sound : &CompletionSound::shared())
    , m_motion(environment.motion ? environment.motion : &ReducedMotion::shared())
    , m_appearance(new TaskAppearance(*m_defaults, this))
{
    setObjectName(QStringLiteral("editor"));
    m_pages = new QStackedLayout(this);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("editorScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Reading mode puts the keyboard focus on the scroll area itself, which needs a focus policy;
    // outside a popup setFocus() never targets the scroll area.
    m_scroll->setFocusPolicy(isPopup ? Qt::StrongFocus : Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("editorContent"));

    m_headerSlot = new QWidget(m_content);
    m_headerSlot->setObjectName(QStringLiteral("headerSlot"));
    auto *slotColumn = new QVBoxLayout(m_headerSlot);
    // With the slot placed at sideMargin, 22 - 6 = 16, this inset of 6 brings the header to 22, in
    // line with the text column. The composer row uses the same inset.
    slotColumn->setContentsMargins(rowOverhang, 0, rowOverhang, 0);
    slotColumn->setSpacing(0);

    // The composer: add button, field, and the return button while there is a draft.
    m_composerRow = new QWidget(m_content);
    m_composerRow->setObjectName(QStringLiteral("composer"));
    auto *line = new QHBoxLayout(m_composerRow);
    line->setContentsMargins(rowOverhang, 9, rowOverhang, 9);
    line->setSpacing(8);
    m_addButton = new SymbolButton(QStringLiteral("plus"), 18, 24, m_composerRow);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setColor(Color::kelvorBlue());
    m_addButton->setToolTip(QStringLiteral("Add task"));
    m_addButton->setAccessibleName(QStringLiteral("Add task"));
    // A task's own kind of field: it shows the line breaks it will store, Return adds,
    // Shift+Return or Alt+Return breaks the line as in the task rows.
    m_composer = new TaskField(m_composerRow);
    m_composer->setObjectName(QStringLiteral("composerField"));
    m_composer->setPrompt(QStringLiteral("Add a task"));
    m_returnButton = new SymbolButton(QStringLiteral("return"), 14, 24, m_composerRow);
    m_returnButton->setObjectName(QStringLiteral("returnButton"));
    m_returnButton->setColor(Color::system(SystemColor::secondaryLabel));
    m_returnButton->setToolTip(QStringLiteral("Add task"));
    m_returnButton->setAccessibleName(QStringLiteral("Add task"));
    line->addWidget(m_addButton);
    line->addWidget(m_composer, 1);
    line->addWidget(m_returnButton);
    connect(m_addButton, &QAbstractButton::clicked, this, &Editor::add);
    connect(m_returnButton, &QAbstractButton::clicked, this, &Editor::add);
    connect(m_composer, &TaskField::submitted, this, &Editor::add);
    // Covers typing. Where the code itself replaces the text or the text size changes, add() and
    // the appearance handler call updateComposer() directly.
    connect(m_composer, &TaskField::textEdited, this, [this] { updateComposer(); });
    // Qt has separate key codes for the main Return key and the keypad's Enter, so each gets a
    // shortcut. The context lets Ctrl with either key add the draft from anywhere inside the
    // editor, not just from the composer.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ControlModifier | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &Editor::add);
    }

    m_scroll->setWidget(m_content);
    // setWidget() fills the content's background: the host's paper shows through instead.
    m_content->setAutoFillBackground(false);
    slimScroller(m_content);

    // Shown when the list is not in the library.
    m_unavailable = new QWidget;
    m_unavailable->setObjectName(QStringLiteral("listUnavailable"));
    auto *blank = new QVBoxLayout(m_unavailable);
    blank->addStretch(1);
    auto *symbol = new SymbolView(QStringLiteral("checklist"), 36, m_unavailable);
    symbol->setColor(Color::system(SystemColor::secondaryLabel));
    auto *title = new QLabel(QStringLiteral("List unavailable"), m_unavailable);
    title->setObjectName(QStringLiteral("unavailableTitle"));
    title->setFont(Look::font(17, QFont::Bold));
    title->setTextFormat(Qt::PlainText);
    blank->addWidget(symbol, 0, Qt::AlignHCenter);
    blank->addSpacing(10);
    blank->addWidget(title, 0, Qt::AlignHCenter);
    blank->addStretch(1);

    m_pages->addWidget(m_scroll);
    m_pages->addWidget(m_unavailable);

    // Outside a popup there is no menu, which is why render() and addMoreActions() test the
    // pointers before using them.
    if (m_isPopup) {
        m_moreMenu = new QMenu(this);
        m_moreMenu->setObjectName(QStringLiteral("moreMenu"));
        m_moreAction = new QAction(Symbols::icon(QStringLiteral("ellipsis.circle")), QStringLiteral("More"), this);
        m_moreAction->setObjectName(QStringLiteral("moreAction"));
        Symbols::mark(m_moreAction, QStringLiteral("ellipsis.circle"));
        m_moreAction->setToolTip(QStringLiteral("More list actions"));
        m_moreAction->setMenu(m_moreMenu);
        connect(addSymbolAction(m_moreMenu, QStringLiteral("Add Task"), QStringLiteral("plus")), &QAction::triggered,
                this, [this] { setFocus(Field::newItem()); });
        connect(addSymbolAction(m_moreMenu, QStringLiteral("Rename List"), QStringLiteral("pencil")),
                &QAction::triggered, this, [this] { setRenaming(true); });
        // Kept so that addMoreActions() can insert the host's actions above the separator, leaving
        // "Delete List" last.
        m_moreDivider = m_moreMenu->addSeparator();
        QAction *remove = addSymbolAction(m_moreMenu, QStringLiteral("Delete List"), QStringLiteral("trash"));
        remove->setProperty("destructive", true);
        connect(remove, &QAction::triggered, this, [this] { m_store.deleteList(m_listID); });
    }

    // The rows show the list's own items alone.
    connect(&m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.touchesList(m_listID))
            render();
    });
    // Built rows are restyled in place, while spare rows are dropped so that none returns from
    // reuse with the former style. Cached heights were measured with the former appearance and
    // have to go before render() may ask for them. The sinking of finished items can change here
    // too; render() compares it with m_shownSink.
    connect(m_appearance, &TaskAppearance::changed, this, [this] {
        for (TaskRow *row : std::as_const(m_rows))
            row->restyle();
        qDeleteAll(m_spare);
        m_spare.clear();
        m_measures.clear();
        updateComposer();
        render();
    });
    // When reduced motion is turned on during a move, jumping to the end runs the animation's
    // finished handler, which puts the rows at their final places.
    connect(m_motion, &ReducedMotion::reducedChanged, this, [this](bool reduced) {
        if (auto *a = qobject_cast<QVariantAnimation *>(m_animation.data()); reduced && a)
            a->setCurrentTime(a->duration());
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Another window taking the keys leaves this window's place as it was.
        if (now && now->window() == window())
            syncFocus(now);
    });
    m_scroll->viewport()->installEventFilter(this);
    m_content->installEventFilter(this);
    // Scrolling has to build the rows that come within reach. place() also moves this scroll bar
    // itself; its m_placing guard ends the nested call at once.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });

    updateComposer();
    // Fills the row data before the first show. place() does nothing while the content is hidden,
    // so widgets for the rows come with showEvent().
    render();
}

Editor::~Editor() = default;

void Editor::follow(QUuid listID) const
{
    if (m_follow)
        m_follow(listID);
}

// Looks the list up anew at each call and returns null once it is gone. The pointer leads into the
// store's own data, so don't keep it across a store change: add() calls list() again after
// addItem().
const TodoList *Editor::list() const
{
    for (const Project &project : m_store.committed().projects) {
        if (const TodoList *list = findByID(project.lists, m_listID))
            return list;
    }
    return nullptr;
}

const Project *Editor::project() const
{
    for (const Project &project : m_store.committed().projects) {
        if (findByID(project.lists, m_listID))
            return &project;
    }
    return nullptr;
}

bool Editor::isUnavailable() const
{
    return m_pages->currentWidget() == m_unavailable;
}

bool Editor::reduceMotion() const
{
    return m_motion->reduced();
}

bool Editor::animating() const
{
    return !m_animation.isNull();
}

// The editor takes over the header: setting another one, or null, deletes the previous one.
// Passing the current header again must return early, or it would be deleted and then inserted.
void Editor::setHeader(QWidget *header)
{
    if (m_header == header)
        return;
    delete m_header;
    m_header = header;
    if (header) {
        m_headerSlot->layout()->addWidget(header);
        if (m_headerSlot->isVisible())
            header->show();
    }
}

// Registers the host's widget for a field. If setFocus() wanted the title before its widget
// existed, m_pendingTitle is set and the focus is given now; a null widget leaves the request
// waiting. The closing syncFocus() covers a widget that already had the focus when it was
// registered and so could not be recognised before.
void Editor::setFieldWidget(Field::Kind kind, QWidget *widget)
{
    m_fieldWidgets.insert(int(kind), widget);
    if (kind == Field::Kind::title && widget && m_pendingTitle) {
        m_pendingTitle = false;
        setFocus(Field::title());
    }
    syncFocus(window()->focusWidget());
}

// Emits on a real change alone. syncFocus() also calls this to end renaming as soon as the focus
// is on anything but the title.
void Editor::setRenaming(bool renaming)
{
    if (m_renaming == renaming)
        return;
    m_renaming = renaming;
    Q_EMIT renamingChanged(renaming);
}

void Editor::addMoreActions(const QList<QAction *> &actions)
{
    if (m_moreMenu)
        m_moreMenu->insertActions(m_moreDivider, actions);
}

QString Editor::draft() const
{
    return m_composer->text();
}

// Moves the keyboard focus to a field, or out of the editor for no field. A field without a
// target, such as reading mode outside a popup or an item that is not shown, also ends with the
// editor's focus cleared.
void Editor::setFocus(const std::optional<Field> &field)
{
    QWidget *target = nullptr;
    if (field) {
        switch (field->kind) {
        case Field::Kind::item:
            if (!m_rows.contains(field->id)) {
                // Scroll the row into view, which builds it.
                const qsizetype at = m_placeIndex.value(field->id, -1);
                // m_tops has one more entry than the sequence once place() has run and is empty
                // before that, so this check also keeps a request made before the first placing
                // from reading past the end.
                if (at >= 0 && at + 1 < m_tops.size()) {
                    // The scroll area updates its scroll range on a layout request. Sending one
                    // now, rather than waiting for the posted one, keeps setValue() from clamping
                    // to an outdated range.
                    QEvent request(QEvent::LayoutRequest);
                    QCoreApplication::sendEvent(m_scroll, &request);
                    m_scroll->verticalScrollBar()->setValue(m_tops[at]);
                    place();
                }
            }
            if (TaskRow *row = m_rows.value(field->id); row && row->field()) {
                target = row->field();
                m_scroll->ensureWidgetVisible(row, 0, 0);
            }
            break;
        case Field::Kind::reading:
            if (m_isPopup)
                target = m_scroll;
            break;
        case Field::Kind::title:
        case Field::Kind::note:
            target = m_fieldWidgets.value(int(field->kind));
            // The widget may not exist yet, so the host is asked for it through fieldRequested().
            // The wish is remembered for the title alone; setFieldWidget() fulfils it.
            if (!target) {
                if (field->kind == Field::Kind::title)
                    m_pendingTitle = true;
                Q_EMIT fieldRequested(*field);
            }
            break;
        case Field::Kind::newItem:
            target = m_composer;
            break;
        }
    }
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
    } else if (QWidget *focused = window()->focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // In a window that is not active, the focus widget changes without QApplication::focusChanged
    // being emitted, so m_focus is brought up to date here as well. If the signal did come, this
    // second call finds the same field and returns.
    syncFocus(window()->focusWidget());
}

// Host widgets are tested first, with their children, then the composer, then the row around the
// widget. Inside a row just the text field counts: a focused checkbox or menu button gives no
// field at all, not reading mode.
std::optional<Editor::Field> Editor::fieldOf(QWidget *widget) const
{
    if (!widget || !isAncestorOf(widget))
        return std::nullopt;
    for (auto it = m_fieldWidgets.begin(); it != m_fieldWidgets.end(); ++it) {
        if (it.value() && (it.value() == widget || it.value()->isAncestorOf(widget)))
            return Field{Field::Kind(it.key()), {}};
    }
    if (widget == m_composer)
        return Field::newItem();
    for (QWidget *w = widget; w && w != m_content; w = w->parentWidget()) {
        if (auto *row = qobject_cast<TaskRow *>(w)) {
            if (row->field() && (row->field() == widget || row->field()->isAncestorOf(widget)))
                return Field::item(row->id());
            return std::nullopt;
        }
    }
    if (widget == m_scroll || widget == m_scroll->viewport() || widget == m_content)
        return Field::reading();
    return std::nullopt;
}

// The place where m_focus changes. It is set before the calls below, so whatever they set off
// already sees the new field, and a repeated call for the same field stops at the comparison.
// Leaving a field also closes the store's current text edit, so the next typing starts a new one.
void Editor::syncFocus(QWidget *focused)
{
    const std::optional<Field> field = fieldOf(focused);
    if (field == m_focus)
        return;
    const std::optional<Field> old = m_focus;
    m_focus = field;
    m_store.finishTextEdit();
    if (!field || field->kind != Field::Kind::title)
        setRenaming(false);
    // Both the row left and the row entered are refreshed. Either may be missing from m_rows, for
    // instance when its item has just been removed.
    for (const std::optional<Field> &f : {old, field}) {
        if (f && f->kind == Field::Kind::item) {
            if (TaskRow *row = m_rows.value(f->id))
                row->refreshStrike();
        }
    }
    if (field == Field::newItem())
        scrollComposerIntoView();
    Q_EMIT focusChanged(field);
}

// Placing is repeated at each show because place() skips hidden content. The starting focus is
// chosen once: a popup opens in reading mode, and elsewhere a list with neither title nor items
// starts in its title, while other lists leave the focus alone.
void Editor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    place();
    if (m_shown)
        return;
    m_shown = true;
    const TodoList *l = list();
    if (m_isPopup)
        setFocus(Field::reading());
    else if (l && l->title.isEmpty() && l->items.isEmpty())
        setFocus(Field::title());
}

// The filter observes and consumes nothing itself, so the clicked viewport and the resized widgets
// still handle their events.
bool Editor::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the empty page in a list's own window enters reading mode.
    if (watched == m_scroll->viewport() && event->type() == QEvent::MouseButtonPress && m_isPopup)
        setFocus(Field::reading());
    // A row's height settling, the width changing or the page growing: place again.
    if ((watched == m_content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        || (watched == m_scroll->viewport() && event->type() == QEvent::Resize))
        place();
    return QWidget::eventFilter(watched, event);
}

// Stores the draft without surrounding white space. Success is judged by looking for the new id in
// the list, and the draft is cleared only then. A draft of blanks adds nothing, yet the focus
// still goes to the composer, so the plus button also serves to start typing.
void Editor::add()
{
    const QString text = m_composer->text().trimmed();
    if (!text.isEmpty()) {
        const QUuid id = m_store.addItem(m_listID, text);
        // A refused save adds nothing: the draft and its typing stay.
        const TodoList *l = list();
        if (l && findByID(l->items, id)) {
            m_composer->setText(QString());
            updateComposer();
            UndoCommands::clearTyping();
        }
    }
    setFocus(Field::newItem());
}

void Editor::updateComposer()
{
    // Judged on the untrimmed text, unlike add(): a single blank already counts as a draft for the
    // buttons.
    const bool empty = m_composer->text().isEmpty();
    m_addButton->setSymbol(empty ? QStringLiteral("plus") : QStringLiteral("plus.circle.fill"));
    m_returnButton->setVisible(!empty);
    m_composer->setSize(m_appearance->size());
}

// Chooses between the list and the notice, and emits rendered() in both cases, even when no row
// had to change.
void Editor::render()
{
    const TodoList *l = list();
    if (!l) {
        m_pages->setCurrentWidget(m_unavailable);
        if (m_moreAction)
            m_moreAction->setVisible(false);
        // Makes the next render with a list go through renderRows() even if its items equal the
        // ones shown last; meanwhile place() does nothing.
        m_itemsShown = false;
        Q_EMIT rendered();
        return;
    }
    if (m_moreAction)
        m_moreAction->setVisible(true);
    // The rows follow the items alone: while those are the ones shown, in the same
    // order, nothing is to update or move.
    if (!m_itemsShown || m_shownSink != m_appearance->sinkFinished()
        || !Unchanged::records(l->items, m_shownItems))
        renderRows(*l);
    // place() returns early while the notice is the current page, so the call made from
    // renderRows() had no effect and is repeated after the switch.
    if (m_pages->currentWidget() != m_scroll) {
        m_pages->setCurrentWidget(m_scroll);
        place();
    }
    Q_EMIT rendered();
}

// Brings rows and drawn order in line with the list. If the order cannot have changed, just the
// changed items are handed to their built rows. Otherwise the index, the order and the composer's
// position are worked out anew, rows that no longer fit are recycled, and the move is animated
// where allowed.
void Editor::renderRows(const TodoList &list)
{
    const bool sink = m_appearance->sinkFinished();
    if (m_itemsShown && sink == m_shownSink && sameOrder(list.items, m_shownItems)) {
        // Every row stays where it is: only those whose item changed are updated.
        for (qsizetype i = 0; i < list.items.size(); ++i) {
            const TodoItem &item = list.items[i];
            if (!Unchanged::item(item, m_shownItems.at(i))) {
                if (TaskRow *row = m_rows.value(item.id))
                    row->update(item);
            }
        }
        // Replaced after the loop, which still compares with the old items. Items without a row
        // need no update: build() reads this list when they come within reach, and heightOf()
        // notices a changed text.
        m_shownItems = list.items;
        place();
        return;
    }
    m_shownItems = list.items;
    m_shownSink = sink;
    m_itemsShown = true;
    // Maps an id to its position in m_shownItems, which is the list's order. m_placeIndex holds
    // the drawn order, which differs when finished items sink.
    m_index.clear();
    m_index.reserve(list.items.size());
    for (qsizetype i = 0; i < list.items.size(); ++i)
        m_index.insert(list.items[i].id, i);
    const QList<TodoItem> ordered = sink ? finishedLast(list.items) : list.items;
    // The composer goes before the first item that is not open. If the sorted items are A and C,
    // open, then B, finished, split is 2 and B is drawn below the composer. Without sinking, or
    // with nothing finished, it stays at the end.
    qsizetype split = ordered.size();
    if (sink) {
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            if (!isOpen(ordered[i])) {
                split = i;
                break;
            }
        }
    }
    QList<QUuid> order;
    order.reserve(ordered.size());
    for (const TodoItem &item : ordered)
        order.append(item.id);

    // Built rows follow their items; a row whose item left (or changed kind) goes back for reuse.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const TodoItem *item = shownItem(it.key());
        if (item && item->movedTo.has_value() == it.value()->isPlaceholder()) {
            it.value()->update(*item);
            ++it;
            continue;
        }
        // The row leaves m_rows before recycle() takes it; otherwise the map would still offer a
        // hidden spare row as the item's own.
        TaskRow *row = it.value();
        it = m_rows.erase(it);
        recycle(row);
    }

    QList<bool> flags;
    flags.reserve(list.items.size());
    for (const TodoItem &item : list.items)
        flags.append(isOpen(item));
    // The open flags are compared in list order. Finishing a task or adding one changes them and
    // animates; swapping two open tasks leaves them equal and the rows jump. Flags that were
    // empty, as after showing an empty list, never animate.
    const bool animate = !m_openFlags.isEmpty() && flags != m_openFlags && !reduceMotion() && isVisible();
    QHash<QUuid, int> before; // where rows are drawn now; the composer under the null id
    // Positions have to be read before applyOrder() and place() move anything. During a running
    // move y() is the point on the way, so a new move continues from there.
    if (animate) {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (it.value()->isVisible())
                before.insert(it.key(), it.value()->y());
        }
        before.insert(QUuid(), m_composerRow->y());
    }
    applyOrder(order, split);
    if (animate)
        animateMoves(before);
    else
        place();
    m_openFlags = flags;

    const qsizetype count = list.items.size();
    // A task that arrived while the composer has the focus pushes the composer down, so it is
    // brought back into view. A negative m_count means there is no earlier count to compare with.
    if (m_count >= 0 && count > m_count && m_focus == Field::newItem())
        scrollComposerIntoView();
    m_count = count;
}

bool Editor::sameOrder(const QList<TodoItem> &items, const QList<TodoItem> &before)
{
    // The order the rows take follows from these alone.
    if (items.size() != before.size())
        return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TodoItem &a = items[i];
        const TodoItem &b = before[i];
        if (a.id != b.id || isOpen(a) != isOpen(b) || a.completedAt != b.completedAt || a.closedAt != b.closedAt)
            return false;
    }
    return true;
}

// Joins the two parts around the null id of the composer. With five items and a split of 3 the
// sequence has six entries and the composer is at 3. A new order also means a new Tab order, hence
// the flag that place() acts on.
void Editor::applyOrder(const QList<QUuid> &order, qsizetype split)
{
    m_above = order.first(split);
    m_below = order.sliced(split);
    m_sequence = m_above;
    m_sequence.append(QUuid());
    m_sequence.append(m_below);
    m_placeIndex.clear();
    m_placeIndex.reserve(m_sequence.size());
    for (qsizetype i = 0; i < m_sequence.size(); ++i)
        m_placeIndex.insert(m_sequence[i], i);
    m_chainDirty = true;
}

// Returns null for an unknown id, including the composer's null id. The pointer is valid until
// m_shownItems is next replaced.
const TodoItem *Editor::shownItem(const QUuid &id) const
{
    const qsizetype at = m_index.value(id, -1);
    return at >= 0 && at < m_shownItems.size() ? &m_shownItems[at] : nullptr;
}

// A built row answers for itself, and its height is stored for the time after it is recycled.
// Without a row, the stored height is used if text and kind still match, else the item is measured
// without a widget. The width is not part of the stored entry, so place() clears the cache
// whenever it changes.
int Editor::heightOf(const QUuid &id, int width)
{
    const TodoItem *item = shownItem(id);
    if (!item)
        return 0;
    if (const TaskRow *row = m_rows.value(id)) {
        const int height = row->heightAt(width);
        m_measures.insert(id, {height, item->text, item->movedTo.has_value()});
        return height;
    }
    auto it = m_measures.find(id);
    if (it != m_measures.end() && it->placeholder == item->movedTo.has_value() && it->text == item->text)
        return it->height;
    const int height = TaskRow::measure(*item, width, *m_appearance);
    m_measures.insert(id, {height, item->text, item->movedTo.has_value()});
    return height;
}

// Prefers a spare row of the same kind, since a placeholder row cannot stand in for a task row,
// and takes the one recycled last. The caller makes sure that the item has no row yet.
TaskRow *Editor::build(const TodoItem &item)
{
    TaskRow *row = nullptr;
    for (qsizetype i = m_spare.size() - 1; i >= 0; --i) {
        if (m_spare[i]->isPlaceholder() == item.movedTo.has_value()) {
            row = m_spare.takeAt(i);
            row->bind(item);
            break;
        }
    }
    if (!row)
        row = new TaskRow(*this, item, m_content);
    m_rows.insert(item.id, row);
    row->show();
    m_chainDirty = true;
    return row;
}

// The caller has already taken the row out of m_rows. Beyond the limit the row is deleted later
// rather than at once, as code further up the stack may still be using it.
void Editor::recycle(TaskRow *row)
{
    row->hide();
    if (m_spare.size() < spareRows)
        m_spare.append(row);
    else
        row->deleteLater();
    m_chainDirty = true;
}

// Lays out the whole page by hand: tops of all entries from measured heights, then widgets for
// those near the view, then geometry. It needs visible content and shown items, and returns
// otherwise. Setting geometry, minimum height or scroll value below triggers events that call
// place() again; m_placing stops those nested calls.
void Editor::place()
{
    if (m_placing || !m_itemsShown || m_pages->currentWidget() == m_unavailable || !m_content->isVisible())
        return;
    QScopedValueRollback<bool> guard(m_placing, true);
    const int width = std::max(0, m_content->width() - 2 * sideMargin);
    if (width != m_measuredWidth) {
        m_measures.clear();
        m_measuredWidth = width;
    }
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int page = std::max(1, m_scroll->viewport()->height());
    // The anchor is the entry that was at the top of the view after the last placing. It holds
    // only if the scroll value is still the same: after scrolling, the new position wins. At value
    // 0 the page simply stays at its top, and the composer's null id never serves as an anchor.
    const bool anchored = !m_anchor.isNull() && m_anchorValue == bar->value() && bar->value() > 0;
    const std::optional<QUuid> focused =
        m_focus && m_focus->kind == Field::Kind::item ? std::optional<QUuid>(m_focus->id) : std::nullopt;
    int end = 0;
    // Building or resizing a row can show a height other than the measured one, which moves
    // everything below it. Three passes at most let this settle without risking an endless loop;
    // the loop ends sooner when all heights agree.
    for (int pass = 0; pass < 3; ++pass) {
        int y = topMargin;
        const int header = heightAt(m_headerSlot, width);
        if (m_headerSlot->geometry() != QRect(sideMargin, y, width, header))
            m_headerSlot->setGeometry(sideMargin, y, width, header);
        y += header;
        // One entry more than the sequence: the last is the bottom edge, so entry i is m_tops[i +
        // 1] - m_tops[i] high. With a header of 40, a row of 30 and a composer of 50 the tops are
        // 58, 88 and 138, and the page ends at 138 + 18 = 156.
        m_tops.resize(m_sequence.size() + 1);
        for (qsizetype i = 0; i < m_sequence.size(); ++i) {
            m_tops[i] = y;
            y += m_sequence[i].isNull() ? m_composerRow->sizeHint().height() : heightOf(m_sequence[i], width);
        }
        m_tops.last() = y;
        end = y + bottomMargin;
        // Say the anchor's top was 500 at a scroll value of 520, so the offset is 20. If rows
        // above grow by 24, its top becomes 524 and the scroll value 544, and the row stays where
        // the user saw it.
        if (const qsizetype at = m_placeIndex.value(m_anchor, -1); anchored && at >= 0) {
            // Heights above the view changed: keep its first row where it was drawn.
            const int value = m_tops[at] + m_anchorOffset;
            if (value != bar->value()) {
                // The content has to be tall enough and the scroll area told of it before
                // setValue(), which clamps to the current range. The height is just raised here;
                // the final value is set after the passes.
                if (m_content->minimumHeight() < end)
                    m_content->setMinimumHeight(end);
                QEvent request(QEvent::LayoutRequest);
                QCoreApplication::sendEvent(m_scroll, &request);
                bar->setValue(value);
            }
        }
        // The rows in view and a page either side of it are built.
        const int reachTop = bar->value() - page;
        // With a page of 600 and a scroll value of 1000 the reach runs from 400 to 2200.
        const int reachBottom = bar->value() + 2 * page;

        // Build what is within reach; give back what is out of it, save the focused row and moving ones.
        const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, reachTop);
        // The search finds the first top below the reach's start, so the entry before it is the
        // one crossing that edge. The bottom edge in m_tops is left out of the search, and the
        // maximum covers a reach that starts above the first entry.
        const qsizetype from = std::max<qsizetype>(0, (first - m_tops.cbegin()) - 1);
        for (qsizetype i = from; i < m_sequence.size() && m_tops[i] < reachBottom; ++i) {
            const QUuid &id = m_sequence[i];
            if (!id.isNull() && !m_rows.contains(id)) {
                if (const TodoItem *item = shownItem(id))
                    build(*item);
            }
        }
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            const qsizetype at = m_placeIndex.value(it.key(), -1);
            const bool inReach = at >= 0 && m_tops[at + 1] > reachTop && m_tops[at] < reachBottom;
            const auto start = m_moveFrom.constFind(it.key());
            // A row that leaves the reach by its move stays built while its starting point is near
            // the view, so it can be seen sliding away. Once the move ends m_moveFrom is empty and
            // the next placing recycles it.
            const bool moving = start != m_moveFrom.cend() && *start < reachBottom && *start > reachTop - page;
            // Recycling hides a row, which would take the keyboard focus from its field, so the
            // focused row survives any scrolling.
            if (inReach || moving || it.key() == focused) {
                ++it;
                continue;
            }
            TaskRow *row = it.value();
            it = m_rows.erase(it);
            recycle(row);
        }

        // Every built row and the composer at its place, or on its way there.
        bool settled = true;
        auto drawn = [this](const QUuid &id, int target) {
            const auto start = m_moveFrom.constFind(id);
            // Entries without a starting point, such as rows built during the move, go straight to
            // their place. Otherwise a start of 100, a target of 200 and a progress of 0.25 give
            // 125.
            if (start == m_moveFrom.cend() || m_moveProgress >= 1)
                return target;
            return *start + int(std::lround((target - *start) * m_moveProgress));
        };
        for (qsizetype i = 0; i < m_sequence.size(); ++i) {
            const QUuid &id = m_sequence[i];
            QWidget *widget = id.isNull() ? m_composerRow : static_cast<QWidget *>(m_rows.value(id));
            if (!widget)
                continue;
            const int height = m_tops[i + 1] - m_tops[i];
            const QRect rect(sideMargin, drawn(id, m_tops[i]), width, height);
            if (widget->geometry() != rect)
                widget->setGeometry(rect);
            // Applies the row's inner layout now instead of at a later event, so the height check
            // that follows sees fields at their new width.
            if (widget->layout())
                widget->layout()->activate();
            // A field that wrapped anew at this width changes the row's height: place again.
            if (heightAt(widget, width) != height)
                settled = false;
        }
        if (settled)
            break;
    }
    // The rows are positioned without a layout, so this minimum height is what gives the scroll
    // area its range.
    if (m_content->minimumHeight() != end)
        m_content->setMinimumHeight(end);
    // Remembers the entry at the top edge of the view, how far it is scrolled past its own top,
    // and the scroll value this holds for, as the anchor of the next placing.
    const auto top = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, bar->value());
    const qsizetype first = std::max<qsizetype>(0, (top - m_tops.cbegin()) - 1);
    m_anchor = first < m_sequence.size() ? m_sequence[first] : QUuid();
    m_anchorOffset = first < m_sequence.size() ? bar->value() - m_tops[first] : 0;
    m_anchorValue = bar->value();
    if (m_chainDirty)
        chainFocus();
}

// The final place of an item, or of the composer for the null id, even while a move still draws it
// elsewhere. The rectangle is invalid for an unknown id or before the first placing.
QRect Editor::placeOf(const QUuid &id) const
{
    const qsizetype at = m_placeIndex.value(id, -1);
    if (at < 0 || at + 1 >= m_tops.size())
        return {};
    return QRect(sideMargin, m_tops[at], m_measuredWidth, m_tops[at + 1] - m_tops[at]);
}

// Relinks the chain from the header slot onward. Items without a built row are skipped, as are
// null widgets; build() and recycle() set the flag again, so the chain follows the rows as they
// come and go.
void Editor::chainFocus()
{
    m_chainDirty = false;
    // Tab walks the rows in the order they are drawn, whichever widgets they reuse.
    QWidget *previous = m_headerSlot;
    auto link = [&previous](QWidget *widget) {
        if (!widget)
            return;
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    };
    for (const QUuid &id : std::as_const(m_sequence)) {
        if (id.isNull()) {
            link(m_addButton);
            link(m_composer);
            link(m_returnButton);
        } else if (TaskRow *row = m_rows.value(id)) {
            link(row->checkbox());
            link(row->field());
            link(row->link());
            link(row->menuButton());
        }
    }
}

// Has the plain function form that QEasingCurve takes for a custom curve. The damping must lie
// below 1, since the formula divides by the damped frequency. At t = 0 the result is 1 - 1 = 0;
// dividing by the value at the end of the duration makes t = 1 give exactly 1, though the spring
// itself would not have come fully to rest.
double Editor::springProgress(double t)
{
    // A damped spring's step response over moveMilliseconds, scaled to end at exactly 1.
    const double omega = 2 * M_PI / springResponse;
    const double zeta = springDamping;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    auto x = [&](double seconds) {
        return 1 - std::exp(-zeta * omega * seconds)
                       * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
    };
    const double end = x(moveMilliseconds / 1000.0);
    return x(std::clamp(t, 0.0, 1.0) * moveMilliseconds / 1000.0) / end;
}

// Expects the new order to be applied already and before to hold the drawn positions from ahead of
// it. Deleting a running animation does not emit finished, so its handler cannot clear the new
// starting points.
void Editor::animateMoves(const QHash<QUuid, int> &before)
{
    // A move under way starts again from where its rows are drawn now.
    delete m_animation.data();
    m_moveFrom = before;
    m_moveProgress = 0;
    // With progress 0 this works out the new targets but draws the rows at their old positions.
    // The loop below then compares targets with starts; if no entry moves, the state is reset and
    // no animation starts.
    place();
    bool moves = false;
    for (auto it = m_moveFrom.cbegin(); it != m_moveFrom.cend() && !moves; ++it)
        moves = placeOf(it.key()).isValid() && placeOf(it.key()).top() != it.value();
    if (!moves) {
        m_moveFrom.clear();
        m_moveProgress = 1;
        place();
        return;
    }
    QEasingCurve curve;
    curve.setCustomType(&Editor::springProgress);
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(moveMilliseconds);
    animation->setEasingCurve(curve);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Each frame places the rows again, so a height that settles mid-move moves the end too.
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_moveProgress = value.toDouble();
        place();
    });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        m_moveFrom.clear();
        m_moveProgress = 1;
        place();
    });
    m_animation = animation;
    // The animation deletes itself when it stops, and animating() tells from m_animation whether
    // one is left.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Aligns the composer's lower edge with the lower edge of the view, as far as the scroll range
// allows.
void Editor::scrollComposerIntoView()
{
    auto align = [this] {
        // The second, delayed run may come after the list has been deleted.
        if (!list())
            return;
        place();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &request);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // QRect::bottom() is top + height - 1, hence the added 1. A composer at 500 with a height
        // of 42 ends at 542, so a view 400 high scrolls to 142.
        const int bottom = placeOf(QUuid()).bottom() + 1;
        bar->setValue(std::clamp(bottom - m_scroll->viewport()->height(), bar->minimum(), bar->maximum()));
    };
    align();
    // Fields settle their heights once laid out; align again after them.
    QTimer::singleShot(0, this, align);
}

// Fills a row's menu. The handlers capture copies of the ids rather than the item, which may have
// been replaced or removed by the time an action is triggered. For a moved item, which is just a
// link, the menu offers opening the destination or removing the link and nothing else.
void Editor::actions(QMenu *menu, const TodoItem &item)
{
    const QUuid id = item.id;
    if (item.movedTo) {
        const QUuid destination = *item.movedTo;
        connect(menu->addAction(QStringLiteral("Open Destination List")), &QAction::triggered, this,
                [this, destination] { follow(destination); });
        QAction *remove = menu->addAction(QStringLiteral("Remove Link"));
        remove->setProperty("destructive", true);
        connect(remove, &QAction::triggered, this, [this, id] { m_store.deleteItem(id); });
        return;
    }
    QMenu *move = menu->addMenu(QStringLiteral("Move to List"));
    move->setObjectName(QStringLiteral("moveToList"));
    if (const Project *p = project()) {
        for (const TodoList &other : p->lists) {
            if (other.id == m_listID)
                continue;
            const QUuid to = other.id;
            const QString title = other.title.isEmpty() ? QStringLiteral("Untitled List") : menuText(other.title);
            connect(move->addAction(title), &QAction::triggered, this, [this, id, to] { m_store.move(id, to); });
        }
    }
    // Without another list in the project, or without the project itself, the submenu is empty and
    // is greyed out rather than opened.
    move->menuAction()->setEnabled(!move->isEmpty());
    connect(menu->addAction(QStringLiteral("Move to Ideas")), &QAction::triggered, this,
            [this, id] { m_store.moveToIdeas(id); });
    connect(menu->addAction(item.isRejected ? QStringLiteral("Restore Task") : QStringLiteral("Reject Task")),
            &QAction::triggered, this, [this, id] { m_store.toggleRejected(id); });
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("Delete Task"));
    remove->setProperty("destructive", true);
    connect(remove, &QAction::triggered, this, [this, id] { m_store.deleteItem(id); });
}

// Takes the item by value, because toggling it in the store can make render() replace the shown
// items, while the old state is still needed for the sound. Clicks that the tracker does not
// accept change nothing. On a rejected task the click takes back the rejection and leaves
// completion alone.
void Editor::checkboxClicked(TodoItem shown)
{
    if (!m_checkbox.accepts(shown.id, ClickTracker::currentEvent(), m_appearance->sinkFinished()))
        return;
    if (shown.isRejected) {
        m_store.toggleRejected(shown.id);
        return;
    }
    m_store.toggleItem(shown.id);
    // shown still holds the state before the click, so the sound belongs to a task being finished,
    // not to one being reopened.
    if (m_defaults->boolean(QStringLiteral("completionSound")) && !shown.isDone)
        m_sound->play();
}
