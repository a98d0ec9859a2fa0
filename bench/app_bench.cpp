// Start-up to running services, and one tick of the tray title, at each fixture size.
#include "defaults.h"
#include "delegate.h"
#include "fixture_library.h"
#include "library_json.h"
#include "menu_ticker.h"
#include "services.h"
#include "store.h"
#include "tray_item.h"
#include "vantlo_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A library folder holding the fixture of `tasks` tasks, written afresh before each run.
struct Folder {
    QTemporaryDir dir;
    QByteArray bytes;

    explicit Folder(int tasks)
        : bytes(*libraryjson::write(fixtureLibrary(tasks)))
    {
        QDir().mkpath(dir.path() + QStringLiteral("/Kelvor"));
    }
    QString library() const { return dir.path() + QStringLiteral("/Kelvor/projects.json"); }
    void reset() const
    {
        QDir(dir.path() + QStringLiteral("/Kelvor/Backups")).removeRecursively();
        QFile file(library());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
};

// main()'s path from the services to the first turn of the loop: the store
// loads the library and drops expired trash, the application object counts
// progress, the tray item draws, and launching starts the services.
void BM_StartToServices(benchmark::State &state)
{
    const Folder folder(int(state.range(0)));
    Defaults defaults(folder.dir.path() + QStringLiteral("/Vantlo.conf"));
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
        {
            Services services(Services::Options{folder.library(), &defaults, Store::systemClock, {}, std::nullopt});
            VantloApp app(services);
            TrayItem tray(app);
            app.delegate().launched();
            benchmark::DoNotOptimize(services.running().size());
            state.PauseTiming(); // tearing down is not start-up
        }
        state.ResumeTiming();
    }
}

// One tick with a running session: the title and tool tip rebuilt.
void BM_Tick(benchmark::State &state)
{
    const Folder folder(int(state.range(0)));
    folder.reset();
    Defaults defaults(folder.dir.path() + QStringLiteral("/Vantlo.conf"));
    Instant now = 700000000;
    Services services(Services::Options{folder.library(), &defaults, [&now] { return now; }, {}, std::nullopt});
    VantloApp app(services);
    TrayItem tray(app);
    services.store().startTimer(services.store().committed().projects.first().id);
    for (auto _ : state) {
        now += 1;
        app.ticker().tick();
    }
    benchmark::DoNotOptimize(app.kelvorTitle());
}

} // namespace

BENCHMARK(BM_StartToServices)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
