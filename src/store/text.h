#pragma once

#include <QString>

#include <optional>

// Texts are equal when equal as stored or after canonical decomposition.
inline bool textEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

// The text with each lone surrogate replaced by U+FFFD, which UTF-8 can hold; shared when it has none.
inline QString wellFormed(const QString &text)
{
    const qsizetype size = text.size();
    const QChar *units = text.constData();
    qsizetype i = 0;
    const auto lone = [&](qsizetype at) {
        const QChar c = units[at];
        if (c.isHighSurrogate())
            return at + 1 >= size || !units[at + 1].isLowSurrogate();
        return c.isLowSurrogate() && (at == 0 || !units[at - 1].isHighSurrogate());
    };
    while (i < size && !lone(i))
        ++i;
    if (i == size)
        return text;
    QString result = text;
    QChar *out = result.data();
    for (; i < size; ++i) {
        if (lone(i))
            out[i] = QChar::ReplacementCharacter;
    }
    return result;
}

inline std::optional<QString> wellFormed(const std::optional<QString> &text)
{
    return text ? std::optional<QString>(wellFormed(*text)) : std::nullopt;
}
