/*
 * Checks date, time, relative and percent texts against fixed expected strings. at() turns a local
 * time in a zone into an Instant, and the formatters must turn it back into the same local time.
 * The default locale is set for each test and restored afterwards, since the formatters follow it.
 */
#include "date_text.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Takes the date from the first ten characters and the time from behind the T, both as local time
// in the zone. Subtracting 978307200 moves the origin from 1970 to 2001-01-01 UTC, the one Instant
// counts from.
Instant at(const char *iso, const QTimeZone &zone)
{
    const QDateTime local(QDate::fromString(QString::fromLatin1(iso).left(10), Qt::ISODate),
                          QTime::fromString(QString::fromLatin1(iso).mid(11), Qt::ISODate), zone);
    return local.toSecsSinceEpoch() - 978307200.0;
}

class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(DateTextTest, SkeletonsInTheLocale)
{
    const QTimeZone berlin("Europe/Berlin");
    const Instant t = at("2025-03-05T15:04:05", berlin);
    // The skeleton names just the wanted fields; their order and punctuation come from the locale.
    EXPECT_EQ(DateText::format(t, QStringLiteral("yMMMd"), berlin), QStringLiteral("Mar 5, 2025"));
    EXPECT_EQ(DateText::format(t, QStringLiteral("MMMd"), berlin), QStringLiteral("Mar 5"));
    EXPECT_EQ(DateText::format(t, QStringLiteral("EEEEMMMMd"), berlin), QStringLiteral("Wednesday, March 5"));
    EXPECT_EQ(DateText::shortTime(t, berlin), QStringLiteral("3:04\u202FPM"));
    // The same instant in another zone is another local time.
    EXPECT_EQ(DateText::shortTime(t, QTimeZone("UTC")), QStringLiteral("2:04\u202FPM"));
    EXPECT_EQ(DateText::shortDateTime(t, berlin), QStringLiteral("3/5/25, 3:04\u202FPM"));
}

TEST_F(DateTextTest, FollowsTheDefaultLocale)
{
    const QTimeZone utc("UTC");
    const Instant t = at("2025-03-05T15:04:05", utc);
    // Set after the fixture's en_US, so a formatter kept from an earlier locale would show here.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(DateText::format(t, QStringLiteral("yMMMd"), utc), QStringLiteral("5. M\u00E4rz 2025"));
    EXPECT_EQ(DateText::shortTime(t, utc), QStringLiteral("15:04"));
}

TEST_F(DateTextTest, RelativeAndPercent)
{
    // Negative amounts lie in the past; one day back gets a word instead of a number.
    EXPECT_EQ(DateText::relative(-2, DateText::Unit::minute), QStringLiteral("2 minutes ago"));
    EXPECT_EQ(DateText::relative(-1, DateText::Unit::day), QStringLiteral("yesterday"));
    EXPECT_EQ(DateText::percent(0.33), QStringLiteral("33%"));
}

TEST_F(DateTextTest, ZonesGivenAsPosixRulesFormatInThatZone)
{
    // Fixed offsets, and a rule with summer time (New Zealand's: +12, +13 from late September).
    const QTimeZone aud("AUD-3:14");
    ASSERT_TRUE(aud.isValid());
    const Instant justPastMidnight = at("2027-01-05T00:01:25", aud);
    EXPECT_EQ(DateText::format(justPastMidnight, QStringLiteral("EEEEMMMMd"), aud), QStringLiteral("Tuesday, January 5"));
    EXPECT_EQ(DateText::shortTime(justPastMidnight, aud), QStringLiteral("12:01\u202FAM"));
    const QTimeZone west("XYZ+5:30");
    EXPECT_EQ(DateText::shortTime(at("2027-01-04T23:59:00", west), west), QStringLiteral("11:59\u202FPM"));
    const QTimeZone rule("NZST-12NZDT,M9.5.0,M4.1.0/3");
    ASSERT_TRUE(rule.isValid());
    EXPECT_EQ(DateText::shortTime(at("2027-01-05T00:30:00", rule), rule), QStringLiteral("12:30\u202FAM"));
    // January falls in summer time (+13) and July in standard time (+12); both must read back as
    // 12:30, so the offset has to follow the date.
    EXPECT_EQ(DateText::shortTime(at("2027-07-05T00:30:00", rule), rule), QStringLiteral("12:30\u202FAM"));
}
