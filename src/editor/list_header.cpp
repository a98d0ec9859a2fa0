/*
 * Shows and edits one list's title, progress, deadline and note. User input goes straight to the
 * store under the list's id; the store's edited signal then leads to refresh(), which looks the
 * list up again and brings the widgets in line with it. A snapshot of the list, day and zone last
 * shown lets refresh() skip work that would change nothing. The note card exists just while the
 * list has a note, so code that needs its field must wait for the card or follow noteFieldChanged.
 * Renaming state is mirrored between header and editor through a pair of signals.
 */
#include "list_header.h"

#include "alert.h"
#include "colors.h"
#include "date_text.h"
#include "deadline_popover.h"
#include "editor.h"
#include "look.h"
#include "note_card.h"
#include "note_text.h"
#include "plain_button.h"
#include "progress_ring.h"
#include "store.h"
#include "symbols.h"
#include "task_field.h"
#include "text.h"
#include "unchanged.h"

#include <QAction>
#include <QDateTime>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include "elided_label.h"
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double calloutPixels = 12;
constexpr double bodyPixels = 13;
constexpr double title3Pixels = 15;

// Lists are held inside projects, so each project is searched in turn and the first match wins.
// The methods below look the list up afresh instead of keeping the pointer, because a store change
// may replace what it points to.
const TodoList *findList(const Store::Library &library, const QUuid &id)
{
    for (const Project &project : library.projects) {
        if (const TodoList *list = findByID(project.lists, id))
            return list;
    }
    return nullptr;
}

