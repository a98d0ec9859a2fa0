#pragma once

#include "store.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The library document: compact JSON in UTF-8.
namespace libraryjson {

// A written document and where each project's text stands in it. The next write copies the text of
// every project whose record is unchanged (same fields, its lists still implicitly shared) instead of
// encoding it again, so its bytes are always those of a full encode.
struct Encoded {
    struct Piece {
        Project project; // shares its lists with the library written
        qsizetype offset = 0;
        qsizetype size = 0;
    };

    QByteArray document;
    QList<Piece> pieces;              // in document order
    QHash<QUuid, qsizetype> byID;     // index into pieces

    // The text of the project in document, or nullptr when it must be encoded again.
    const Piece *reusable(const Project &project, qsizetype position) const;
};

// The library the bytes hold, or absent with the reader's description in *error.
std::optional<Store::Library> read(const QByteArray &bytes, QString *error = nullptr);

// The document of a library, or absent (a non-finite number) with the writer's description in *error.
std::optional<QByteArray> write(const Store::Library &library, QString *error = nullptr);

// As above, reusing the unchanged projects of previous; *next then describes the document returned.
std::optional<QByteArray> write(const Store::Library &library, const Encoded &previous, Encoded *next,
                                QString *error = nullptr);

} // namespace libraryjson
