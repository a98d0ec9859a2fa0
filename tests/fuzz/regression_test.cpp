// Every seed and every input the fuzzer once failed on keeps the round-trip property.
#include "round_trip.h"

#include "library_json.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs the round-trip check on each file in the folder. The least count matters because a missing
// or empty folder lists no files, and the loop would then pass without checking anything.
void checkFolder(const QString &path, qsizetype least, bool seeds)
{
    const QDir folder(path);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_GE(names.size(), least) << path.toStdString();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        // A failed ASSERT returns from this function, so the remaining files of the folder go
        // unchecked.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        QString error;
        if (seeds) {
            EXPECT_TRUE(libraryjson::read(input, &error)) << error.toStdString(); // a seed worth mutating
        }
        const auto fault = roundTripFault(input);
        EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
    }
}

TEST(LibraryJsonFuzzRegressions, SeedsKeepTheRoundTrip)
{
    checkFolder(QStringLiteral(VANTLO_FUZZ_DIR "/corpus"), 10, true);
}

TEST(LibraryJsonFuzzRegressions, FormerFindingsKeepTheRoundTrip)
{
    // These inputs need not parse: roundTripFault reports no fault for a document that does not
    // read.
    checkFolder(QStringLiteral(VANTLO_FUZZ_DIR "/regressions"), 5, false);
}

} // namespace
