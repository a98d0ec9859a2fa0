#pragma once

#include <QString>

// Texts are equal when equal as stored or after canonical decomposition.
inline bool textEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}
