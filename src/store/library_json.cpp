#include "library_json.h"

#include "uuid.h"

#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace libraryjson {
namespace {

// ---------------------------------------------------------------------------
// Reading

using Value = rapidjson::Value;

struct ReadFailure {
    QString text;
};

[[noreturn]] void fail(const QString &text)
{
    throw ReadFailure{text};
}

QString keyText(std::string_view key)
{
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

// The values of one object's known keys, looked up in one pass over its members. A null value
// counts as missing; unknown keys are skipped; of repeated keys the last counts.
template<size_t N>
class Fields {
public:
    Fields(const Value &object, const char *record, const std::array<std::string_view, N> &names)
        : m_record(record)
        , m_names(names)
    {
        // Keys usually come in the order written, so the search starts after the last match.
        size_t next = 0;
        for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
            const char *name = it->name.GetString();
            const size_t length = it->name.GetStringLength();
            for (size_t k = 0; k < N; ++k) {
                const size_t i = next + k < N ? next + k : next + k - N;
                const std::string_view known = names[i];
                if (length == known.size() && length > 0 && name[0] == known[0]
                    && std::memcmp(name, known.data(), length) == 0) {
                    m_present[i] = true;
                    m_values[i] = it->value.IsNull() ? nullptr : &it->value;
                    next = i + 1 < N ? i + 1 : 0;
                    break;
                }
            }
        }
    }

    bool hasKey(size_t i) const { return m_present[i]; }
    const Value *optional(size_t i) const { return m_values[i]; }
    const Value &required(size_t i) const
    {
        if (!m_values[i])
            fail(QStringLiteral("Missing key \"%1\" in %2").arg(keyText(m_names[i]), QLatin1String(m_record)));
        return *m_values[i];
    }

    [[noreturn]] void wrongType(size_t i, const char *expected) const
    {
        fail(QStringLiteral("Key \"%1\" in %2 is not %3")
                 .arg(keyText(m_names[i]), QLatin1String(m_record), QLatin1String(expected)));
    }

    QString string(const Value &v, size_t i) const
    {
        if (!v.IsString())
            wrongType(i, "a string");
        return QString::fromUtf8(v.GetString(), static_cast<qsizetype>(v.GetStringLength()));
    }

    double number(const Value &v, size_t i) const
    {
        if (!v.IsNumber())
            wrongType(i, "a number");
        return v.GetDouble();
    }

    qint64 integer(const Value &v, size_t i) const
    {
        if (v.IsInt64())
            return v.GetInt64();
        if (v.IsDouble()) {
            // A whole number written with a fraction or exponent (3.0, 1e2) still counts.
            const double d = v.GetDouble();
            if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                return static_cast<qint64>(d);
        }
        wrongType(i, "a 64-bit integer");
    }

    bool boolean(const Value &v, size_t i) const
    {
        if (!v.IsBool())
            wrongType(i, "a bool");
        return v.GetBool();
    }

    QUuid uuid(const Value &v, size_t i) const
    {
        if (!v.IsString())
            wrongType(i, "a UUID string");
        const auto id = uuid::parse(std::string_view(v.GetString(), v.GetStringLength()));
        if (!id)
            wrongType(i, "a valid UUID");
        return *id;
    }

    QByteArray bytes(const Value &v, size_t i) const
    {
        if (!v.IsString())
            wrongType(i, "a Base64 string");
        const char *text = v.GetString();
        const size_t size = v.GetStringLength();
        if (!isStrictBase64(text, size))
            wrongType(i, "valid Base64");
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text, static_cast<qsizetype>(size)),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            wrongType(i, "valid Base64");
        return std::move(decoded.decoded);
    }

