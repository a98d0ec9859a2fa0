/*
 * Gives each test a known locale, clock and running timer, and restores the process-wide locale
 * afterwards.
 */
#include "away_fixture.h"

#include <QPushButton>
#include <QTimeZone>
#include <QWidget>

AwayTest::AwayTest()
{
    // m_locale was built before this body runs, so it holds the previous default.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    now = at(9, 0);
    open();
    store().setTimeZone(QTimeZone::utc());
    garden = store().addProject(QStringLiteral("Garden"));
    store().startTimer(garden);
}

AwayTest::~AwayTest()
{
    QLocale::setDefault(m_locale);
}

void AwayTest::absence(Instant from, Instant to)
{
    // The store is told of an absence only after it began, here one second later.
    now = from + 1;
    store().markAway(from);
    now = to;
    store().returnFromAway();
}

QPushButton *AwayTest::button(QWidget *root, const char *name)
{
    return root->findChild<QPushButton *>(QString::fromLatin1(name));
}
