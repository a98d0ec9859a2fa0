#include "library_json.h"

#include "uuid.h"

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace libraryjson {
namespace {

namespace od = simdjson::ondemand;

// ---------------------------------------------------------------------------
// Reading
//
// simdjson's On-Demand parser walks the document once and the records are built as it goes. Every
// value is looked at, including those under unknown keys, so that the whole document is checked as
// JSON. Since a repeated key replaces what came before, a wrong value only marks its key; once the
// record is complete it reports its first fault, taking its keys in a fixed order.

enum class Kind : std::uint8_t { library, project, list, item, workSession, entry, session, mark };

// The keys of each record, in the order they are written.
struct LibraryKey {
    // The values serve as indexes into the record's name table and as bit positions in the masks
    // of Keys, so a new key needs its name at the same place in the table.
    enum : std::uint8_t { projects, session, trash, unassigned };
};
// check walks the keys by these values, so a project with faults in both lists and id reports id
// first, whatever order the document has them in. There are twelve, so a project's masks use bits
// 0 to 11.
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

// Lies outside the possible indexes, since record allows at most 32 keys.
constexpr std::uint8_t unknownKey = 0xff;

// bit(3) is 8. The key must be below 32, or the shift is undefined.
constexpr std::uint32_t bit(std::uint8_t key)
{
    return std::uint32_t{1} << key;
}

// bits(ProjectKey::id, ProjectKey::name, ProjectKey::lists) is 1 | 2 | 128 = 131.
template<typename... Keys>
constexpr std::uint32_t bits(Keys... keys)
{
    return (bit(keys) | ...);
}

// Order matters in these tables: names[i] belongs to the enumerator with value i. The compiler
// does not check that the two agree.
constexpr std::string_view libraryNames[] = {"projects", "session", "trash", "unassigned"};
constexpr std::string_view projectNames[] = {"id",    "name",        "lastWorkedAt", "emoji",   "logo",
                                             "background", "isCompleted", "lists",   "ideas",   "seconds",
                                             "sessions",   "earlierSeconds"};
constexpr std::string_view listNames[] = {"id",   "title",      "createdAt", "lastWorkedAt",
                                          "note", "background", "deadline",  "items"};
constexpr std::string_view itemNames[] = {"id",         "text",    "isDone",       "completedAt",
                                          "isRejected", "movedTo", "linkedItemID", "closedAt"};
constexpr std::string_view workSessionNames[] = {"id", "start", "seconds"};
constexpr std::string_view entryNames[] = {"id",       "deletedAt", "projectID", "projectName", "listID",
                                           "listName", "index",     "project",   "list",        "task"};
constexpr std::string_view sessionNames[] = {"projectID", "startedAt", "accumulated", "resumesAt", "beganAt",
                                             "awayFrom",  "awayTo",    "awayEarlier", "marks",     "voided"};
constexpr std::string_view markNames[] = {"projectID", "itemID", "elapsed", "completedAt"};

// Each record's field list names exactly its keys ("seconds" is an older form of a project's time).
static_assert(RecordFields::matches<Project>(projectNames, {"seconds"}));
static_assert(RecordFields::matches<TodoList>(listNames));
static_assert(RecordFields::matches<TodoItem>(itemNames));
static_assert(RecordFields::matches<WorkSession>(workSessionNames));
static_assert(RecordFields::matches<DeletedEntry>(entryNames));

// A key zero-padded to 16 bytes, so that it compares with one vector load.
struct alignas(16) Padded {
    char text[16];
};

// The results are constexpr variables, so the throw becomes a compile error instead of running.
// Staying under 16 characters leaves room for the closing quote within the 16 bytes that rawKeyOf
// loads; the longest name, "earlierSeconds", has 14.
template<size_t N>
constexpr std::array<Padded, N> padded(const std::string_view (&names)[N])
{
    std::array<Padded, N> result{};
    for (size_t i = 0; i < N; ++i) {
        if (names[i].empty() || names[i].size() >= sizeof(Padded::text))
            throw "a key must have 1 to 15 characters";
        for (size_t k = 0; k < names[i].size(); ++k)
            result[i].text[k] = names[i][k];
    }
    return result;
}

constexpr auto libraryPadded = padded(libraryNames);
constexpr auto projectPadded = padded(projectNames);
constexpr auto listPadded = padded(listNames);
constexpr auto itemPadded = padded(itemNames);
constexpr auto workSessionPadded = padded(workSessionNames);
constexpr auto entryPadded = padded(entryNames);
constexpr auto sessionPadded = padded(sessionNames);
constexpr auto markPadded = padded(markNames);

struct Record {
    const char *label; // as error texts name it
    const std::string_view *names;
    const Padded *padded;
    std::uint8_t count;
};

// N is deduced from both tables, so names and padded copies of different length do not compile.
// The record keeps pointers to them, which the static arrays used here outlive.
template<size_t N>
constexpr Record record(const char *label, const std::string_view (&names)[N], const std::array<Padded, N> &pad)
{
    static_assert(N <= 32, "the keys of a record are bits of one word");
    return Record{label, names, pad.data(), static_cast<std::uint8_t>(N)};
}

// By Kind.
constexpr Record records[] = {
    record("library", libraryNames, libraryPadded),
    record("project", projectNames, projectPadded),
    record("list", listNames, listPadded),
    record("task", itemNames, itemPadded),
    record("work session", workSessionNames, workSessionPadded),
    record("trash entry", entryNames, entryPadded),
    record("session", sessionNames, sessionPadded),
    record("mark", markNames, markPadded),
};

const Record &recordOf(Kind kind)
{
    return records[static_cast<size_t>(kind)];
}

// The key's index among the record's keys, or unknownKey. Keys usually come in the order written,
// so the one after the last found (hint) is tried first.
std::uint8_t keyOf(const Record &record, std::string_view key, std::uint8_t hint)
{
    if (hint < record.count && record.names[hint] == key)
        return hint;
    for (std::uint8_t i = 0; i < record.count; ++i) {
        if (record.names[i] == key)
            return i;
    }
    return unknownKey;
}

// As keyOf, for a key as it stands in the document, between its quotes. A name matches when the
// key starts with it and its closing quote follows; no name holds a quote or a backslash, and the
// parser has checked that every string is closed, inside the padded copy (16 bytes can be read).
std::uint8_t rawKeyOf(const Record &record, const char *raw, std::uint8_t hint)
{
#if defined(__SSE2__)
    // A 16-byte load reads beyond a short key; the mask below leaves those bytes out of the
    // comparison.
    const __m128i key = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw));
    const unsigned quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(key, _mm_set1_epi8('"'))));
    if (quotes == 0)
        return unknownKey; // longer than any name
    // The first quote's position is the key's length: for id":5 it is 2 and the mask becomes 0b11,
    // so two bytes are compared.
    const unsigned size = static_cast<unsigned>(__builtin_ctz(quotes));
    const unsigned mask = (1u << size) - 1;
    const auto matches = [&](std::uint8_t i) {
        // Lengths must agree first: the mask for "i" would also accept "id", and the zero mask of
        // an empty key would accept every name.
        if (record.names[i].size() != size)
            return false;
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i *>(record.padded[i].text));
        return (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(key, b))) & mask) == mask;
    };
#else
    const auto matches = [raw, &record](std::uint8_t i) {
        const std::string_view name = record.names[i];
        return std::memcmp(raw, name.data(), name.size()) == 0 && raw[name.size()] == '"';
    };
#endif
    if (hint < record.count && matches(hint))
        return hint;
    for (std::uint8_t i = 0; i < record.count; ++i) {
        if (matches(i))
            return i;
    }
    return unknownKey;
}

// Whether the key between its quotes holds an escape.
bool hasEscape(const char *raw)
{
    // Stops at the first quote or backslash. An escaped quote has its backslash in front, so the
    // escape is met first.
    for (;; ++raw) {
        if (*raw == '"')
            return false;
        if (*raw == '\\')
            return true;
    }
}

// The standard alphabet, length a multiple of four, at most two '=' and only at the end.
bool isStrictBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return false;
    size_t end = text.size();
    // The length is at least 4 here, so looking at the last two characters stays inside the text.
    // With "YQ==" the loop checks "YQ"; in "Y===" the second character is still '=' and is
    // refused. An empty text passes.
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

// Nesting deeper than this is refused rather than walked.
constexpr int maxDepth = 1024;

// The document is not well-formed JSON (or nested too deeply): reading stops.
struct Malformed {
    simdjson::error_code code;
    std::optional<size_t> at = std::nullopt; // where, when a part of the document was read on its own
};

// On-Demand finds many errors only when a value is asked for, so the accesses in Reader go through
// here and a failure unwinds the whole read. Malformed is caught in libraryjson::read.
template<typename T>
T take(simdjson::simdjson_result<T> &&result)
{
    T value;
    if (const auto code = std::move(result).get(value))
        throw Malformed{code};
    return value;
}

