#include "library_json.h"

#include "uuid.h"

#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace libraryjson {
namespace {

// ---------------------------------------------------------------------------
// Reading
//
// The parser's events build the records directly. Each open record is a frame on a small stack;
// values under unknown keys, and the rest of a value found wrong, are skipped by counting the
// containers they open and close. Since a repeated key replaces what came before, a wrong value
// only marks its key; once the record is complete it reports its first fault, taking its keys in
// a fixed order (see finish).

enum class Kind : std::uint8_t { library, project, list, item, workSession, entry, session, mark };

// The keys of each record, in the order they are written.
struct LibraryKey {
    enum : std::uint8_t { projects, session, trash, unassigned };
};
struct ProjectKey {
    enum : std::uint8_t {
        id,
        name,
        lastWorkedAt,
        emoji,
        logo,
        background,
        isCompleted,
        lists,
        ideas,
        seconds,
        sessions,
        earlierSeconds
    };
};
struct ListKey {
    enum : std::uint8_t { id, title, createdAt, lastWorkedAt, note, background, deadline, items };
};
struct ItemKey {
    enum : std::uint8_t { id, text, isDone, completedAt, isRejected, movedTo, linkedItemID, closedAt };
};
struct WorkSessionKey {
    enum : std::uint8_t { id, start, seconds };
};
struct EntryKey {
    enum : std::uint8_t { id, deletedAt, projectID, projectName, listID, listName, index, project, list, task };
};
struct SessionKey {
    enum : std::uint8_t {
        projectID,
        startedAt,
        accumulated,
        resumesAt,
        beganAt,
        awayFrom,
        awayTo,
        awayEarlier,
        marks,
        voided
    };
};
struct MarkKey {
    enum : std::uint8_t { projectID, itemID, elapsed, completedAt };
};

constexpr std::uint8_t unknownKey = 0xff;

constexpr std::uint32_t bit(std::uint8_t key)
{
    return std::uint32_t{1} << key;
}

template<typename... Keys>
constexpr std::uint32_t bits(Keys... keys)
{
    return (bit(keys) | ...);
}

// A record's kind and one of its keys in one byte.
constexpr std::uint8_t slotOf(Kind kind, std::uint8_t key)
{
    return static_cast<std::uint8_t>(static_cast<unsigned>(kind) << 4 | key);
}

constexpr std::uint8_t noSlot = 0xff;

// A key zero-padded to 16 bytes, so that it compares with one vector load.
struct Name {
    char text[16]{};
    std::uint8_t size = 0;
};

// The names of a record's keys, and an empty one after them that matches no key.
template<typename... Keys>
constexpr std::array<Name, sizeof...(Keys) + 1> namesOf(Keys... keys)
{
    const std::array<std::string_view, sizeof...(Keys)> list{keys...};
    std::array<Name, sizeof...(Keys) + 1> names{};
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].empty() || list[i].size() > sizeof(Name::text))
            throw "a key must have 1 to 16 characters";
        for (size_t k = 0; k < list[i].size(); ++k)
            names[i].text[k] = list[i][k];
        names[i].size = static_cast<std::uint8_t>(list[i].size());
    }
    return names;
}

constexpr auto libraryNames = namesOf("projects", "session", "trash", "unassigned");
constexpr auto projectNames = namesOf("id", "name", "lastWorkedAt", "emoji", "logo", "background", "isCompleted",
                                      "lists", "ideas", "seconds", "sessions", "earlierSeconds");
constexpr auto listNames = namesOf("id", "title", "createdAt", "lastWorkedAt", "note", "background", "deadline",
                                   "items");
constexpr auto itemNames = namesOf("id", "text", "isDone", "completedAt", "isRejected", "movedTo", "linkedItemID",
                                   "closedAt");
constexpr auto workSessionNames = namesOf("id", "start", "seconds");
constexpr auto entryNames = namesOf("id", "deletedAt", "projectID", "projectName", "listID", "listName", "index",
                                    "project", "list", "task");
constexpr auto sessionNames = namesOf("projectID", "startedAt", "accumulated", "resumesAt", "beganAt", "awayFrom",
                                      "awayTo", "awayEarlier", "marks", "voided");
constexpr auto markNames = namesOf("projectID", "itemID", "elapsed", "completedAt");

struct Record {
    const char *label; // as error texts name it
    const Name *names;
    std::uint8_t count;
};

// By Kind.
constexpr Record records[] = {
    {"library", libraryNames.data(), libraryNames.size() - 1},
    {"project", projectNames.data(), projectNames.size() - 1},
    {"list", listNames.data(), listNames.size() - 1},
    {"task", itemNames.data(), itemNames.size() - 1},
    {"work session", workSessionNames.data(), workSessionNames.size() - 1},
    {"trash entry", entryNames.data(), entryNames.size() - 1},
    {"session", sessionNames.data(), sessionNames.size() - 1},
    {"mark", markNames.data(), markNames.size() - 1},
};

const Record &recordOf(Kind kind)
{
    return records[static_cast<size_t>(kind)];
}

// The key must lie in a buffer from which 16 bytes can be read at its start.
bool sameKey(const char *key, size_t size, const Name &name)
{
    if (size != name.size)
        return false;
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(name.text));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    const unsigned mask = (1u << size) - 1;
    return (equal & mask) == mask;
#else
    return std::memcmp(key, name.text, size) == 0;
#endif
}

// The text must lie in a buffer from which 16 bytes can be read at any of its bytes.
bool isAscii(const char *text, size_t size)
{
#if defined(__SSE2__)
    unsigned high = 0;
    size_t i = 0;
    for (; i + 16 <= size; i += 16)
        high |= static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i))));
    if (i < size) {
        const unsigned tail = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i))));
        high |= tail & ((1u << (size - i)) - 1);
    }
    return high == 0;
#else
    return std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
#endif
}

