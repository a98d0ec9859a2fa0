/*
 * Formats instants, relative offsets and fractions as localized text through ICU's C interface.
 * For a date, the public functions settle the locale and zone id, build a cache key from them, and
 * let dateFormat() find or open the formatter that formatWith() then runs. relative() and
 * percent() keep their own caches by locale. The caches are static tables without locks, which is
 * why calls must stay on one thread. An ICU failure while opening or formatting comes out as an
 * empty string.
 */
#include "date_text.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/unum.h>
#include <unicode/ureldatefmt.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Borrows the string's own buffer without copying, so the string must stay alive and unchanged
// until the ICU call returns.
const UChar *u(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

// UDate is milliseconds since 1970, while an Instant is in seconds from a later zero: Instant 0
// becomes 978307200000.
UDate icuDate(Instant at)
{
    return (at + 978307200.0) * 1000.0;
}

// Calls an ICU function that fills a UChar buffer, growing it once when short.
template <typename Fill>
QString fill(Fill fillBuffer)
{
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = fillBuffer(buffer, 128, &status);
    // On overflow ICU still reports the length it needs, so a second call with exactly that much
    // room is enough. The missing space for a terminator only raises a warning, which U_SUCCESS
    // accepts.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        QString big(length, Qt::Uninitialized);
        status = U_ZERO_ERROR;
        fillBuffer(reinterpret_cast<UChar *>(big.data()), length, &status);
        return U_SUCCESS(status) ? big : QString();
    }
    if (U_FAILURE(status))
        return QString();
    // Copies out of the stack buffer by explicit length, since a text of exactly 128 units has no
    // terminator.
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

struct DateFormatDeleter {
    void operator()(UDateFormat *format) const { udat_close(format); }
};
using DateFormat = std::unique_ptr<UDateFormat, DateFormatDeleter>;

struct GeneratorDeleter {
    void operator()(UDateTimePatternGenerator *generator) const { udatpg_close(generator); }
};

struct RelativeDeleter {
    void operator()(URelativeDateTimeFormatter *formatter) const { ureldatefmt_close(formatter); }
};

struct NumberDeleter {
    void operator()(UNumberFormat *format) const { unum_close(format); }
};

// Formatters keyed by locale, zone and pattern or style.
QHash<QString, std::shared_ptr<UDateFormat>> &dateFormats()
{
    static QHash<QString, std::shared_ptr<UDateFormat>> formats;
    return formats;
}

QString bestPattern(const QByteArray &locale, const QString &skeleton)
{
    static QHash<QString, QString> patterns;
    const QString key = QString::fromLatin1(locale) + QLatin1Char('|') + skeleton;
    const auto found = patterns.constFind(key);
    if (found != patterns.constEnd())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UDateTimePatternGenerator, GeneratorDeleter> generator(udatpg_open(locale.constData(), &status));
    QString pattern;
    if (U_SUCCESS(status)) {
        pattern = fill([&](UChar *buffer, int32_t capacity, UErrorCode *error) {
            return udatpg_getBestPattern(generator.get(), u(skeleton), skeleton.size(), buffer, capacity, error);
        });
    }
    // Without a pattern from ICU the skeleton itself serves as one, so "yMMMd" would print its
    // fields in that order with no separators. The fallback is cached too, so the lookup isn't
    // repeated.
    if (pattern.isEmpty())
        pattern = skeleton;
    patterns.insert(key, pattern);
    return pattern;
}

// Calls open only when the key is new, so the key must contain everything that open depends on.
std::shared_ptr<UDateFormat> dateFormat(const QString &key, const std::function<UDateFormat *(UErrorCode *)> &open)
{
    auto &formats = dateFormats();
    const auto found = formats.constFind(key);
    if (found != formats.constEnd())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<UDateFormat> format(open(&status), DateFormatDeleter());
    if (U_FAILURE(status))
        format.reset();
    // A failed open is stored as null: later calls with this key get an empty text from
    // formatWith() without trying again.
    formats.insert(key, format);
    return format;
}

QString formatWith(const std::shared_ptr<UDateFormat> &format, Instant at)
{
    if (!format)
        return QString();
    return fill([&](UChar *buffer, int32_t capacity, UErrorCode *error) {
        return udat_format(format.get(), icuDate(at), buffer, capacity, nullptr, error);
    });
}

bool icuKnows(const QString &id)
{
    static QHash<QString, bool> known;
    const auto found = known.constFind(id);
    if (found != known.constEnd())
        return *found;
    UChar canonical[128];
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    ucal_getCanonicalTimeZoneID(u(id), int32_t(id.size()), canonical, 128, &system, &status);
    // Only the status matters here; the canonical name is discarded. The answer is cached per id
    // because zoneID() asks for each date it formats.
    const bool knows = U_SUCCESS(status);
    known.insert(id, knows);
    return knows;
}

// The zone as ICU is to format in: its id when ICU has that id, else the fixed offset the
// zone has at that instant ("GMT+03:14"), so that a zone given as a POSIX rule such as
// "AUD-3:14", which ICU would take for GMT, formats in the zone its days are computed in.
QString zoneID(const QTimeZone &zone, Instant at)
{
    const QTimeZone shown = zone.isValid() ? zone : QTimeZone::systemTimeZone();
    const QString id = QString::fromUtf8(shown.id());
    if (icuKnows(id))
        return id;
    // The offset depends on the instant, so a zone with daylight saving can give two ids over a
    // year, and with them two cached formatters.
    const int offset = shown.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(qint64(icuDate(at)), QTimeZone::utc()));
    // The sign is written separately so that the divisions and zero padding work on a positive
    // number. An offset of 11640 s gives 11640 / 3600 = 3 and 194 % 60 = 14, hence "GMT+03:14";
    // with 11642 s the seconds follow as ":02".
    const int magnitude = std::abs(offset);
    QString custom = QStringLiteral("GMT%1%2:%3")
                         .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                         .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                         .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    if (magnitude % 60)
        custom += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return custom;
}

