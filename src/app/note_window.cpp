/*
 * Shows one list in a window of its own and keeps it in step with the store. The constructor
 * builds the toolbar and either the editor or a placeholder; after that, store edits touching the
 * list or its last known project run refresh(), which looks the owner up afresh. m_shownProject
 * holds the owner found by the previous pass, so a change from some project to none can be told
 * apart and closes the window.
 */
#include "note_window.h"

#include "blank_page.h"
#include "colors.h"
#include "look.h"
#include "editor.h"
#include "list_header.h"
#include "project_paper.h"
#include "store.h"
#include "symbols.h"
#include "timer_button.h"
#include "undo_notice.h"
#include "window_pin.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The result points at the project itself, so the callers use it at once and keep only its id
// between edits.
const Project *owner(const Store &store, const QUuid &listID)
{
    for (const Project &project : store.committed().projects) {
        if (indexOfID(project.lists, listID) >= 0)
            return &project;
    }
    return nullptr;
}

// Shown for a list that no project holds when the window opens.
QWidget *unavailable(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("listUnavailable"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *symbol = new SymbolView(QStringLiteral("checklist"), 36, page);
    symbol->setColor(Color::system(SystemColor::secondaryLabel));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("List Unavailable"), page);
    title->setFont(Look::font(17, QFont::Bold));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

NoteWindow::NoteWindow(Store *store, QUuid listID, Open open, QWidget *parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_listID(listID)
    , m_open(std::move(open))
    , m_toolBar(new QToolBar(QStringLiteral("Toolbar"), this))
    , m_pin(new WindowPin(this, false, this))
{
    setObjectName(QStringLiteral("note"));
    // An accepted close() also deletes the window, so it cannot be shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("To-do List"));
    setMinimumSize(310, 240);
    resize(360, 640);
    m_toolBar->setObjectName(QStringLiteral("noteToolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    addToolBar(m_toolBar);

    const Project *project = owner(*store, listID);
    // Set before the first refresh(): for a list without a project both sides are then empty,
    // nothing counts as changed, and the placeholder stays open.
    m_shownProject = project ? std::optional<QUuid>(project->id) : std::nullopt;
    if (project) {
        m_editor = new Editor(*store, listID, [this](QUuid id) { m_open(id); }, true, this);
        ListHeader::install(*m_editor);
        setCentralWidget(m_editor);
        if (QAction *more = m_editor->moreAction()) {
            m_toolBar->addAction(more);
            // A pull-down: the whole button opens the menu on a click.
            if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(more)))
                button->setPopupMode(QToolButton::InstantPopup);
        }
    } else {
        setCentralWidget(unavailable(this));
    }
    m_timer = new TimerButton(store, project ? project->id : QUuid(), listID, m_toolBar);
    // A toolbar shows and hides an added widget through its action, so refresh() uses this action
    // and not the button.
    m_timerAction = m_toolBar->addWidget(m_timer);
    m_toolBar->addAction(m_pin->action());
    m_notice = new UndoNotice(store, centralWidget());
    connect(store, &Store::edited, this, [this](const Store::Edit &edit) {
        // The second test lets in edits to the project itself, whose name, background and
        // completion refresh() also reads.
        if (edit.touchesList(m_listID) || (m_shownProject && edit.touchesProject(*m_shownProject)))
            refresh();
    });
    refresh();
}

NoteWindow::~NoteWindow() = default;

std::optional<QUuid> NoteWindow::projectID() const
{
    const Project *project = owner(*m_store, m_listID);
    return project ? std::optional<QUuid>(project->id) : std::nullopt;
}

void NoteWindow::refresh()
{
    const Project *project = owner(*m_store, m_listID);
    const std::optional<QUuid> id = project ? std::optional<QUuid>(project->id) : std::nullopt;
    // If the list moves from project A to B, the ids differ, B is stored, and title, paper and
    // timer follow below. From A to none, the window closes.
    if (id != m_shownProject) {
        m_shownProject = id;
        if (!id) {
            // The list (or its project) is gone: this window closes for good.
            close();
            return;
        }
    }
    // Reached only when the previous pass had no project either.
    if (!project) {
        m_timerAction->setVisible(false);
        return;
    }
    if (windowTitle() != project->name)
        setWindowTitle(project->name);
    projectPaper(centralWidget(), project->background, 0.13);
    if (m_timer->target() != project->id)
        m_timer->setTarget(project->id, m_listID);
    m_timerAction->setVisible(!project->isCompleted);
}
