#pragma once

#include "store.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The library document: compact JSON in UTF-8.
namespace libraryjson {

// The library the bytes hold, or absent with the reader's description in *error.
std::optional<Store::Library> read(const QByteArray &bytes, QString *error = nullptr);

// The document of a library, or absent (a non-finite number) with the writer's description in *error.
std::optional<QByteArray> write(const Store::Library &library, QString *error = nullptr);

} // namespace libraryjson
