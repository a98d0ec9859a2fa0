/*
 * Checks clockText, which turns a number of seconds into hours, minutes and seconds, against a
 * table of inputs. Fractions are cut, not rounded, so 3599.9 stays 00:59:59. Negative and NaN
 * inputs read as zero, and hours may outgrow two digits.
 */
#include "clock_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ClockText, PadsTruncatesAndSaturates)
{
    const std::pair<double, const char *> cases[] = {
        {-5, "00:00:00"},
        {0, "00:00:00"},
        {59.99, "00:00:59"},
        {61, "00:01:01"},
        {3599.9, "00:59:59"},
        {3600, "01:00:00"},
        {360000, "100:00:00"},
        {std::nan(""), "00:00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00:00"},
        // Past the 64-bit range: the largest whole second, 9223372036854775807.
        {1e300, "2562047788015215:30:07"},
        {std::numeric_limits<double>::infinity(), "2562047788015215:30:07"},
    };
    for (const auto &[seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(clockText(seconds).toStdString(), text);
    }
}
