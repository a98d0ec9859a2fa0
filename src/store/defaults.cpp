/*
 * Keeps typed preferences in an INI file behind one QSettings object, with a static table giving
 * the type and default of the known keys. A typed read fetches the raw stored variant, passes it
 * through a strict converter or type check, and turns to the table's fallback, or to an absent or
 * empty result, when that yields nothing. Writing and removing update the store, sync it and then
 * emit the change signal, so listeners run after the sync. Folder and file permissions are settled
 * before QSettings opens the path.
 */
#include "defaults.h"

#include "durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using T = Defaults::Type;

// Numeric defaults are spelled as qint64 or double so that the variant holds the type its getter
// returns. An entry with QVariant() has no default of its own: boolean("showMenuProgress") gives
// false when nothing usable is stored, because an invalid variant converts to false.
const QList<Defaults::Key> keys = {
    {"appearance", T::text, QStringLiteral("System")},
    {"selectionColor", T::text, QStringLiteral("Blue")},
    {"recentProjects", T::boolean, false},
    {"recentLists", T::boolean, false},
    {"showCompleted", T::boolean, false},
    {"compactProjects", T::boolean, false},
    {"railBadge", T::text, QStringLiteral("remaining")},
    {"hideLists", T::boolean, false},
    {"taskSize", T::number, 15.0},
    {"compactTasks", T::boolean, false},
    {"showDividers", T::boolean, false},
    {"finishedLast", T::boolean, true},
    {"strikeDone", T::boolean, true},
    {"keepDeletedDays", T::integer, qint64(30)},
    {"showToday", T::boolean, true},
    {"todayTimer", T::boolean, true},
    {"deadlineReminders", T::boolean, true},
    {"reminderMinute", T::integer, qint64(540)},
    {"remindDayBefore", T::boolean, false},
    {"completionSound", T::boolean, true},
    {"soundName", T::text, QStringLiteral("Glass")},
    {"soundVolume", T::number, 0.7},
    {"breakMinutes", T::integer, qint64(5)},
    {"idleDetection", T::boolean, true},
    {"idleMinutes", T::integer, qint64(5)},
    {"menuBarItem", T::boolean, true},
    {"menuGhost", T::boolean, true},
    {"menuProgress", T::text, QStringLiteral("full")},
    {"showMenuTime", T::boolean, true},
    {"menuMoods", T::boolean, true},
    {"menuRecent", T::boolean, true},
    {"highlight", T::text, QStringLiteral("Jade")},
    {"rejectedHighlight", T::text, QStringLiteral("Red")},
    {"movedHighlight", T::text, QStringLiteral("Blue")},
    {"taskIntensity", T::number, 0.4},
    {"listOnly", T::boolean, false},
    {"lastProject", T::text, QVariant()},
    {"lastList", T::text, QVariant()},
    {"lastLists", T::dictionary, QVariant()},
    {"lastInputAt", T::date, QVariant()},
    {"showMenuProgress", T::boolean, QVariant()},
};

// Precondition: key is in the table. Getters for keys that may be absent from it, such as
// storedInteger, do not come through here.
const Defaults::Key &keyOf(const QString &key)
{
    const Defaults::Key *k = Defaults::find(key);
    Q_ASSERT_X(k, "Defaults", "unknown preference key");
    return *k;
}

// The preferences are the user's alone, like everything Vantlo keeps: the folder 0700 and the
// file 0600, also where an earlier run left them open to others. QSettings keeps the mode of the
// file it replaces.
void keepPrivate(const QString &path)
{
    const QFileInfo info(path);
    durable::makeFolder(info.absolutePath());
    // lstat looks at the entry itself, so a symbolic link matches neither type test and is
    // skipped. Masking can only take bits away: 0644 becomes 0600, while 0400 has no group or
    // other bits and stays as it is.
    const auto narrow = [](const QByteArray &name, mode_t keep, bool folder) {
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
            && (st.st_mode & 077))
            ::chmod(name.constData(), st.st_mode & keep);
    };
    narrow(QFile::encodeName(info.absolutePath()), 0700, true);
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // Creating the empty file here gives it mode 0600 before QSettings ever writes to it. O_EXCL
    // makes the call fail when the name exists, so stored preferences are not touched.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    narrow(file, 0600, false);
}

} // namespace

// The comma operator runs keepPrivate ahead of make_unique; a call in the constructor body would
// come after QSettings was built.
Defaults::Defaults(const QString &path, QObject *parent)
    : QObject(parent)
    , m_settings((keepPrivate(path), std::make_unique<QSettings>(path, QSettings::IniFormat)))
{
}

Defaults::~Defaults() = default;