    template<typename T, typename Read>
    QList<T> array(const Value &v, size_t i, Read read) const
    {
        if (!v.IsArray())
            wrongType(i, "an array");
        QList<T> out;
        out.reserve(static_cast<qsizetype>(v.Size()));
        for (const Value &element : v.GetArray()) {
            if (!element.IsObject())
                fail(QStringLiteral("An element of \"%1\" in %2 is not an object")
                         .arg(keyText(m_names[i]), QLatin1String(m_record)));
            out.append(read(element));
        }
        return out;
    }

    template<typename T, typename Read>
    T object(const Value &v, size_t i, Read read) const
    {
        if (!v.IsObject())
            wrongType(i, "an object");
        return read(v);
    }

    std::optional<QString> optionalString(size_t i) const
    {
        if (const Value *v = optional(i))
            return string(*v, i);
        return std::nullopt;
    }
    std::optional<double> optionalNumber(size_t i) const
    {
        if (const Value *v = optional(i))
            return number(*v, i);
        return std::nullopt;
    }
    std::optional<QUuid> optionalUuid(size_t i) const
    {
        if (const Value *v = optional(i))
            return uuid(*v, i);
        return std::nullopt;
    }
    bool flag(size_t i) const
    {
        if (const Value *v = optional(i))
            return boolean(*v, i);
        return false;
    }

private:
    // The standard alphabet, length a multiple of four, at most two '=' and only at the end.
    static bool isStrictBase64(const char *text, size_t size)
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

    const char *m_record;
    const std::array<std::string_view, N> &m_names;
    std::array<const Value *, N> m_values{};
    std::array<bool, N> m_present{};
};

template<size_t N>
Fields(const Value &, const char *, const std::array<std::string_view, N> &) -> Fields<N>;

TodoItem readItem(const Value &object)
{
    enum { id, text, isDone, completedAt, isRejected, movedTo, linkedItemID, closedAt };
    static constexpr std::array<std::string_view, 8> names{"id",         "text",    "isDone",       "completedAt",
                                                           "isRejected", "movedTo", "linkedItemID", "closedAt"};
    const Fields f(object, "task", names);
    TodoItem item;
    item.id = f.uuid(f.required(id), id);
    item.text = f.string(f.required(text), text);
    item.isDone = f.boolean(f.required(isDone), isDone);
    item.completedAt = f.optionalNumber(completedAt);
    item.isRejected = f.flag(isRejected);
    item.movedTo = f.optionalUuid(movedTo);
    item.linkedItemID = f.optionalUuid(linkedItemID);
    item.closedAt = f.optionalNumber(closedAt);
    return item;
}

TodoList readList(const Value &object)
{
    enum { id, title, createdAt, lastWorkedAt, note, background, deadline, items };
    static constexpr std::array<std::string_view, 8> names{"id",   "title",      "createdAt", "lastWorkedAt",
                                                           "note", "background", "deadline",  "items"};
    const Fields f(object, "list", names);
    TodoList list;
    list.id = f.uuid(f.required(id), id);
    list.title = f.string(f.required(title), title);
    list.createdAt = f.number(f.required(createdAt), createdAt);
    list.lastWorkedAt = f.optionalNumber(lastWorkedAt);
    list.note = f.optionalString(note);
    list.background = f.optionalString(background);
    list.deadline = f.optionalNumber(deadline);
    list.items = f.array<TodoItem>(f.required(items), items, readItem);
    return list;
}

WorkSession readWorkSession(const Value &object)
{
    enum { id, start, seconds };
    static constexpr std::array<std::string_view, 3> names{"id", "start", "seconds"};
    const Fields f(object, "work session", names);
    WorkSession session;
    session.id = f.uuid(f.required(id), id);
    session.start = f.number(f.required(start), start);
    session.seconds = f.number(f.required(seconds), seconds);
    return session;
}

