/*
 * Builds the popover forms for a work session and for a project's earlier time, along with the
 * conversions between seconds and hours and minutes. In SessionForm the widgets write into a
 * Draft, each edit decides anew whether Save is enabled, and saving commits the typed text, closes
 * the popover and passes the draft's result to the store. EarlierForm has no draft and reads its
 * fields when saving. The fields show whole minutes, so both forms compare minutes before
 * replacing a stored duration.
 */
#include "session_form.h"

#include "duration_fields.h"
#include "duration_text.h"
#include "look.h"
#include "store.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

QLabel *headline(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Look::font(13, QFont::DemiBold));
    return label;
}

QPushButton *formButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QDateTime local(Instant at)
{
    // Adding unixEpochOffset gives seconds since 1970, and the cast drops anything below a
    // millisecond. instant() is the inverse, so a change to one needs the same change in the
    // other.
    return QDateTime::fromMSecsSinceEpoch(qint64((at + unixEpochOffset) * 1000.0)).toLocalTime();
}

Instant instant(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

} // namespace

// Hours and minutes

qint64 HoursMinutes::wholeMinutes(Seconds seconds)
{
    return wholeSeconds(seconds) / 60;
}

HoursMinutes HoursMinutes::of(Seconds seconds)
{
    // 5430 seconds give 90 whole minutes, so 1 hour and 30 minutes. The 30 seconds left over are
    // not kept here, so callers that need them must hold on to the original duration.
    const qint64 minutes = wholeMinutes(seconds);
    return {minutes / 60, minutes % 60};
}

qint64 HoursMinutes::totalMinutes() const
{
    // Negative parts count as 0, which also keeps the overflow check below valid.
    const qint64 h = std::max<qint64>(hours, 0);
    const qint64 m = std::max<qint64>(minutes, 0);
    // Dividing the limit tests for overflow before the multiplication, since signed overflow is
    // undefined.
    if (h > (int64Max - m) / 60)
        return int64Max;
    return h * 60 + m;
}

Seconds HoursMinutes::entered() const
{
    const qint64 total = totalMinutes();
    // A total that fits in minutes may still overflow once multiplied into seconds, so it has a
    // limit of its own.
    if (total > int64Max / 60)
        return double(int64Max);
    return double(total * 60);
}

// Popover

Popover::Popover(QWidget *anchor)
    : QFrame(anchor, Qt::Popup)
    , m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(320);
}

void Popover::present()
{
    // The size must be settled first, because the placement below uses width() and height().
    adjustSize();
    QPoint at = m_anchor ? m_anchor->mapToGlobal(QPoint(0, m_anchor->height() + 4)) : QCursor::pos();
    QScreen *screen = m_anchor ? m_anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs its lower bound to be no greater than its upper one. The inner max
        // ensures that when the popover is wider than the screen, and the left edge then wins.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        // Flips above the anchor when there is no room below. With an anchor at y 700 that is 30
        // high, a popover 200 high and a screen bottom of 800, y starts at 734; 934 is past the
        // bottom, so it moves to 700 - 200 - 4 = 496. The clamp that follows covers the case where
        // neither side has room.
        if (at.y() + height() > area.bottom() && m_anchor)
            at.setY(m_anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
    activateWindow();
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Popover::closeEvent(QCloseEvent *event)
{
    QFrame::closeEvent(event);
    // Emitted from within close(), while the form still exists, so listeners have dropped their
    // state before a save or delete that follows close() reaches the store.
    if (event->isAccepted())
        Q_EMIT closed();
}

// Session form

SessionForm::Draft SessionForm::Draft::make(const std::optional<WorkSession> &session, Instant now)
{
    Draft draft;
    draft.session = session;
    const HoursMinutes duration = HoursMinutes::of(session ? session->seconds : 1800);
    draft.hours = duration.hours;
    draft.minutes = duration.minutes;
    draft.start = session ? session->start : now - 1800;
    // The id is fixed once per draft, so repeated calls of result() describe the same new session.
    draft.newID = QUuid::createUuid();
    return draft;
}

Seconds SessionForm::Draft::entered() const
{
    return HoursMinutes{hours, minutes}.entered();
}

WorkSession SessionForm::Draft::result() const
{
    WorkSession result;
    if (session) {
        result = *session;
    } else {
        result.id = newID;
        result.seconds = entered();
    }
    result.start = start;
    // A session of 5430 seconds shows as 1 h 30 min. Left alone, 90 equals 90 and the 5430 stay;
    // set to 1 h 31 min, it becomes 5460. Changing the start alone therefore never shortens a
    // session.
    if (HoursMinutes{hours, minutes}.totalMinutes() != HoursMinutes::wholeMinutes(result.seconds))
        result.seconds = entered();
    return result;
}

bool SessionForm::Draft::valid(Instant now) const
{
    if (start > now)
        return false;
    if (entered() > 0)
        return true;
    if (!session)
        return false;
    // An existing session of 40 seconds shows 0 h 0 min and can still be saved, since result()
    // keeps its 40 seconds. One cut from 90 minutes to 0 yields 0 seconds and is refused, as is a
    // new session of 0.
    return result().seconds > 0;
}

QString SessionForm::startFormat(const QLocale &locale)
{
    // The locale's short date and time, the time to the minute: some short time formats carry
    // seconds (and their separator), which the form neither shows nor edits.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Removes the seconds together with the separator before them: "HH:mm:ss" becomes "HH:mm" and
    // "h:mm:ss AP" becomes "h:mm AP". The excluded letters keep the match from swallowing hours,
    // minutes or the AM/PM marker.
    time.remove(QRegularExpression(QStringLiteral("[^hHmaApPt\\s']*s+(\\.z+)?")));
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed();
}

SessionForm::SessionForm(Store *store, QUuid projectID, const std::optional<WorkSession> &session, QWidget *anchor)
    : Popover(anchor)
    , m_store(store)
    , m_projectID(projectID)
    , m_draft(Draft::make(session, store->now()))
    , m_openedAt(store->now())
{
    setObjectName(QStringLiteral("sessionForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(headline(session ? QStringLiteral("Edit Session") : QStringLiteral("Add Session"), this));

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("Started"), this), 0, 0);
    m_startEdit = new QDateTimeEdit(this);
    m_startEdit->setObjectName(QStringLiteral("startEdit"));
    m_startEdit->setAccessibleName(QStringLiteral("Started"));
    m_startEdit->setDisplayFormat(SessionForm::startFormat(QLocale()));
    m_startEdit->setCalendarPopup(true);
    m_startEdit->setMaximumDateTime(local(m_openedAt));
    // Filled in before the signal is connected: otherwise this call could overwrite the draft's
    // start and run refreshValid while m_save is still null.
    m_startEdit->setDateTime(local(m_draft.start));
    // The draft keeps the start to the second until the user edits it.
    connect(m_startEdit, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &time) {
        m_draft.start = instant(time);
        refreshValid();
    });
    grid->addWidget(m_startEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Worked"), this), 1, 0);
    m_fields = new DurationFields(m_draft.hours, m_draft.minutes, 99, this);
    connect(m_fields, &DurationFields::edited, this, [this] {
        m_draft.hours = m_fields->hours();
        m_draft.minutes = m_fields->minutes();
        refreshValid();
    });
    grid->addWidget(m_fields, 1, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    // When adding, m_delete stays null, so callers of deleteButton() must allow for that.
    if (session) {
        m_delete = formButton(QStringLiteral("Delete"), QStringLiteral("deleteSessionButton"), this);
        connect(m_delete, &QPushButton::clicked, this, &SessionForm::remove);
        buttons->addWidget(m_delete);
    }
    buttons->addStretch(1);
    QPushButton *cancel = formButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), this);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    m_save = formButton(QStringLiteral("Save"), QStringLiteral("saveButton"), this);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &SessionForm::save);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    refreshValid();
}