// The standard alphabet, length a multiple of four, at most two '=' and only at the end.
bool isStrictBase64(const char *text, size_t size)
{
    if (size % 4 != 0)
        return false;
    size_t end = size;
    if (end > 0 && text[end - 1] == '=') {
        --end;
        if (text[end - 1] == '=')
            --end;
    }
    for (size_t k = 0; k < end; ++k) {
        const char c = text[k];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

// A value that is no object or array, or the start of one where the key wants something else.
struct Scalar {
    enum Type : std::uint8_t { null, boolean, number, string, container };
    Type type;
    bool flag = false;
    bool isInt64 = false; // a number that is an integer of 64 bits, in `integer`
    std::int64_t integer = 0;
    double real = 0; // a number as a double
    const char *text = nullptr;
    size_t size = 0;
};

// An object being read into its record.
struct Frame {
    Kind kind;
    void *record;
    std::uint8_t key = unknownKey; // the key of the value that comes next
    std::uint8_t hint = 0;         // the key tried first for the next key
    std::uint8_t slot = noSlot;    // the kind and key, while the value is for a known key
    bool inArray = false;          // within the array value of `key`
    std::uint32_t seen = 0;        // keys holding a value other than null
    std::uint32_t named = 0;       // keys present at all
    std::uint32_t failed = 0;      // keys holding a wrong value
    double seconds = 0;            // a project's total, read only in older documents
};

// The handler of the parser's events.
class Builder {
public:
    Builder() { m_stack.reserve(8); }

    bool notObject() const { return m_notObject; }
    const std::optional<QString> &failure() const { return m_failure; }
    Store::Library take() { return std::move(m_library); }

    // Values of the type their key wants take a direct path; anything else, and every value under
    // an unknown key, within an array or at the top, takes the general one.

    bool Null() { return scalar(Scalar{Scalar::null}); }

    bool Bool(bool b)
    {
        if (bool *out = boolField()) {
            *out = b;
            return true;
        }
        Scalar v{Scalar::boolean};
        v.flag = b;
        return scalar(v);
    }

    bool Int(int i) { return whole(i); }
    bool Uint(unsigned u) { return whole(u); }
    bool Int64(std::int64_t i) { return whole(i); }
    bool Uint64(std::uint64_t u)
    {
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return whole(static_cast<std::int64_t>(u));
        return Double(static_cast<double>(u)); // at least 2^63: too big for an index
    }

    bool Double(double d)
    {
        if (double *out = numberField()) {
            *out = d;
            return true;
        }
        Scalar v{Scalar::number};
        v.real = d;
        return scalar(v);
    }

    bool RawNumber(const char *, rapidjson::SizeType, bool) { return true; } // not asked for

    bool String(const char *text, rapidjson::SizeType size, bool)
    {
        if (!m_skip && !m_stack.empty() && stringField(m_stack.back(), text, size))
            return true;
        Scalar v{Scalar::string};
        v.text = text;
        v.size = size;
        return scalar(v);
    }

    bool Key(const char *text, rapidjson::SizeType size, bool)
    {
        if (m_skip)
            return true;
        Frame &f = m_stack.back();
        const Record &record = recordOf(f.kind);
        // Keys usually come in the order written: the one after the last found is tried first
        // (after the last key, the empty name).
        std::uint8_t key = f.hint;
        if (!sameKey(text, size, record.names[key])) {
            key = unknownKey;
            for (std::uint8_t i = 0; i < record.count; ++i) {
                if (sameKey(text, size, record.names[i])) {
                    key = i;
                    break;
                }
            }
        }
        f.key = key;
        if (key == unknownKey) {
            f.slot = noSlot;
            return true;
        }
        f.slot = slotOf(f.kind, key);
        f.named |= bit(key);
        f.hint = key + 1;
        return true;
    }

    bool StartObject()
    {
        if (m_skip) {
            ++m_skip;
            return true;
        }
        if (m_stack.empty()) {
            push(Kind::library, &m_library);
            return true;
        }
        Frame &f = m_stack.back();
        if (f.inArray) {
            startElement(f);
            return true;
        }
        if (f.key == unknownKey) {
            m_skip = 1;
            return true;
        }
        forgetFailure(f);
        if (!startObjectValue(f)) {
            set(f, Scalar{Scalar::container});
            m_skip = 1;
        }
        return true;
    }

    bool EndObject(rapidjson::SizeType)
    {
        if (m_skip) {
            --m_skip;
            return true;
        }
        const bool ok = finish(m_stack.back());
        pop();
        if (ok)
            return true;
        if (m_stack.empty()) {
            m_failure = std::move(m_message);
            return true;
        }
        Frame &parent = m_stack.back();
        fail(parent, std::move(m_message));
        if (parent.inArray) {
            // The first element found wrong decides.
            parent.inArray = false;
            m_skip = 1;
        }
        return true;
    }

    bool StartArray()
    {
        if (m_skip) {
            ++m_skip;
            return true;
        }
        if (m_stack.empty()) {
            m_notObject = true;
            m_skip = 1;
            return true;
        }
        Frame &f = m_stack.back();
        if (f.inArray) {
            elementNotObject(f);
            m_skip = 2;
            return true;
        }
        if (f.key == unknownKey) {
            m_skip = 1;
            return true;
        }
        forgetFailure(f);
        if (startArrayValue(f)) {
            f.seen |= bit(f.key);
            f.inArray = true;
            f.slot = noSlot;
        } else {
            set(f, Scalar{Scalar::container});
            m_skip = 1;
        }
        return true;
    }

    bool EndArray(rapidjson::SizeType)
    {
        if (m_skip)
            --m_skip;
        else
            endArrayValue(m_stack.back());
        return true;
    }

private:
    struct Failure {
        size_t depth;
        std::uint8_t key;
        QString text;
    };

    bool whole(std::int64_t i)
    {
        if (double *out = numberField()) {
            *out = static_cast<double>(i);
            return true;
        }
        Scalar v{Scalar::number};
        v.isInt64 = true;
        v.integer = i;
        v.real = static_cast<double>(i);
        return scalar(v);
    }

    bool scalar(const Scalar &v)
    {
        if (m_skip)
            return true;
        if (m_stack.empty()) {
            m_notObject = true;
            return true;
        }
        Frame &f = m_stack.back();
        if (f.inArray) {
            elementNotObject(f);
            m_skip = 1;
            return true;
        }
        if (f.key == unknownKey)
            return true;
        forgetFailure(f);
        set(f, v);
        return true;
    }

    template<typename T>
    static T &target(Frame &f)
    {
        return *static_cast<T *>(f.record);
    }

    // The key of f is present with a value of the type it wants.
    void accept(Frame &f)
    {
        const std::uint32_t b = bit(f.key);
        if (f.failed & b)
            forgetFailure(f);
        f.seen |= b;
    }

    // Where a number for the current key goes, if it wants a number (or none: the general path).
    double *numberField()
    {
        if (m_skip || m_stack.empty())
            return nullptr;
        Frame &f = m_stack.back();
        double *out = nullptr;
        switch (f.slot) {
        case slotOf(Kind::project, ProjectKey::lastWorkedAt): out = &target<Project>(f).lastWorkedAt.emplace(); break;
        case slotOf(Kind::project, ProjectKey::seconds): out = &f.seconds; break;
        case slotOf(Kind::project, ProjectKey::earlierSeconds): out = &target<Project>(f).earlierSeconds; break;
        case slotOf(Kind::list, ListKey::createdAt): out = &target<TodoList>(f).createdAt; break;
        case slotOf(Kind::list, ListKey::lastWorkedAt): out = &target<TodoList>(f).lastWorkedAt.emplace(); break;
        case slotOf(Kind::list, ListKey::deadline): out = &target<TodoList>(f).deadline.emplace(); break;
        case slotOf(Kind::item, ItemKey::completedAt): out = &target<TodoItem>(f).completedAt.emplace(); break;
        case slotOf(Kind::item, ItemKey::closedAt): out = &target<TodoItem>(f).closedAt.emplace(); break;
        case slotOf(Kind::workSession, WorkSessionKey::start): out = &target<WorkSession>(f).start; break;
        case slotOf(Kind::workSession, WorkSessionKey::seconds): out = &target<WorkSession>(f).seconds; break;
        case slotOf(Kind::entry, EntryKey::deletedAt): out = &target<DeletedEntry>(f).deletedAt; break;
        case slotOf(Kind::mark, MarkKey::elapsed): out = &target<Store::Mark>(f).elapsed; break;
        case slotOf(Kind::mark, MarkKey::completedAt): out = &target<Store::Mark>(f).completedAt.emplace(); break;
        default: return nullptr;
        }
        accept(f);
        return out;
    }

    bool *boolField()
    {
        if (m_skip || m_stack.empty())
            return nullptr;
        Frame &f = m_stack.back();
        bool *out = nullptr;
        switch (f.slot) {
        case slotOf(Kind::project, ProjectKey::isCompleted): out = &target<Project>(f).isCompleted; break;
        case slotOf(Kind::item, ItemKey::isDone): out = &target<TodoItem>(f).isDone; break;
        case slotOf(Kind::item, ItemKey::isRejected): out = &target<TodoItem>(f).isRejected; break;
        default: return nullptr;
        }
        accept(f);
        return out;
    }

    // Reads a string for the current key if it wants a UUID or a text.
    bool stringField(Frame &f, const char *text, size_t size)
    {
        QUuid *id = nullptr;
        QString *out = nullptr;
        switch (f.slot) {
        case slotOf(Kind::project, ProjectKey::id): id = &target<Project>(f).id; break;
        case slotOf(Kind::list, ListKey::id): id = &target<TodoList>(f).id; break;
        case slotOf(Kind::item, ItemKey::id): id = &target<TodoItem>(f).id; break;
        case slotOf(Kind::item, ItemKey::movedTo): id = &target<TodoItem>(f).movedTo.emplace(); break;
        case slotOf(Kind::item, ItemKey::linkedItemID): id = &target<TodoItem>(f).linkedItemID.emplace(); break;
        case slotOf(Kind::workSession, WorkSessionKey::id): id = &target<WorkSession>(f).id; break;
        case slotOf(Kind::entry, EntryKey::id): id = &target<DeletedEntry>(f).id; break;
        case slotOf(Kind::entry, EntryKey::projectID): id = &target<DeletedEntry>(f).projectID; break;
        case slotOf(Kind::entry, EntryKey::listID): id = &target<DeletedEntry>(f).listID.emplace(); break;
        case slotOf(Kind::mark, MarkKey::projectID): id = &target<Store::Mark>(f).projectID; break;
        case slotOf(Kind::mark, MarkKey::itemID): id = &target<Store::Mark>(f).itemID; break;
        case slotOf(Kind::project, ProjectKey::name): out = &target<Project>(f).name; break;
        case slotOf(Kind::project, ProjectKey::emoji): out = &target<Project>(f).emoji.emplace(); break;
        case slotOf(Kind::project, ProjectKey::background): out = &target<Project>(f).background.emplace(); break;
        case slotOf(Kind::list, ListKey::title): out = &target<TodoList>(f).title; break;
        case slotOf(Kind::list, ListKey::note): out = &target<TodoList>(f).note.emplace(); break;
        case slotOf(Kind::list, ListKey::background): out = &target<TodoList>(f).background.emplace(); break;
        case slotOf(Kind::item, ItemKey::text): out = &target<TodoItem>(f).text; break;
        case slotOf(Kind::entry, EntryKey::projectName): out = &target<DeletedEntry>(f).projectName; break;
        case slotOf(Kind::entry, EntryKey::listName): out = &target<DeletedEntry>(f).listName.emplace(); break;
        default: return false;
        }
        accept(f);
        if (out) {
            *out = textOf(text, size);
            return true;
        }
        if (const auto parsed = uuid::parse(std::string_view(text, size)))
            *id = *parsed;
        else
            wrongType(f, "a valid UUID");
        return true;
    }

    // The text must lie in the parsed copy (see isAscii).
    static QString textOf(const char *text, size_t size)
    {
        const auto length = static_cast<qsizetype>(size);
        return isAscii(text, size) ? QString::fromLatin1(text, length) : QString::fromUtf8(text, length);
    }

    void push(Kind kind, void *record)
    {
        Frame frame{kind, record};
        m_stack.push_back(frame);
    }

    void pop()
    {
        if (m_stack.back().failed) {
            const size_t depth = m_stack.size() - 1;
            std::erase_if(m_failures, [depth](const Failure &failure) { return failure.depth == depth; });
        }
        m_stack.pop_back();
    }

    // Faults. Each concerns the key of the top frame whose value is being read.

    QString keyName(Kind kind, std::uint8_t key) const
    {
        const Name &name = recordOf(kind).names[key];
        return QString::fromLatin1(name.text, name.size);
    }

    void fail(Frame &f, QString text)
    {
        f.failed |= bit(f.key);
        m_failures.push_back(Failure{m_stack.size() - 1, f.key, std::move(text)});
    }

    void wrongType(Frame &f, const char *expected)
    {
        fail(f, QStringLiteral("Key \"%1\" in %2 is not %3")
                    .arg(keyName(f.kind, f.key), QLatin1String(recordOf(f.kind).label), QLatin1String(expected)));
    }

    void elementNotObject(Frame &f)
    {
        fail(f, QStringLiteral("An element of \"%1\" in %2 is not an object")
                    .arg(keyName(f.kind, f.key), QLatin1String(recordOf(f.kind).label)));
        f.inArray = false;
    }

    // A repeated key replaces what its earlier value was found to be.
    void forgetFailure(Frame &f)
    {
        if (!(f.failed & bit(f.key)))
            return;
        f.failed &= ~bit(f.key);
        const size_t depth = m_stack.size() - 1;
        const std::uint8_t key = f.key;
        std::erase_if(m_failures,
                      [depth, key](const Failure &failure) { return failure.depth == depth && failure.key == key; });
    }

    QString failureText(std::uint8_t key) const
    {
        const size_t depth = m_stack.size() - 1;
        for (const Failure &failure : m_failures) {
            if (failure.depth == depth && failure.key == key)
                return failure.text;
        }
        return QString();
    }

    // The first fault among the keys `considered`, in the order listed: a wrong value, or a required
    // key missing or null. The text goes to m_message.
    bool check(const Frame &f, std::uint32_t required, std::uint32_t considered = ~std::uint32_t{0})
    {
        required &= considered;
        if (!(f.failed & considered) && (f.seen & required) == required)
            return true;
        const Record &record = recordOf(f.kind);
        for (std::uint8_t k = 0; k < record.count; ++k) {
            if (!(considered & bit(k)))
                continue;
            if (f.failed & bit(k)) {
                m_message = failureText(k);
                return false;
            }
            if ((required & bit(k)) && !(f.seen & bit(k))) {
                m_message = QStringLiteral("Missing key \"%1\" in %2")
                                .arg(keyName(f.kind, k), QLatin1String(record.label));
                return false;
            }
        }
        return true;
    }

    // Values. A value other than null makes its key present; null makes it absent.

    static bool present(Frame &f, const Scalar &v)
    {
        if (v.type == Scalar::null) {
            f.seen &= ~bit(f.key);
            return false;
        }
        f.seen |= bit(f.key);
        return true;
    }

    template<typename T>
    static bool absent(Frame &f, const Scalar &v, std::optional<T> &out)
    {
        if (v.type != Scalar::null)
            return false;
        f.seen &= ~bit(f.key);
        out.reset();
        return true;
    }

    void read(Frame &f, const Scalar &v, QUuid &out)
    {
        if (!present(f, v))
            return;
        if (v.type != Scalar::string)
            return wrongType(f, "a UUID string");
        const auto id = uuid::parse(std::string_view(v.text, v.size));
        if (!id)
            return wrongType(f, "a valid UUID");
        out = *id;
    }

    void read(Frame &f, const Scalar &v, QString &out)
    {
        if (!present(f, v))
            return;
        if (v.type != Scalar::string)
            return wrongType(f, "a string");
        out = textOf(v.text, v.size);
    }

    void read(Frame &f, const Scalar &v, double &out)
    {
        if (!present(f, v))
            return;
        if (v.type != Scalar::number)
            return wrongType(f, "a number");
        out = v.real;
    }

    void read(Frame &f, const Scalar &v, bool &out)
    {
        if (!present(f, v))
            return;
        if (v.type != Scalar::boolean)
            return wrongType(f, "a bool");
        out = v.flag;
    }

    void read(Frame &f, const Scalar &v, qint64 &out)
    {
        if (!present(f, v))
            return;
        if (v.type == Scalar::number) {
            if (v.isInt64) {
                out = v.integer;
                return;
            }
            // A whole number written with a fraction or exponent (3.0, 1e2) still counts.
            const double d = v.real;
            if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
                out = static_cast<qint64>(d);
                return;
            }
        }
        wrongType(f, "a 64-bit integer");
    }

    template<typename T>
    void read(Frame &f, const Scalar &v, std::optional<T> &out)
    {
        if (!absent(f, v, out))
            read(f, v, out.emplace());
    }

    // Missing or null reads as false.
    void readFlag(Frame &f, const Scalar &v, bool &out)
    {
        if (v.type == Scalar::null)
            out = false;
        read(f, v, out);
    }

    void readBase64(Frame &f, const Scalar &v, std::optional<QByteArray> &out)
    {
        if (absent(f, v, out))
            return;
        present(f, v);
        if (v.type != Scalar::string)
            return wrongType(f, "a Base64 string");
        if (!isStrictBase64(v.text, v.size))
            return wrongType(f, "valid Base64");
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(v.text, static_cast<qsizetype>(v.size)), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return wrongType(f, "valid Base64");
        out = std::move(decoded.decoded);
    }

    // An array key given something else than an array.
    template<typename T>
    void read(Frame &f, const Scalar &v, QList<T> &out)
    {
        if (present(f, v))
            return wrongType(f, "an array");
        out.clear();
    }

    template<typename T>
    void read(Frame &f, const Scalar &v, std::optional<QList<T>> &out)
    {
        if (!absent(f, v, out))
            wrongType(f, "an array");
    }

    // An object key given something else than an object.
    template<typename T>
    void readObject(Frame &f, const Scalar &v, std::optional<T> &out)
    {
        if (!absent(f, v, out))
            wrongType(f, "an object");
    }

    // Every key of every record, for any value but an array or object it takes; the direct paths
    // cover the common cases of the same keys.
    void set(Frame &f, const Scalar &v)
    {
        switch (f.kind) {
        case Kind::library: {
            auto &r = *static_cast<Store::Library *>(f.record);
            switch (f.key) {
            case LibraryKey::projects: return read(f, v, r.projects);
            case LibraryKey::session: return readObject(f, v, r.session);
            case LibraryKey::trash: return read(f, v, r.trash);
            case LibraryKey::unassigned: return read(f, v, r.unassigned);
            }
            return;
        }
        case Kind::project: {
            auto &r = *static_cast<Project *>(f.record);
            switch (f.key) {
            case ProjectKey::id: return read(f, v, r.id);
            case ProjectKey::name: return read(f, v, r.name);
            case ProjectKey::lastWorkedAt: return read(f, v, r.lastWorkedAt);
            case ProjectKey::emoji: return read(f, v, r.emoji);
            case ProjectKey::logo: return readBase64(f, v, r.logo);
            case ProjectKey::background: return read(f, v, r.background);
            case ProjectKey::isCompleted: return readFlag(f, v, r.isCompleted);
            case ProjectKey::lists: return read(f, v, r.lists);
            case ProjectKey::ideas: return read(f, v, r.ideas);
            case ProjectKey::seconds: return read(f, v, f.seconds);
            case ProjectKey::sessions: return read(f, v, r.sessions);
            case ProjectKey::earlierSeconds: return read(f, v, r.earlierSeconds);
            }
            return;
        }
        case Kind::list: {
            auto &r = *static_cast<TodoList *>(f.record);
            switch (f.key) {
            case ListKey::id: return read(f, v, r.id);
            case ListKey::title: return read(f, v, r.title);
            case ListKey::createdAt: return read(f, v, r.createdAt);
            case ListKey::lastWorkedAt: return read(f, v, r.lastWorkedAt);
            case ListKey::note: return read(f, v, r.note);
            case ListKey::background: return read(f, v, r.background);
            case ListKey::deadline: return read(f, v, r.deadline);
            case ListKey::items: return read(f, v, r.items);
            }
            return;
        }
        case Kind::item: {
            auto &r = *static_cast<TodoItem *>(f.record);
            switch (f.key) {
            case ItemKey::id: return read(f, v, r.id);
            case ItemKey::text: return read(f, v, r.text);
            case ItemKey::isDone: return read(f, v, r.isDone);
            case ItemKey::completedAt: return read(f, v, r.completedAt);
            case ItemKey::isRejected: return readFlag(f, v, r.isRejected);
            case ItemKey::movedTo: return read(f, v, r.movedTo);
            case ItemKey::linkedItemID: return read(f, v, r.linkedItemID);
            case ItemKey::closedAt: return read(f, v, r.closedAt);
            }
            return;
        }
        case Kind::workSession: {
            auto &r = *static_cast<WorkSession *>(f.record);
            switch (f.key) {
            case WorkSessionKey::id: return read(f, v, r.id);
            case WorkSessionKey::start: return read(f, v, r.start);
            case WorkSessionKey::seconds: return read(f, v, r.seconds);
            }
            return;
        }
        case Kind::entry: {
            auto &r = *static_cast<DeletedEntry *>(f.record);
            switch (f.key) {
            case EntryKey::id: return read(f, v, r.id);
            case EntryKey::deletedAt: return read(f, v, r.deletedAt);
            case EntryKey::projectID: return read(f, v, r.projectID);
            case EntryKey::projectName: return read(f, v, r.projectName);
            case EntryKey::listID: return read(f, v, r.listID);
            case EntryKey::listName: return read(f, v, r.listName);
            case EntryKey::index: return read(f, v, r.index);
            case EntryKey::project: return readObject(f, v, r.project);
            case EntryKey::list: return readObject(f, v, r.list);
            case EntryKey::task: return readObject(f, v, r.task);
            }
            return;
        }
        case Kind::session: {
            auto &r = *static_cast<Store::Session *>(f.record);
            switch (f.key) {
            case SessionKey::projectID: return read(f, v, r.projectID);
            case SessionKey::startedAt: return read(f, v, r.startedAt);
            case SessionKey::accumulated: return read(f, v, r.accumulated);
            case SessionKey::resumesAt: return read(f, v, r.resumesAt);
            case SessionKey::beganAt: return read(f, v, r.beganAt);
            case SessionKey::awayFrom: return read(f, v, r.awayFrom);
            case SessionKey::awayTo: return read(f, v, r.awayTo);
            case SessionKey::awayEarlier: return read(f, v, r.awayEarlier);
            case SessionKey::marks: return read(f, v, r.marks);
            case SessionKey::voided: return read(f, v, r.voided);
            }
            return;
        }
        case Kind::mark: {
            auto &r = *static_cast<Store::Mark *>(f.record);
            switch (f.key) {
            case MarkKey::projectID: return read(f, v, r.projectID);
            case MarkKey::itemID: return read(f, v, r.itemID);
            case MarkKey::elapsed: return read(f, v, r.elapsed);
            case MarkKey::completedAt: return read(f, v, r.completedAt);
            }
            return;
        }
        }
    }

    // Arrays. Elements are read into a buffer kept for their type, and the record's list is made
    // from it at the end, at its final size. Along any path of nested records each type of element
    // has at most one array open, so one buffer per type suffices.

    template<typename T>
    std::vector<T> &buffer()
    {
        if constexpr (std::is_same_v<T, Project>)
            return m_projects;
        else if constexpr (std::is_same_v<T, TodoList>)
            return m_lists;
        else if constexpr (std::is_same_v<T, TodoItem>)
            return m_items;
        else if constexpr (std::is_same_v<T, WorkSession>)
            return m_workSessions;
        else if constexpr (std::is_same_v<T, DeletedEntry>)
            return m_entries;
        else
            return m_marks;
    }

    template<typename T>
    static constexpr Kind kindOf()
    {
        if constexpr (std::is_same_v<T, Project>)
            return Kind::project;
        else if constexpr (std::is_same_v<T, TodoList>)
            return Kind::list;
        else if constexpr (std::is_same_v<T, TodoItem>)
            return Kind::item;
        else if constexpr (std::is_same_v<T, WorkSession>)
            return Kind::workSession;
        else if constexpr (std::is_same_v<T, DeletedEntry>)
            return Kind::entry;
        else
            return Kind::mark;
    }

    // Calls visit with the list that f's key holds, if it holds one.
    template<typename Visit>
    static bool withList(Frame &f, Visit &&visit)
    {
        switch (f.kind) {
        case Kind::library: {
            auto &r = *static_cast<Store::Library *>(f.record);
            switch (f.key) {
            case LibraryKey::projects: visit(r.projects); return true;
            case LibraryKey::trash: visit(r.trash); return true;
            case LibraryKey::unassigned: visit(r.unassigned); return true;
            }
            return false;
        }
        case Kind::project: {
            auto &r = *static_cast<Project *>(f.record);
            switch (f.key) {
            case ProjectKey::lists: visit(r.lists); return true;
            case ProjectKey::ideas: visit(r.ideas); return true;
            case ProjectKey::sessions: visit(r.sessions); return true;
            }
            return false;
        }
        case Kind::list:
            if (f.key != ListKey::items)
                return false;
            visit(static_cast<TodoList *>(f.record)->items);
            return true;
        case Kind::session: {
            auto &r = *static_cast<Store::Session *>(f.record);
            switch (f.key) {
            case SessionKey::marks: visit(r.marks ? *r.marks : r.marks.emplace()); return true;
            case SessionKey::voided: visit(r.voided ? *r.voided : r.voided.emplace()); return true;
            }
            return false;
        }
        case Kind::item:
        case Kind::workSession:
        case Kind::entry:
        case Kind::mark:
            return false;
        }
        return false;
    }

    bool startArrayValue(Frame &f)
    {
        return withList(f, [this]<typename T>(QList<T> &) { buffer<T>().clear(); });
    }

    // An object within the array value of f's key: its element. f is not valid after this.
    void startElement(Frame &f)
    {
        withList(f, [this]<typename T>(QList<T> &) { push(kindOf<T>(), &buffer<T>().emplace_back()); });
    }

    void endArrayValue(Frame &f)
    {
        f.inArray = false;
        withList(f, [this]<typename T>(QList<T> &list) {
            std::vector<T> &elements = buffer<T>();
            list = QList<T>(std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()));
            elements.clear();
        });
    }

    // An object as the value of f's key, replacing an earlier one. f is not valid after this.
    bool startObjectValue(Frame &f)
    {
        if (f.kind == Kind::library && f.key == LibraryKey::session) {
            f.seen |= bit(f.key);
            push(Kind::session, &static_cast<Store::Library *>(f.record)->session.emplace());
            return true;
        }
        if (f.kind != Kind::entry)
            return false;
        auto &r = *static_cast<DeletedEntry *>(f.record);
        switch (f.key) {
        case EntryKey::project:
            f.seen |= bit(f.key);
            push(Kind::project, &r.project.emplace());
            return true;
        case EntryKey::list:
            f.seen |= bit(f.key);
            push(Kind::list, &r.list.emplace());
            return true;
        case EntryKey::task:
            f.seen |= bit(f.key);
            push(Kind::item, &r.task.emplace());
            return true;
        }
        return false;
    }

    // The end of f's object: its faults in the order read, then the rules between its keys.
    bool finish(Frame &f)
    {
        switch (f.kind) {
        case Kind::library:
            return check(f, bits(LibraryKey::projects));
        case Kind::project:
            return finishProject(f);
        case Kind::list:
            return check(f, bits(ListKey::id, ListKey::title, ListKey::createdAt, ListKey::items));
        case Kind::item:
            return check(f, bits(ItemKey::id, ItemKey::text, ItemKey::isDone));
        case Kind::workSession:
            return check(f, bits(WorkSessionKey::id, WorkSessionKey::start, WorkSessionKey::seconds));
        case Kind::entry:
            return check(f, bits(EntryKey::id, EntryKey::deletedAt, EntryKey::projectID, EntryKey::projectName,
                                 EntryKey::index));
        case Kind::session:
            return check(f, bits(SessionKey::projectID));
        case Kind::mark:
            return check(f, bits(MarkKey::projectID, MarkKey::itemID, MarkKey::elapsed));
        }
        return true;
    }

    bool finishProject(Frame &f)
    {
        using K = ProjectKey;
        Project &project = target<Project>(f);
        if (!check(f, bits(K::id, K::name, K::lists), ~bits(K::background, K::seconds, K::earlierSeconds)))
            return false;
        // Older documents carry only the total.
        if (f.seen & bit(K::earlierSeconds)) {
            if (!check(f, 0, bit(K::earlierSeconds)))
                return false;
        } else {
            if (!check(f, bit(K::seconds), bit(K::seconds)))
                return false;
            project.earlierSeconds = f.seconds;
        }
        // Older projects took their colour from their lists.
        if (f.named & bit(K::background))
            return check(f, 0, bit(K::background));
        for (const TodoList &list : std::as_const(project.lists)) {
            if (list.background) {
                project.background = list.background;
                break;
            }
        }
        return true;
    }

    Store::Library m_library;
    std::vector<Frame> m_stack;
    std::vector<Project> m_projects;
    std::vector<TodoList> m_lists;
    std::vector<TodoItem> m_items;
    std::vector<WorkSession> m_workSessions;
    std::vector<DeletedEntry> m_entries;
    std::vector<Store::Mark> m_marks;
    std::vector<Failure> m_failures;
    QString m_message;                // of the record that finished last
    std::optional<QString> m_failure; // of the library
    size_t m_skip = 0;                // containers open in a value being skipped
    bool m_notObject = false;
};

