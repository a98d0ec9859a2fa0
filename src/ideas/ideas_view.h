#pragma once

#include <QUuid>
#include <QWidget>

class BlankPage;
class CompletionSound;
class Defaults;
class IdeaBoard;
class QStackedLayout;
class Store;

// A project's Ideas page: its board, or "Project unavailable" while no
// project has the id (it returns to the board when the project comes back).
class IdeasView final : public QWidget {
    Q_OBJECT

public:
    // The user's preferences and completion sound.
    IdeasView(Store &store, QUuid projectID, QWidget *parent = nullptr);
    IdeasView(Store &store, QUuid projectID, Defaults &defaults, CompletionSound &sound, QWidget *parent = nullptr);

    QUuid projectID() const { return m_projectID; }
    IdeaBoard *board() const { return m_board; }
    BlankPage *unavailable() const { return m_unavailable; }
    bool showsBoard() const;

public Q_SLOTS:
    void refresh();

Q_SIGNALS:
    // The page read its project again.
    void refreshed();

private:
    Store &m_store;
    const QUuid m_projectID;
    QStackedLayout *m_stack;
    IdeaBoard *m_board;
    BlankPage *m_unavailable;
};
