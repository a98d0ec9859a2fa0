#include "round_trip.h"

#include "library_json.h"

#include <limits>

std::optional<QString> roundTripFault(const QByteArray &input)
{
    QString error;
    const auto library = libraryjson::read(input, &error, std::numeric_limits<size_t>::max());
    // Its projects read on several threads, the document reads as it does on one.
    QString severalError;
    const auto several = libraryjson::read(input, &severalError, 0);
    if (several.has_value() != library.has_value())
        return QStringLiteral("reading on several threads gives another outcome: ") + (library ? severalError : error);
    if (!library)
        return std::nullopt;
    const auto first = libraryjson::write(*library, &error);
    if (!first)
        return QStringLiteral("a document that reads does not write: ") + error;
    if (libraryjson::write(*several, &error) != first)
        return QStringLiteral("reading on several threads gives another library");
    const auto again = libraryjson::read(*first, &error);
    if (!again)
        return QStringLiteral("the written document does not read: ") + error;
    const auto second = libraryjson::write(*again, &error);
    if (!second)
        return QStringLiteral("the document read back does not write: ") + error;
    if (*first != *second)
        return QStringLiteral("writing what was read back gives other bytes");
    // By parts, fresh and reusing the parts of the first library (all of them reused as unchanged, or
    // none where the records were read again), the document is the same.
    const auto parts = libraryjson::encode(*library, nullptr, &error);
    if (!parts || parts->document() != *first)
        return QStringLiteral("the document by parts differs from the whole");
    const auto reused = libraryjson::encode(*library, &*parts, &error);
    const auto other = libraryjson::encode(*again, &*parts, &error);
    if (!reused || reused->document() != *first || !other || other->document() != *first)
        return QStringLiteral("reusing parts gives other bytes");
    // Every project changed, its lists kept, one renamed or two swapped: each list's text is taken
    // over or written again, and the document is still that of a full write.
    Store::Library changed = *library;
    for (qsizetype i = 0; i < changed.projects.size(); ++i) {
        Project &project = changed.projects[i];
        project.name += QLatin1Char('!');
        if (project.lists.isEmpty())
            continue;
        if (i % 3 == 1)
            project.lists.first().title += QLatin1Char('!');
        else if (i % 3 == 2 && project.lists.size() > 1)
            project.lists.swapItemsAt(0, project.lists.size() - 1);
    }
    const auto changedWhole = libraryjson::write(changed, &error);
    const auto changedParts = libraryjson::encode(changed, &*parts, &error);
    if (!changedWhole || !changedParts || changedParts->document() != *changedWhole)
        return QStringLiteral("reusing the lists of changed projects gives other bytes");
    return std::nullopt;
}
