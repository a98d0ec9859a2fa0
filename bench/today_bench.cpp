// Main-thread work of the Today page: the per-second tick of Today's running
// timer (clock and shares) and the minute refresh, on a large library.
#include "agenda.h"
#include "completion_sound.h"
#include "defaults.h"
#include "due_card.h"
#include "fixture_library.h"
#include "recording_player.h"
#include "store.h"
#include "store_fixture.h"
#include "timer_controls.h"
#include "today_shares.h"
#include "today_view.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

struct Page {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.ini")};
    RecordingPlayer player;
    CompletionSound sound{defaults, player};
    Instant now = 0;
    std::unique_ptr<Store> store;
    std::unique_ptr<TodayView> view;

    explicit Page(int tasks)
    {
        Store::Library library = fixtureLibrary(tasks);
        // Half an hour into the running session: every past deadline with an open task is overdue.
        now = *library.session->startedAt + 1800;
        store = std::make_unique<Store>(dir.path() + QStringLiteral("/Kelvor/projects.json"), [this] { return now; },
                                        &defaults);
        StoreTestAccess::commit(*store, library);
        view = std::make_unique<TodayView>(*store, defaults, [](QUuid, QUuid) {}, &sound);
        view->resize(760, 900);
        view->show();
        QCoreApplication::processEvents();
    }

    int cards() const
    {
        const Agenda &a = view->agenda();
        return int(a.overdue.size() + a.dueToday.size() + a.upcoming.size());
    }
};

void fire(QTimer *timer)
{
    QMetaObject::invokeMethod(timer, "timeout");
}

// One second of the running timer: the clock's and the shares' ticks, then the repaint they ask for.
void BM_TodaySecondTick(benchmark::State &state)
{
    Page page(int(state.range(0)));
    QTimer *clock = page.view->timerControls()->ticker();
    QTimer *shares = page.view->shares()->ticker();
    if (!clock->isActive() || !shares->isActive() || page.view->shares()->order().isEmpty())
        state.SkipWithError("Today's timer is not running with shares");
    for (auto _ : state) {
        page.now += 1;
        fire(clock);
        fire(shares);
        QCoreApplication::processEvents();
    }
    state.counters["shares"] = double(page.view->shares()->order().size());
}

// The refresh at each wall-clock minute: header counts, timer card, agenda and cards in place.
void BM_TodayMinuteRefresh(benchmark::State &state)
{
    Page page(int(state.range(0)));
    QTimer *minute = page.view->minuteTimer();
    for (auto _ : state) {
        page.now += 60;
        fire(minute);
        QCoreApplication::processEvents();
    }
    state.counters["cards"] = double(page.cards());
}

BENCHMARK(BM_TodaySecondTick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TodayMinuteRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