Project readProject(const Value &object)
{
    enum { id, name, lastWorkedAt, emoji, logo, background, isCompleted, lists, ideas, seconds, sessions, earlierSeconds };
    static constexpr std::array<std::string_view, 12> names{
        "id",          "name",  "lastWorkedAt", "emoji",   "logo",     "background",
        "isCompleted", "lists", "ideas",        "seconds", "sessions", "earlierSeconds"};
    const Fields f(object, "project", names);
    Project project;
    project.id = f.uuid(f.required(id), id);
    project.name = f.string(f.required(name), name);
    project.lastWorkedAt = f.optionalNumber(lastWorkedAt);
    project.emoji = f.optionalString(emoji);
    if (const Value *v = f.optional(logo))
        project.logo = f.bytes(*v, logo);
    project.isCompleted = f.flag(isCompleted);
    project.lists = f.array<TodoList>(f.required(lists), lists, readList);
    if (const Value *v = f.optional(ideas))
        project.ideas = f.array<TodoItem>(*v, ideas, readItem);
    if (const Value *v = f.optional(sessions))
        project.sessions = f.array<WorkSession>(*v, sessions, readWorkSession);
    // Older documents carry only the total.
    if (const Value *v = f.optional(earlierSeconds))
        project.earlierSeconds = f.number(*v, earlierSeconds);
    else
        project.earlierSeconds = f.number(f.required(seconds), seconds);
    // Older projects took their colour from their lists.
    if (f.hasKey(background)) {
        project.background = f.optionalString(background);
    } else {
        for (const TodoList &list : std::as_const(project.lists)) {
            if (list.background) {
                project.background = list.background;
                break;
            }
        }
    }
    return project;
}

Store::Mark readMark(const Value &object)
{
    enum { projectID, itemID, elapsed, completedAt };
    static constexpr std::array<std::string_view, 4> names{"projectID", "itemID", "elapsed", "completedAt"};
    const Fields f(object, "mark", names);
    Store::Mark mark;
    mark.projectID = f.uuid(f.required(projectID), projectID);
    mark.itemID = f.uuid(f.required(itemID), itemID);
    mark.elapsed = f.number(f.required(elapsed), elapsed);
    mark.completedAt = f.optionalNumber(completedAt);
    return mark;
}

Store::Session readSession(const Value &object)
{
    enum { projectID, startedAt, accumulated, resumesAt, beganAt, awayFrom, awayTo, awayEarlier, marks, voided };
    static constexpr std::array<std::string_view, 10> names{"projectID", "startedAt", "accumulated", "resumesAt",
                                                            "beganAt",   "awayFrom",  "awayTo",      "awayEarlier",
                                                            "marks",     "voided"};
    const Fields f(object, "session", names);
    Store::Session session;
    session.projectID = f.uuid(f.required(projectID), projectID);
    session.startedAt = f.optionalNumber(startedAt);
    session.accumulated = f.optionalNumber(accumulated);
    session.resumesAt = f.optionalNumber(resumesAt);
    session.beganAt = f.optionalNumber(beganAt);
    session.awayFrom = f.optionalNumber(awayFrom);
    session.awayTo = f.optionalNumber(awayTo);
    session.awayEarlier = f.optionalNumber(awayEarlier);
    if (const Value *v = f.optional(marks))
        session.marks = f.array<Store::Mark>(*v, marks, readMark);
    if (const Value *v = f.optional(voided))
        session.voided = f.array<Store::Mark>(*v, voided, readMark);
    return session;
}

DeletedEntry readDeletedEntry(const Value &object)
{
    enum { id, deletedAt, projectID, projectName, listID, listName, index, project, list, task };
    static constexpr std::array<std::string_view, 10> names{"id",       "deletedAt", "projectID", "projectName",
                                                            "listID",   "listName",  "index",     "project",
                                                            "list",     "task"};
    const Fields f(object, "trash entry", names);
    DeletedEntry entry;
    entry.id = f.uuid(f.required(id), id);
    entry.deletedAt = f.number(f.required(deletedAt), deletedAt);
    entry.projectID = f.uuid(f.required(projectID), projectID);
    entry.projectName = f.string(f.required(projectName), projectName);
    entry.listID = f.optionalUuid(listID);
    entry.listName = f.optionalString(listName);
    entry.index = f.integer(f.required(index), index);
    if (const Value *v = f.optional(project))
        entry.project = f.object<Project>(*v, project, readProject);
    if (const Value *v = f.optional(list))
        entry.list = f.object<TodoList>(*v, list, readList);
    if (const Value *v = f.optional(task))
        entry.task = f.object<TodoItem>(*v, task, readItem);
    return entry;
}