// What a record's keys have held so far.
struct Keys {
    Kind kind;
    std::uint8_t hint = 0;     // the key tried first for the next key
    std::uint32_t seen = 0;    // keys holding a value other than null
    std::uint32_t named = 0;   // keys present at all
    std::uint32_t failed = 0;  // keys holding a wrong value
    // Holds at most one entry for a key: start removes the old one before the value is read again,
    // and the readers record a single fault for a value.
    std::vector<std::pair<std::uint8_t, QString>> faults;

    explicit Keys(Kind k)
        : kind(k)
    {
    }

    const Record &record() const { return recordOf(kind); }

    // A value for key: it replaces whatever an earlier one was found to be.
    void start(std::uint8_t key)
    {
        // Set even if the value turns out to be null, unlike seen; project relies on the
        // difference for background.
        named |= bit(key);
        // After "id" the next try in a project is "name". Past the last key the hint equals count,
        // which the key lookups test for.
        hint = static_cast<std::uint8_t>(key + 1);
        // With {"id":5,"id":"..."} the second value clears the fault of the first. seen needs no
        // reset here, as typeOf sets or clears it.
        if (failed & bit(key)) {
            failed &= ~bit(key);
            std::erase_if(faults, [key](const auto &fault) { return fault.first == key; });
        }
    }

    void fail(std::uint8_t key, QString text)
    {
        failed |= bit(key);
        faults.emplace_back(key, std::move(text));
    }

    QString name(std::uint8_t key) const { return QString::fromLatin1(record().names[key]); }

    void wrongType(std::uint8_t key, const char *expected)
    {
        fail(key, QStringLiteral("Key \"%1\" in %2 is not %3")
                      .arg(name(key), QLatin1String(record().label), QLatin1String(expected)));
    }

    // The first fault among the keys `considered`, in the order listed: a wrong value, or a required
    // key missing or null.
    std::optional<QString> check(std::uint32_t required, std::uint32_t considered = ~std::uint32_t{0}) const
    {
        // Lets a caller check a record in steps, as project does: a required key outside
        // considered is not reported in this step.
        required &= considered;
        // The usual way out, by masks alone. For a task with id and text but no isDone, required
        // is 0b111 and seen 0b011, so the loop runs and names isDone as missing.
        if (!(failed & considered) && (seen & required) == required)
            return std::nullopt;
        for (std::uint8_t k = 0; k < record().count; ++k) {
            if (!(considered & bit(k)))
                continue;
            if (failed & bit(k)) {
                for (const auto &fault : faults) {
                    if (fault.first == k)
                        return fault.second;
                }
            }
            if ((required & bit(k)) && !(seen & bit(k)))
                return QStringLiteral("Missing key \"%1\" in %2").arg(name(k), QLatin1String(record().label));
        }
        return std::nullopt;
    }
};

// A string as it stands in the padded copy: its bytes up to the closing quote, and whether they
// hold an escape or a byte beyond ASCII. The parser has checked that the string is closed and
// valid UTF-8; reading whole 16-byte blocks stays inside the padding.
struct RawString {
    std::string_view bytes;
    bool escaped = false;
    bool ascii = true;
};

RawString rawString(const char *raw)
{
    size_t i = 0;
    unsigned high = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (;; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + i));
        // One bit per byte, so the lowest set bit is the first quote or backslash in the block.
        const unsigned stop = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))));
        const unsigned beyond = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (stop) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(stop));
            // Bytes from the stop onwards are not part of the plain run and must not count; with a
            // stop at 3 the mask is 0b111.
            high |= beyond & ((1u << at) - 1);
            i += at;
            break;
        }
        high |= beyond;
    }
#else
    for (; raw[i] != '"' && raw[i] != '\\'; ++i)
        high |= static_cast<unsigned char>(raw[i]) & 0x80;
#endif
    if (raw[i] == '"')
        return RawString{std::string_view(raw, i), false, high == 0};
    // With escapes: the end is the first quote not escaped.
    for (; raw[i] != '"'; ++i) {
        // Skips the character after a backslash, so in a\"b" the quote at index 2 is passed over
        // and the string ends at index 4.
        if (raw[i] == '\\')
            ++i;
    }
    return RawString{std::string_view(raw, i), true, false};
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hexadecimal digits at text, or -1.
int hex4(std::string_view text, size_t at)
{
    // at must not lie past the end, since the subtraction is unsigned. The calls in unescape keep
    // to that: one passes the place after the u, the other has first checked for seven characters.
    if (text.size() - at < 4)
        return -1;
    int value = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int d = hexDigit(text[at + k]);
        if (d < 0)
            return -1;
        // The digits 00e9 give 0, 0, 14 and then 14 * 16 + 9 = 233.
        value = value << 4 | d;
    }
    return value;
}

// Expects a code point that is no surrogate; unescape has sorted those out. U+00E9 takes the
// second branch: 0xc0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | c >> 18);
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The string's escapes resolved, into out; a malformed escape or a lone surrogate is refused.
void unescape(std::string_view raw, std::string &out)
{
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            // Copies the run up to the next backslash in one go. i is then set to its last
            // character because the loop adds one.
            const size_t next = std::min(raw.find('\\', i), raw.size());
            out.append(raw.data() + i, next - i);
            i = next - 1;
            continue;
        }
        if (++i == raw.size())
            throw Malformed{simdjson::STRING_ERROR};
        switch (raw[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            // i stands on the u, so its digits are the four after it; adding 4 leaves i on the
            // last of them.
            int unit = hex4(raw, i + 1);
            if (unit < 0)
                throw Malformed{simdjson::STRING_ERROR};
            i += 4;
            char32_t code = static_cast<char32_t>(unit);
            if (unit >= 0xdc00 && unit <= 0xdfff)
                throw Malformed{simdjson::STRING_ERROR};
            if (unit >= 0xd800 && unit <= 0xdbff) {
                const int low = raw.size() - i >= 7 && raw[i + 1] == '\\' && raw[i + 2] == 'u' ? hex4(raw, i + 3) : -1;
                if (low < 0xdc00 || low > 0xdfff)
                    throw Malformed{simdjson::STRING_ERROR};
                i += 6;
                code = 0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) + (static_cast<char32_t>(low) - 0xdc00);
            }
            appendUtf8(out, code);
            break;
        }
        default: throw Malformed{simdjson::STRING_ERROR};
        }
    }
}

