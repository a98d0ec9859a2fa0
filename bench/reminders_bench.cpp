// The deadline plan over a large library, as every re-plan computes it.
#include "deadline_reminder.h"
#include "fixture_library.h"

#include <benchmark/benchmark.h>

namespace {

// The 10,000-task fixture with exactly 200 lists dated in the coming weeks, each with an open task.
QList<Project> datedLibrary(Instant now)
{
    QList<Project> projects = fixtureLibrary(10000).projects;
    int dated = 0;
    for (Project &project : projects) {
        project.isCompleted = false;
        for (TodoList &list : project.lists) {
            list.deadline.reset();
            if (dated < 200 && std::any_of(list.items.cbegin(), list.items.cend(), isOpen))
                list.deadline = now + 86400.0 * (1 + dated++ % 30);
        }
    }
    if (dated < 200)
        qFatal("the fixture has only %d lists with open tasks", dated);
    return projects;
}

void BM_Plan(benchmark::State &state)
{
    const Instant now = 820000000; // 2026-12-27
    const QList<Project> projects = datedLibrary(now);
    const QTimeZone zone("Europe/Berlin");
    const bool dayBefore = state.range(0) != 0;
    for (auto _ : state) {
        auto plan = DeadlineReminder::plan(projects, now, 540, dayBefore, zone);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_Plan)->Arg(0)->Arg(1)->ArgName("dayBefore")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
