/*
 * Checks how a number of seconds becomes h:mm:ss text: fractions are cut off, negative values and
 * NaN read as zero, and infinite or huge values stop at 9223372036854775807 seconds, the signed
 * 64-bit maximum.
 */
#include "session_time.h"

#include <gtest/gtest.h>

#include <limits>

TEST(SessionTime, HoursUnpaddedMinutesAndSecondsInTwoDigits)
{
    const std::pair<double, const char *> cases[] = {
        {3725.9, "1:02:05"},
        {360000, "100:00:00"},
        {59, "0:00:59"},
        {59.999, "0:00:59"},
        {0, "0:00:00"},
        {-5, "0:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00:00"},
        {std::numeric_limits<double>::infinity(), "2562047788015215:30:07"},
        {1e300, "2562047788015215:30:07"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(sessionTime(seconds), QString::fromLatin1(text)) << seconds;
}