std::optional<QUuid> SessionForm::sessionID() const
{
    return m_draft.session ? std::optional<QUuid>(m_draft.session->id) : std::nullopt;
}

void SessionForm::refreshValid()
{
    // Validity is measured against the time the form opened, the same limit the start picker has,
    // so the two agree however long the form stays open.
    m_save->setEnabled(m_draft.valid(m_openedAt));
}

void SessionForm::accept()
{
    // Return can arrive while a field still holds uncommitted text. The button's state follows the
    // draft, so the text is committed before that state is read.
    m_fields->commit();
    if (m_save->isEnabled())
        save();
}

void SessionForm::save()
{
    m_fields->commit();
    // Checked again because the commit may have just changed the draft.
    if (!m_draft.valid(m_openedAt))
        return;
    const WorkSession result = m_draft.result();
    // Closing comes first so that the closed signal has gone out before the store reports the
    // edit. WA_DeleteOnClose defers the deletion to the event loop, so the members can still be
    // used on the next line.
    close();
    m_store->saveSession(m_projectID, result);
}

void SessionForm::remove()
{
    const std::optional<QUuid> id = sessionID();
    close();
    if (id)
        m_store->deleteSession(m_projectID, *id);
}

// Earlier-time form

EarlierForm::EarlierForm(Store *store, const Project &project, QWidget *anchor)
    : Popover(anchor)
    , m_store(store)
    , m_projectID(project.id)
    , m_earlier(project.earlierSeconds)
{
    setObjectName(QStringLiteral("earlierForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(headline(QStringLiteral("Earlier Time"), this));
    auto *note = new QLabel(QStringLiteral("Time recorded before Vantlo kept separate sessions."), this);
    note->setWordWrap(true);
    Look::setForeground(note, Color::system(SystemColor::secondaryLabel));
    column->addWidget(note);
    const HoursMinutes duration = HoursMinutes::of(m_earlier);
    m_fields = new DurationFields(duration.hours, duration.minutes, 99999, this);
    column->addWidget(m_fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = formButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), this);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    m_save = formButton(QStringLiteral("Save"), QStringLiteral("saveButton"), this);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &EarlierForm::save);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
}

void EarlierForm::save()
{
    m_fields->commit();
    const HoursMinutes entered{m_fields->hours(), m_fields->minutes()};
    // Unlike a session, an earlier time of 0 is accepted; SessionLog then hides its row.
    const bool changed = entered.totalMinutes() != HoursMinutes::wholeMinutes(m_earlier);
    close();
    // Unchanged whole minutes keep the seconds beyond them, and no undo step is made.
    if (changed)
        m_store->setEarlierTime(m_projectID, entered.entered());
}
