/*
 * Lists a project's work sessions as clickable rows, newest first, above a row for its earlier
 * time, and opens the forms and the menu that change them. refresh brings the widgets in line with
 * the store; it runs at construction, on edits that touch the project, on the show-all toggle and
 * after the earlier-time form closes. Forms and menu write to the store, whose edited signal leads
 * back to refresh. Rows are kept by session id, so a row and the form anchored to it survive a
 * refresh while the session stays listed.
 */
#include "session_log.h"

#include "date_text.h"
#include "duration_text.h"
#include "look.h"
#include "session_form.h"
#include "store.h"
#include "symbols.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double titlePixels = 13;
constexpr double captionPixels = 11;

QDate dayOf(Instant at, const QTimeZone &zone)
{
    // The zone decides the date, since one instant can fall on different days in different zones.
    return QDateTime::fromMSecsSinceEpoch(qint64((at + unixEpochOffset) * 1000.0), zone).date();
}

} // namespace

// Rows

LogRow::LogRow(QWidget *parent)
    : RowButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Edit"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LogRow::setContent(const QString &title, const QString &detail, Seconds seconds)
{
    const QString duration = ::durationText(seconds);
    // Compares the formatted duration, not the seconds, so a change that leaves the text alike
    // causes no repaint.
    if (title == m_title && detail == m_detail && duration == m_duration)
        return;
    m_title = title;
    m_detail = detail;
    m_duration = duration;
    setAccessibleName(title + QStringLiteral(", ") + detail + QStringLiteral(", ") + duration);
    update();
}

QSize LogRow::sizeHint() const
{
    const int title = QFontMetrics(Look::font(titlePixels)).height();
    const int caption = QFontMetrics(Look::font(captionPixels)).height();
    // These numbers mirror paintEvent: 7 pixels of padding at top and bottom and 1 between the
    // lines. Text heights of 16 and 13 give 44. Change both places together, or the text no longer
    // fits the fixed height.
    return {200, 7 + title + 1 + caption + 7};
}

void LogRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QRectF box = QRectF(rect());
    QColor fill = Color::kelvorBlue(appearance);
    fill.setAlphaF(0.07f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(Look::continuousRoundedRect(box, 8));
    if (hasFocus()) {
        QColor ring = Color::kelvorBlue(appearance);
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the pen's 1.5 width, which keeps the whole stroke inside the widget.
        painter.drawPath(Look::continuousRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 8));
    }

    // Laid out from the right: pencil, then duration, with the rest left for the text. In a row
    // 200 wide, with a pencil of 12 and a duration of 40, inner runs from 10 to 190, the duration
    // ends at 170 and the text at 122, which leaves it 112 before it is elided.
    const QRectF inner = box.adjusted(10, 7, -10, -7);
    const double pencil = Symbols::side(11);
    Symbols::paint(&painter, QRectF(inner.right() - pencil, inner.center().y() - pencil / 2, pencil, pencil),
                   QStringLiteral("pencil"), Color::system(SystemColor::secondaryLabel, appearance));
    const QFont durationFont = Look::font(13, QFont::Medium);
    const double durationWidth = QFontMetricsF(durationFont).horizontalAdvance(m_duration);
    const double durationRight = inner.right() - pencil - 8;
    painter.setFont(durationFont);
    painter.setPen(Color::system(SystemColor::label, appearance));
    painter.drawText(QRectF(durationRight - durationWidth - 1, inner.top(), durationWidth + 1, inner.height()),
                     Qt::AlignRight | Qt::AlignVCenter, m_duration);

    const double textRight = durationRight - durationWidth - 8;
    const QFont titleFont = Look::font(titlePixels);
    const QFont captionFont = Look::font(captionPixels);
    const double titleHeight = QFontMetricsF(titleFont).height();
    // In a very narrow row textRight can fall left of the text's start; the max turns that
    // negative width into 0.
    const QRectF titleRect(inner.left(), inner.top(), std::max(0.0, textRight - inner.left()), titleHeight);
    painter.setFont(titleFont);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleRect.width()));
    const QRectF detailRect(inner.left(), titleRect.bottom() + 1, titleRect.width(),
                            QFontMetricsF(captionFont).height());
    painter.setFont(captionFont);
    painter.setPen(Color::system(SystemColor::secondaryLabel, appearance));
    painter.drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(captionFont).elidedText(m_detail, Qt::ElideRight, detailRect.width()));
}

void LogRow::contextMenuEvent(QContextMenuEvent *event)
{
    // The row just reports the position, as it doesn't know its session. The earlier-time row has
    // no listener for this, so it offers no menu.
    Q_EMIT menuRequested(event->globalPos());
}

// Log

