/*
 * Checks the order finishedLast gives a list: open items first as given, then finished ones from
 * newest to oldest, then finished ones without a usable time, with ties left in input order. Small
 * builders make items with fresh ids in one state each. A table of cases pairs input lists with
 * the texts expected, and one parameterized test runs them all. Two further tests cover signed
 * zero and NaN, which need care when times are compared.
 */
#include "finished_last.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// The three times lie 3600 apart, so newest first means twelve, eleven, ten.
constexpr Instant ten = 700000000;
constexpr Instant eleven = ten + 3600;
constexpr Instant twelve = ten + 7200;

TodoItem open(const char *text)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = QString::fromLatin1(text);
    return item;
}

TodoItem done(const char *text, std::optional<Instant> completedAt, std::optional<Instant> closedAt = std::nullopt)
{
    TodoItem item = open(text);
    item.isDone = true;
    item.completedAt = completedAt;
    item.closedAt = closedAt;
    return item;
}

TodoItem rejected(const char *text, std::optional<Instant> closedAt)
{
    TodoItem item = open(text);
    item.isRejected = true;
    item.closedAt = closedAt;
    return item;
}

// Neither flag is set, so only the move marks this item as finished. The linked id names no item
// in the list, so the order cannot depend on finding the task.
TodoItem placeholder(const char *text, std::optional<Instant> closedAt)
{
    TodoItem item = open(text);
    item.movedTo = QUuid::createUuid();
    item.linkedItemID = QUuid::createUuid();
    item.closedAt = closedAt;
    return item;
}

QStringList texts(const QList<TodoItem> &items)
{
    QStringList out;
    for (const TodoItem &item : items)
        out << item.text;
    return out;
}

// The name also becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct Case {
    const char *name;
    QList<TodoItem> items;
    QStringList expected;
};

// Found by argument-dependent lookup, so it must stay in the namespace of Case. Failures then
// print the name instead of raw bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class FinishedLast : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(FinishedLast, Orders)
{
    const QList<TodoItem> result = finishedLast(GetParam().items);
    EXPECT_EQ(texts(result), GetParam().expected);
    // The same items, each once, unchanged.
    ASSERT_EQ(result.size(), GetParam().items.size());
    // Random ids make the items distinct even where texts match, so equal sizes plus a count of
    // one prove that nothing was lost, doubled or altered.
    for (const TodoItem &item : GetParam().items)
        EXPECT_EQ(std::count(result.begin(), result.end(), item), 1) << item.text.toStdString();
}

// In completedAt_before_closedAt, "Both" has ten and twelve and lands behind eleven, so
// completedAt decides; by closedAt it would lead. The time -1e12 shows that even a very old date
// precedes no date.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishedLast,
    ::testing::Values(
        Case{"empty", {}, {}},
        Case{"only_open", {open("A"), open("B"), open("C")}, {"A", "B", "C"}},
        Case{"done_sink_newest_first", {open("A"), done("B", ten), open("C"), done("D", eleven)}, {"A", "C", "D", "B"}},
        Case{"rejection_counts_by_closedAt", {done("Done", eleven), rejected("Rejected", twelve)}, {"Rejected", "Done"}},
        Case{"placeholder_is_finished_by_closedAt",
             {placeholder("Moved", twelve), open("Open"), done("Done", eleven)},
             {"Open", "Moved", "Done"}},
        Case{"completedAt_before_closedAt", {done("Both", ten, twelve), done("Eleven", eleven)}, {"Eleven", "Both"}},
        Case{"closedAt_when_completedAt_absent", {done("Ten", ten), done("Closed", std::nullopt, eleven)},
             {"Closed", "Ten"}},
        Case{"undated_after_every_dated",
             {done("None1", std::nullopt), rejected("None2", std::nullopt), done("Early", -1e12),
              placeholder("None3", std::nullopt), open("Open")},
             {"Open", "Early", "None1", "None2", "None3"}},
        Case{"equal_times_keep_order",
             {done("B", ten), rejected("C", ten), open("A"), placeholder("D", ten), done("Later", eleven)},
             {"A", "Later", "B", "C", "D"}},
        Case{"open_rejected_and_done_flags",
             {rejected("R", ten), open("O1"), done("D", eleven), open("O2")},
             {"O1", "O2", "D", "R"}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(FinishedLastTimes, NegativeZeroAndZeroAreTheSameTime)
{
    // The two zeros compare equal but differ in their bits; an order that told them apart could
    // not return A, B, C.
    const QList<TodoItem> items{done("A", -0.0), done("B", 0.0), done("C", -0.0)};
    EXPECT_EQ(texts(finishedLast(items)), (QStringList{"A", "B", "C"}));
}

TEST(FinishedLastTimes, NotANumberCountsAsUndated)
{
    // Such a time cannot come from a document; ordering must still be well defined.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, which breaks the strict weak ordering a sort requires.
    // Treated as undated, both NaN items keep their input places around "None".
    const QList<TodoItem> items{done("NaN", nan), done("None", std::nullopt), done("Ten", ten), done("NaN2", nan)};
    EXPECT_EQ(texts(finishedLast(items)), (QStringList{"Ten", "NaN", "None", "NaN2"}));
}