// UTF-8 as UTF-16, every character kept: QString::fromUtf8 would drop a leading U+FEFF.
QString decodeUtf8(std::string_view bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Projects read on their own, each from its text in the padded copy, by several threads.
struct ProjectTexts;

class Reader {
public:
    // copy: the padded copy the document is read from, when large enough to read its projects on
    // several threads; its end is that of the padding.
    Reader() = default;
    Reader(const char *copy, const char *copyEnd)
        : m_copy(copy)
        , m_copyEnd(copyEnd)
    {
    }

    // One project whose text stands alone at [begin, end) inside the padded copy, as the elements
    // of the library's projects are read: its first fault, if any.
    std::optional<QString> readProject(od::parser &parser, const char *begin, const char *end, Project &out)
    {
        od::document document;
        if (const auto code = parser.iterate(begin, static_cast<size_t>(end - begin), static_cast<size_t>(m_copyEnd - begin))
                                  .get(document))
            throw Malformed{code, static_cast<size_t>(begin - m_copy)};
        try {
            od::object object = take(document.get_object());
            std::optional<QString> fault = project(object, out, 2);
            const char *rest = nullptr;
            if (document.current_location().get(rest) == simdjson::SUCCESS)
                throw Malformed{simdjson::TAPE_ERROR};
            return fault;
        } catch (const Malformed &malformed) {
            const char *at = nullptr;
            if (document.current_location().get(at) != simdjson::SUCCESS || at < begin)
                at = begin;
            throw Malformed{malformed.code, static_cast<size_t>(at - m_copy)};
        }
    }

    Store::Library read(od::document &document)
    {
        if (take(document.type()) != od::json_type::object) {
            // The rest is walked first so that broken JSON is reported as such, ahead of the
            // complaint that it is no object.
            skipRoot(document);
            throw NotObject{};
        }
        Store::Library library;
        od::object object = take(document.get_object());
        Keys keys(Kind::library);
        // On-Demand moves forward through the text, so libraryField has to read or skip a value
        // before the loop asks for the next field.
        for (auto field : object)
            libraryField(library, keys, std::move(field), 1);
        // Only projects is required; session, trash and unassigned may be missing or null.
        if (auto fault = keys.check(bits(LibraryKey::projects)))
            m_failure = std::move(fault);
        return library;
    }

    const std::optional<QString> &failure() const { return m_failure; }

    struct NotObject {};

private:
    // Skipping, which still checks the value as JSON.

    static void skip(od::value value, int depth)
    {
        // The type follows from the first character, so the getters below do the real checking:
        // tru has the type boolean but fails in get_bool.
        switch (take(value.type())) {
        case od::json_type::object: {
            if (depth >= maxDepth)
                throw Malformed{simdjson::DEPTH_ERROR};
            for (auto field : take(value.get_object())) {
                od::field f = take(std::move(field));
                take(f.unescaped_key());
                skip(f.value(), depth + 1);
            }
            return;
        }
        case od::json_type::array:
            if (depth >= maxDepth)
                throw Malformed{simdjson::DEPTH_ERROR};
            for (auto element : take(value.get_array()))
                skip(take(std::move(element)), depth + 1);
            return;
        case od::json_type::string: take(value.get_string()); return;
        case od::json_type::number: take(value.get_double()); return;
        case od::json_type::boolean: take(value.get_bool()); return;
        case od::json_type::null: null(value); return;
        }
    }

    // A scalar at the root cannot be taken as an od::value, so the document's own getters are
    // used; the elements of an array go on to skip.
    static void skipRoot(od::document &document)
    {
        switch (take(document.type())) {
        case od::json_type::array:
            for (auto element : take(document.get_array()))
                skip(take(std::move(element)), 1);
            return;
        case od::json_type::string: take(document.get_string()); return;
        case od::json_type::number: take(document.get_double()); return;
        case od::json_type::boolean: take(document.get_bool()); return;
        case od::json_type::null:
            if (!take(document.is_null()))
                throw Malformed{simdjson::N_ATOM_ERROR};
            return;
        case od::json_type::object: return;
        }
    }

    static void null(od::value &value)
    {
        // Text that merely starts like null has the null type as well and is refused here.
        if (!take(value.is_null()))
            throw Malformed{simdjson::N_ATOM_ERROR};
    }

    // The field's key among the record's keys; an unknown key's value is skipped and yields none.
    template<typename Field>
    static std::optional<std::pair<std::uint8_t, od::value>> keyed(Keys &keys, Field &&result, int depth)
    {
        od::field field = take(std::forward<Field>(result));
        const char *raw = field.key().raw();
        std::uint8_t key = rawKeyOf(keys.record(), raw, keys.hint);
        if (key == unknownKey && hasEscape(raw))
            key = keyOf(keys.record(), take(field.unescaped_key()), keys.hint);
        if (key == unknownKey) {
            skip(field.value(), depth);
            return std::nullopt;
        }
        // start comes before the value is read, so that a fault found in this value is not removed
        // again.
        keys.start(key);
        return std::pair{key, field.value()};
    }

    // Values. A value other than null makes its key present; null makes it absent. Each reader
    // returns whether the value was of the type wanted.

    // Tells the value's type, or that it was null (and then consumes it).
    static od::json_type typeOf(Keys &keys, std::uint8_t key, od::value &value)
    {
        // type() looks at the value without consuming it, so a reader may call this and then pass
        // the value on to another reader that calls it again.
        const od::json_type type = take(value.type());
        if (type == od::json_type::null) {
            null(value);
            // A later null undoes an earlier value: a required key then counts as missing.
            keys.seen &= ~bit(key);
        } else {
            keys.seen |= bit(key);
        }
        return type;
    }

    static void wrong(Keys &keys, std::uint8_t key, od::value &value, const char *expected, int depth)
    {
        // Used while the value is still unread, so that skip can check it as JSON. A value already
        // taken by a getter is reported through wrongType alone.
        keys.wrongType(key, expected);
        skip(value, depth);
    }

    // null leaves out as it was: for a required key check then reports it missing, and project
    // looks at seen before it picks one of its two totals.
    static void number(Keys &keys, std::uint8_t key, od::value &value, double &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::number)
            out = take(value.get_double());
        else if (type != od::json_type::null)
            wrong(keys, key, value, "a number", depth);
    }

    // Unlike the plain version this one resets on null, so a repeated key whose last value is null
    // ends up absent.
    static void number(Keys &keys, std::uint8_t key, od::value &value, std::optional<double> &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::number)
            out = take(value.get_double());
        else if (type == od::json_type::null)
            out.reset();
        else
            wrong(keys, key, value, "a number", depth);
    }

    // isDone is required, so its null is still reported by check; isCompleted and isRejected take
    // false.
    static void flag(Keys &keys, std::uint8_t key, od::value &value, bool &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::boolean)
            out = take(value.get_bool());
        else if (type == od::json_type::null)
            out = false; // where null is allowed, it reads as false
        else
            wrong(keys, key, value, "a bool", depth);
    }

    // A string value as UTF-8: its bytes in the document when it holds no escape, else resolved
    // into scratch.
    static std::string_view utf8(od::value &value, bool *ascii = nullptr)
    {
        // The result points into the padded copy or into scratch, so it must be used before the
        // next call; textOf, id and base64 convert it at once.
        const RawString raw = rawString(take(value.get_raw_json_string()).raw());
        if (ascii)
            *ascii = raw.ascii;
        if (!raw.escaped)
            return raw.bytes;
        thread_local std::string scratch;
        unescape(raw.bytes, scratch);
        return scratch;
    }

    static QString textOf(od::value &value)
    {
        bool ascii = false;
        const std::string_view bytes = utf8(value, &ascii);
        if (ascii)
            return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return decodeUtf8(bytes);
    }

    static void text(Keys &keys, std::uint8_t key, od::value &value, QString &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::string)
            out = textOf(value);
        else if (type != od::json_type::null)
            wrong(keys, key, value, "a string", depth);
    }

    static void text(Keys &keys, std::uint8_t key, od::value &value, std::optional<QString> &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::string)
            out = textOf(value);
        else if (type == od::json_type::null)
            out.reset();
        else
            wrong(keys, key, value, "a string", depth);
    }

    static void id(Keys &keys, std::uint8_t key, od::value &value, QUuid &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::string) {
            // utf8 has consumed the string, so a bad UUID is only recorded; wrong would try to
            // read it again.
            if (const auto parsed = uuid::parse(utf8(value)))
                out = *parsed;
            else
                keys.wrongType(key, "a valid UUID");
        } else if (type != od::json_type::null) {
            wrong(keys, key, value, "a UUID string", depth);
        }
    }

    static void id(Keys &keys, std::uint8_t key, od::value &value, std::optional<QUuid> &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::null)
            out.reset();
        else
            id(keys, key, value, out.emplace(), depth);
    }

    static void integer(Keys &keys, std::uint8_t key, od::value &value, qint64 &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::null)
            return;
        if (type != od::json_type::number)
            return wrong(keys, key, value, "a 64-bit integer", depth);
        // get_number keeps the kind of number written, so large whole numbers keep their digits,
        // where a double is exact only up to 2^53.
        od::number n = take(value.get_number());
        switch (n.get_number_type()) {
        case od::number_type::signed_integer: out = n.get_int64(); return;
        case od::number_type::unsigned_integer: break; // at least 2^63
        case od::number_type::floating_point_number: {
            // A whole number written with a fraction or exponent (3.0, 1e2) still counts.
            const double d = n.get_double();
            // 3.0 gives 3, while 3.5 and 1e30 fall through to the fault. The range test comes
            // before the cast, which would be undefined outside it; 2^63 itself is excluded.
            if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
                out = static_cast<qint64>(d);
                return;
            }
            break;
        }
        }
        keys.wrongType(key, "a 64-bit integer");
    }

    static void base64(Keys &keys, std::uint8_t key, od::value &value, std::optional<QByteArray> &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::null) {
            out.reset();
            return;
        }
        if (type != od::json_type::string)
            return wrong(keys, key, value, "a Base64 string", depth);
        const std::string_view text = utf8(value);
        // Missing padding is refused too: "YWI=" passes, "YWI" with its three characters does not.
        if (!isStrictBase64(text))
            return keys.wrongType(key, "valid Base64");
        // fromRawData wraps the characters without copying, which holds because they outlive this
        // statement.
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return keys.wrongType(key, "valid Base64");
        out = std::move(decoded.decoded);
    }

    // Arrays of records. Elements are read into a buffer kept for their type, and the record's list
    // is made from it at the end, at its final size. Along any path of nested records each type of
    // element has at most one array open, so one buffer per type suffices. The buffers go with the
    // reader, at the end of the document.
    template<typename T>
    std::vector<T> &buffer()
    {
        return std::get<std::vector<T>>(m_buffers);
    }

    std::tuple<std::vector<Project>, std::vector<TodoList>, std::vector<TodoItem>, std::vector<WorkSession>,
               std::vector<DeletedEntry>, std::vector<Store::Mark>>
        m_buffers;

    // The first element found wrong decides; the rest is only checked as JSON.
    template<typename T>
    void array(Keys &keys, std::uint8_t key, od::value &value, QList<T> &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::null) {
            out.clear();
            return;
        }
        if (type != od::json_type::array)
            return wrong(keys, key, value, "an array", depth);
        if (depth >= maxDepth)
            throw Malformed{simdjson::DEPTH_ERROR};
        if constexpr (std::is_same_v<T, Project>) {
            if (m_copy && keys.kind == Kind::library)
                return projectsTogether(keys, key, value, out);
        }
        std::vector<T> &elements = buffer<T>();
        elements.clear();
        bool failed = false;
        for (auto result : take(value.get_array())) {
            od::value element = take(std::move(result));
            if (failed) {
                skip(element, depth + 1);
                continue;
            }
            if (take(element.type()) != od::json_type::object) {
                keys.fail(key, QStringLiteral("An element of \"%1\" in %2 is not an object")
                                   .arg(keys.name(key), QLatin1String(keys.record().label)));
                skip(element, depth + 1);
                failed = true;
                continue;
            }
            if (auto fault = object(element, elements.emplace_back(), depth + 1)) {
                keys.fail(key, std::move(*fault));
                failed = true;
            }
        }
        if (!failed)
            out = QList<T>(std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()));
        elements.clear();
    }

    template<typename T>
    void array(Keys &keys, std::uint8_t key, od::value &value, std::optional<QList<T>> &out, int depth)
    {
        // For marks and voided an empty array and a missing one differ: [] gives an empty list,
        // null gives none.
        if (take(value.type()) == od::json_type::null) {
            typeOf(keys, key, value);
            out.reset();
            return;
        }
        array(keys, key, value, out ? *out : out.emplace(), depth);
    }

    // A record as the value of key, replacing an earlier one.
    template<typename T>
    void nested(Keys &keys, std::uint8_t key, od::value &value, std::optional<T> &out, int depth)
    {
        const od::json_type type = typeOf(keys, key, value);
        if (type == od::json_type::null) {
            out.reset();
            return;
        }
        if (type != od::json_type::object)
            return wrong(keys, key, value, "an object", depth);
        // emplace makes a fresh record, so a repeated key does not mix fields of the earlier one
        // into the new.
        if (auto fault = object(value, out.emplace(), depth + 1))
            keys.fail(key, std::move(*fault));
    }

    // Records. Each reads its object and returns its first fault.

    template<typename T>
    std::optional<QString> object(od::value &value, T &out, int depth)
    {
        if (depth >= maxDepth)
            throw Malformed{simdjson::DEPTH_ERROR};
        od::object object = take(value.get_object());
        if constexpr (std::is_same_v<T, Project>)
            return project(object, out, depth);
        else if constexpr (std::is_same_v<T, TodoList>)
            return list(object, out, depth);
        else if constexpr (std::is_same_v<T, TodoItem>)
            return item(object, out, depth);
        else if constexpr (std::is_same_v<T, WorkSession>)
            return workSession(object, out, depth);
        else if constexpr (std::is_same_v<T, DeletedEntry>)
            return entry(object, out, depth);
        else if constexpr (std::is_same_v<T, Store::Session>)
            return session(object, out, depth);
        else
            return mark(object, out, depth);
    }

    template<typename Field>
    void libraryField(Store::Library &r, Keys &keys, Field &&result, int depth)
    {
        auto found = keyed(keys, std::forward<Field>(result), depth);
        if (!found)
            return;
        auto &[key, v] = *found;
        switch (key) {
        case LibraryKey::projects: return array(keys, key, v, r.projects, depth);
        case LibraryKey::session: return nested(keys, key, v, r.session, depth);
        case LibraryKey::trash: return array(keys, key, v, r.trash, depth);
        case LibraryKey::unassigned: return array(keys, key, v, r.unassigned, depth);
        }
    }

    // The keys can come in any order, so rules that link several of them wait until the loop is
    // over: first the plain faults, then the two time keys, the sum, and last the background.
    std::optional<QString> project(od::object &object, Project &r, int depth)
    {
        using K = ProjectKey;
        Keys keys(Kind::project);
        double seconds = 0; // the total, read only in older documents
        for (auto field : object) {
            auto found = keyed(keys, std::move(field), depth);
            if (!found)
                continue;
            auto &[key, v] = *found;
            switch (key) {
            case K::id: id(keys, key, v, r.id, depth); break;
            case K::name: text(keys, key, v, r.name, depth); break;
            case K::lastWorkedAt: number(keys, key, v, r.lastWorkedAt, depth); break;
            case K::emoji: text(keys, key, v, r.emoji, depth); break;
            case K::logo: base64(keys, key, v, r.logo, depth); break;
            case K::background: text(keys, key, v, r.background, depth); break;
            case K::isCompleted: flag(keys, key, v, r.isCompleted, depth); break;
            case K::lists: array(keys, key, v, r.lists, depth); break;
            case K::ideas: array(keys, key, v, r.ideas, depth); break;
            case K::seconds: number(keys, key, v, seconds, depth); break;
            case K::sessions: array(keys, key, v, r.sessions, depth); break;
            case K::earlierSeconds: number(keys, key, v, r.earlierSeconds, depth); break;
            }
        }
        // background, seconds and earlierSeconds are held back for their own rules below.
        if (auto fault = keys.check(bits(K::id, K::name, K::lists), ~bits(K::background, K::seconds, K::earlierSeconds)))
            return fault;
        // Older documents carry only the total.
        if (keys.seen & bit(K::earlierSeconds)) {
            // A value for earlierSeconds makes seconds irrelevant: a text under seconds is then no
            // fault.
            if (auto fault = keys.check(0, bit(K::earlierSeconds)))
                return fault;
        } else {
            // A null earlierSeconds comes here as well, since it is not seen. seconds is then
            // required, and 3600 there becomes an earlierSeconds of 3600.
            if (auto fault = keys.check(bit(K::seconds), bit(K::seconds)))
                return fault;
            r.earlierSeconds = seconds;
        }
        // The total is written with every save: a document whose total is not finite could be
        // read but never saved again.
        Seconds total = r.earlierSeconds;
        // The same sum as in Emitter::project, and the two must stay alike. Two sessions of 1e308
        // seconds are finite one by one but add up to infinity.
        for (const WorkSession &session : std::as_const(r.sessions))
            total += session.seconds;
        if (!std::isfinite(total))
            return QStringLiteral("The time worked on project \"%1\" is too large").arg(r.name);
        // Older projects took their colour from their lists.
        if (keys.named & bit(K::background))
            return keys.check(0, bit(K::background));
        // Reached when background does not occur at all. A written null counts as named and keeps
        // the project without one, which is why Emitter::project writes it. Otherwise the first
        // list with a background decides: lists with none, "Jade" and "Red" give "Jade".
        for (const TodoList &list : std::as_const(r.lists)) {
            if (list.background) {
                r.background = list.background;
                break;
            }
        }
        return std::nullopt;
    }

    std::optional<QString> list(od::object &object, TodoList &r, int depth)
    {
        using K = ListKey;
        Keys keys(Kind::list);
        for (auto field : object) {
            auto found = keyed(keys, std::move(field), depth);
            if (!found)
                continue;
            auto &[key, v] = *found;
            switch (key) {
            case K::id: id(keys, key, v, r.id, depth); break;
            case K::title: text(keys, key, v, r.title, depth); break;
            case K::createdAt: number(keys, key, v, r.createdAt, depth); break;
            case K::lastWorkedAt: number(keys, key, v, r.lastWorkedAt, depth); break;
            case K::note: text(keys, key, v, r.note, depth); break;
            case K::background: text(keys, key, v, r.background, depth); break;
            case K::deadline: number(keys, key, v, r.deadline, depth); break;
            case K::items: array(keys, key, v, r.items, depth); break;
            }
        }
        // items is required but may be empty; note, background, deadline and lastWorkedAt may be
        // missing or null.
        return keys.check(bits(K::id, K::title, K::createdAt, K::items));
    }

    std::optional<QString> item(od::object &object, TodoItem &r, int depth)
    {
        using K = ItemKey;
        Keys keys(Kind::item);
        for (auto field : object) {
            auto found = keyed(keys, std::move(field), depth);
            if (!found)
                continue;
            auto &[key, v] = *found;
            switch (key) {
            case K::id: id(keys, key, v, r.id, depth); break;
            case K::text: text(keys, key, v, r.text, depth); break;
            case K::isDone: flag(keys, key, v, r.isDone, depth); break;
            case K::completedAt: number(keys, key, v, r.completedAt, depth); break;
            case K::isRejected: flag(keys, key, v, r.isRejected, depth); break;
            case K::movedTo: id(keys, key, v, r.movedTo, depth); break;
            case K::linkedItemID: id(keys, key, v, r.linkedItemID, depth); break;
            case K::closedAt: number(keys, key, v, r.closedAt, depth); break;
            }
        }
        // completedAt, isRejected, movedTo, linkedItemID and closedAt may be missing. A task with
        // a wrong text and no id reports the id, as check goes by key order.
        return keys.check(bits(K::id, K::text, K::isDone));
    }

    std::optional<QString> workSession(od::object &object, WorkSession &r, int depth)
    {
        using K = WorkSessionKey;
        Keys keys(Kind::workSession);
        for (auto field : object) {
            auto found = keyed(keys, std::move(field), depth);
            if (!found)
                continue;
            auto &[key, v] = *found;
            switch (key) {
            case K::id: id(keys, key, v, r.id, depth); break;
            case K::start: number(keys, key, v, r.start, depth); break;
            case K::seconds: number(keys, key, v, r.seconds, depth); break;
            }
        }
        // All three keys are required, so a work session without a start is a fault.
        return keys.check(bits(K::id, K::start, K::seconds));
    }

    std::optional<QString> entry(od::object &object, DeletedEntry &r, int depth)
    {
        using K = EntryKey;
        Keys keys(Kind::entry);
        for (auto field : object) {
            auto found = keyed(keys, std::move(field), depth);
            if (!found)
                continue;
            auto &[key, v] = *found;
            switch (key) {
            case K::id: id(keys, key, v, r.id, depth); break;
            case K::deletedAt: number(keys, key, v, r.deletedAt, depth); break;
            case K::projectID: id(keys, key, v, r.projectID, depth); break;
            case K::projectName: text(keys, key, v, r.projectName, depth); break;
            case K::listID: id(keys, key, v, r.listID, depth); break;
            case K::listName: text(keys, key, v, r.listName, depth); break;
            case K::index: integer(keys, key, v, r.index, depth); break;
            case K::project: nested(keys, key, v, r.project, depth); break;
            case K::list: nested(keys, key, v, r.list, depth); break;
            case K::task: nested(keys, key, v, r.task, depth); break;
            }
        }
        // listID, listName, project, list and task are optional, each on its own.
        return keys.check(bits(K::id, K::deletedAt, K::projectID, K::projectName, K::index));
    }

    std::optional<QString> session(od::object &object, Store::Session &r, int depth)
    {
        using K = SessionKey;
        Keys keys(Kind::session);
        for (auto field : object) {
            auto found = keyed(keys, std::move(field), depth);
            if (!found)
                continue;
            auto &[key, v] = *found;
            switch (key) {
            case K::projectID: id(keys, key, v, r.projectID, depth); break;
            case K::startedAt: number(keys, key, v, r.startedAt, depth); break;
            case K::accumulated: number(keys, key, v, r.accumulated, depth); break;
            case K::resumesAt: number(keys, key, v, r.resumesAt, depth); break;
            case K::beganAt: number(keys, key, v, r.beganAt, depth); break;
            case K::awayFrom: number(keys, key, v, r.awayFrom, depth); break;
            case K::awayTo: number(keys, key, v, r.awayTo, depth); break;
            case K::awayEarlier: number(keys, key, v, r.awayEarlier, depth); break;
            case K::marks: array(keys, key, v, r.marks, depth); break;
            case K::voided: array(keys, key, v, r.voided, depth); break;
            }
        }
        // A session needs just its project; the times and both lists of marks may be left out.
        return keys.check(bits(K::projectID));
    }

    std::optional<QString> mark(od::object &object, Store::Mark &r, int depth)
    {
        using K = MarkKey;
        Keys keys(Kind::mark);
        for (auto field : object) {
            auto found = keyed(keys, std::move(field), depth);
            if (!found)
                continue;
            auto &[key, v] = *found;
            switch (key) {
            case K::projectID: id(keys, key, v, r.projectID, depth); break;
            case K::itemID: id(keys, key, v, r.itemID, depth); break;
            case K::elapsed: number(keys, key, v, r.elapsed, depth); break;
            case K::completedAt: number(keys, key, v, r.completedAt, depth); break;
            }
        }
        return keys.check(bits(K::projectID, K::itemID, K::elapsed));
    }

    // The library's projects: their texts are found here, then read on several threads. The
    // outcome is that of reading them in order: a malformed element anywhere makes the document
    // unreadable, the first element found wrong decides, and the others are only checked.
    void projectsTogether(Keys &keys, std::uint8_t key, od::value &value, QList<Project> &out);

    const char *m_copy = nullptr;
    const char *m_copyEnd = nullptr;
    std::optional<QString> m_failure; // of the library
};

