/*
 * Checks the texts made from instants, offsets and fractions under a fixed default locale, with
 * the time zone passed in so that the machine's own settings do not matter.
 */
#include "date_text.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Splits "2025-03-05T15:04:05" into its first ten characters and what follows the "T", reads both
// as local time in `zone`, and shifts the Unix seconds to the scale of Instant.
Instant at(const char *iso, const QTimeZone &zone)
{
    const QDateTime local(QDate::fromString(QString::fromLatin1(iso).left(10), Qt::ISODate),
                          QTime::fromString(QString::fromLatin1(iso).mid(11), Qt::ISODate), zone);
    return local.toSecsSinceEpoch() - 978307200.0;
}

// The default locale is shared by the whole process, so it is set before each test and put back to
// C afterwards.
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
    EXPECT_EQ(DateText::format(t, QStringLiteral("yMMMd"), berlin), QStringLiteral("Mar 5, 2025"));
    EXPECT_EQ(DateText::format(t, QStringLiteral("MMMd"), berlin), QStringLiteral("Mar 5"));
    EXPECT_EQ(DateText::format(t, QStringLiteral("EEEEMMMMd"), berlin), QStringLiteral("Wednesday, March 5"));
    // ICU-style English times put a narrow no-break space, U+202F, before PM; an ordinary space
    // would not match.
    EXPECT_EQ(DateText::shortTime(t, berlin), QStringLiteral("3:04\u202FPM"));
    // The same instant in another zone is another local time.
    EXPECT_EQ(DateText::shortTime(t, QTimeZone("UTC")), QStringLiteral("2:04\u202FPM"));
    EXPECT_EQ(DateText::shortDateTime(t, berlin), QStringLiteral("3/5/25, 3:04\u202FPM"));
}

TEST_F(DateTextTest, FollowsTheDefaultLocale)
{
    const QTimeZone utc("UTC");
    const Instant t = at("2025-03-05T15:04:05", utc);
    // Changed after the fixture's setup, so this fails if the formatter holds on to an earlier
    // locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(DateText::format(t, QStringLiteral("yMMMd"), utc), QStringLiteral("5. M\u00E4rz 2025"));
    EXPECT_EQ(DateText::shortTime(t, utc), QStringLiteral("15:04"));
}

TEST_F(DateTextTest, RelativeAndPercent)
{
    EXPECT_EQ(DateText::relative(-2, DateText::Unit::minute), QStringLiteral("2 minutes ago"));
    // One day back has a word of its own in English, so no number appears.
    EXPECT_EQ(DateText::relative(-1, DateText::Unit::day), QStringLiteral("yesterday"));
    EXPECT_EQ(DateText::percent(0.33), QStringLiteral("33%"));
}