// Copies the document to out up to the first byte that is a NUL or not part of well-formed UTF-8,
// and returns that byte's offset, or size when there is none. Checked once over the whole
// document, which lets the parser copy strings without checking them.
size_t copyWellFormed(const char *data, size_t size, char *out)
{
    const auto *s = reinterpret_cast<const unsigned char *>(data);
    size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // Runs of ASCII without NUL: bytes that are positive as signed.
        const __m128i zero = _mm_setzero_si128();
        const auto plain = [zero](__m128i v) { return _mm_cmpgt_epi8(v, zero); };
        while (i + 64 <= size) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 48));
            const __m128i ok = _mm_and_si128(_mm_and_si128(plain(a), plain(b)), _mm_and_si128(plain(c), plain(d)));
            if (_mm_movemask_epi8(ok) != 0xffff)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), a);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 16), b);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 32), c);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 48), d);
            i += 64;
        }
        if (i + 16 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            if (_mm_movemask_epi8(plain(v)) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), v);
                i += 16;
                continue;
            }
        }
#endif
        const unsigned char c = s[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            out[i++] = static_cast<char>(c);
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0)
                low = 0xa0; // overlong
            else if (c == 0xed)
                high = 0x9f; // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0)
                low = 0x90; // overlong
            else if (c == 0xf4)
                high = 0x8f; // beyond U+10FFFF
        } else {
            return i;
        }
        if (size - i < length || s[i + 1] < low || s[i + 1] > high)
            return i;
        for (size_t k = 2; k < length; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                return i;
        }
        std::memcpy(out + i, s + i, length);
        i += length;
    }
    return size;
}