// Documents at least this large read their projects on several threads.
constexpr size_t parallelSize = 512 * 1024;

void Reader::projectsTogether(Keys &keys, std::uint8_t key, od::value &value, QList<Project> &out)
{
    // One element of the array: its text, then what reading it gave.
    struct Slot {
        const char *begin;
        const char *end;
        Project project;
        std::optional<QString> fault;
        std::optional<Malformed> malformed;
        std::exception_ptr error; // anything else, rethrown once every slot is read
    };
    // Shared with the helpers, which may start only after the read is over: they then find nothing
    // left to take and touch nothing else. The walk appends slots while the helpers read those
    // before; a deque keeps them in place.
    struct State {
        const char *copy;
        const char *copyEnd;
        std::deque<Slot> read;
        std::mutex mutex;
        std::condition_variable ready;    // a slot to take, or the walk's end
        std::condition_variable finished; // every slot read
        size_t taken = 0;
        size_t done = 0;
        bool walked = false;
    };
    const auto state = std::make_shared<State>();
    state->copy = m_copy;
    state->copyEnd = m_copyEnd;
    const auto work = [](State &shared) {
        Reader reader(shared.copy, shared.copyEnd);
        thread_local od::parser parser; // a project at a time
        for (Slot *slot = nullptr;;) {
            {
                std::unique_lock lock(shared.mutex);
                if (slot && ++shared.done == shared.read.size() && shared.walked)
                    shared.finished.notify_all();
                shared.ready.wait(lock, [&] { return shared.taken < shared.read.size() || shared.walked; });
                if (shared.taken == shared.read.size())
                    return;
                slot = &shared.read[shared.taken++];
            }
            try {
                slot->fault = reader.readProject(parser, slot->begin, slot->end, slot->project);
            } catch (const Malformed &m) {
                slot->malformed = m;
            } catch (...) {
                slot->error = std::current_exception();
            }
        }
    };
    // A pool of the reader's own, so that nothing else holds up its threads; they end when idle.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(7);
        return made;
    }();
    // One helper for each half megabyte: a thread the system puts off holds up only its own project.
    const auto helpers = std::clamp<size_t>(static_cast<size_t>(m_copyEnd - m_copy) / parallelSize, 1, 7);
    for (size_t h = 0; h < helpers; ++h)
        pool->start([state, work] { work(*state); });
    std::deque<Slot> &read = state->read;

    std::optional<size_t> notObject; // the first element that is no object
    std::optional<Malformed> walkFailure;
    std::exception_ptr walkError; // anything else, rethrown once the slots are read
    try {
        for (auto result : take(value.get_array())) {
            od::value element = take(std::move(result));
            if (take(element.type()) != od::json_type::object) {
                if (!notObject)
                    notObject = read.size();
                skip(element, 2);
                continue;
            }
            od::object object = take(element.get_object());
            const std::string_view raw = take(object.raw_json());
            {
                const std::lock_guard lock(state->mutex);
                read.push_back({raw.data(), raw.data() + raw.size(), {}, {}, {}, {}});
            }
            state->ready.notify_one();
        }
    } catch (const Malformed &m) {
        walkFailure = m;
    } catch (...) {
        walkError = std::current_exception();
    }
    {
        const std::lock_guard lock(state->mutex);
        state->walked = true;
    }
    state->ready.notify_all();
    work(*state);
    {
        std::unique_lock lock(state->mutex);
        state->finished.wait(lock, [&] { return state->done == read.size(); });
    }
    if (walkError)
        std::rethrow_exception(walkError);
    for (const Slot &slot : read) {
        if (slot.error)
            std::rethrow_exception(slot.error);
    }

    // As read in order: the first malformed element, or else the first element found wrong.
    for (const Slot &slot : read) {
        if (slot.malformed)
            throw *slot.malformed;
    }
    if (walkFailure)
        throw *walkFailure;
    for (size_t i = 0; i < read.size(); ++i) {
        if (notObject && *notObject <= i)
            break;
        if (read[i].fault) {
            keys.fail(key, std::move(*read[i].fault));
            return;
        }
    }
    if (notObject) {
        keys.fail(key, QStringLiteral("An element of \"%1\" in %2 is not an object")
                           .arg(keys.name(key), QLatin1String(keys.record().label)));
        return;
    }
    QList<Project> projects;
    projects.reserve(static_cast<qsizetype>(read.size()));
    for (Slot &slot : read)
        projects.append(std::move(slot.project));
    out = std::move(projects);
}