SessionLog::SessionLog(Store *store, QUuid projectID, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_projectID(projectID)
{
    setObjectName(QStringLiteral("sessionLog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *symbol = new SymbolView(QStringLiteral("clock.arrow.circlepath"), 14, this);
    symbol->setColor(Color::kelvorBlue());
    auto *title = new QLabel(QStringLiteral("Work sessions"), this);
    title->setFont(Look::font(13, QFont::DemiBold));
    Look::setForeground(title, Color::kelvorBlue());
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addSessionButton"));
    m_add->setAutoRaise(true);
    m_add->setIcon(Symbols::icon(QStringLiteral("plus")));
    Symbols::mark(m_add, QStringLiteral("plus"));
    m_add->setToolTip(QStringLiteral("Add a session"));
    m_add->setAccessibleName(QStringLiteral("Add a session"));
    connect(m_add, &QToolButton::clicked, this, &SessionLog::add);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_add);
    column->addLayout(header);

    m_empty = new QLabel(QStringLiteral("Start the timer and finished sessions are listed here."), this);
    m_empty->setObjectName(QStringLiteral("sessionsEmpty"));
    m_empty->setWordWrap(true);
    Look::setForeground(m_empty, Color::system(SystemColor::secondaryLabel));
    column->addWidget(m_empty);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    column->addLayout(m_rowsLayout);

    m_showAllButton = new QPushButton(this);
    m_showAllButton->setObjectName(QStringLiteral("showAllButton"));
    m_showAllButton->setFlat(true);
    m_showAllButton->setCursor(Qt::PointingHandCursor);
    Look::setForeground(m_showAllButton, Color::kelvorBlue());
    connect(m_showAllButton, &QPushButton::clicked, this, [this] {
        m_showAll = !m_showAll;
        refresh();
    });
    column->addWidget(m_showAllButton, 0, Qt::AlignLeft);

    m_earlierRow = new LogRow(this);
    m_earlierRow->setObjectName(QStringLiteral("earlierRow"));
    connect(m_earlierRow, &LogRow::clicked, this, &SessionLog::editEarlier);
    column->addWidget(m_earlierRow);

    connect(store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.touchesProject(m_projectID))
            refresh();
    });
    refresh();
}

QList<WorkSession> SessionLog::sorted(QList<WorkSession> sessions)
{
    // The stable sort keeps sessions with the same start in their stored order, so their rows
    // don't swap places between refreshes. The list is a by-value parameter, so the caller's order
    // is untouched.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const WorkSession &a, const WorkSession &b) { return a.start > b.start; });
    return sessions;
}

QString SessionLog::day(Instant start, Instant now, const QTimeZone &zone)
{
    const QDate date = dayOf(start, zone);
    const QDate today = dayOf(now, zone);
    if (date == today)
        return QStringLiteral("Today");
    // Counts calendar days, not 24 hours: at 00:10 a session started at 23:50 reads "Yesterday"
    // after just 20 minutes.
    if (date == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return DateText::format(start, QStringLiteral("EEEMMMd"), zone);
}

QList<LogRow *> SessionLog::rows() const
{
    QList<LogRow *> result;
    // m_order holds the order on screen, and refresh keeps a row in m_rows for each id in it.
    for (const QUuid &id : m_order)
        result.append(m_rows.value(id));
    return result;
}

void SessionLog::refresh()
{
    // A project that is no longer found counts as having no sessions and no earlier time, so the
    // code below removes the rows by the usual path.
    const Project *project = findByID(m_store->committed().projects, m_projectID);
    const QList<WorkSession> sessions = project ? sorted(project->sessions) : QList<WorkSession>();
    const Seconds earlier = project ? project->earlierSeconds : 0;
    const Instant now = m_store->now();
    const QTimeZone zone = m_store->timeZone();

    // A form whose session has gone closes unsaved.
    if (m_editing && !findByID(sessions, *m_editing) && m_form)
        m_form->close();

    const bool all = m_showAll || sessions.size() <= shortCount;
    const qsizetype shown = all ? sessions.size() : shortCount;
    QList<QUuid> order;
    order.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) {
        const WorkSession &session = sessions[i];
        LogRow *row = m_rows.value(session.id);
        if (!row) {
            row = new LogRow(this);
            row->setObjectName(QStringLiteral("sessionRow"));
            // The handlers capture a copy of the id, because session refers to a list that ends
            // with this call. edit looks the session up again when the click comes.
            const QUuid id = session.id;
            connect(row, &LogRow::clicked, this, [this, id] { edit(id); });
            connect(row, &LogRow::menuRequested, this, [this, id](const QPoint &at) { openMenu(id, at); });
            m_rows.insert(id, row);
        }
        row->setContent(day(session.start, now, zone), DateText::shortTime(session.start, zone), session.seconds);
        order.append(session.id);
    }
    const QSet<QUuid> kept(order.cbegin(), order.cend());
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // A row goes when its session was deleted or when it falls outside the short list, for
        // example after "Show Fewer".
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        LogRow *row = it.value();
        // The form is a child of this row and is placed against it, so it can't outlast the row
        // and closes first.
        if (m_editing == it.key() && m_form)
            m_form->close();
        it = m_rows.erase(it);
        row->hide();
        // Deletion must wait for the event loop: the form's remove() can lead here through the
        // store's signal, and deleting the row at once would destroy that form while its method is
        // still running. Until then hide() keeps the row out of the layout's space.
        row->deleteLater();
    }
    if (order != m_order) {
        // addWidget appends at the end, so the surviving rows are taken out first and then all are
        // added in the new order. Ids whose rows were erased above yield null and are skipped.
        for (const QUuid &id : std::as_const(m_order)) {
            if (LogRow *row = m_rows.value(id))
                m_rowsLayout->removeWidget(row);
        }
        for (const QUuid &id : std::as_const(order))
            m_rowsLayout->addWidget(m_rows.value(id));
        m_order = order;
    }
    for (const QUuid &id : std::as_const(m_order))
        m_rows.value(id)->show();

    m_empty->setVisible(sessions.isEmpty() && earlier == 0);
    m_showAllButton->setVisible(sessions.size() > shortCount);
    const QString showText = m_showAll ? QStringLiteral("Show Fewer")
                                       : QStringLiteral("Show All %1").arg(QLocale().toString(sessions.size()));
    if (m_showAllButton->text() != showText)
        m_showAllButton->setText(showText);
    m_earlierRow->setContent(QStringLiteral("Earlier time"), QStringLiteral("Before sessions were kept"), earlier);
    // The row stays visible while its form is open, even at 0, because the form is anchored to it.
    // The refresh queued when that form closes then hides it.
    m_earlierRow->setVisible(earlier > 0 || m_editingEarlier);
}

