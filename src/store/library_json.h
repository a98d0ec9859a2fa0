#pragma once

#include "store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

// The library document: compact JSON in UTF-8.
namespace libraryjson {

// A written document kept as the text of each project and of what follows them. The next encode
// takes over the text of every project whose record is unchanged (same fields, its lists still
// implicitly shared), and of the trash and the unassigned sessions while they are shared, so its
// bytes are always those of a full encode. A project that changed copies the text of each of its
// lists, and of its ideas and sessions, that did not.
struct Encoded {
    // Where a part of a project's text lies in it.
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct Piece {
        Project project; // shares its lists with the library written
        QByteArray text;
        Span logo;               // the logo's text inside its quotes
        std::vector<Span> lists; // one for each of project.lists
        Span ideas;              // the elements inside the brackets
        Span sessions;
    };

    // In document order; shared from one encode to the next while unchanged.
    std::vector<std::shared_ptr<const Piece>> pieces;
    QHash<QUuid, qsizetype> byID; // index into pieces
    QByteArray projectsEnd;       // the end of the projects and the running session
    QList<DeletedEntry> trash;
    QByteArray trashText;
    QList<WorkSession> unassigned;
    QByteArray unassignedText;    // with the document's end

    // The text last written for the project with this id, looked for at position first; or nullptr.
    const std::shared_ptr<const Piece> *find(const Project &project, qsizetype position) const;
    // The document's bytes, part after part; they stay valid while this is unchanged.
    std::vector<QByteArrayView> parts() const;
    // The parts copied into one buffer.
    QByteArray document() const;
};

// The library the bytes hold, or absent with the reader's description in *error.
std::optional<Store::Library> read(const QByteArray &bytes, QString *error = nullptr);

// The same, reading the projects on several threads when the document has at least severalFrom
// bytes (read() does from half a megabyte); the outcome is the same either way.
std::optional<Store::Library> read(const QByteArray &bytes, QString *error, size_t severalFrom);

// The document of a library, or absent (a non-finite number) with the writer's description in *error.
std::optional<QByteArray> write(const Store::Library &library, QString *error = nullptr);

// The document of a library by parts, reusing the unchanged text of previous when given, or absent
// (a non-finite number) with the writer's description in *error.
std::optional<Encoded> encode(const Store::Library &library, const Encoded *previous, QString *error = nullptr);

} // namespace libraryjson