// The offset of the first byte that is a NUL or not part of well-formed UTF-8, or size. Looked for
// only once the parser has refused the document, to say where.
size_t firstBadByte(const char *data, size_t size)
{
    const auto *s = reinterpret_cast<const unsigned char *>(data);
    size_t i = 0;
    while (i < size) {
        const unsigned char c = s[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        // The second byte's range is narrower after some lead bytes, which is how overlong forms,
        // surrogates and values past the last code point are found. The bytes after it range over
        // 0x80 to 0xbf.
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        // 0xc0 and 0xc1 could only start overlong forms, so two-byte sequences begin at 0xc2; lead
        // bytes above 0xf4 end in the last branch.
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
        // The length test comes first so that s[i + 1] is not read past the end. For ED A0 80 high
        // is 0x9f and A0 exceeds it, so the offset of ED is returned.
        if (size - i < length || s[i + 1] < low || s[i + 1] > high)
            return i;
        for (size_t k = 2; k < length; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                return i;
        }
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
    // Thrown by number in the middle of a record; write and encode catch it and drop the partial
    // text.
    QString text;
};

// Bit flags, since a text can be both.
enum : unsigned { beyondAscii = 1, needsEscape = 2 };

// Copies the units as bytes, and tells whether any is beyond ASCII or needs escaping in a JSON
// string. The bytes are the text only when none is beyond ASCII.
unsigned narrow(const char16_t *text, size_t size, char *out)
{
    size_t i = 0;
    unsigned found = 0;
#if defined(__SSE2__)
    // A bit set above the low seven puts a unit beyond ASCII.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xff80));
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    __m128i beyond = _mm_setzero_si128();
    __m128i special = _mm_setzero_si128();
    // Bytes of units beyond ASCII may look like control characters; only beyondAscii counts then.
    const auto scan = [&](__m128i a, __m128i b) {
        // Packing saturates: a unit above 0xff becomes 0xff, and one from 0x8000 up counts as
        // negative and becomes 0. Such bytes are no text, which is why beyond looks at the units
        // themselves.
        const __m128i bytes = _mm_packus_epi16(a, b);
        beyond = _mm_or_si128(beyond, _mm_and_si128(_mm_or_si128(a, b), high));
        // The comparison is signed, so bytes from 0x80 up look smaller than a space and count as
        // special. With beyondAscii set that costs only the slower path in text, not a different
        // result.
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
    // Takes the last units, fewer than 8 with SSE2, and the whole text without it.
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

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool sameBits(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || sameBits(*a, *b));
}

// Whether the project encodes to the same text as was: numbers compare by their bits, since 0 and -0
// are equal but written apart, and the lists must be the very same (implicitly shared) ones.
bool encodesAlike(const Project &was, const Project &is)
{
    // isSharedWith compares storage, not contents. The earlier project in a Piece holds its own
    // reference, so changing the live list detaches it and the test fails. An equal list with
    // separate storage is just written again.
    return was.id == is.id && was.lists.isSharedWith(is.lists) && was.ideas.isSharedWith(is.ideas)
        && was.sessions.isSharedWith(is.sessions) && sameBits(was.lastWorkedAt, is.lastWorkedAt)
        && sameBits(was.earlierSeconds, is.earlierSeconds) && was.isCompleted == is.isCompleted
        && was.name == is.name && was.emoji == is.emoji && was.background == is.background && sameImage(was.logo, is.logo);
}


// Whether the list encodes to the same text as was, by the same rule.
bool encodesAlike(const TodoList &was, const TodoList &is)
{
    // A list whose items changed has detached them from the earlier copy, so a single ticked task
    // makes this false for its list and leaves the others reusable.
    return was.id == is.id && was.items.isSharedWith(is.items) && sameBits(was.createdAt, is.createdAt)
        && sameBits(was.lastWorkedAt, is.lastWorkedAt) && sameBits(was.deadline, is.deadline)
        && was.title == is.title && was.note == is.note && was.background == is.background;
}

class Emitter {
public:
    // Writes into document, which becomes the result: no copy of it is made.
    Emitter(QByteArray &document, size_t capacity)
        : m_document(document)
    {
        // Qt::Uninitialized skips filling the buffer; bytes past m_out are undefined until
        // written.
        m_document = QByteArray(static_cast<qsizetype>(capacity), Qt::Uninitialized);
        m_out = m_document.data();
        m_end = m_out + capacity;
    }

    size_t used() const { return static_cast<size_t>(m_out - m_document.constData()); }

    // Ends the text; exact gives back all spare room, else only a spare much larger than the text.
    void finish(bool exact)
    {
        const size_t size = used();
        m_document.resize(static_cast<qsizetype>(size));
        // For a text of 80000 bytes a spare of up to 14096 is kept, which avoids a copy made just
        // to save that.
        if (exact || static_cast<size_t>(m_document.capacity()) - size > size / 8 + 4096)
            m_document.squeeze();
        m_out = m_end = nullptr;
    }

    // Calls the same methods in the same order as encode does for its pieces, so write and
    // Encoded::parts give the same text for the same library.
    void library(const Store::Library &library)
    {
        room(keyRoom);
        put(projectsOpening);
        for (qsizetype i = 0; i < library.projects.size(); ++i) {
            if (i > 0) {
                room(1);
                put(',');
            }
            project(library.projects[i]);
        }
        projectsEnd(library.session);
        trash(library.trash);
        unassigned(library.unassigned);
    }

    // What follows the last project up to the trash: the array's end and the running session.
    void projectsEnd(const std::optional<Store::Session> &running)
    {
        // 20 bytes cover the bracket and the 11 of ,"session":; session then makes its own room.
        room(keyRoom);
        put(']');
        if (running) {
            put(",\"session\":");
            session(*running);
        }
    }

    void trash(const QList<DeletedEntry> &entries)
    {
        room(2 * keyRoom);
        put(",\"trash\":[");
        elements(entries, &Emitter::deletedEntry);
        room(1);
        put(']');
    }

    // The last member, with the document's end.
    void unassigned(const QList<WorkSession> &sessions)
    {
        room(2 * keyRoom);
        put(",\"unassigned\":[");
        elements(sessions, &Emitter::workSession);
        room(2);
        put("]}");
    }

    // Public because Encoded::parts puts the same opening in front of its pieces.
    static constexpr char projectsOpening[] = "{\"projects\":[";

private:
    void room(size_t size)
    {
        if (static_cast<size_t>(m_end - m_out) < size)
            grow(size);
    }

    void grow(size_t size)
    {
        // The offset is saved because resize can move the buffer and leave m_out dangling. Growing
        // by at least the present size keeps repeated growth rare: at 900 of 1000 with 200 wanted,
        // the new capacity is 900 + 1000 = 1900.
        const size_t at = used();
        const size_t capacity = at + std::max(size, static_cast<size_t>(m_document.size()));
        m_document.resize(static_cast<qsizetype>(capacity));
        m_out = m_document.data() + at;
        m_end = m_document.data() + capacity;
    }

    template<size_t N>
    void put(const char (&text)[N])
    {
        // N counts the literal's closing NUL, which must not reach the document.
        std::memcpy(m_out, text, N - 1);
        m_out += N - 1;
    }

    void put(char c) { *m_out++ = c; }

    // Bytes the caller has made room for.
    void put(QByteArrayView bytes)
    {
        std::memcpy(m_out, bytes.data(), static_cast<size_t>(bytes.size()));
        m_out += bytes.size();
    }

    void put(bool value)
    {
        if (value)
            put("true");
        else
            put("false");
    }

    void uuid(const QUuid &id)
    {
        // The 36 characters of the UUID stand at 1 to 36 between the quotes, 38 in total, as
        // uuidRoom says.
        m_out[0] = '"';
        uuid::write(id, m_out + 1);
        m_out[37] = '"';
        m_out += 38;
    }

    void text(const QString &s)
    {
        const size_t size = static_cast<size_t>(s.size());
        const auto *units = reinterpret_cast<const char16_t *>(s.constData());
        char *const start = m_out;
        *start = '"';
        const unsigned found = narrow(units, size, start + 1);
        if (found == 0) {
            start[size + 1] = '"';
            m_out = start + size + 2;
        } else if (!(found & beyondAscii)) {
            *m_out++ = '"';
            for (size_t i = 0; i < size; ++i)
                escape(static_cast<unsigned char>(units[i]));
            *m_out++ = '"';
        } else {
            *m_out++ = '"';
            utf8(units, size, found & needsEscape);
            *m_out++ = '"';
        }
    }

    // Units as UTF-8, escaped where needed; a lone surrogate, which UTF-8 cannot hold, becomes U+FFFD.
    // Each unit takes at most three bytes, or six as an escape.
    void utf8(const char16_t *units, size_t size, bool escaping)
    {
#if defined(__SSE2__)
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xff80));
        const __m128i zero = _mm_setzero_si128();
#endif
        for (size_t i = 0; i < size; ++i) {
#if defined(__SSE2__)
            // Runs of ASCII that needs no escape, eight units at a time.
            while (!escaping && i + 8 <= size) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xffff)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i *>(m_out), _mm_packus_epi16(v, v));
                m_out += 8;
                i += 8;
            }
            if (i == size)
                break;
#endif
            const char32_t c = units[i];
            if (c < 0x80) {
                if (escaping)
                    escape(static_cast<unsigned char>(c));
                else
                    *m_out++ = static_cast<char>(c);
            } else if (c < 0x800) {
                m_out[0] = static_cast<char>(0xc0 | c >> 6);
                m_out[1] = static_cast<char>(0x80 | (c & 0x3f));
                m_out += 2;
            } else if (c >= 0xd800 && c <= 0xdbff && i + 1 < size && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff) {
                const char32_t code = 0x10000 + ((c - 0xd800) << 10) + (char32_t{units[++i]} - 0xdc00);
                m_out[0] = static_cast<char>(0xf0 | code >> 18);
                m_out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
                m_out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
                m_out[3] = static_cast<char>(0x80 | (code & 0x3f));
                m_out += 4;
            } else {
                const char32_t code = c >= 0xd800 && c <= 0xdfff ? char32_t{0xfffd} : c;
                m_out[0] = static_cast<char>(0xe0 | code >> 12);
                m_out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
                m_out[2] = static_cast<char>(0x80 | (code & 0x3f));
                m_out += 3;
            }
        }
    }

    // One byte of UTF-8 inside a JSON string: every control character, '"' and '\\' escaped.
    void escape(unsigned char c)
    {
        if (c >= 0x20 && c != '"' && c != '\\') {
            *m_out++ = static_cast<char>(c);
            return;
        }
        m_out[0] = '\\';
        switch (c) {
        case '"': m_out[1] = '"'; m_out += 2; return;
        case '\\': m_out[1] = '\\'; m_out += 2; return;
        case '\b': m_out[1] = 'b'; m_out += 2; return;
        case '\f': m_out[1] = 'f'; m_out += 2; return;
        case '\n': m_out[1] = 'n'; m_out += 2; return;
        case '\r': m_out[1] = 'r'; m_out += 2; return;
        case '\t': m_out[1] = 't'; m_out += 2; return;
        default: {
            static constexpr char hex[] = "0123456789ABCDEF";
            m_out[1] = 'u';
            m_out[2] = '0';
            m_out[3] = '0';
            m_out[4] = hex[c >> 4];
            m_out[5] = hex[c & 0xf];
            m_out += 6;
        }
        }
    }

    void number(const char *key, double value)
    {
        // JSON has no NaN or infinity. The key is passed besides the prefix so that the error text
        // can name it.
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
        // An absent value leaves out its key too, and Reader then leaves the field empty.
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
        // An upper bound for the whole task: 8 keys, 3 UUIDs, 2 numbers, the text, and 16 for
        // braces and booleans. With a text of 10 units that is 160 + 114 + 64 + 62 + 16 = 416. A
        // new field has to be added here, or its bytes may run past the buffer.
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
        // Covers everything up to the opening bracket of items; the tasks make their own room.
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
        // The tasks may have used what was left of the first reservation.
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

public:
    // The project's text; with was, the previous text of the same project, each list, the ideas and
    // the sessions that encode alike are copied from it. spans, when given, receives where they lie.
    void project(const Project &project, const Encoded::Piece *was = nullptr, Encoded::Piece *spans = nullptr)
    {
        // The logo's text is copied while the image's bytes are the very same.
        const bool sameLogo = was && was->project.logo && project.logo && was->project.logo->isSharedWith(*project.logo);
        // Encoded before room is called, since its length belongs in the reservation; skipped when
        // the earlier text can be copied.
        const QByteArray logo = project.logo && !sameLogo ? project.logo->toBase64() : QByteArray();
        const size_t logoSize = sameLogo ? static_cast<size_t>(was->logo.end - was->logo.begin)
                                         : static_cast<size_t>(logo.size());
        room(8 * keyRoom + uuidRoom + numberRoom + textRoom(project.name) + textRoom(project.emoji)
             + textRoom(project.background) + logoSize + 16);
        put("{\"id\":");
        uuid(project.id);
        put(",\"name\":");
        text(project.name);
        number(",\"lastWorkedAt\":", "lastWorkedAt", project.lastWorkedAt);
        text(",\"emoji\":", project.emoji);
        if (project.logo) {
            put(",\"logo\":\"");
            // Offsets, not pointers, because the buffer can still move. The span covers the Base64
            // text without its quotes, and so does the copy.
            const qsizetype begin = static_cast<qsizetype>(used());
            if (sameLogo)
                copy(was->text, was->logo);
            else
                put(QByteArrayView(logo));
            if (spans)
                spans->logo = {begin, static_cast<qsizetype>(used())};
            put('"');
        }
        // null is written out, for Reader would take a missing key as leave to borrow a list's
        // background.
        put(",\"background\":");
        if (project.background)
            text(*project.background);
        else
            put("null");
        put(",\"isCompleted\":");
        put(project.isCompleted);
        put(",\"lists\":[");
        if (spans)
            spans->lists.reserve(static_cast<size_t>(project.lists.size()));
        for (qsizetype i = 0; i < project.lists.size(); ++i) {
            if (i > 0) {
                room(1);
                put(',');
            }
            const qsizetype begin = static_cast<qsizetype>(used());
            const TodoList &list = project.lists[i];
            // was is an earlier state of the same project. A list found there unchanged is copied
            // as bytes, so an edit to one list of ten encodes that list and copies the other nine.
            if (const Encoded::Span *old = was ? previousList(*was, list, i) : nullptr)
                copy(was->text, *old);
            else
                this->list(list);
            // Recorded for copied and newly written lists alike: previousList needs one span for
            // each list, in the same order.
            if (spans)
                spans->lists.push_back({begin, static_cast<qsizetype>(used())});
        }
        room(2 * keyRoom);
        put("],\"ideas\":[");
        elements(project, &Project::ideas, &Encoded::Piece::ideas, &Emitter::item, was, spans);
        // The total, for readers that know only this key.
        Seconds total = project.earlierSeconds;
        // The total is derived here and not stored: earlierSeconds 100 with sessions of 50 and 25
        // gives 175.
        for (const WorkSession &session : project.sessions)
            total += session.seconds;
        room(3 * keyRoom + numberRoom);
        put("],\"seconds\":");
        number("seconds", total);
        put(",\"sessions\":[");
        elements(project, &Project::sessions, &Encoded::Piece::sessions, &Emitter::workSession, was, spans);
        room(keyRoom + numberRoom + 2);
        put("],\"earlierSeconds\":");
        number("earlierSeconds", project.earlierSeconds);
        put('}');
    }

private:
    // Where the previous text holds the list encoded alike, or nullptr.
    static const Encoded::Span *previousList(const Encoded::Piece &was, const TodoList &list, qsizetype position)
    {
        // was.project.lists and was.lists run in parallel, so an index found in one serves for the
        // other.
        const QList<TodoList> &lists = was.project.lists;
        Q_ASSERT(static_cast<size_t>(lists.size()) == was.lists.size());
        // Tries the same position first. After the first list was removed, the one now at 0 stood
        // at 1, and the search by id finds it there.
        qsizetype at = position;
        if (at >= lists.size() || lists[at].id != list.id) {
            const auto found = std::find_if(lists.cbegin(), lists.cend(),
                                            [&](const TodoList &l) { return l.id == list.id; });
            if (found == lists.cend())
                return nullptr;
            at = found - lists.cbegin();
        }
        // The same id is not enough: a changed list returns nullptr and is written anew.
        if (!encodesAlike(lists[at], list))
            return nullptr;
        return &was.lists[static_cast<size_t>(at)];
    }

    // The project's elements of one kind, copied from was while the list is still the same one;
    // spans receives where they lie.
    template<typename T>
    void elements(const Project &project, QList<T> Project::*values, Encoded::Span Encoded::Piece::*where,
                  void (Emitter::*write)(const T &), const Encoded::Piece *was, Encoded::Piece *spans)
    {
        const qsizetype begin = static_cast<qsizetype>(used());
        if (was && (was->project.*values).isSharedWith(project.*values))
            copy(was->text, was->*where);
        else
            elements(project.*values, write);
        if (spans)
            spans->*where = {begin, static_cast<qsizetype>(used())};
    }

    void copy(const QByteArray &from, const Encoded::Span &span)
    {
        // from is the text of an earlier piece, not m_document, so growing the buffer leaves it in
        // place. The span must belong to that same text.
        const size_t size = static_cast<size_t>(span.end - span.begin);
        room(size);
        std::memcpy(m_out, from.constData() + span.begin, size);
        m_out += size;
    }

private:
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
        // Ten keys, one UUID and seven numbers, which includes the opening of marks. voided asks
        // again, since the marks may have taken the space.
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
        // An empty list is written as [] and an absent one not at all, which Reader keeps apart.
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
        // The nested records are not included, as project, list and item reserve for themselves.
        // The second number is index.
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
        // A 64-bit integer has at most 20 characters, within numberRoom. It goes straight to
        // to_chars and keeps its digits, where number could round it to a double.
        m_out = std::to_chars(m_out, m_out + numberRoom, entry.index).ptr;
        if (entry.project) {
            put(",\"project\":");
            // Written in full: without was and spans nothing is copied from an earlier text or
            // recorded for a later one.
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

    // Must not be changed from outside before finish, as m_out and m_end point into it.
    QByteArray &m_document;
    char *m_out;
    char *m_end;
};

// A generous guess at the size of a project's text, so the buffer rarely grows.
size_t estimatedSize(const Project &project)
{
    // One list of 5 tasks and 10 sessions, without ideas or logo, gives 512 + 1000 + 256 + 880 =
    // 2648. Too low a guess costs a call of grow, not correctness.
    size_t size = 512 + 160 * static_cast<size_t>(project.ideas.size()) + 100 * static_cast<size_t>(project.sessions.size());
    if (project.logo)
        size += static_cast<size_t>(project.logo->size()) * 4 / 3 + 16;
    for (const TodoList &list : project.lists)
        size += 256 + 176 * static_cast<size_t>(list.items.size());
    return size;
}

// The same for everything but the projects.
size_t estimatedRest(const Store::Library &library)
{
    return 4096 + 320 * static_cast<size_t>(library.trash.size() + library.unassigned.size());
}

// The text the emitter writes through step, sized to the guess and then to the text.
template<typename Step>
QByteArray emitted(size_t guess, Step step)
{
    // The spare room is given back since a piece's text lives on for later encodes. A WriteFailure
    // from step passes through to encode.
    QByteArray text;
    Emitter emitter(text, guess);
    step(emitter);
    emitter.finish(true);
    return text;
}

} // namespace

