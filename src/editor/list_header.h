#pragma once

#include "records.h"

#include <QDate>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>

class DeadlinePopover;
class Editor;
class NoteCard;
class NoteText;
class PlainButton;
class ProgressRing;
class QAction;
class QLabel;
class QLineEdit;
#include "alert.h"
class QStackedLayout;
class QVBoxLayout;
class Store;

// The top block of a list's editor: the title, the progress ring with
// "x of y done", the deadline button with its date popover, the note button
// and, while the list has a note, the note card. Reads the list from the store
// on every change and keeps no copy of it.
class ListHeader final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int bottomPadding = 15;

    // isPopup: shown in a list's own window (smaller title, a button until renamed).
    ListHeader(Store &store, QUuid listID, bool isPopup, QWidget *parent = nullptr);
    ~ListHeader() override;

    // Puts a new header into the editor's header slot and ties the two
    // together: one renaming state (the editor's), the title and note fields
    // as the editor's focus places, Return to reading mode or the composer,
    // and the note and deadline items in the editor's "More" menu.
    static ListHeader *install(Editor &editor);

    QUuid listID() const { return m_listID; }
    bool isPopup() const { return m_isPopup; }

    struct Progress {
        int done = 0;
        int total = 0; // done tasks plus those neither moved nor rejected
    };
    static Progress progress(const TodoList &list);
    // Something is left to do and the deadline lies before today's start in zone.
    static bool isOverdue(const TodoList &list, Instant now, const QTimeZone &zone);
    // The first moment of date in zone (01:00 where a day begins then).
    static Instant startOfDay(const QDate &date, const QTimeZone &zone);
    static QDate dateOf(Instant at, const QTimeZone &zone);
    // "Due " and the locale's abbreviated date.
    static QString dueText(Instant deadline, const QTimeZone &zone);

    // The title is edited in a list's own window; leaving the field ends it.
    bool renaming() const { return m_renaming; }
    void setRenaming(bool renaming);
    // Creates an empty note when the list has none; the note field then takes
    // the focus on a later turn.
    void editNote();
    // Opens the date popover on the list's deadline, or today without one.
    void showDeadline();
    Instant deadlineDraft() const { return m_deadlineDraft; }

    // The list actions of the editor's "More" menu; their texts follow the list.
    QAction *renameAction() const { return m_renameAction; }
    QAction *noteAction() const { return m_noteAction; }
    QAction *deadlineAction() const { return m_deadlineAction; }

    // Where Return in the title field sends the focus: reading in a list's own
    // window, composer in the main window. Without one the field lets go of it.
    void setReturnTargets(QWidget *reading, QWidget *composer);

    QLineEdit *titleField() const { return m_titleField; }
    PlainButton *titleButton() const { return m_titleButton; }
    ProgressRing *ring() const { return m_ring; }
    QLabel *progressLabel() const { return m_progress; }
    PlainButton *deadlineButton() const { return m_deadlineButton; }
    PlainButton *noteButton() const { return m_noteButton; }
    DeadlinePopover *popover() const { return m_popover; }
    // The note card and its field while the list has a note, else null.
    NoteCard *noteCard() const { return m_card; }
    NoteText *noteField() const;
    // The "Remove this note?" alert while it is open.
    Alert *removeAlert() const { return m_alert; }
    bool overdue() const { return m_overdue; }

public Q_SLOTS:
    void refresh();

Q_SIGNALS:
    void renamingChanged(bool renaming);
    // The note field came (with the note card) or went (null).
    void noteFieldChanged(NoteText *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const TodoList *list() const;
    void updateTitleMode();
    void submitTitle();
    void removeNote();
    void ensureCard(bool present);

    Store &m_store;
    const QUuid m_listID;
    const bool m_isPopup;
    bool m_renaming = false;
    bool m_shown = false;
    bool m_overdue = false;
    Instant m_deadlineDraft = 0;

    QVBoxLayout *m_column;
    QStackedLayout *m_titleStack;
    QLineEdit *m_titleField;
    PlainButton *m_titleButton = nullptr;
    ProgressRing *m_ring;
    QLabel *m_progress;
    PlainButton *m_deadlineButton;
    PlainButton *m_noteButton;
    QWidget *m_cardSlot;
    NoteCard *m_card = nullptr;
    DeadlinePopover *m_popover;
    QPointer<Alert> m_alert;
    QPointer<QWidget> m_reading;
    QPointer<QWidget> m_composer;

    QAction *m_renameAction;
    QAction *m_noteAction;
    QAction *m_deadlineAction;

    // What the last refresh showed: the list, and the day and zone of its dates.
    std::optional<TodoList> m_shownList;
    QDate m_shownDay;
    Instant m_shownDayStart = 0;
    Instant m_shownDayEnd = 0;
    QTimeZone m_shownZone;
};