// A focus change that moves the keys to another place, not to a menu or window.
bool movesFocus(const QFocusEvent *event)
{
    // Without this test, opening the field's context menu or switching to another window would end
    // a rename halfway.
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

ListHeader::ListHeader(Store &store, QUuid listID, bool isPopup, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_listID(listID)
    , m_isPopup(isPopup)
    , m_column(new QVBoxLayout(this))
    , m_titleStack(new QStackedLayout)
    , m_titleField(new ElidedLineEdit(this))
    , m_ring(new ProgressRing(this))
    , m_progress(new QLabel(this))
    , m_deadlineButton(new PlainButton(QStringLiteral("calendar"), QString(), this))
    , m_noteButton(new PlainButton(this))
    , m_cardSlot(new QWidget(this))
    , m_popover(new DeadlinePopover(this))
    , m_renameAction(new QAction(Symbols::icon(QStringLiteral("pencil")), QStringLiteral("Rename List"), this))
    , m_noteAction(new QAction(Symbols::icon(QStringLiteral("note.text")), QStringLiteral("Add Note"), this))
    , m_deadlineAction(new QAction(Symbols::icon(QStringLiteral("calendar")), QStringLiteral("Add Deadline…"), this))
{
    setObjectName(QStringLiteral("listHeader"));
    m_deadlineDraft = store.now();
    const QFont titleFont = Look::font(isPopup ? 21 : 25, QFont::Bold);
    const DynamicColor secondary = Color::system(SystemColor::secondaryLabel);

    // Title row: the title, then the progress group.
    m_titleField->setObjectName(QStringLiteral("listTitle"));
    m_titleField->setFrame(false);
    m_titleField->setFont(titleFont);
    m_titleField->setPlaceholderText(QStringLiteral("Untitled List"));
    m_titleField->setAccessibleName(QStringLiteral("List title"));
    m_titleField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_titleField->setTextMargins(0, 0, 0, 0);
    {
        // A transparent base lets the header's background show through, so the title reads as text
        // and not as an input box.
        QPalette p = m_titleField->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        m_titleField->setPalette(p);
    }
    m_titleField->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText(), so the rewriting of the title
    // in refresh() does not come back as a rename.
    connect(m_titleField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_store.renameList(m_listID, text); });
    connect(m_titleField, &QLineEdit::returnPressed, this, &ListHeader::submitTitle);
    m_titleStack->setContentsMargins(0, 0, 0, 0);
    m_titleStack->addWidget(m_titleField);
    // In the main window m_titleButton stays null and the stack holds the field alone. Code that
    // uses the button must test for null.
    if (isPopup) {
        m_titleButton = new PlainButton(this);
        m_titleButton->setObjectName(QStringLiteral("listTitleButton"));
        m_titleButton->setFont(titleFont);
        m_titleButton->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_titleButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_titleButton->setToolTip(QStringLiteral("Rename list"));
        connect(m_titleButton, &PlainButton::clicked, this, [this] { setRenaming(true); });
        m_titleStack->addWidget(m_titleButton);
    }

    m_ring->setObjectName(QStringLiteral("progressRing"));
    m_progress->setObjectName(QStringLiteral("progressText"));
    m_progress->setFont(Look::font(calloutPixels));
    m_progress->setTextFormat(Qt::PlainText);
    Look::setForeground(m_progress, secondary);
    auto *progressGroup = new QHBoxLayout;
    progressGroup->setSpacing(6);
    progressGroup->addWidget(m_ring, 0, Qt::AlignVCenter);
    progressGroup->addWidget(m_progress, 0, Qt::AlignVCenter);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addLayout(m_titleStack, 1);
    titleRow->addLayout(progressGroup, 0);

    // Deadline and note buttons.
    m_deadlineButton->setObjectName(QStringLiteral("deadlineButton"));
    m_deadlineButton->setFont(Look::font(bodyPixels));
    m_deadlineButton->setSpacing(5);
    connect(m_deadlineButton, &PlainButton::clicked, this, &ListHeader::showDeadline);
    m_noteButton->setObjectName(QStringLiteral("noteButton"));
    m_noteButton->setFrame(QSize(24, 24));
    m_noteButton->setSymbolSide(Symbols::side(title3Pixels));
    m_noteButton->setForeground(secondary);
    connect(m_noteButton, &PlainButton::clicked, this, &ListHeader::editNote);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(12);
    buttonRow->addWidget(m_deadlineButton);
    buttonRow->addWidget(m_noteButton);
    buttonRow->addStretch(1);

    m_column->setContentsMargins(0, 0, 0, bottomPadding);
    m_column->setSpacing(spacing);
    m_column->addLayout(titleRow);
    m_column->addLayout(buttonRow);
    // The note card, 4 further below the buttons, while the list has a note.
    auto *slot = new QVBoxLayout(m_cardSlot);
    slot->setContentsMargins(0, 4, 0, 0);
    // Hidden until ensureCard() puts a card in, so that the slot's top margin takes no room under
    // the buttons of a list without a note.
    m_cardSlot->hide();
    m_column->addWidget(m_cardSlot);

    m_popover->hide();
    // The popover deals in plain dates. The store gets the first moment of that day in its own
    // zone, the same form isOverdue() compares against.
    connect(m_popover, &DeadlinePopover::chosen, this, [this](const QDate &date) {
        m_store.setDeadline(m_listID, startOfDay(date, m_store.timeZone()));
    });
    connect(m_popover, &DeadlinePopover::removed, this, [this] { m_store.setDeadline(m_listID, std::nullopt); });

    m_renameAction->setObjectName(QStringLiteral("renameListAction"));
    m_noteAction->setObjectName(QStringLiteral("noteAction"));
    m_deadlineAction->setObjectName(QStringLiteral("deadlineAction"));
    connect(m_renameAction, &QAction::triggered, this, [this] { setRenaming(true); });
    connect(m_noteAction, &QAction::triggered, this, &ListHeader::editNote);
    connect(m_deadlineAction, &QAction::triggered, this, &ListHeader::showDeadline);

    // The list, and the day it was shown on: an edit elsewhere on a later day still turns it overdue.
    connect(&m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        // The shown day is a half-open range: an instant equal to m_shownDayEnd already belongs to
        // the next day. The test against m_shownDayStart covers a clock that was set back.
        const Instant now = m_store.now();
        if (edit.touchesList(m_listID) || now < m_shownDayStart || now >= m_shownDayEnd
            || m_shownZone != m_store.timeZone())
            refresh();
    });
    // A deadline can become overdue with no edit at all, just because midnight passed.
    connect(&m_store, &Store::dayChanged, this, &ListHeader::refresh);
    // With m_renaming still false, this brings the title button to the front in a list's own
    // window, where the field was added to the stack first.
    updateTitleMode();
    refresh();
}

ListHeader::~ListHeader() = default;