namespace {

// data is the caller's document; text and offset are used when it holds no such byte. A NUL at 12
// gives "Invalid NUL byte. (at offset 12)".
QString describe(const char *data, size_t size, const QString &text, std::optional<size_t> offset)
{
    // A NUL or a byte of broken UTF-8 is named where it stands, whatever the parser met first.
    if (const size_t bad = firstBadByte(data, size); bad != size)
        return QStringLiteral("%1 (at offset %2)")
            .arg(data[bad] == 0 ? QStringLiteral("Invalid NUL byte.") : QStringLiteral("Invalid UTF-8 encoding."))
            .arg(bad);
    if (offset)
        return QStringLiteral("%1 (at offset %2)").arg(text).arg(*offset);
    return text;
}

// Where the document stopped being read, if the parser can tell.
std::optional<size_t> offsetIn(od::document &document, const char *begin, size_t size)
{
    // begin must be the padded copy that the parser reads, whose offsets equal those of the
    // caller's bytes.
    const char *at = nullptr;
    if (document.current_location().get(at) != simdjson::SUCCESS || at < begin)
        return std::nullopt;
    // The parser may stand in the padding; the offset is then the document's size.
    return std::min(static_cast<size_t>(at - begin), size);
}

QString parserText(simdjson::error_code code)
{
    return QString::fromUtf8(simdjson::error_message(code));
}

} // namespace