// The offset of the first byte that is a NUL or not part of well-formed UTF-8, or size when none.
// Checked once over the whole document, which lets the parser copy strings without checking them.
size_t firstBadByte(const char *data, size_t size)
{
    const auto *s = reinterpret_cast<const unsigned char *>(data);
    size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        if (i + 16 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            if ((_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) == 0) {
                i += 16;
                continue;
            }
        }
#endif
        const unsigned char c = s[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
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
        i += length;
    }
    return size;
}

Store::Library readLibrary(const Value &object)
{
    enum { projects, session, trash, unassigned };
    static constexpr std::array<std::string_view, 4> names{"projects", "session", "trash", "unassigned"};
    const Fields f(object, "library", names);
    Store::Library library;
    library.projects = f.array<Project>(f.required(projects), projects, readProject);
    if (const Value *v = f.optional(session))
        library.session = f.object<Store::Session>(*v, session, readSession);
    if (const Value *v = f.optional(trash))
        library.trash = f.array<DeletedEntry>(*v, trash, readDeletedEntry);
    if (const Value *v = f.optional(unassigned))
        library.unassigned = f.array<WorkSession>(*v, unassigned, readWorkSession);
    return library;
}

// ---------------------------------------------------------------------------
// Writing

struct WriteFailure {
    QString text;
};

// True when every unit is ASCII that a JSON string holds unescaped.
bool isPlainAscii(const char16_t *text, size_t size)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xff80));
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    __m128i bad = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        bad = _mm_or_si128(bad, _mm_and_si128(v, high));
        bad = _mm_or_si128(bad, _mm_cmplt_epi16(v, space));
        bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, quote));
        bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, backslash));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) != 0xffff)
        return false;
#endif
    for (; i < size; ++i) {
        const char16_t c = text[i];
        if (c >= 0x80 || c < 0x20 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// Copies ASCII units as bytes.
void narrow(const char16_t *text, size_t size, char *out)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < size; ++i)
        out[i] = static_cast<char>(text[i]);
}

class Emitter {
public:
    // Writes into buffer, which keeps its capacity from one document to the next.
    Emitter(rapidjson::StringBuffer &buffer, size_t capacity)
        : m_buffer(buffer)
        , m_writer(m_buffer)
    {
        m_buffer.Clear();
        m_buffer.Reserve(capacity);
    }

    QByteArray result() const
    {
        return QByteArray(m_buffer.GetString(), static_cast<qsizetype>(m_buffer.GetSize()));
    }

    void library(const Store::Library &library)
    {
        m_writer.StartObject();
        key("projects");
        array(library.projects, &Emitter::project);
        if (library.session)
            session(*library.session);
        key("trash");
        array(library.trash, &Emitter::deletedEntry);
        key("unassigned");
        array(library.unassigned, &Emitter::workSession);
        m_writer.EndObject();
    }

private:
    // Places a token that needs no escaping: the writer puts the comma or colon before it as
    // before any value, and the bytes go straight into the buffer.
    char *token(size_t size)
    {
        m_writer.RawValue("", 0, rapidjson::kStringType);
        return m_buffer.Push(size);
    }

    template<size_t N>
    void key(const char (&name)[N])
    {
        char *out = token(N + 1);
        out[0] = '"';
        std::memcpy(out + 1, name, N - 1);
        out[N] = '"';
    }