ListHeader *ListHeader::install(Editor &editor)
{
    // Created without a parent because setHeader() hands the ownership to the editor.
    auto *header = new ListHeader(editor.store(), editor.listID(), editor.isPopup());
    editor.setHeader(header);
    using Kind = Editor::Field::Kind;
    editor.setFieldWidget(Kind::title, header->titleField());
    // Null when the list has no note yet. The connection below keeps the editor's registration
    // current as cards come and go.
    editor.setFieldWidget(Kind::note, header->noteField());
    connect(header, &ListHeader::noteFieldChanged, &editor,
            [&editor](NoteText *field) { editor.setFieldWidget(Kind::note, field); });
    header->setReturnTargets(editor.scrollArea(), editor.composerField());
    // The editor's own "Rename List" sets its renaming, which the header follows.
    header->setRenaming(editor.renaming());
    // The two connections form a ring. It ends because setRenaming() returns without a signal when
    // the state is already the one asked for.
    connect(&editor, &Editor::renamingChanged, header, &ListHeader::setRenaming);
    connect(header, &ListHeader::renamingChanged, &editor, &Editor::setRenaming);
    editor.addMoreActions({header->noteAction(), header->deadlineAction()});
    // The editor asks this way when no note field is registered, which is the case while there is
    // no card; editNote() then creates the note and with it the field.
    connect(&editor, &Editor::fieldRequested, header, [header](const Editor::Field &field) {
        if (field.kind == Kind::note)
            header->editNote();
    });
    return header;
}

// A done task counts in both numbers even if it was also moved or rejected, so done never exceeds
// total. For example, two done tasks, one open, one moved and one rejected give 2 of 3.
ListHeader::Progress ListHeader::progress(const TodoList &list)
{
    Progress result;
    for (const TodoItem &item : list.items) {
        if (item.isDone)
            ++result.done;
        if (item.isDone || (!item.movedTo && !item.isRejected))
            ++result.total;
    }
    return result;
}

