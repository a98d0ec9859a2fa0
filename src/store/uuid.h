#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

namespace uuid {

// Exactly 8-4-4-4-12 hexadecimal digits, either case; nothing else.
std::optional<QUuid> parse(std::string_view text);
std::optional<QUuid> parse(const QString &text);

// Writes the 36-character upper-case form into out (no terminator).
void write(const QUuid &id, char out[36]);

// The 36-character upper-case form.
QString text(const QUuid &id);

} // namespace uuid