// ---------------------------------------------------------------------------
// Writing
//
// Keys, punctuation, UUIDs and numbers go straight into the buffer; each record first makes room for
// the most it can write before its next nested array, so the writes need no checks.

struct WriteFailure {
    QString text;
};

enum : unsigned { beyondAscii = 1, needsEscape = 2 };

// Copies the units as bytes, and tells whether any is beyond ASCII or needs escaping in a JSON
// string. The bytes are the text only when none is beyond ASCII.
unsigned narrow(const char16_t *text, size_t size, char *out)
{
    size_t i = 0;
    unsigned found = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xff80));
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    __m128i beyond = _mm_setzero_si128();
    __m128i special = _mm_setzero_si128();
    // Bytes of units beyond ASCII may look like control characters; only beyondAscii counts then.
    const auto scan = [&](__m128i a, __m128i b) {
        const __m128i bytes = _mm_packus_epi16(a, b);
        beyond = _mm_or_si128(beyond, _mm_and_si128(_mm_or_si128(a, b), high));
        special = _mm_or_si128(special, _mm_cmplt_epi8(bytes, space));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, quote));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, backslash));
        return bytes;
    };
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), scan(a, b));
    }
    if (i + 8 <= size) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        // The upper half packs letters, which need no escape; only the lower half is kept.
        const __m128i bytes = scan(a, _mm_set1_epi16('a'));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), bytes);
        i += 8;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, _mm_setzero_si128())) != 0xffff)
        found |= beyondAscii;
    if (_mm_movemask_epi8(special) != 0)
        found |= needsEscape;