Defaults &Defaults::shared()
{
    // Built on the first call and never deleted, so it stays usable while other statics are
    // destroyed. Its destructor does not run at exit, which is why set and remove sync by
    // themselves.
    static Defaults *instance = [] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return new Defaults(folder + QStringLiteral("/Kelvor/Vantlo.conf"));
    }();
    return *instance;
}

const QList<Defaults::Key> &Defaults::table()
{
    return keys;
}

const Defaults::Key *Defaults::find(const QString &key)
{
    for (const Key &k : keys) {
        if (key == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

// Takes a real bool or exactly the lowercase words that INI gives back for one. "1" and "True"
// yield nothing, where QVariant::toBool would convert them.
std::optional<bool> Defaults::asBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> Defaults::asInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // 9223372036854775808 is refused here instead of wrapping to a negative number.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A whole number stored as a double (7.0) is that number; a fraction is none.
        const double d = value.toDouble();
        // NaN fails the first test, as it equals nothing, and infinities fail the range. The upper
        // bound is exclusive because 2^63 is exact as a double but one past the largest qint64.
        if (d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        const QString s = value.toString();
        // Only an optional minus and ASCII digits pass, so "+5", " 42" and "7.0" are refused, as
        // are "-" and empty text.
        const int start = s.startsWith(QLatin1Char('-')) ? 1 : 0;
        if (s.size() == start)
            return std::nullopt;
        for (int i = start; i < s.size(); ++i) {
            if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
                return std::nullopt;
        }
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        // Twenty nines pass the digit loop but overflow, which only ok reveals.
        if (!ok)
            return std::nullopt;
        return v;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> Defaults::asNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    case QMetaType::QString: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // Text such as "inf" parses with ok set, so the finite test is needed as well.
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    }
    default:
        return std::nullopt;
    }
}

// An absent key gives an invalid variant, which the converters refuse like a wrong type; typed
// getters therefore cannot tell the two apart.
QVariant Defaults::raw(const QString &key) const
{
    return m_settings->value(key);
}

bool Defaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

// The caller picks the getter that suits the key, since the table's type is not consulted. A
// stored "yes" under completionSound reads as true only because that is the default.
bool Defaults::boolean(const QString &key) const
{
    const Key &k = keyOf(key);
    if (const auto v = asBoolean(raw(key)))
        return *v;
    return k.fallback.toBool();
}

// No range is applied: a stored reminderMinute of -5 comes back as -5.
qint64 Defaults::integer(const QString &key) const
{
    const Key &k = keyOf(key);
    if (const auto v = asInteger(raw(key)))
        return *v;
    return k.fallback.toLongLong();
}

std::optional<qint64> Defaults::storedInteger(const QString &key) const
{
    return asInteger(raw(key));
}

double Defaults::number(const QString &key) const
{
    const Key &k = keyOf(key);
    if (const auto v = asNumber(raw(key)))
        return *v;
    return k.fallback.toDouble();
}

QString Defaults::text(const QString &key) const
{
    const Key &k = keyOf(key);
    const QVariant v = raw(key);
    // No conversion is tried. An unquoted INI value with commas arrives as a string list and so
    // gives the default.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return k.fallback.toString();
}

std::optional<QString> Defaults::optionalText(const QString &key) const
{
    const QVariant v = raw(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<double> Defaults::date(const QString &key) const
{
    return asNumber(raw(key));
}

QMap<QString, QString> Defaults::dictionary(const QString &key) const
{
    QMap<QString, QString> result;
    const QVariant v = raw(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return result;
    const QVariantMap map = v.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // A wrong entry is dropped alone: a map with a = "x" and b = 3 yields just a.
        if (it.value().typeId() == QMetaType::QString)
            result.insert(it.key(), it.value().toString());
    }
    return result;
}

void Defaults::set(const QString &key, const QVariant &value)
{
    // Keys under a group ("main/mainPinned") are a window's own state, outside the table.
    if (!key.contains(u'/') && !find(key))
        qWarning("Defaults: writing the unknown preference key %s", qUtf8Printable(key));
    // INI reads values back as text: a stored "true" is the bool true written earlier.
    const QVariant old = raw(key);
    // After a restart 540 is stored as the text "540"; comparing it with qint64(540) as text
    // avoids a needless write and signal.
    const bool asText = old.typeId() == QMetaType::QString && value.typeId() != QMetaType::QString
        && value.typeId() != QMetaType::QVariantMap && value.canConvert<QString>();
    // The validity test lets a first write through even when it equals the default the getter
    // already returns.
    if (old.isValid() && (old == value || (asText && old.toString() == value.toString())))
        return;
    m_settings->setValue(key, value);
    m_settings->sync();
    Q_EMIT changed(key);
}

// Unlike set, this signals even when nothing was stored. QSettings also drops keys below the name,
// so removing "main" takes "main/mainPinned" with it, under a single signal.
void Defaults::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
    Q_EMIT changed(key);
}