// An Instant counts seconds from a reference point that lies unixEpochOffset seconds after the
// Unix epoch, hence the subtraction here and the addition in dateOf().
Instant ListHeader::startOfDay(const QDate &date, const QTimeZone &zone)
{
    return double(date.startOfDay(zone).toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

// The zone decides the date: 23:30 UTC on 4 May is already 5 May in a zone two hours ahead.
QDate ListHeader::dateOf(Instant at, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((at + unixEpochOffset) * 1000.0), zone).date();
}

// The deadline's whole day is still in time. At 14:00 on 5 May a deadline of 5 May 00:00 is not
// overdue, while one of 4 May 23:59 is. A list with no tasks has 0 of 0 and is never overdue.
bool ListHeader::isOverdue(const TodoList &list, Instant now, const QTimeZone &zone)
{
    const Progress p = progress(list);
    if (p.done >= p.total || !list.deadline)
        return false;
    return *list.deadline < startOfDay(dateOf(now, zone), zone);
}

QString ListHeader::dueText(Instant deadline, const QTimeZone &zone)
{
    return QStringLiteral("Due ") + DateText::format(deadline, QStringLiteral("yMMMd"), zone);
}

const TodoList *ListHeader::list() const
{
    return findList(m_store.committed(), m_listID);
}

NoteText *ListHeader::noteField() const
{
    return m_card ? m_card->field() : nullptr;
}

// Also handles a list that is gone: the title becomes empty, the progress 0 of 0, and the deadline
// and note card go away.
void ListHeader::refresh()
{
    const TodoList *list = this->list();
    const QTimeZone zone = m_store.timeZone();

    // The title, rewritten only when it differs, keeping the caret.
    const QString title = list ? list->title : QString();
    // The user's own typing also leads here through the store. Leaving an equal text alone matters
    // because setText() would drop the field's selection and undo history.
    if (!textEqual(m_titleField->text(), title)) {
        const int caret = m_titleField->cursorPosition();
        m_titleField->setText(title);
        // The caret is capped at the new length: a caret at 9 in a title that shrank to 5
        // characters ends at 5.
        m_titleField->setCursorPosition(std::min<int>(caret, int(title.size())));
    }

    // The rest follows the list, the day and the zone: nothing to do while they are as last shown.
    const QDate today = dateOf(m_store.now(), zone);
    // Without a list this is never true, so a missing list is always drawn anew.
    const bool same = list && m_shownList && Unchanged::list(*m_shownList, *list) && m_shownDay == today && m_shownZone == zone;
    if (!same) {
        m_shownList = list ? std::optional<TodoList>(*list) : std::nullopt;
        // On the first run m_shownDay is a null date and differs from today, so the bounds get
        // set. The end is the start of the next calendar day, not 24 hours later, since a day on
        // which the clocks change may last 23 or 25 hours.
        if (m_shownDay != today || m_shownZone != zone) {
            m_shownDayStart = startOfDay(today, zone);
            m_shownDayEnd = startOfDay(today.addDays(1), zone);
        }
        m_shownDay = today;
        m_shownZone = zone;
        if (m_titleButton)
            m_titleButton->setLabel(title.isEmpty() ? QStringLiteral("Untitled List") : title);

        const Progress p = list ? progress(*list) : Progress{};
        m_ring->setProgress(p.done, p.total);
        m_progress->setText(QStringLiteral("%1 of %2 done").arg(p.done).arg(p.total));

        const std::optional<Instant> deadline = list ? list->deadline : std::nullopt;
        m_overdue = list && isOverdue(*list, m_store.now(), zone);
        m_deadlineButton->setLabel(deadline ? dueText(*deadline, zone) : QString());
        Look::setHelp(m_deadlineButton, deadline ? QStringLiteral("Change deadline") : QStringLiteral("Add deadline"), false);
        // Red is tested first, because an overdue list has a deadline too and would otherwise turn
        // blue.
        m_deadlineButton->setForeground(m_overdue ? Color::system(SystemColor::red)
                                        : deadline ? Color::kelvorBlue()
                                                   : Color::system(SystemColor::secondaryLabel));
        m_deadlineAction->setText(deadline ? QStringLiteral("Change Deadline…") : QStringLiteral("Add Deadline…"));

        // An empty note still counts as a note. That is what makes the card appear for the blank
        // one editNote() creates.
        const bool hasNote = list && list->note.has_value();
        m_noteButton->setSymbol(hasNote ? QStringLiteral("note.text") : QStringLiteral("note.text.badge.plus"));
        Look::setHelp(m_noteButton, hasNote ? QStringLiteral("Edit note") : QStringLiteral("Add note"), true);
        m_noteAction->setText(hasNote ? QStringLiteral("Edit Note") : QStringLiteral("Add Note"));

        // Must come before the block below, which fills the field of a card that may have been
        // created just now.
        ensureCard(hasNote);
    }
    if (m_card) {
        NoteText *field = m_card->field();
        if (!same)
            field->setText(list && list->note ? *list->note : QString());
        // A focus asked for while the window was inactive is taken now.
        if (field->focused() && !field->hasFocus())
            field->setFocused(true);
    }
}

// Keeps m_card non-null exactly while a note is present; repeated calls with the same answer do
// nothing.
void ListHeader::ensureCard(bool present)
{
    if (present == (m_card != nullptr))
        return;
    if (!present) {
        // Removed later: the removal may come from inside the card's own button.
        m_card->hide();
        m_card->deleteLater();
        // Cleared at once although the widget lives on until the event loop deletes it, so that
        // noteField() already answers null when the signal goes out.
        m_card = nullptr;
        m_cardSlot->hide();
        Q_EMIT noteFieldChanged(nullptr);
        return;
    }
    m_card = new NoteCard(m_cardSlot);
    NoteText *field = m_card->field();
    connect(field, &NoteText::textEdited, this, [this](const QString &text) { m_store.setNote(m_listID, text); });
    // The flag is ignored on purpose: gaining and losing the focus both call finishTextEdit(), as
    // they do for the title.
    connect(field, &NoteText::focusedChanged, this, [this](bool) { m_store.finishTextEdit(); });
    connect(m_card->removeButton(), &PlainButton::clicked, this, &ListHeader::removeNote);
    m_cardSlot->layout()->addWidget(m_card);
    m_cardSlot->show();
    // Sent last, when the card is in the layout and its slot is shown, so that receivers get a
    // field that is ready for use.
    Q_EMIT noteFieldChanged(field);
}

void ListHeader::removeNote()
{
    const TodoList *list = this->list();
    if (!list || !list->note)
        return;
    // Tested on the text as stored: blanks still ask.
    if (list->note->isEmpty()) {
        m_store.setNote(m_listID, std::nullopt);
        return;
    }
    // One question at a time. m_alert is a QPointer and the alert deletes itself on closing, so it
    // falls back to null and a later click can ask again.
    if (m_alert)
        return;
    auto *alert = new Alert(QStringLiteral("Remove this note?"), QStringLiteral("This will delete the note from this list."),
                            window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("removeNoteAlert"));
    QPushButton *remove = alert->addButton(QStringLiteral("Remove"), Alert::Role::destructive);
    remove->setObjectName(QStringLiteral("confirmRemoveNote"));
    QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), Alert::Role::cancel);
    alert->setDefaultButton(cancel);
    // The answer comes later, so it acts on the list's id and not on the list pointer read above,
    // which may be stale by then.
    connect(alert, &Alert::buttonClicked, this, [this, remove](QAbstractButton *button) {
        if (button == remove)
            m_store.setNote(m_listID, std::nullopt);
    });
    m_alert = alert;
    alert->open();
}