#endif
    for (; i < size; ++i) {
        const char16_t c = text[i];
        out[i] = static_cast<char>(c);
        if (c >= 0x80)
            found |= beyondAscii;
        else if (c < 0x20 || c == '"' || c == '\\')
            found |= needsEscape;
    }
    return found;
}

// Room for the longest number text: "-2.2250738585072014e-308" and "-9223372036854775808".
constexpr size_t numberRoom = 32;
constexpr size_t uuidRoom = 38;
// A key with its quotes, the colon and the comma before it.
constexpr size_t keyRoom = 20;

// Room for a text as a JSON string: at most six bytes per unit (an escape), and the quotes.
size_t textRoom(const QString &s)
{
    return 6 * static_cast<size_t>(s.size()) + 2;
}

size_t textRoom(const std::optional<QString> &s)
{
    return s ? textRoom(*s) : 0;
}

class Emitter {
public:
    // Writes into buffer, which keeps its capacity from one document to the next.
    Emitter(rapidjson::StringBuffer &buffer, size_t capacity)
        : m_buffer(buffer)
        , m_escaper(m_scratch)
    {
        m_buffer.Clear();
        m_out = m_buffer.Push(capacity);
        m_end = m_out + capacity;
    }

    QByteArray result() const
    {
        const char *begin = m_end - m_buffer.GetSize();
        return QByteArray(begin, m_out - begin);
    }