    void uuid(const QUuid &id)
    {
        char *out = token(38);
        out[0] = '"';
        uuid::write(id, out + 1);
        out[37] = '"';
    }

    void text(const QString &s)
    {
        const size_t size = static_cast<size_t>(s.size());
        const char16_t *utf16 = reinterpret_cast<const char16_t *>(s.constData());
        if (isPlainAscii(utf16, size)) {
            char *out = token(size + 2);
            out[0] = '"';
            narrow(utf16, size, out + 1);
            out[size + 1] = '"';
        } else if (std::all_of(utf16, utf16 + size, [](char16_t c) { return c < 0x80; })) {
            if (m_scratch.size() < size)
                m_scratch.resize(size);
            narrow(utf16, size, m_scratch.data());
            m_writer.String(m_scratch.data(), static_cast<rapidjson::SizeType>(size));
        } else {
            const QByteArray utf8 = s.toUtf8();
            m_writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
        }
    }

    void number(const char *name, double value)
    {
        if (!std::isfinite(value))
            throw WriteFailure{QStringLiteral("Cannot write the non-finite number %1 of key \"%2\" as JSON")
                                   .arg(QString::number(value), QLatin1String(name))};
        m_writer.Double(value);
    }

    template<size_t N>
    void numberKey(const char (&name)[N], double value)
    {
        key(name);
        number(name, value);
    }

    template<size_t N>
    void numberKey(const char (&name)[N], const std::optional<double> &value)
    {
        if (value)
            numberKey(name, *value);
    }

    template<size_t N>
    void uuidKey(const char (&name)[N], const std::optional<QUuid> &value)
    {
        if (value) {
            key(name);
            uuid(*value);
        }
    }

    template<size_t N>
    void textKey(const char (&name)[N], const std::optional<QString> &value)
    {
        if (value) {
            key(name);
            text(*value);
        }
    }

    template<typename T>
    void array(const QList<T> &values, void (Emitter::*write)(const T &))
    {
        m_writer.StartArray();
        for (const T &value : values)
            (this->*write)(value);
        m_writer.EndArray();
    }

    void item(const TodoItem &item)
    {
        m_writer.StartObject();
        key("id");
        uuid(item.id);
        key("text");
        text(item.text);
        key("isDone");
        m_writer.Bool(item.isDone);
        numberKey("completedAt", item.completedAt);
        key("isRejected");
        m_writer.Bool(item.isRejected);
        uuidKey("movedTo", item.movedTo);
        uuidKey("linkedItemID", item.linkedItemID);
        numberKey("closedAt", item.closedAt);
        m_writer.EndObject();
    }

    void list(const TodoList &list)
    {
        m_writer.StartObject();
        key("id");
        uuid(list.id);
        key("title");
        text(list.title);
        numberKey("createdAt", list.createdAt);
        numberKey("lastWorkedAt", list.lastWorkedAt);
        textKey("note", list.note);
        textKey("background", list.background);
        numberKey("deadline", list.deadline);
        key("items");
        array(list.items, &Emitter::item);
        m_writer.EndObject();
    }

    void workSession(const WorkSession &session)
    {
        m_writer.StartObject();
        key("id");
        uuid(session.id);
        numberKey("start", session.start);
        numberKey("seconds", session.seconds);
        m_writer.EndObject();
    }

    void project(const Project &project)
    {
        m_writer.StartObject();
        key("id");
        uuid(project.id);
        key("name");
        text(project.name);
        numberKey("lastWorkedAt", project.lastWorkedAt);
        textKey("emoji", project.emoji);
        if (project.logo) {
            key("logo");
            const QByteArray base64 = project.logo->toBase64();
            m_writer.String(base64.constData(), static_cast<rapidjson::SizeType>(base64.size()));
        }
        key("background");
        if (project.background)
            text(*project.background);
        else
            m_writer.Null();
        key("isCompleted");
        m_writer.Bool(project.isCompleted);
        key("lists");
        array(project.lists, &Emitter::list);
        key("ideas");
        array(project.ideas, &Emitter::item);
        // The total, for readers that know only this key.
        Seconds total = project.earlierSeconds;
        for (const WorkSession &session : project.sessions)
            total += session.seconds;
        numberKey("seconds", total);
        key("sessions");
        array(project.sessions, &Emitter::workSession);
        numberKey("earlierSeconds", project.earlierSeconds);
        m_writer.EndObject();
    }