std::optional<Store::Library> read(const QByteArray &bytes, QString *error)
{
    return read(bytes, error, parallelSize);
}

std::optional<Store::Library> read(const QByteArray &bytes, QString *error, size_t severalFrom)
{
    // A byte-order mark that an editor put before the document is no part of it.
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const size_t size = static_cast<size_t>(bytes.size() - bom);
    const char *const data = bytes.constData() + bom;
    const auto failed = [&](const QString &text) -> std::optional<Store::Library> {
        if (error)
            *error = text;
        return std::nullopt;
    };

    // The parser reads a little past the end, what it reads there being of no account: the bytes
    // serve as they are when their array has that much room to spare, else the document is copied
    // into a padded buffer. Neither it nor the parser's own buffers outlive the read.
    const qsizetype spare = bytes.capacity() - bytes.size(); // none for raw data
    std::unique_ptr<char[]> copy;
    size_t room = size + static_cast<size_t>(std::max<qsizetype>(spare, 0));
    const char *padded = data;
    if (spare < static_cast<qsizetype>(simdjson::SIMDJSON_PADDING)) {
        room = size + simdjson::SIMDJSON_PADDING;
        copy.reset(new char[room]);
        std::memcpy(copy.get(), data, size);
        std::memset(copy.get() + size, 0, simdjson::SIMDJSON_PADDING);
        padded = copy.get();
    }
    // A parser keeps its buffers for the next document: about five bytes for each byte read, of which
    // the structural index is touched. Up to a limit they are kept for the thread's next read.
    thread_local od::parser kept;
    od::parser fresh;
    constexpr size_t keptSize = 32 * 1024 * 1024;
    od::parser &parser = size <= keptSize ? kept : fresh;

    od::document document;
    if (const auto code = parser.iterate(padded, size, room).get(document))
        return failed(describe(data, size, parserText(code), std::nullopt));
    Reader reader = size >= severalFrom ? Reader(padded, padded + room) : Reader();
    Store::Library library;
    try {
        library = reader.read(document);
    } catch (const Malformed &malformed) {
        const auto at = malformed.at ? std::optional<size_t>(std::min(*malformed.at, size)) : offsetIn(document, padded, size);
        return failed(describe(data, size, parserText(malformed.code), at));
    } catch (const Reader::NotObject &) {
        return failed(describe(data, size, QStringLiteral("The document is not a JSON object"), std::nullopt));
    }
    // The parser has a position left only when something follows the object.
    const char *rest = nullptr;
    if (document.current_location().get(rest) == simdjson::SUCCESS)
        return failed(describe(data, size, QStringLiteral("The document does not end after its object"),
                               offsetIn(document, padded, size)));
    if (reader.failure())
        return failed(*reader.failure());
    return library;
}

