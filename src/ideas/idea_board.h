#pragma once

#include "checkbox_clicks.h"
#include "idea_card.h"
#include "records.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>

#include <optional>

class CompletionSound;
class Defaults;
class IdeaComposer;
class MasonryLayout;
class QLabel;
#include <QMenu>
class Store;
class TaskAppearance;

// The board of one project's ideas: the header with the open count, the
// composer, the empty state, the open ideas on masonry columns and the done
// ones below "Done". Cards are kept by id and updated in place.
class IdeaBoard final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr double columnMinimum = 225;
    static constexpr double columnSpacing = 12;
    static constexpr int maximumWidth = 820;
    static constexpr int sidePadding = 22;

    IdeaBoard(Store &store, QUuid projectID, Defaults &defaults, CompletionSound &sound, QWidget *parent = nullptr);
    ~IdeaBoard() override;

    QUuid projectID() const { return m_projectID; }
    // Shows a project value (the one with the board's id).
    void showProject(const Project &project);
    // Saves the composer's text as a new idea.
    void add();

    IdeaComposer *composer() const { return m_composer; }
    QLabel *countLabel() const { return m_count; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *doneHeading() const { return m_doneHeading; }
    QWidget *column() const { return m_column; }
    MasonryLayout *openLayout() const { return m_open; }
    MasonryLayout *doneLayout() const { return m_doneLayout; }
    IdeaCard *card(const QUuid &id) const { return m_cards.value(id); }
    // The ids of the cards on each section, in their order.
    const QList<QUuid> &openOrder() const { return m_openOrder; }
    const QList<QUuid> &doneOrder() const { return m_doneOrder; }
    // The move menu while it is open for a card.
    QMenu *moveMenu() const { return m_moveMenu; }
    std::optional<QUuid> editing() const { return m_editing; }

private:
    const Project *project() const;
    IdeaCard *makeCard(const QUuid &id);
    void placeCards(MasonryLayout *layout, QList<QUuid> &order, const QList<QUuid> &wanted);
    IdeaCard::Style styleOf(const TodoItem &idea) const;
    void restyle();
    void toggle(const QUuid &id);
    void openMoveMenu(const QUuid &id);
    void setEditing(const QUuid &id, bool editing);

    Store &m_store;
    const QUuid m_projectID;
    Defaults &m_defaults;
    CompletionSound &m_sound;
    TaskAppearance *m_appearance;
    CheckboxClicks m_checkbox;
    std::optional<QUuid> m_editing;

    QWidget *m_content;
    QWidget *m_column;
    QLabel *m_count;
    IdeaComposer *m_composer;
    QWidget *m_empty;
    MasonryLayout *m_open;
    QWidget *m_doneGap;
    QLabel *m_doneHeading;
    MasonryLayout *m_doneLayout;
    QPointer<QMenu> m_moveMenu;

    QHash<QUuid, IdeaCard *> m_cards;
    QList<QUuid> m_openOrder;
    QList<QUuid> m_doneOrder;
};
