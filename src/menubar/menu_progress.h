#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The style of the tray title's progress text; stored under menuProgress as its raw text.
class MenuProgress final {
public:
    enum Style { full, fraction, percent, left, none };

    constexpr MenuProgress(Style style = full) // NOLINT: implicit on purpose
        : m_style(style)
    {
    }

    // Every style, in the order pickers list them.
    static const QList<MenuProgress> &allCases();
    // Exactly one of the five raw texts, case included; anything else is no style.
    static std::optional<MenuProgress> fromRaw(const QString &raw);

    Style style() const { return m_style; }
    QString raw() const;
    QString id() const { return raw(); }

    // The progress text for done of total tasks (0 <= done <= total).
    QString text(qint64 done, qint64 total) const;

    bool operator==(const MenuProgress &other) const = default;

private:
    Style m_style;
};

inline size_t qHash(const MenuProgress &progress, size_t seed = 0)
{
    return ::qHash(int(progress.style()), seed);
}
