/*
 * Checks how Store::split divides a total number of seconds among the projects of a list of marks.
 * A table of cases compares the returned shares with worked results, while a second test checks
 * that shares lie end to end from 0 to the total. Both build their marks through one helper, and
 * the printer makes a failed comparison readable.
 */
#include "store.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the global
// namespace with Store; inside the anonymous namespace below it would not be found.
void PrintTo(const Store::Share &share, std::ostream *os)
{
    *os << "{" << share.projectID.toString(QUuid::WithoutBraces).left(8).toStdString() << " offset " << share.offset
        << " seconds " << share.seconds << "}";
}

namespace {

const QUuid A = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000"));
const QUuid B = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000000"));
const QUuid C = QUuid::fromString(QStringLiteral("CCCCCCCC-0000-4000-8000-000000000000"));

Store::Mark mark(const QUuid &project, Seconds elapsed)
{
    // The random id and the instant derived from elapsed differ between marks, while the expected
    // shares depend only on project and elapsed.
    return Store::Mark{project, QUuid::createUuid(), elapsed, 700000000 + elapsed};
}

struct SplitCase {
    const char *name;
    QList<Store::Mark> marks;
    Seconds total;
    QList<Store::Share> shares;
};

TEST(SplitTest, DividesTheCountedTimeByGroupsOfCompletions)
{
    // In the first case the marks at 600 and 630 are 30 s apart and form one group, so its 630 s
    // are halved into 315 each. The mark at 2000 is the last group and takes everything from 630
    // to 3000, which is 2370.
    const QList<SplitCase> cases = {
        {"three marks, two groups, the last running to the end",
         {mark(A, 600), mark(B, 630), mark(A, 2000)},
         3000,
         {{A, 0, 315}, {B, 315, 315}, {A, 630, 2370}}},
        {"a later group's piece joins the same project's piece before it",
         {mark(A, 100), mark(A, 1000)},
         1500,
         {{A, 0, 1500}}},
        {"a chain under a minute apart is one group, shared by count",
         {mark(A, 0), mark(B, 50), mark(A, 100), mark(C, 150)},
         400,
         {{A, 0, 200}, {B, 200, 100}, {C, 300, 100}}},
        {"equal elapsed keep their order; projects in order of first appearance",
         {mark(A, 300), mark(B, 300), mark(B, 310)},
         900,
         {{A, 0, 300}, {B, 300, 600}}},
        {"a group past the total is cut at the total",
         {mark(A, 500), mark(B, 1000)},
         800,
         {{A, 0, 500}, {B, 500, 300}}},
        {"a group wholly past the total gets no share",
         {mark(A, 900), mark(B, 1000)},
         800,
         {{A, 0, 800}}},
        {"a gap of exactly 60 s starts a new group", {mark(A, 10), mark(B, 70)}, 100, {{A, 0, 10}, {B, 10, 90}}},
        {"a gap of 59.9 s stays in the group", {mark(A, 10), mark(B, 69.9)}, 100, {{A, 0, 50}, {B, 50, 50}}},
        {"marks are sorted by elapsed first",
         {mark(A, 2000), mark(B, 630), mark(A, 600)},
         3000,
         {{A, 0, 315}, {B, 315, 315}, {A, 630, 2370}}},
        {"no marks give no shares", {}, 500, {}},
        {"a total of 0 gives no shares", {mark(A, 0), mark(B, 0)}, 0, {}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(Store::split(c.marks, c.total), c.shares) << c.name;
}

TEST(SplitTest, SharesTileTheTotal)
{
    // The groups end at 13, 201.25 and 1234.5, so this covers fractional halves (6.5 and 94.125)
    // as well as a last group stretched to the total.
    const QList<Store::Mark> marks = {mark(A, 12.5), mark(B, 13), mark(C, 200), mark(A, 201.25), mark(B, 999)};
    const QList<Store::Share> shares = Store::split(marks, 1234.5);
    Seconds cursor = 0;
    for (const Store::Share &share : shares) {
        // The cursor is the end of the previous share, so a gap, an overlap or a wrong order fails
        // here.
        EXPECT_DOUBLE_EQ(share.offset, cursor);
        EXPECT_GT(share.seconds, 0);
        cursor += share.seconds;
    }
    EXPECT_DOUBLE_EQ(cursor, 1234.5);
}

} // namespace