    void library(const Store::Library &library)
    {
        room(keyRoom);
        put("{\"projects\":[");
        elements(library.projects, &Emitter::project);
        room(keyRoom);
        put(']');
        if (library.session) {
            put(",\"session\":");
            session(*library.session);
        }
        room(2 * keyRoom);
        put(",\"trash\":[");
        elements(library.trash, &Emitter::deletedEntry);
        room(2 * keyRoom);
        put("],\"unassigned\":[");
        elements(library.unassigned, &Emitter::workSession);
        room(2);
        put("]}");
    }

private:
    void room(size_t size)
    {
        if (static_cast<size_t>(m_end - m_out) < size)
            grow(size);
    }

    void grow(size_t size)
    {
        const size_t total = m_buffer.GetSize();
        const size_t used = total - static_cast<size_t>(m_end - m_out);
        const size_t extra = std::max(size, total);
        char *added = m_buffer.Push(extra); // may move the buffer
        m_out = added - total + used;
        m_end = added + extra;
    }

    template<size_t N>
    void put(const char (&text)[N])
    {
        std::memcpy(m_out, text, N - 1);
        m_out += N - 1;
    }

    void put(char c) { *m_out++ = c; }

    void put(bool value)
    {
        if (value)
            put("true");
        else
            put("false");
    }

