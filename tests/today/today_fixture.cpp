/*
 * Gives the tests fixed surroundings, such as US English texts and a light palette, along with
 * helpers for opening a store, naming instants and firing timers.
 */
#include "today_fixture.h"

#include "look.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QTimer>


TodayTest::TodayTest()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setPalette(Look::palette(Appearance::light));
    QApplication::setCursorFlashTime(0);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
}

TodayTest::~TodayTest()
{
    QApplication::setPalette(Look::palette(Appearance::light));
}

Store &TodayTest::openWith(const Store::Library &library)
{
    Store &s = open();
    s.setTimeZone(zone);
    EXPECT_TRUE(StoreTestAccess::commit(s, library));
    return s;
}

Instant TodayTest::at(int y, int m, int d, int h, int min, double sec) const
{
    const QDateTime time(QDate(y, m, d), QTime(h, min), zone);
    // Converts milliseconds since 1970 to seconds and shifts them to the epoch of Instant; sec is
    // added last and may hold a fraction.
    return double(time.toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset + sec;
}

void TodayTest::fire(QTimer *timer)
{
    ASSERT_TRUE(timer);
    QMetaObject::invokeMethod(timer, "timeout");
}
