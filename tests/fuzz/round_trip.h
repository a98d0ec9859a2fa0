#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The property of the library document under any input: reading never crashes, and a document that
// reads is written, read and written again to the same bytes, and reading the projects on several
// threads gives the same outcome. The fault, if any, is described.
std::optional<QString> roundTripFault(const QByteArray &input);
