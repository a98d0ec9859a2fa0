/*
 * Keeps one row per project in step with the store's shares of the Today session. tick() does all
 * the work: it updates or creates rows, deletes those without a share, puts the rest in order and
 * shows or hides the whole widget. refresh() runs updateTicker() after it, because the ticker
 * depends on the visibility tick() has just set. Once hidden, the widget no longer ticks, and an
 * edit of the store brings it back.
 */
#include "today_shares.h"

#include "duration_text.h"
#include "elided_label.h"
#include "look.h"
#include "project_icon.h"
#include "store.h"
#include "tick_text.h"
#include "today_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double calloutPixels = 12;

} // namespace

TodayShares::TodayShares(Store &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_hint(TodayStyle::label(QStringLiteral("Complete a task to assign this time to its project."), calloutPixels,
                               QFont::Normal, Color::system(SystemColor::secondaryLabel), this))
    , m_rows(new QWidget(this))
    , m_rowLayout(new QVBoxLayout(m_rows))
    , m_ticker(new QTimer(this))
{
    setObjectName(QStringLiteral("todayShares"));
    m_hint->setObjectName(QStringLiteral("sharesHint"));
    m_hint->setWordWrap(true);
    m_rows->setObjectName(QStringLiteral("shareRows"));
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    m_ticker->setObjectName(QStringLiteral("secondTicker"));
    m_ticker->setInterval(1000);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hint);
    layout->addWidget(m_rows);

    connect(m_ticker, &QTimer::timeout, this, &TodayShares::tick);
    // The shares follow the timer's marks; a row names its project, and a project back from
    // Recently Deleted brings its row back. Refreshing keeps the rows that stay.
    connect(&m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.timer || edit.touchesProjects())
            refresh();
    });
    refresh();
}

// Points into the hash, so the result must not be kept across a tick(), which may add or erase
// rows.
const TodayShares::Row *TodayShares::row(const QUuid &projectID) const
{
    const auto it = m_byID.constFind(projectID);
    return it == m_byID.constEnd() ? nullptr : &*it;
}

bool TodayShares::active() const
{
    return m_store.activeProjectID() == Store::todayID;
}

void TodayShares::refresh()
{
    tick();
    updateTicker();
}

void TodayShares::tick()
{
    QList<Store::TodayShare> shares;
    const bool on = active();
    // Without a Today session the list stays empty, and the steps below then delete all rows.
    if (on)
        shares = m_store.todayShares(m_store.now());

    QList<QUuid> order;
    order.reserve(shares.size());
    QSet<QUuid> seen;
    for (const Store::TodayShare &share : shares) {
        const QUuid id = share.project.id;
        // One row per project id, and the first share wins: shares A, B, A give the order A, B,
        // with A showing the time of its first entry.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        order.append(id);
        auto it = m_byID.find(id);
        if (it == m_byID.end()) {
            Row row;
            // The icon, name and time are children of this widget, so deleting it later frees the
            // whole row.
            row.widget = new QWidget(m_rows);
            row.widget->setObjectName(QStringLiteral("shareRow"));
            row.widget->setProperty("projectID", id);
            row.icon = new ProjectIcon(share.project, 20, row.widget);
            row.name = TodayStyle::fitted(calloutPixels, QFont::Normal, Color::system(SystemColor::label), row.widget);
            row.name->setObjectName(QStringLiteral("shareName"));
            row.time = new TickText(calloutPixels, QFont::Normal, Color::system(SystemColor::secondaryLabel), row.widget);
            row.time->setObjectName(QStringLiteral("shareTime"));
            auto *line = new QHBoxLayout(row.widget);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            line->addWidget(row.icon, 0, Qt::AlignVCenter);
            // The name takes all the spare width and elides, which keeps the time at the trailing
            // edge.
            line->addWidget(row.name, 1, Qt::AlignVCenter);
            line->addWidget(row.time, 0, Qt::AlignVCenter);
            it = m_byID.insert(id, row);
        }
        const Row &row = *it;
        if (row.icon->content() != ProjectIcon::content(share.project))
            row.icon->setProject(share.project);
        if (const QString name = Look::shownPart(share.project.name); row.name->text() != name)
            row.name->setText(name);
        const QString time = durationText(share.seconds);
        if (row.time->text() != time)
            row.time->setText(time);
    }

    // Goes before the ordering, so that the positions compared there count only rows that stay.
    // Deleting a widget also takes it out of its layout, and erase() returns the next entry, so
    // the iterator advances in one branch only.
    for (auto it = m_byID.begin(); it != m_byID.end();) {
        if (!seen.contains(it.key())) {
            delete it->widget;
            it = m_byID.erase(it);
        } else {
            ++it;
        }
    }
    // m_order holds the ids of the rows in the hash, so an equal order means that no row is new or
    // out of place. Otherwise positions are settled from the top: with A, B laid out and B, A
    // wanted, B moves to 0 and A is then already at 1. A new row has index -1 and is inserted.
    if (order != m_order) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            QWidget *w = m_byID.value(order[i]).widget;
            if (m_rowLayout->indexOf(w) != i) {
                m_rowLayout->removeWidget(w);
                m_rowLayout->insertWidget(int(i), w);
            }
        }
        m_order = order;
    }

    m_hint->setVisible(on && order.isEmpty());
    m_rows->setVisible(!order.isEmpty());
    // Has to stay last: showing the widget runs showEvent(), which enters tick() again at once and
    // must find the rows and their order settled.
    setVisible(on);
}

void TodayShares::updateTicker()
{
    const bool wanted = active() && isVisible();
    if (wanted && !m_ticker->isActive())
        m_ticker->start();
    else if (!wanted && m_ticker->isActive())
        m_ticker->stop();
}

void TodayShares::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void TodayShares::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTicker();
}