    void mark(const Store::Mark &mark)
    {
        m_writer.StartObject();
        key("projectID");
        uuid(mark.projectID);
        key("itemID");
        uuid(mark.itemID);
        numberKey("elapsed", mark.elapsed);
        numberKey("completedAt", mark.completedAt);
        m_writer.EndObject();
    }

    void session(const Store::Session &session)
    {
        key("session");
        m_writer.StartObject();
        key("projectID");
        uuid(session.projectID);
        numberKey("startedAt", session.startedAt);
        numberKey("accumulated", session.accumulated);
        numberKey("resumesAt", session.resumesAt);
        numberKey("beganAt", session.beganAt);
        numberKey("awayFrom", session.awayFrom);
        numberKey("awayTo", session.awayTo);
        numberKey("awayEarlier", session.awayEarlier);
        if (session.marks) {
            key("marks");
            array(*session.marks, &Emitter::mark);
        }
        if (session.voided) {
            key("voided");
            array(*session.voided, &Emitter::mark);
        }
        m_writer.EndObject();
    }

    void deletedEntry(const DeletedEntry &entry)
    {
        m_writer.StartObject();
        key("id");
        uuid(entry.id);
        numberKey("deletedAt", entry.deletedAt);
        key("projectID");
        uuid(entry.projectID);
        key("projectName");
        text(entry.projectName);
        uuidKey("listID", entry.listID);
        textKey("listName", entry.listName);
        key("index");
        m_writer.Int64(entry.index);
        if (entry.project) {
            key("project");
            project(*entry.project);
        }
        if (entry.list) {
            key("list");
            list(*entry.list);
        }
        if (entry.task) {
            key("task");
            item(*entry.task);
        }
        m_writer.EndObject();
    }

    rapidjson::StringBuffer &m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
    std::vector<char> m_scratch; // reused for ASCII texts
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
    const size_t size = static_cast<size_t>(bytes.size());
    if (const size_t bad = firstBadByte(bytes.constData(), size); bad != size) {
        // JSON allows a NUL only as an escape; the parser would take a raw one for the end.
        if (error)
            *error = QStringLiteral("%1 (at offset %2)")
                         .arg(bytes[bad] == 0 ? QStringLiteral("Invalid NUL byte.")
                                              : QLatin1String(rapidjson::GetParseError_En(
                                                  rapidjson::kParseErrorStringInvalidEncoding)))
                         .arg(bad);
        return std::nullopt;
    }
    // Parsed in place in a copy, so strings and keys stay where they are; iteratively, so that
    // no nesting depth can exhaust the stack.
    // The vectorised scanner reads whole 16-byte blocks: pad the copy so it never reads past it.
    std::unique_ptr<char[]> text(new char[size + 16]());
    std::memcpy(text.get(), bytes.constData(), size);
    rapidjson::Document document;
    document.ParseInsitu<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(text.get());
    if (document.HasParseError()) {
        if (error)
            *error = QStringLiteral("%1 (at offset %2)")
                         .arg(QLatin1String(rapidjson::GetParseError_En(document.GetParseError())))
                         .arg(document.GetErrorOffset());
        return std::nullopt;
    }
    if (!document.IsObject()) {
        if (error)
            *error = QStringLiteral("The document is not a JSON object");
        return std::nullopt;
    }
    try {
        return readLibrary(document);
    } catch (const ReadFailure &failure) {
        if (error)
            *error = failure.text;
        return std::nullopt;
    }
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
