/*
 * Lays out one project's ideas as cards in an open and a done section and turns what the user does
 * on them into store edits. A signal from a card or the composer changes the store, and the result
 * returns as a project value through showProject(), which brings m_cards and the two order lists
 * in line with it. Appearance changes run the same pass through restyle(). The order lists mirror
 * what the two masonry layouts hold, so code that moves or removes a card has to change both
 * together.
 */
#include "idea_board.h"

#include "app_logo.h"
#include "click_tracker.h"
#include "colors.h"
#include "completion_sound.h"
#include "defaults.h"
#include "finished_last.h"
#include "idea_composer.h"
#include "look.h"
#include "masonry.h"
#include "plain_button.h"
#include "slim_scroller.h"
#include "store.h"
#include "task_appearance.h"
#include "task_field.h"
#include "task_palette.h"
#include "undo_commands.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr double calloutPixels = 12;
constexpr double headlinePixels = 13;

// Qt menus take a single ampersand as the mark of a shortcut letter. A list called "R&D" is passed
// as "R&&D" and so reads "R&D" in the menu.
QString menuText(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The initialisers rely on the member order: m_content and m_column come before the widgets that
// take the column as parent. The content widget and both masonry layouts start without an owner
// and get one from setWidget() and addLayout() below.
IdeaBoard::IdeaBoard(Store &store, QUuid projectID, Defaults &defaults, CompletionSound &sound, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_projectID(projectID)
    , m_defaults(defaults)
    , m_sound(sound)
    , m_appearance(new TaskAppearance(defaults, this))
    , m_content(new QWidget)
    , m_column(new QWidget(m_content))
    , m_count(new QLabel(m_column))
    , m_composer(new IdeaComposer(m_column))
    , m_empty(new QWidget(m_column))
    , m_open(new MasonryLayout(columnMinimum, columnSpacing))
    , m_doneGap(new QWidget(m_column))
    , m_doneHeading(new QLabel(QStringLiteral("Done"), m_doneGap))
    , m_doneLayout(new MasonryLayout(columnMinimum, columnSpacing))
{
    setObjectName(QStringLiteral("ideaBoard"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_column->setObjectName(QStringLiteral("ideaColumn"));
    m_column->setMaximumWidth(maximumWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const DynamicColor secondary = Color::system(SystemColor::secondaryLabel);

    // Header row: the title, then the open count.
    auto *title = new QLabel(QStringLiteral("Ideas"), m_column);
    title->setObjectName(QStringLiteral("ideasTitle"));
    title->setFont(Look::font(25, QFont::Bold));
    m_count->setObjectName(QStringLiteral("ideasCount"));
    m_count->setFont(Look::font(calloutPixels));
    m_count->setTextFormat(Qt::PlainText);
    Look::setForeground(m_count, secondary);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(m_count, 0, Qt::AlignBaseline);

    // The empty state.
    m_empty->setObjectName(QStringLiteral("ideasEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 36, 0, 0);
    empty->setSpacing(8);
    auto *logo = new AppLogo(76, m_empty);
    auto *nothing = new QLabel(QStringLiteral("Nothing here yet"), m_empty);
    nothing->setFont(Look::font(headlinePixels, QFont::Bold));
    auto *message = new QLabel(
        QStringLiteral("Write down anything that isn’t a task yet. When it’s ready, move it to a list."), m_empty);
    message->setObjectName(QStringLiteral("ideasEmptyMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    message->setMaximumWidth(300);
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Look::setForeground(message, secondary);
    // Centred in a row of its own, so that it wraps at up to its full width.
    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->addStretch(1);
    messageRow->addWidget(message, 100);
    messageRow->addStretch(1);
    empty->addWidget(logo, 0, Qt::AlignHCenter);
    empty->addWidget(nothing, 0, Qt::AlignHCenter);
    empty->addLayout(messageRow);

    // "Done", 6 below the open ideas' gap.
    m_doneHeading->setObjectName(QStringLiteral("ideasDone"));
    m_doneHeading->setFont(Look::font(headlinePixels, QFont::Bold));
    Look::setForeground(m_doneHeading, secondary);
    auto *done = new QVBoxLayout(m_doneGap);
    done->setContentsMargins(0, 6, 0, 0);
    done->addWidget(m_doneHeading);

    // Every card is a child of the column, whichever section shows it, so
    // that a card moving between the sections keeps its focus.
    auto *stack = new QVBoxLayout(m_column);
    stack->setContentsMargins(sidePadding, 18, sidePadding, 18);
    stack->setSpacing(18);
    stack->addLayout(header);
    stack->addWidget(m_composer);
    stack->addWidget(m_empty);
    stack->addLayout(m_open);
    stack->addWidget(m_doneGap);
    stack->addLayout(m_doneLayout);
    stack->addStretch(1);

    auto *centre = new QHBoxLayout(m_content);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    centre->addStretch(1);
    // With 10000 against 1 on each side the column takes practically all the width until it meets
    // its maximum. In a view 1000 wide it stops at 820 and the stretches share the other 180, 90
    // on each side.
    centre->addWidget(m_column, 10000);
    centre->addStretch(1);
    setWidget(m_content);
    // setWidget() fills the content's background: the host's paper shows through instead.
    m_content->setAutoFillBackground(false);
    slimScroller(m_content);

    connect(m_composer, &IdeaComposer::submitted, this, &IdeaBoard::add);
    connect(m_appearance, &TaskAppearance::changed, this, [this] { restyle(); });
}

IdeaBoard::~IdeaBoard() = default;

// Searches the committed projects on each call and gives null when none has the id. Callers look
// it up again after an edit instead of keeping an older pointer.
const Project *IdeaBoard::project() const
{
    return findByID(m_store.committed().projects, m_projectID);
}

IdeaCard::Style IdeaBoard::styleOf(const TodoItem &idea) const
{
    IdeaCard::Style style;
    style.compact = m_appearance->compact();
    style.size = m_appearance->size();
    // An empty m_editing is unequal to every id, so with no card being edited each done idea is
    // struck when the setting is on.
    style.struck = idea.isDone && m_appearance->strike() && m_editing != idea.id;
    if (idea.isDone)
        style.tint = m_appearance->tint(TaskPalette::completed(), m_appearance->completed());
    return style;
}

// The order of steps matters: each idea first gets its card, then stale cards go, then the
// sections are placed, because placeCards() expects a card for every wanted id. Ideas A (open), B
// (done) and C (open) give open = [A, C], done = [B] and the count "2 ideas".
void IdeaBoard::showProject(const Project &project)
{
    QList<QUuid> open;
    QList<QUuid> done;
    int openCount = 0;
    for (const TodoItem &idea : project.ideas) {
        if (!idea.isDone) {
            open.append(idea.id);
            ++openCount;
        }
    }
    const bool anyDone = openCount < project.ideas.size();
    if (anyDone) {
        // Open ideas keep the project's own order; the done ones follow the order finishedLast()
        // gives, which is worked out only when there is one.
        for (const TodoItem &idea : finishedLast(project.ideas)) {
            if (idea.isDone)
                done.append(idea.id);
        }
    }

    // Cards of ideas that left the project go; the others are updated in place.
    QSet<QUuid> present;
    present.reserve(project.ideas.size());
    for (const TodoItem &idea : project.ideas) {
        present.insert(idea.id);
        IdeaCard *card = m_cards.value(idea.id);
        if (!card)
            card = makeCard(idea.id);
        card->showIdea(idea, styleOf(idea));
    }
    // By now every present id has a card, so m_cards can only be larger when it holds stale ones.
    // Equal sizes spare the scan.
    if (m_cards.size() > present.size()) {
        for (auto it = m_cards.begin(); it != m_cards.end();) {
            if (present.contains(it.key())) {
                ++it;
                continue;
            }
            IdeaCard *card = it.value();
            // Taking the card out of both layouts spares asking which one holds it; the other call
            // does nothing. Dropping the id from the order as well lets [A, B, C] without B equal
            // the wanted [A, C], so placeCards() need not rebuild the section.
            m_open->removeWidget(card);
            m_doneLayout->removeWidget(card);
            m_openOrder.removeOne(it.key());
            m_doneOrder.removeOne(it.key());
            // Done before the erase, while setEditing() can still find the card. Otherwise
            // m_editing would go on naming an idea that has left the board.
            if (m_editing == it.key())
                setEditing(it.key(), false);
            // Deleted later: the removal may come from the card's own button.
            card->hide();
            card->deleteLater();
            it = m_cards.erase(it);
        }
    }
    // The open section goes first. When B is reopened from done = [B, C], this call also takes B
    // out of the done layout and order, leaving [C], and the second call finds nothing to do.
    placeCards(m_open, m_openOrder, open);
    placeCards(m_doneLayout, m_doneOrder, done);

    const bool any = !project.ideas.isEmpty();
    m_count->setVisible(any);
    // Only open ideas are counted: one open and three done read "1 idea", and a board with just
    // done ones reads "0 ideas".
    m_count->setText(openCount == 1 ? QStringLiteral("1 idea") : QStringLiteral("%1 ideas").arg(openCount));
    m_empty->setVisible(!any);
    m_doneGap->setVisible(anyDone);
}

// The new card is registered in m_cards but stands in no layout yet; placeCards() puts it into a
// section and shows it.
IdeaCard *IdeaBoard::makeCard(const QUuid &id)
{
    auto *card = new IdeaCard(id, m_column);
    connect(card, &IdeaCard::textEdited, this,
            [this](const QUuid &idea, const QString &text) { m_store.updateItem(idea, text); });
    connect(card, &IdeaCard::doneClicked, this, &IdeaBoard::toggle);
    connect(card, &IdeaCard::moveClicked, this, &IdeaBoard::openMoveMenu);
    connect(card, &IdeaCard::deleteClicked, this, [this](const QUuid &idea) { m_store.deleteIdea(idea); });
    connect(card, &IdeaCard::editingChanged, this, &IdeaBoard::setEditing);
    m_cards.insert(id, card);
    return card;
}

// Rebuilds one section from scratch whenever its order differs from the wanted one. The order
// argument must be the member that belongs to the given layout, since the other section's list is
// chosen by comparing the layout with m_open.
void IdeaBoard::placeCards(MasonryLayout *layout, QList<QUuid> &order, const QList<QUuid> &wanted)
{
    if (order == wanted)
        return;
    // Remembered because the rebuild may cost the field its focus in the middle of typing. It is
    // given back at the end only if it was really lost and the widget is still visible.
    QWidget *focus = QApplication::focusWidget();
    // Takes the section's cards out and puts them back in the wanted order;
    // a card coming from the other section keeps its parent and focus.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    for (const QUuid &id : wanted) {
        IdeaCard *card = m_cards.value(id);
        // A card may stand in one section only, so it leaves the other layout, and its id leaves
        // the other order to keep that list true to its layout.
        MasonryLayout *other = layout == m_open ? m_doneLayout : m_open;
        other->removeWidget(card);
        QList<QUuid> &otherOrder = layout == m_open ? m_doneOrder : m_openOrder;
        otherOrder.removeOne(id);
        layout->addWidget(card);
        card->setVisible(true);
    }
    order = wanted;
    if (focus && !focus->hasFocus() && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}

void IdeaBoard::restyle()
{
    if (const Project *project = this->project())
        showProject(*project);
}

// Keeps at most one idea in m_editing. A "stopped" signal counts only for the idea being edited:
// if focus moves from A to B and B's start arrives before A's end, the late end leaves B in place.
void IdeaBoard::setEditing(const QUuid &id, bool editing)
{
    std::optional<QUuid> next = m_editing;
    if (editing)
        next = id;
    else if (m_editing == id)
        next.reset();
    if (next == m_editing)
        return;
    const std::optional<QUuid> before = m_editing;
    // Set before the cards are restyled, as styleOf() reads it to decide on the strike-through.
    m_editing = next;
    // Text typed elsewhere, or later, is a new undo step.
    m_store.finishTextEdit();
    // The strike-through is lifted while a done idea is edited.
    for (const std::optional<QUuid> &changed : {before, next}) {
        if (!changed)
            continue;
        if (IdeaCard *card = m_cards.value(*changed))
            card->showIdea(card->idea(), styleOf(card->idea()));
    }
}

void IdeaBoard::toggle(const QUuid &id)
{
    const bool counts = m_checkbox.accepts(id, ClickTracker::currentEvent(), true);
    if (!counts)
        return;
    IdeaCard *card = m_cards.value(id);
    // Read before the store is changed, because the edit can come back through showProject() and
    // replace the card's idea. The sound belongs to finishing an idea, not to reopening one.
    const bool wasOpen = card && !card->idea().isDone;
    m_store.toggleItem(id);
    if (wasOpen && m_defaults.boolean(QStringLiteral("completionSound")))
        m_sound.play();
}

// Builds the menu anew on each call, so it offers the lists the project has at that moment. A menu
// left from an earlier call is discarded first.
void IdeaBoard::openMoveMenu(const QUuid &id)
{
    IdeaCard *card = m_cards.value(id);
    const Project *project = this->project();
    if (!card || !project)
        return;
    if (m_moveMenu)
        m_moveMenu->deleteLater();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moveMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_moveMenu = menu;
    if (project->lists.isEmpty()) {
        QAction *none = menu->addAction(QStringLiteral("Create a list first"));
        none->setEnabled(false);
    }
    for (const TodoList &list : project->lists) {
        const QString title = list.title.isEmpty() ? QStringLiteral("Untitled List") : list.title;
        // The action captures copies of both ids, since popup() returns at once and the store's
        // lists may change before an entry is chosen.
        const QUuid listID = list.id;
        menu->addAction(menuText(title), this, [this, id, listID] { m_store.move(id, listID); });
    }
    PlainButton *button = card->moveButton();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Leading and trailing white space is dropped, and a draft of nothing else is not saved. Return
// can submit such a draft even while the "Add" button is disabled, so the test is needed here too.
void IdeaBoard::add()
{
    const QString text = m_composer->draft().trimmed();
    if (text.isEmpty())
        return;
    const QUuid id = m_store.addIdea(m_projectID, text);
    // A refused save keeps the draft and its typing.
    const Project *project = this->project();
    if (!project || !findByID(project->ideas, id))
        return;
    m_composer->clear();
    // With the typing histories emptied, the next Undo can reach the store and take back the new
    // idea instead of stepping through old typing.
    UndoCommands::clearTyping();
    // A click on "Add" may have moved the focus; returning it lets the next idea be typed straight
    // away.
    m_composer->field()->setFocus(Qt::OtherFocusReason);
}