    void uuid(const QUuid &id)
    {
        m_out[0] = '"';
        uuid::write(id, m_out + 1);
        m_out[37] = '"';
        m_out += 38;
    }

    void text(const QString &s)
    {
        const size_t size = static_cast<size_t>(s.size());
        char *const start = m_out;
        *start = '"';
        const unsigned found = narrow(reinterpret_cast<const char16_t *>(s.constData()), size, start + 1);
        if (found == 0) {
            start[size + 1] = '"';
            m_out = start + size + 2;
        } else if (!(found & beyondAscii)) {
            escaped(start + 1, size);
        } else {
            const QByteArray utf8 = s.toUtf8();
            if (found & needsEscape) {
                escaped(utf8.constData(), static_cast<size_t>(utf8.size()));
            } else {
                *m_out++ = '"';
                std::memcpy(m_out, utf8.constData(), static_cast<size_t>(utf8.size()));
                m_out += utf8.size();
                *m_out++ = '"';
            }
        }
    }

    // UTF-8 through the library's escaping; the bytes may lie where the string goes.
    void escaped(const char *utf8, size_t size)
    {
        m_scratch.Clear();
        m_escaper.Reset(m_scratch);
        m_escaper.String(utf8, static_cast<rapidjson::SizeType>(size));
        std::memcpy(m_out, m_scratch.GetString(), m_scratch.GetSize());
        m_out += m_scratch.GetSize();
    }

    void number(const char *key, double value)
    {
        if (!std::isfinite(value))
            throw WriteFailure{QStringLiteral("Cannot write the non-finite number %1 of key \"%2\" as JSON")
                                   .arg(QString::number(value), QLatin1String(key))};
        // The shortest text that reads back as the same double; "-0" would read back as the integer 0.
        if (value == 0 && std::signbit(value))
            put("-0.0");
        else
            m_out = std::to_chars(m_out, m_out + numberRoom, value).ptr;
    }

    // An optional value with its prefix: the comma, the key and the colon.
    template<size_t N>
    void number(const char (&prefix)[N], const char *key, const std::optional<double> &value)
    {
        if (value) {
            put(prefix);
            number(key, *value);
        }
    }

    template<size_t N>
    void uuid(const char (&prefix)[N], const std::optional<QUuid> &value)
    {
        if (value) {
            put(prefix);
            uuid(*value);
        }
    }

    template<size_t N>
    void text(const char (&prefix)[N], const std::optional<QString> &value)
    {
        if (value) {
            put(prefix);
            text(*value);
        }
    }

    template<typename T>
    void elements(const QList<T> &values, void (Emitter::*write)(const T &))
    {
        bool first = true;
        for (const T &value : values) {
            if (!first) {
                room(1);
                put(',');
            }
            first = false;
            (this->*write)(value);
        }
    }

    void item(const TodoItem &item)
    {
        room(8 * keyRoom + 3 * uuidRoom + 2 * numberRoom + textRoom(item.text) + 16);
        put("{\"id\":");
        uuid(item.id);
        put(",\"text\":");
        text(item.text);
        put(",\"isDone\":");
        put(item.isDone);
        number(",\"completedAt\":", "completedAt", item.completedAt);
        put(",\"isRejected\":");
        put(item.isRejected);
        uuid(",\"movedTo\":", item.movedTo);
        uuid(",\"linkedItemID\":", item.linkedItemID);
        number(",\"closedAt\":", "closedAt", item.closedAt);
        put('}');
    }

    void list(const TodoList &list)
    {
        room(8 * keyRoom + uuidRoom + 3 * numberRoom + textRoom(list.title) + textRoom(list.note)
             + textRoom(list.background) + 16);
        put("{\"id\":");
        uuid(list.id);
        put(",\"title\":");
        text(list.title);
        put(",\"createdAt\":");
        number("createdAt", list.createdAt);
        number(",\"lastWorkedAt\":", "lastWorkedAt", list.lastWorkedAt);
        text(",\"note\":", list.note);
        text(",\"background\":", list.background);
        number(",\"deadline\":", "deadline", list.deadline);
        put(",\"items\":[");
        elements(list.items, &Emitter::item);
        room(2);
        put("]}");
    }

    void workSession(const WorkSession &session)
    {
        room(3 * keyRoom + uuidRoom + 2 * numberRoom + 4);
        put("{\"id\":");
        uuid(session.id);
        put(",\"start\":");
        number("start", session.start);
        put(",\"seconds\":");
        number("seconds", session.seconds);
        put('}');
    }

