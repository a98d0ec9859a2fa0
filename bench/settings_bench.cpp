// The Backups page's reload over 20 backups of the 10,000-task library.
#include "backup_settings.h"
#include "defaults.h"
#include "fixture_library.h"
#include "library_json.h"
#include "store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times BackupSettings::reload over twenty equal files, each a full encoded library, written
// before the page is built. The store's path lies beside that Backups folder; this function writes
// no projects.json itself.
void BackupsReload(benchmark::State &state)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path() + QStringLiteral("/settings.ini"));
    const QString folder = dir.path() + QStringLiteral("/Kelvor");
    QDir().mkpath(folder + QStringLiteral("/Backups"));
    const QByteArray bytes = *libraryjson::write(fixtureLibrary(int(state.range(0))));
    for (int i = 0; i < 20; ++i) {
        QFile file(folder + QStringLiteral("/Backups/backup-%1.json").arg(i));
        // A short write counts as a failure too, because the byte rate below takes all files to be
        // complete.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the backups");
            return;
        }
    }
    Store store(folder + QStringLiteral("/projects.json"), Store::systemClock, &defaults);
    BackupSettings page(store, {});
    for (auto _ : state) {
        page.reload();
        benchmark::DoNotOptimize(page.backups().size());
    }
    state.counters["backups"] = double(page.backups().size());
    // Each reload is credited with all twenty files: at 3 MB a file, one iteration counts as 60
    // MB.
    state.SetBytesProcessed(state.iterations() * 20 * bytes.size());
}
BENCHMARK(BackupsReload)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
