// The statistics panel's per-second refresh while its project's timer runs.
#include "defaults.h"
#include "fixture_library.h"
#include "stats_view.h"
#include "store.h"
#include "store_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Gives the fixture's first project a running session and a set number of past ones, shows a
// StatsView on it and times tick() while a fake clock moves on a second per iteration. The tick is
// called directly; the view's own timer is checked just once, to show that it would tick in use.
void BM_StatsSecondTick(benchmark::State &state)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path() + QStringLiteral("/settings.ini"));
    Instant now = 700000000;
    Store store(dir.path() + QStringLiteral("/Kelvor/projects.json"), [&now] { return now; }, &defaults);
    Store::Library library = fixtureLibrary(int(state.range(0)));
    Project &project = library.projects.first();
    // The fixture's own sessions go first, so the project holds exactly range(1) of them. They lie
    // an hour apart going back: i = 0 is at now - 3600, i = 1 at now - 7200.
    project.sessions.clear();
    for (int i = 0; i < state.range(1); ++i)
        project.sessions.append({QUuid::createUuid(), now - 3600.0 * (i + 1), 1500.0 + i});
    Store::Session session;
    session.projectID = project.id;
    // The session is 100 seconds old at the commit, so the first tick sees 101.
    session.startedAt = now - 100;
    session.accumulated = 0;
    library.session = session;
    StoreTestAccess::commit(store, library);

    StatsView view(&store, &defaults, project.id);
    view.resize(306, 900);
    view.show();
    QCoreApplication::processEvents();
    if (!view.secondTimer()->isActive())
        state.SkipWithError("the timer does not run");
    for (auto _ : state) {
        now += 1;
        view.tick();
        // The label's repaint and any layout it asks for belong to the second.
        QCoreApplication::processEvents();
    }
    state.counters["tasks"] = double(state.range(0));
    state.counters["sessions"] = double(state.range(1));
}

} // namespace

BENCHMARK(BM_StatsSecondTick)->Args({10000, 5000})->Args({1000, 100})->Unit(benchmark::kMicrosecond);