void SessionLog::closeForm()
{
    // close() emits closed before it returns, so the old form's handler has cleared its state by
    // the time the caller sets its own. Callers must therefore call this before setting m_adding,
    // m_editing or m_editingEarlier.
    if (m_form)
        m_form->close();
    if (m_earlierForm)
        m_earlierForm->close();
}

void SessionLog::add()
{
    closeForm();
    m_adding = true;
    m_form = new SessionForm(m_store, m_projectID, std::nullopt, m_add);
    connect(m_form, &Popover::closed, this, [this] { m_adding = false; });
    m_form->present();
}

void SessionLog::edit(QUuid sessionID)
{
    const Project *project = findByID(m_store->committed().projects, m_projectID);
    const WorkSession *session = project ? findByID(project->sessions, sessionID) : nullptr;
    LogRow *row = m_rows.value(sessionID);
    // The session may have gone, or its row may have left the short list, between the opening of a
    // menu and the choice of "Edit".
    if (!session || !row)
        return;
    closeForm();
    m_editing = sessionID;
    m_form = new SessionForm(m_store, m_projectID, *session, row);
    connect(m_form, &Popover::closed, this, [this, sessionID] {
        // Clears the mark just for its own session, so this handler can't wipe the mark of a form
        // opened for another one.
        if (m_editing == sessionID)
            m_editing.reset();
    });
    m_form->present();
}

void SessionLog::editEarlier()
{
    const Project *project = findByID(m_store->committed().projects, m_projectID);
    if (!project)
        return;
    closeForm();
    m_editingEarlier = true;
    m_earlierForm = new EarlierForm(m_store, *project, m_earlierRow);
    connect(m_earlierForm, &Popover::closed, this, [this] {
        // Saving closes the form before it writes the time, so a direct refresh would still read
        // the old value; queued, it runs once the save has returned.
        m_editingEarlier = false;
        // The row goes once the time is 0 and its form has closed.
        QMetaObject::invokeMethod(this, &SessionLog::refresh, Qt::QueuedConnection);
    });
    m_earlierForm->present();
}

void SessionLog::openMenu(QUuid sessionID, const QPoint &globalPos)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sessionMenu"));
    // popup() returns at once, so the menu has to outlive this function; it lives on the heap and
    // deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *edit = menu->addAction(QStringLiteral("Edit\u2026"));
    edit->setObjectName(QStringLiteral("editSessionAction"));
    // Needs this->, because the local action named edit hides the method.
    connect(edit, &QAction::triggered, this, [this, sessionID] { this->edit(sessionID); });
    QAction *remove = menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteSessionAction"));
    // Deletes without opening a form. If this session's form is open, the refresh that follows the
    // store's edit closes it.
    connect(remove, &QAction::triggered, this,
            [this, sessionID] { m_store->deleteSession(m_projectID, sessionID); });
    menu->popup(globalPos);
}