QString styled(Instant at, const QTimeZone &zone, UDateFormatStyle time, UDateFormatStyle date)
{
    const QByteArray locale = DateText::localeID();
    const QString tz = zoneID(zone, at);
    // The "style" prefix keeps these keys apart from the "skeleton" ones of format(), which share
    // the same table.
    const QString key = QStringLiteral("style|%1|%2|%3|%4").arg(QString::fromLatin1(locale), tz).arg(int(time)).arg(int(date));
    return formatWith(dateFormat(key, [&](UErrorCode *status) {
                          return udat_open(time, date, locale.constData(), u(tz), tz.size(), nullptr, 0, status);
                      }),
                      at);
}

} // namespace

namespace DateText {

QByteArray localeID()
{
    // Read anew on each call, so after a change of the default QLocale the keys differ and new
    // formatters are opened.
    return QLocale().name().toLatin1();
}

QString format(Instant at, const QString &skeleton, const QTimeZone &zone)
{
    const QByteArray locale = localeID();
    const QString tz = zoneID(zone, at);
    const QString key = QStringLiteral("skeleton|%1|%2|%3").arg(QString::fromLatin1(locale), tz, skeleton);
    return formatWith(dateFormat(key, [&](UErrorCode *status) {
                          // Resolved inside the callback, so a cached formatter skips the pattern
                          // lookup altogether.
                          const QString pattern = bestPattern(locale, skeleton);
                          return udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), u(tz), tz.size(),
                                           u(pattern), pattern.size(), status);
                      }),
                      at);
}

QString shortTime(Instant at, const QTimeZone &zone)
{
    return styled(at, zone, UDAT_SHORT, UDAT_NONE);
}

QString shortDateTime(Instant at, const QTimeZone &zone)
{
    return styled(at, zone, UDAT_SHORT, UDAT_SHORT);
}

QString relative(double offset, Unit unit)
{
    static QHash<QByteArray, std::shared_ptr<URelativeDateTimeFormatter>> formatters;
    const QByteArray locale = localeID();
    auto formatter = formatters.value(locale);
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter.reset(ureldatefmt_open(locale.constData(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status),
                        RelativeDeleter());
        // Returns before the insert, so unlike in dateFormat() a failure is not remembered and the
        // next call tries again.
        if (U_FAILURE(status))
            return QString();
        formatters.insert(locale, formatter);
    }
    URelativeDateTimeUnit icuUnit = UDAT_REL_UNIT_SECOND;
    switch (unit) {
    case Unit::second: icuUnit = UDAT_REL_UNIT_SECOND; break;
    case Unit::minute: icuUnit = UDAT_REL_UNIT_MINUTE; break;
    case Unit::hour: icuUnit = UDAT_REL_UNIT_HOUR; break;
    case Unit::day: icuUnit = UDAT_REL_UNIT_DAY; break;
    case Unit::week: icuUnit = UDAT_REL_UNIT_WEEK; break;
    case Unit::month: icuUnit = UDAT_REL_UNIT_MONTH; break;
    case Unit::year: icuUnit = UDAT_REL_UNIT_YEAR; break;
    }
    return fill([&](UChar *buffer, int32_t capacity, UErrorCode *error) {
        // This ICU call prefers words where the locale has them; its numeric counterpart would
        // give "1 day ago" instead of "yesterday".
        return ureldatefmt_format(formatter.get(), offset, icuUnit, buffer, capacity, error);
    });
}

QString percent(double fraction)
{
    static QHash<QByteArray, std::shared_ptr<UNumberFormat>> formats;
    const QByteArray locale = localeID();
    auto format = formats.value(locale);
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format.reset(unum_open(UNUM_PERCENT, nullptr, 0, locale.constData(), nullptr, &status), NumberDeleter());
        if (U_FAILURE(status))
            return QString();
        formats.insert(locale, format);
    }
    return fill([&](UChar *buffer, int32_t capacity, UErrorCode *error) {
        // The percent style multiplies by 100 itself, so the fraction goes in unscaled. It rounds
        // to a whole number, 0.337 giving "34%", whereas StatsView::percentText() truncates 337 of
        // 1000 to "33%".
        return unum_formatDouble(format.get(), fraction, buffer, capacity, nullptr, error);
    });
}

} // namespace DateText
