#pragma once

#include <QList>
#include <QString>

// Names longer than any place that shows them, in several scripts: Latin words, CJK without
// spaces, emoji joined into one grapheme each, and right-to-left text.
inline QList<QString> longNames()
{
    return {
        QStringLiteral("The garden of many summers with a very long name that never ends and keeps going on and on "
                       "through the autumn, the winter and the spring again"),
        QStringLiteral("\u6625\u590F\u79CB\u51AC\u306E\u5EAD\u3068\u5927\u304D\u306A\u8A08\u753B\u3068\u5C0F\u3055"
                       "\u306A\u4ED5\u4E8B\u306E\u9577\u3044\u9577\u3044\u540D\u524D\u306E\u30D7\u30ED\u30B8\u30A7"
                       "\u30AF\u30C8\u3067\u3059").repeated(3),
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466").repeated(48),
        QStringLiteral("\u05D2\u05D9\u05E0\u05D4 \u05E9\u05DC \u05E7\u05D9\u05E6\u05D9\u05DD \u05E8\u05D1\u05D9\u05DD "
                       "\u05E2\u05DD \u05E9\u05DD \u05D0\u05E8\u05D5\u05DA \u05DE\u05D0\u05D5\u05D3 \u05E9\u05DC\u05D0 "
                       "\u05E0\u05D2\u05DE\u05E8 \u05D0\u05E3 \u05E4\u05E2\u05DD \u05D5\u05DE\u05DE\u05E9\u05D9\u05DA ").repeated(3).trimmed(),
    };
}
