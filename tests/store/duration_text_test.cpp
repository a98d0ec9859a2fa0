/*
 * Checks that durations are cut down to whole units, never rounded up, and that values outside the
 * range of whole seconds end at a limit.
 */
#include "duration_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DurationText, RoundsDownByUnit)
{
    // 3599 seconds give 59 min because the rest is dropped. Hours do not roll over into days. Huge
    // values stop at 9223372036854775807 seconds, which is 2562047788015215 hours and 1807
    // seconds, hence 30 min.
    const std::pair<Seconds, const char *> cases[] = {
        {0, "0 sec"},       {59.9, "59 sec"},      {60, "1 min"},       {3599, "59 min"},
        {3600, "1 hr"},     {3660, "1 hr 1 min"},  {7199, "1 hr 59 min"}, {86400, "24 hr"},
        {-5, "0 sec"},      {std::nan(""), "0 sec"},
        {1e300, "2562047788015215 hr 30 min"},
        {std::numeric_limits<double>::infinity(), "2562047788015215 hr 30 min"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(durationText(seconds).toStdString(), text) << seconds;
}

TEST(DurationText, WholeSecondsSaturate)
{
    EXPECT_EQ(wholeSeconds(-0.5), 0);
    EXPECT_EQ(wholeSeconds(59.99), 59);
    // This double is 2^63, one above the largest qint64, so it saturates. The next line uses the
    // largest double below it, which converts exactly.
    EXPECT_EQ(wholeSeconds(9223372036854775808.0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(wholeSeconds(9223372036854774784.0), 9223372036854774784LL);
}
