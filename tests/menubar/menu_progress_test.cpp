/*
 * Checks the text each progress style makes from a done count and a total, and the raw names that
 * styles are converted to and from.
 */
#include "menu_progress.h"

#include <gtest/gtest.h>

TEST(MenuProgress, TextsOfEveryStyle)
{
    struct Case {
        MenuProgress style;
        qint64 done, total;
        const char *text;
    };
    // With 2 of 5, "left" is 5 - 2 = 3 and "percent" is 200 / 5 = 40. 2 of 3 gives 66.67, cut to
    // 66. A total of zero must give "0%" instead of dividing by zero.
    const Case cases[] = {
        {MenuProgress::full, 2, 5, "2 of 5 done"},
        {MenuProgress::fraction, 2, 5, "2/5"},
        {MenuProgress::percent, 2, 5, "40%"},
        {MenuProgress::left, 2, 5, "3 left"},
        {MenuProgress::none, 2, 5, ""},
        {MenuProgress::full, 12000, 30000, "12000 of 30000 done"}, // no grouping
        {MenuProgress::percent, 0, 0, "0%"},
        {MenuProgress::percent, 2, 3, "66%"}, // truncated
        {MenuProgress::percent, 1, 3, "33%"},
        {MenuProgress::percent, 5, 5, "100%"},
        {MenuProgress::left, 5, 5, "0 left"},
        {MenuProgress::left, 0, 0, "0 left"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.style.text(c.done, c.total), QString::fromUtf8(c.text)) << c.style.raw().toStdString();
}

TEST(MenuProgress, RawTextsAreExact)
{
    QStringList raws;
    for (const MenuProgress &p : MenuProgress::allCases())
        raws << p.raw();
    EXPECT_EQ(raws, (QStringList{"full", "fraction", "percent", "left", "none"}));
    // Every raw text must parse back to the style it came from.
    for (const QString &raw : raws)
        EXPECT_EQ(MenuProgress::fromRaw(raw)->raw(), raw);
    EXPECT_EQ(MenuProgress::fromRaw(QStringLiteral("none")), MenuProgress(MenuProgress::none));
    // Matching is exact: case, surrounding space and empty input all fail to parse.
    for (const char *bad : {"Full", "", " full", "NONE"})
        EXPECT_FALSE(MenuProgress::fromRaw(QString::fromUtf8(bad))) << bad;
}