// Setting the empty note makes the store report an edit, refresh() then builds the card, and the
// timer finally focuses its field. An existing note is left as it is and just gets the focus.
void ListHeader::editNote()
{
    const TodoList *list = this->list();
    if (!list)
        return;
    if (!list->note)
        m_store.setNote(m_listID, QString());
    // The focus moves on a later turn, once the card exists.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the note may have been removed before this turn came.
        if (m_card)
            m_card->field()->setFocused(true);
    });
}

void ListHeader::showDeadline()
{
    const TodoList *list = this->list();
    if (!list)
        return;
    m_deadlineDraft = list->deadline.value_or(m_store.now());
    // The popover is placed by global coordinates, and by the button even when the "More" menu
    // opened it.
    const QRect anchor(m_deadlineButton->mapToGlobal(QPoint(0, 0)), m_deadlineButton->size());
    m_popover->open(dateOf(m_deadlineDraft, m_store.timeZone()), list->deadline.has_value(), anchor);
}

void ListHeader::setReturnTargets(QWidget *reading, QWidget *composer)
{
    m_reading = reading;
    m_composer = composer;
}

void ListHeader::setRenaming(bool renaming)
{
    if (m_renaming == renaming)
        return;
    // Set before updateTitleMode(), which reads it to choose the page. The field must be the
    // visible page before it is given the focus, since a hidden widget cannot take it.
    m_renaming = renaming;
    updateTitleMode();
    if (renaming) {
        // As a field reached by the keyboard: its whole text selected.
        m_titleField->setFocus(Qt::OtherFocusReason);
        m_titleField->selectAll();
    }
    Q_EMIT renamingChanged(renaming);
}

void ListHeader::updateTitleMode()
{
    if (!m_titleButton)
        return;
    m_titleStack->setCurrentWidget(m_renaming ? static_cast<QWidget *>(m_titleField) : m_titleButton);
}

// Does not end the rename itself: moving the focus away sends the field a FocusOut, and
// eventFilter() does the rest. Both targets are QPointers, so one that was deleted reads as null
// and the field simply gives up the focus.
void ListHeader::submitTitle()
{
    QWidget *target = m_isPopup ? m_reading.data() : m_composer.data();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else
        m_titleField->clearFocus();
}

bool ListHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleField) {
        if (event->type() == QEvent::FocusIn) {
            m_store.finishTextEdit();
        } else if (event->type() == QEvent::FocusOut && movesFocus(static_cast<QFocusEvent *>(event))) {
            m_store.finishTextEdit();
            // Leaving the title ends a rename.
            QTimer::singleShot(0, this, [this] {
                // Checked once the focus change is over: if the focus has come back to the title
                // by then, the rename goes on.
                if (!m_titleField->hasFocus())
                    setRenaming(false);
            });
        }
    }
    // The events are only observed. Passing them on lets the field still do its own focus
    // handling.
    return QWidget::eventFilter(watched, event);
}

void ListHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Applies to the first showing only; a header that is hidden and shown again must not pull the
    // focus into the title.
    if (m_shown)
        return;
    m_shown = true;
    // A new, untitled, empty list in the main window starts in its title.
    const TodoList *list = this->list();
    if (!m_isPopup && list && list->title.isEmpty() && list->items.isEmpty())
        m_titleField->setFocus(Qt::OtherFocusReason);
}
