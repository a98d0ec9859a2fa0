#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

// One list of fields per record, next to the record: equality and the views'
// "unchanged" checks walk it, and the JSON form checks its names against its own
// key table at compile time, so a field cannot be left out of one of them.
namespace RecordFields {

// What a field is, beyond its value.
enum Role : unsigned {
    plain = 0,
    stamp = 1u << 0,  // the activity stamp, lastWorkedAt
    worked = 1u << 1, // logged time: sessions and earlier seconds
    nested = 1u << 2, // records compared by their own rule (a project's lists)
};

template<typename Record, typename Type>
struct Field {
    std::string_view name; // the field's JSON key
    Type Record::*member;
    unsigned role = plain;
};

template<typename Record, typename Type>
constexpr Field<Record, Type> field(std::string_view name, Type Record::*member, unsigned role = plain)
{
    return {name, member, role};
}

// Calls visit(field) for each field of Record whose role shares no bit with skip
// (and, when only is given, some bit with only), stopping at the first that returns false.
template<typename Record, typename Visit>
constexpr bool all(Visit &&visit, unsigned skip = 0, unsigned only = 0)
{
    return std::apply(
        [&](const auto &...f) {
            return (((f.role & skip) != 0 || (only != 0 && (f.role & only) == 0) || visit(f)) && ...);
        },
        Record::fields());
}

template<typename Record>
constexpr std::size_t count()
{
    return std::tuple_size_v<decltype(Record::fields())>;
}

// Whether the record's field names are exactly the JSON keys less those in extra
// (keys that are read but have no field of their own).
template<typename Record, std::size_t N>
constexpr bool matches(const std::string_view (&keys)[N], std::initializer_list<std::string_view> extra = {})
{
    if (count<Record>() + extra.size() != N)
        return false;
    for (const std::string_view key : keys) {
        bool found = false;
        for (const std::string_view e : extra)
            found = found || e == key;
        all<Record>([&](const auto &f) {
            found = found || f.name == key;
            return true;
        });
        if (!found)
            return false;
    }
    return true;
}

// The very same, by the views' cheap test: implicitly shared parts still shared
// (or both empty), texts shared or equal to the letter, other values equal.
template<typename T>
bool unchangedValue(const T &a, const T &b)
{
    return a == b;
}

inline bool unchangedValue(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

inline bool unchangedValue(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    return a.has_value() == b.has_value() && (!a || a->isSharedWith(*b) || *a == *b);
}

inline bool unchangedValue(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || unchangedValue(*a, *b));
}

template<typename T>
bool unchangedValue(const QList<T> &a, const QList<T> &b)
{
    return a.isSharedWith(b) || (a.isEmpty() && b.isEmpty());
}

template<typename Record>
bool unchanged(const Record &a, const Record &b)
{
    return all<Record>([&](const auto &f) { return unchangedValue(a.*(f.member), b.*(f.member)); });
}

} // namespace RecordFields
