/*
 * Converts a progress style to and from its stored text and formats task counts in that style.
 * raw() looks the text up by enum value, and fromRaw() goes the other way by comparing against
 * raw() of each style in allCases(), so both directions share one table.
 */
#include "menu_progress.h"

namespace {

// Indexed by the Style value, so the order must match the enum: left is 3 and raws[3] is "left".
const QString raws[] = {
    QStringLiteral("full"), QStringLiteral("fraction"), QStringLiteral("percent"),
    QStringLiteral("left"), QStringLiteral("none"),
};

} // namespace

const QList<MenuProgress> &MenuProgress::allCases()
{
    static const QList<MenuProgress> cases = {full, fraction, percent, left, none};
    return cases;
}

std::optional<MenuProgress> MenuProgress::fromRaw(const QString &raw)
{
    for (const MenuProgress &progress : allCases()) {
        if (raw == progress.raw())
            return progress;
    }
    return std::nullopt;
}

QString MenuProgress::raw() const
{
    return raws[m_style];
}

QString MenuProgress::text(qint64 done, qint64 total) const
{
    const QString d = QString::number(done);
    const QString t = QString::number(total);
    switch (m_style) {
    case full:
        return d + QStringLiteral(" of ") + t + QStringLiteral(" done");
    case fraction:
        return d + QLatin1Char('/') + t;
    case percent:
        if (total == 0)
            return QStringLiteral("0%");
        // Integer division rounds down: 3 of 8 gives 300 / 8 = 37%, and 199 of 200 stays at 99%.
        return QString::number(done * 100 / total) + QLatin1Char('%');
    case left:
        return QString::number(total - done) + QStringLiteral(" left");
    case none:
        return {};
    }
    return {};
}