    void project(const Project &project)
    {
        const QByteArray logo = project.logo ? project.logo->toBase64() : QByteArray();
        room(8 * keyRoom + uuidRoom + numberRoom + textRoom(project.name) + textRoom(project.emoji)
             + textRoom(project.background) + static_cast<size_t>(logo.size()) + 16);
        put("{\"id\":");
        uuid(project.id);
        put(",\"name\":");
        text(project.name);
        number(",\"lastWorkedAt\":", "lastWorkedAt", project.lastWorkedAt);
        text(",\"emoji\":", project.emoji);
        if (project.logo) {
            put(",\"logo\":\"");
            std::memcpy(m_out, logo.constData(), static_cast<size_t>(logo.size()));
            m_out += logo.size();
            put('"');
        }
        put(",\"background\":");
        if (project.background)
            text(*project.background);
        else
            put("null");
        put(",\"isCompleted\":");
        put(project.isCompleted);
        put(",\"lists\":[");
        elements(project.lists, &Emitter::list);
        room(2 * keyRoom);
        put("],\"ideas\":[");
        elements(project.ideas, &Emitter::item);
        // The total, for readers that know only this key.
        Seconds total = project.earlierSeconds;
        for (const WorkSession &session : project.sessions)
            total += session.seconds;
        room(3 * keyRoom + numberRoom);
        put("],\"seconds\":");
        number("seconds", total);
        put(",\"sessions\":[");
        elements(project.sessions, &Emitter::workSession);
        room(keyRoom + numberRoom + 2);
        put("],\"earlierSeconds\":");
        number("earlierSeconds", project.earlierSeconds);
        put('}');
    }

    void mark(const Store::Mark &mark)
    {
        room(4 * keyRoom + 2 * uuidRoom + 2 * numberRoom + 4);
        put("{\"projectID\":");
        uuid(mark.projectID);
        put(",\"itemID\":");
        uuid(mark.itemID);
        put(",\"elapsed\":");
        number("elapsed", mark.elapsed);
        number(",\"completedAt\":", "completedAt", mark.completedAt);
        put('}');
    }

    void session(const Store::Session &session)
    {
        room(10 * keyRoom + uuidRoom + 7 * numberRoom + 4);
        put("{\"projectID\":");
        uuid(session.projectID);
        number(",\"startedAt\":", "startedAt", session.startedAt);
        number(",\"accumulated\":", "accumulated", session.accumulated);
        number(",\"resumesAt\":", "resumesAt", session.resumesAt);
        number(",\"beganAt\":", "beganAt", session.beganAt);
        number(",\"awayFrom\":", "awayFrom", session.awayFrom);
        number(",\"awayTo\":", "awayTo", session.awayTo);
        number(",\"awayEarlier\":", "awayEarlier", session.awayEarlier);
        if (session.marks) {
            put(",\"marks\":[");
            elements(*session.marks, &Emitter::mark);
            room(1);
            put(']');
        }
        if (session.voided) {
            room(keyRoom);
            put(",\"voided\":[");
            elements(*session.voided, &Emitter::mark);
            room(1);
            put(']');
        }
        room(1);
        put('}');
    }

    void deletedEntry(const DeletedEntry &entry)
    {
        room(10 * keyRoom + 3 * uuidRoom + 2 * numberRoom + textRoom(entry.projectName) + textRoom(entry.listName)
             + 4);
        put("{\"id\":");
        uuid(entry.id);
        put(",\"deletedAt\":");
        number("deletedAt", entry.deletedAt);
        put(",\"projectID\":");
        uuid(entry.projectID);
        put(",\"projectName\":");
        text(entry.projectName);
        uuid(",\"listID\":", entry.listID);
        text(",\"listName\":", entry.listName);
        put(",\"index\":");
        m_out = std::to_chars(m_out, m_out + numberRoom, entry.index).ptr;
        if (entry.project) {
            put(",\"project\":");
            project(*entry.project);
        }
        if (entry.list) {
            room(keyRoom);
            put(",\"list\":");
            list(*entry.list);
        }
        if (entry.task) {
            room(keyRoom);
            put(",\"task\":");
            item(*entry.task);
        }
        room(1);
        put('}');
    }

    rapidjson::StringBuffer &m_buffer;
    char *m_out;
    char *m_end;
    rapidjson::StringBuffer m_scratch; // an escaped string
    rapidjson::Writer<rapidjson::StringBuffer> m_escaper;
};

// A generous guess at the document's size from the record counts, so the buffer rarely grows.
size_t estimatedSize(const Store::Library &library)
{
    size_t size = 4096 + 320 * static_cast<size_t>(library.trash.size() + library.unassigned.size());
    for (const Project &project : library.projects) {
        size += 512 + 160 * static_cast<size_t>(project.ideas.size()) + 100 * static_cast<size_t>(project.sessions.size());
        if (project.logo)
            size += static_cast<size_t>(project.logo->size()) * 4 / 3 + 16;
        for (const TodoList &list : project.lists)
            size += 256 + 176 * static_cast<size_t>(list.items.size());
    }
    return size;
}

} // namespace

std::optional<Store::Library> read(const QByteArray &bytes, QString *error)
{
    // Parsed in place in a copy, so strings and keys stay where they are. The vectorised scanners
    // and the key comparison read whole 16-byte blocks: the padding keeps them inside the copy.
    const size_t size = static_cast<size_t>(bytes.size());
    std::unique_ptr<char[]> copy(new char[size + 16]);
    char *const text = copy.get();
    if (const size_t bad = copyWellFormed(bytes.constData(), size, text); bad != size) {
        // JSON allows a NUL only as an escape; the parser would take a raw one for the end.
        if (error)
            *error = QStringLiteral("%1 (at offset %2)")
                         .arg(bytes[bad] == 0 ? QStringLiteral("Invalid NUL byte.")
                                              : QLatin1String(rapidjson::GetParseError_En(
                                                  rapidjson::kParseErrorStringInvalidEncoding)))
                         .arg(bad);
        return std::nullopt;
    }
    std::memset(text + size, 0, 16);
    // Iteratively, so that no nesting depth can exhaust the stack.
    Builder builder;
    rapidjson::Reader reader;
    rapidjson::InsituStringStream stream(text);
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseFullPrecisionFlag
                                                       | rapidjson::kParseIterativeFlag>(stream, builder);
    if (parsed.IsError()) {
        if (error)
            *error = QStringLiteral("%1 (at offset %2)")
                         .arg(QLatin1String(rapidjson::GetParseError_En(parsed.Code())))
                         .arg(parsed.Offset());
        return std::nullopt;
    }
    if (builder.notObject()) {
        if (error)
            *error = QStringLiteral("The document is not a JSON object");
        return std::nullopt;
    }
    if (builder.failure()) {
        if (error)
            *error = *builder.failure();
        return std::nullopt;
    }
    return builder.take();
}

std::optional<QByteArray> write(const Store::Library &library, QString *error)
{
    try {
        // One buffer per thread: a save on every keystroke then touches no fresh pages.
        thread_local rapidjson::StringBuffer buffer;
        Emitter emitter(buffer, estimatedSize(library));
        emitter.library(library);
        return emitter.result();
    } catch (const WriteFailure &failure) {
        if (error)
            *error = failure.text;
        return std::nullopt;
    }
}

} // namespace libraryjson
