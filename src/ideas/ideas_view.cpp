/*
 * Switches a project's Ideas page between its board and an "unavailable" page, following the
 * store's edits. Each relevant edit leads to refresh(), which reads the project again and passes
 * it to the board.
 */
#include "ideas_view.h"

#include "blank_page.h"
#include "completion_sound.h"
#include "defaults.h"
#include "idea_board.h"
#include "store.h"

#include <QStackedLayout>

IdeasView::IdeasView(Store &store, QUuid projectID, QWidget *parent)
    : IdeasView(store, projectID, Defaults::shared(), CompletionSound::shared(), parent)
{
}

IdeasView::IdeasView(Store &store, QUuid projectID, Defaults &defaults, CompletionSound &sound, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_projectID(projectID)
    , m_stack(new QStackedLayout(this))
    , m_board(new IdeaBoard(store, projectID, defaults, sound, this))
    , m_unavailable(new BlankPage(QStringLiteral("Project unavailable"), QStringLiteral("It may have been deleted."),
                                  nullptr, this))
{
    setObjectName(QStringLiteral("ideasView"));
    m_unavailable->setObjectName(QStringLiteral("projectUnavailable"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_board);
    m_stack->addWidget(m_unavailable);
    // The board shows its project's ideas: an edit of its lists alone leaves it as it is.
    connect(&store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (!edit.touchesProject(m_projectID))
            return;
        const bool exists = findByID(m_store.committed().projects, m_projectID) != nullptr;
        // Comparing existence with the page on show catches a project that vanished or came back,
        // even if the edit names no ideas.
        if (edit.wide || !edit.ideas.isEmpty() || exists != showsBoard())
            refresh();
    });
    // No edit has been signalled yet, so the first content is read here.
    refresh();
}

bool IdeasView::showsBoard() const
{
    return m_stack->currentWidget() == m_board;
}

// The board is filled before it is raised, so it never reappears with old cards. The signal
// follows in both cases.
void IdeasView::refresh()
{
    const Project *project = findByID(m_store.committed().projects, m_projectID);
    if (project) {
        m_board->showProject(*project);
        m_stack->setCurrentWidget(m_board);
    } else {
        m_stack->setCurrentWidget(m_unavailable);
    }
    Q_EMIT refreshed();
}