const std::shared_ptr<const Encoded::Piece> *Encoded::find(const Project &project, qsizetype position) const
{
    // The position is a first guess that holds while projects keep their places; byID serves after
    // a move or removal and gives -1 for a new project.
    qsizetype at = position;
    const qsizetype count = static_cast<qsizetype>(pieces.size());
    if (at >= count || pieces[static_cast<size_t>(at)]->project.id != project.id)
        at = byID.value(project.id, -1);
    if (at < 0 || at >= count)
        return nullptr;
    // Points into pieces, so it is valid while this Encoded is not changed. encode shares the
    // piece through the shared_ptr.
    return &pieces[static_cast<size_t>(at)];
}

std::vector<QByteArrayView> Encoded::parts() const
{
    // Static because the views only refer to their bytes and the comma must outlast this call. The
    // other views borrow from this Encoded or the static opening, so the Encoded must outlive the
    // result.
    static constexpr char comma = ',';
    std::vector<QByteArrayView> parts;
    // Two projects give 7 parts: opening, text, comma, text, then the three endings.
    parts.reserve(2 * pieces.size() + 4);
    parts.emplace_back(Emitter::projectsOpening);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            parts.emplace_back(&comma, 1);
        parts.emplace_back(pieces[i]->text);
    }
    parts.emplace_back(projectsEnd);
    parts.emplace_back(trashText);
    parts.emplace_back(unassignedText);
    return parts;
}

QByteArray Encoded::document() const
{
    const std::vector<QByteArrayView> all = parts();
    // The sum comes first, so that the appends below fit in one allocation.
    qsizetype size = 0;
    for (const QByteArrayView part : all)
        size += part.size();
    QByteArray document;
    document.reserve(size);
    for (const QByteArrayView part : all)
        document.append(part);
    return document;
}

std::optional<QByteArray> write(const Store::Library &library, QString *error)
{
    size_t guess = estimatedRest(library);
    for (const Project &project : library.projects)
        guess += estimatedSize(project);
    QByteArray document;
    try {
        Emitter emitter(document, guess);
        emitter.library(library);
        emitter.finish(false);
    } catch (const WriteFailure &failure) {
        if (error)
            *error = failure.text;
        return std::nullopt;
    }
    return document;
}

std::optional<Encoded> encode(const Store::Library &library, const Encoded *previous, QString *error)
{
    // next is filled apart from previous, so a failure leaves the earlier result usable.
    Encoded next;
    try {
        next.pieces.reserve(static_cast<size_t>(library.projects.size()));
        // While every project stands where it stood, the index by id stays as it was.
        bool samePlaces = previous && static_cast<qsizetype>(previous->pieces.size()) == library.projects.size();
        for (qsizetype i = 0; i < library.projects.size(); ++i) {
            const Project &project = library.projects[i];
            // The project may be found at another place; its text holds no position and can be
            // taken over just the same.
            const auto *found = previous ? previous->find(project, i) : nullptr;
            if (found && encodesAlike((*found)->project, project)) {
                // Shares the piece itself: no text is written or copied.
                next.pieces.push_back(*found);
            } else {
                auto piece = std::make_shared<Encoded::Piece>();
                // Keeps the state that this text shows, whose shared lists the next encode
                // compares with.
                piece->project = project;
                const Encoded::Piece *was = found ? found->get() : nullptr;
                // e.project writes the text and records the spans in piece. Both must come from
                // the same run, or later copies would cut at wrong places.
                piece->text = emitted(estimatedSize(project), [&](Emitter &e) { e.project(project, was, piece.get()); });
                next.pieces.push_back(std::move(piece));
            }
            // previous is not null when it is read here, since samePlaces starts out false without
            // it.
            samePlaces = samePlaces && previous->pieces[static_cast<size_t>(i)]->project.id == project.id;
        }
        if (samePlaces)
            next.byID = previous->byID;
        next.projectsEnd = emitted(512, [&](Emitter &e) { e.projectsEnd(library.session); });
        // Kept so that the next encode can tell by shared storage whether trash has changed.
        next.trash = library.trash;
        if (previous && previous->trash.isSharedWith(library.trash))
            next.trashText = previous->trashText;
        else
            next.trashText = emitted(estimatedRest(library), [&](Emitter &e) { e.trash(library.trash); });
        next.unassigned = library.unassigned;
        if (previous && previous->unassigned.isSharedWith(library.unassigned))
            next.unassignedText = previous->unassignedText;
        else
            next.unassignedText = emitted(64 + 100 * static_cast<size_t>(library.unassigned.size()),
                                           [&](Emitter &e) { e.unassigned(library.unassigned); });
    } catch (const WriteFailure &failure) {
        if (error)
            *error = failure.text;
        return std::nullopt;
    }
    // byID is built anew on the first encode and when the places changed. With a repeated id the
    // later piece takes the entry.
    if (next.byID.isEmpty() && !next.pieces.empty()) {
        next.byID.reserve(static_cast<qsizetype>(next.pieces.size()));
        for (size_t i = 0; i < next.pieces.size(); ++i)
            next.byID.insert(next.pieces[i]->project.id, static_cast<qsizetype>(i));
    }
    return next;
}

} // namespace libraryjson
