/*
 * Changes one field at a time in a copy of a sample record and checks that equality, the unchanged
 * check and, for lists and projects, the content comparison react as the field's role demands.
 * RecordFields::all hands the visitor a field's name, role and member pointer, and overload
 * resolution picks the alter function for that member's type. The last test pins down where
 * equality and the unchanged check disagree: canonically equivalent texts made of different code
 * units.
 */
#include "records.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A different value of each field type.
void alter(QUuid &v) { v = QUuid::createUuid(); }
void alter(QString &v) { v += QStringLiteral("x"); }
void alter(bool &v) { v = !v; }
void alter(double &v) { v += 1; }
void alter(qint64 &v) { v += 1; }
// A plain function wins over the optional template below, so a set value grows ("png" becomes
// "pngx") instead of being reset.
void alter(std::optional<QByteArray> &v) { v = v ? *v + "x" : QByteArray("png"); }
template<typename T>
void alter(QList<T> &v) { v.append(T{}); }
template<typename T>
void alter(std::optional<T> &v)
{
    // Flips between set and empty, so the result differs from either starting state.
    if (v)
        v.reset();
    else
        v = T{};
}

// Each field, changed alone, makes the record unequal and not unchanged, and
// the other rules skip exactly the fields of the roles they leave out.
template<typename Record>
void expectEveryFieldCounts(const Record &base)
{
    RecordFields::all<Record>([&](const auto &f) {
        SCOPED_TRACE(std::string(f.name));
        Record changed = base;
        alter(changed.*(f.member));
        EXPECT_FALSE(changed == base);
        EXPECT_FALSE(RecordFields::unchanged(changed, base));
        // sameContent takes one argument for a list and two for a project; if constexpr keeps the
        // calls from being compiled for the other record types.
        if constexpr (std::is_same_v<Record, TodoList>) {
            EXPECT_EQ(changed.sameContent(base), f.role == RecordFields::stamp);
        }
        if constexpr (std::is_same_v<Record, Project>) {
            // With false, a change to a worked field is ignored like a stamp; with true it counts
            // as a difference.
            EXPECT_EQ(changed.sameContent(base, false), f.role == RecordFields::stamp || f.role == RecordFields::worked);
            EXPECT_EQ(changed.sameContent(base, true), f.role == RecordFields::stamp);
        }
        return true;
    });
    EXPECT_TRUE(RecordFields::unchanged(base, base));
}

TEST(RecordFields, EveryFieldTakesPartInEqualityAndTheUnchangedCheck)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("Milk");
    expectEveryFieldCounts(item);

    TodoList list;
    list.id = QUuid::createUuid();
    list.items.append(item);
    expectEveryFieldCounts(list);

    Project project;
    project.id = QUuid::createUuid();
    project.lists.append(list);
    expectEveryFieldCounts(project);

    expectEveryFieldCounts(WorkSession{QUuid::createUuid(), 10, 20});

    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.task = item;
    expectEveryFieldCounts(entry);
}

TEST(RecordFields, TextsCompareByCanonicalEquivalenceButTheViewsSeeTheLetter)
{
    TodoItem composed;
    composed.text = QStringLiteral("caf\u00e9");
    TodoItem decomposed = composed;
    decomposed.text = QStringLiteral("cafe\u0301");
    // U+00E9 and "e" followed by U+0301 are the same text to equality, but a view that must redraw
    // the exact characters has to see a change.
    EXPECT_TRUE(composed == decomposed);
    EXPECT_FALSE(RecordFields::unchanged(composed, decomposed));
    // A copy shares everything.
    const TodoItem copy = composed;
    EXPECT_TRUE(RecordFields::unchanged(copy, composed));
}

} // namespace
