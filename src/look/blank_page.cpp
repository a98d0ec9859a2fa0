/*
 * Lays out an empty-state page as one column held in the middle by equal stretches above and
 * below. The constructor places the fixed parts and then fills them through the public setters.
 * Only the actions change the structure later: setActions() swaps the widget below m_actionsGap
 * and resizes that gap to match.
 */
#include "blank_page.h"

#include "app_logo.h"
#include "look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

BlankPage::BlankPage(const QString &title, const QString &message, QWidget *actions, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_logo(new AppLogo(104, this))
    , m_title(new QLabel(this))
    , m_message(new QLabel(this))
    , m_actionsGap(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    // A column with 8 between its items, 8 more below the logo and 14 more above the actions.
    m_column->setContentsMargins(28, 28, 28, 28);
    // The gaps are explicit items instead, so that without actions the gap above them can vanish
    // completely.
    m_column->setSpacing(0);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setFont(Look::font(22, QFont::Bold));

    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setMaximumWidth(messageWidth);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred in a row of its own, so that it wraps at up to its full width.
    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->addStretch(1);
    // The large stretch factor gives the message nearly the whole row until it reaches its maximum
    // width; the space beyond that is shared by the two sides, which centres it.
    messageRow->addWidget(m_message, 100);
    messageRow->addStretch(1);
    Look::setForeground(m_message, Color::system(SystemColor::secondaryLabel));

    m_column->addStretch(1);
    m_column->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_column->addSpacing(8 + 8);
    m_column->addWidget(m_title);
    m_column->addSpacing(8);
    m_column->addLayout(messageRow);
    m_column->addItem(m_actionsGap);
    m_column->addStretch(1);

    setTitle(title);
    setMessage(message);
    setActions(actions);
}

QString BlankPage::title() const
{
    return m_title->text();
}

void BlankPage::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString BlankPage::message() const
{
    return m_message->text();
}

void BlankPage::setMessage(const QString &message)
{
    m_message->setText(message);
}

void BlankPage::setActions(QWidget *actions)
{
    // Without this, passing the current widget again would delete the very one to be kept.
    if (m_actions == actions)
        return;
    if (m_actions) {
        m_column->removeWidget(m_actions);
        // Deleted from the event loop, so a handler of a button inside the old actions may call
        // this.
        m_actions->deleteLater();
    }
    m_actions = actions;
    // A spacer does not tell its layout about a new size, so the layout is invalidated below. With
    // actions the gap is 22, without them 0.
    m_actionsGap->changeSize(0, actions ? 8 + 14 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->invalidate();
    if (actions) {
        const int index = m_column->indexOf(m_actionsGap) + 1;
        m_column->insertWidget(index, actions, 0, Qt::AlignHCenter);
        // A child added to a parent that is already visible stays hidden until it is shown.
        actions->show();
    }
}
