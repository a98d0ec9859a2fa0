/*
 * Builds the view of an unsettled absence and keeps its texts in step with the store. A click on a
 * button only calls the store; the display changes when the store's edited signal leads to
 * refresh(), which reads the absence and the project name anew and shows or hides the content. The
 * labels' own texts serve as the record of what is on display, so there is no second copy to keep
 * in step. contentChanged tells the owner to fit its size again.
 */
#include "away_card.h"

#include "colors.h"
#include "date_text.h"
#include "duration_text.h"
#include "look.h"
#include "store.h"
#include "symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

AwayCard::AwayCard(Store *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_content(new QWidget(this))
    , m_symbol(new SymbolView(QStringLiteral("cup.and.saucer.fill"), 13, m_content))
    , m_headline(new QLabel(m_content))
    , m_detail(new QLabel(m_content))
    , m_stop(new QPushButton(QStringLiteral("Stop Timer"), m_content))
    , m_count(new QPushButton(QStringLiteral("Count It"), m_content))
    , m_leave(new QPushButton(QStringLiteral("Leave Out"), m_content))
{
    // Everything visible sits in m_content, so hiding that one widget empties the card while the
    // card itself stays in its parent's layout.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_symbol->setObjectName(QStringLiteral("awaySymbol"));
    m_headline->setObjectName(QStringLiteral("awayHeadline"));
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setFont(Look::font(13, QFont::DemiBold));
    auto *headlineRow = new QHBoxLayout;
    headlineRow->setContentsMargins(0, 0, 0, 0);
    headlineRow->setSpacing(6);
    headlineRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
    headlineRow->addWidget(m_headline, 1, Qt::AlignVCenter);
    column->addLayout(headlineRow);

    m_detail->setObjectName(QStringLiteral("awayDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setFont(Look::font(12));
    m_detail->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    Look::setForeground(m_detail, Color::system(SystemColor::secondaryLabel));
    column->addWidget(m_detail);

    m_stop->setObjectName(QStringLiteral("stopTimer"));
    m_stop->setToolTip(QStringLiteral("Stop now without counting the time away"));
    m_count->setObjectName(QStringLiteral("countIt"));
    m_count->setToolTip(QStringLiteral("Add the time away to this session"));
    m_leave->setObjectName(QStringLiteral("leaveOut"));
    m_leave->setToolTip(QStringLiteral("Keep working without the time away"));
    // Inside a dialog, auto-default buttons would answer Return; these must be chosen on purpose.
    // Tab reaches them, but a click does not move the focus.
    for (QPushButton *button : {m_stop, m_count, m_leave}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    styleProminent();

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(m_stop, 0, Qt::AlignVCenter);
    // Takes the spare width, which keeps Stop Timer apart from the two choices that let the timer
    // go on.
    buttons->addItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_count, 0, Qt::AlignVCenter);
    buttons->addWidget(m_leave, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // The buttons are descendants of the card and go with it, so the lambdas, which read m_store
    // through this, are not called after the card is gone.
    connect(m_stop, &QPushButton::clicked, m_store, &Store::stopTimer);
    connect(m_count, &QPushButton::clicked, m_store, [this] { m_store->resolveAway(true); });
    connect(m_leave, &QPushButton::clicked, m_store, [this] { m_store->resolveAway(false); });
    // The timer's absence, and the name of the project it runs for.
    connect(m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        // Without an active project only the two flags count. An edit that touches just some other
        // project leaves the card alone.
        const std::optional<QUuid> target = m_store->activeProjectID();
        if (edit.wide || edit.timer || (target && edit.projects.contains(*target)))
            refresh();
    });
    // Without an absence this hides the content explicitly; otherwise it would appear together
    // with the card. Nobody can be connected to contentChanged yet, so an owner has to take its
    // first size itself.
    refresh();
}

bool AwayCard::showsAbsence() const
{
    // isHidden() looks at the content's own state, so the answer holds even before the surrounding
    // window is shown; isVisible() would be false until then.
    return !m_content->isHidden();
}

QString AwayCard::headline(Seconds awaySeconds)
{
    return QStringLiteral("You were away for ") + durationText(awaySeconds);
}

// "9:10", "9:40" and "Today" give "9:10 to 9:40 was not counted for Today."
QString AwayCard::singleDetail(const QString &from, const QString &to, const QString &name)
{
    return from + QStringLiteral(" to ") + to + QStringLiteral(" was not counted for ") + name + QLatin1Char('.');
}

QString AwayCard::severalDetail(const QString &name)
{
    return QStringLiteral("That adds up several absences. None of it was counted for ") + name + QLatin1Char('.');
}

QString AwayCard::targetName() const
{
    // Today is matched by its fixed id before the project list is searched. No active project, or
    // an id that is not in the list, ends in the neutral wording at the bottom.
    const auto target = m_store->activeProjectID();
    if (target == Store::todayID)
        return QStringLiteral("Today");
    if (target) {
        for (const Project &project : m_store->committed().projects) {
            if (project.id == *target)
                return project.name;
        }
    }
    return QStringLiteral("your project");
}

void AwayCard::refresh()
{
    const auto period = m_store->awayPeriod();
    if (!period) {
        // Signals only on the step from shown to hidden, so further edits without an absence stay
        // silent.
        if (!m_content->isHidden()) {
            m_content->hide();
            Q_EMIT contentChanged();
        }
        return;
    }
    // With a period of 600 seconds and a total of 900, 600 < 900 picks the text for several
    // absences, and the headline names all 900. A period equal to the total is shown with its
    // start and end times.
    const Seconds total = m_store->awaySeconds();
    const QString name = targetName();
    // Earlier unsettled absences make the total larger than this period.
    const QString detail = period->second - period->first < total
        ? severalDetail(name)
        : singleDetail(DateText::shortTime(period->first, m_store->timeZone()),
                       DateText::shortTime(period->second, m_store->timeZone()), name);
    const QString title = headline(total);
    // Must be worked out before the labels and the visibility are touched, since afterwards
    // nothing would differ.
    const bool changed = m_content->isHidden() || m_headline->text() != title || m_detail->text() != detail;
    if (m_headline->text() != title)
        m_headline->setText(title);
    if (m_detail->text() != detail)
        m_detail->setText(detail);
    // Shown before the signal goes out, so that a receiver measures the layout with the content in
    // it.
    m_content->show();
    if (changed)
        Q_EMIT contentChanged();
}

void AwayCard::styleProminent()
{
    // The prominent choice, filled with the accent colour of the current appearance.
    const Appearance appearance = Look::appearance(this);
    const QColor accent = Filled::accent(appearance);
    // A factor below 100 makes darker() brighten: in the dark appearance a colour value of 170
    // becomes 170 * 100 / 85 = 200, while in the light one 230 drops to 230 * 100 / 115 = 200.
    const QColor pressed = accent.darker(appearance == Appearance::dark ? 85 : 115);
    m_leave->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                          " border-radius: 6px; padding: 4px 12px; }"
                                          "QPushButton:pressed { background-color: %2; }"
                                          "QPushButton:focus { border: 2px solid %3; }")
                               .arg(accent.name(), pressed.name(), accent.lighter(140).name()));
    // Notes which appearance the style sheet was built for; changeEvent() compares against it.
    m_leave->setProperty("appearance", int(appearance));
}

// The style sheet holds fixed colour names and does not follow the palette, so it is rebuilt when
// the appearance has switched. Palette changes within the same appearance are passed over.
void AwayCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange
        && m_leave->property("appearance").toInt() != int(Look::appearance(this)))
        styleProminent();
}
