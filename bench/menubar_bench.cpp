// The tray panel's per-second refresh while shown with a running timer, on a
// large library: the list page's row clock, and a project page's clock,
// timer controls and total time.
#include "defaults.h"
#include "fixture_library.h"
#include "menu_panel.h"
#include "store.h"
#include "store_fixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// Measures the tray panel over a temporary library: a second passing, opening, page scrolling, and
// its timers once hidden. One fixture holds a running session and a clock moved by hand; the other
// holds many small projects under a fixed clock. Both fill the store before building the panel on
// it. Work is queued through Qt, so the event loop is turned after each step to bring it into the
// measured pass.
struct Panel {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.ini")};
    Instant now = 0;
    std::unique_ptr<Store> store;
    // Members are destroyed in reverse order, so the panel goes before the store it refers to, and
    // the store before the settings and folder.
    std::unique_ptr<MenuPanel> panel;
    QUuid project;

    explicit Panel(int tasks)
    {
        Store::Library library = fixtureLibrary(tasks);
        // Needs a fixture with a started session, as both are dereferenced unchecked. Set before
        // the store exists, whose clock reads this field through the lambda.
        now = *library.session->startedAt + 1800;
        store = std::make_unique<Store>(dir.path() + QStringLiteral("/Kelvor/projects.json"), [this] { return now; },
                                        &defaults);
        StoreTestAccess::commit(*store, library);
        for (const Project &p : library.projects) {
            if (!p.isCompleted) {
                project = p.id;
                break;
            }
        }
        store->startTimer(project);
        panel = std::make_unique<MenuPanel>(*store, defaults, [](QUuid) {}, [] {}, [] {});
        panel->show();
        QCoreApplication::processEvents();
    }

    // Every timer of the panel that is running, fired as a second passing.
    void second()
    {
        // The clock moves first, so that whatever the timers trigger reads the new second.
        now += 1;
        // Searches the whole widget tree and fires active timers at once, whatever their interval,
        // instead of waiting a real second.
        for (QTimer *timer : panel->findChildren<QTimer *>()) {
            if (timer->isActive())
                QMetaObject::invokeMethod(timer, "timeout");
        }
        QCoreApplication::processEvents();
    }
};

void BM_PanelSecondOnTheList(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    // No return is needed: once an error is set, the loop below runs no pass.
    if (!panel.panel->ticker()->isActive())
        state.SkipWithError("the row clock does not tick");
    for (auto _ : state)
        panel.second();
    state.counters["projects"] = double(panel.panel->rows().size());
}
BENCHMARK(BM_PanelSecondOnTheList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PanelSecondOnAProjectPage(benchmark::State &state)
{
    Panel panel(int(state.range(0)));
    panel.panel->setPage(panel.project);
    // Lets the page change settle before it is checked, and keeps that work out of the first timed
    // pass.
    QCoreApplication::processEvents();
    if (panel.panel->shownPage() != panel.project)
        state.SkipWithError("no project page");
    for (auto _ : state)
        panel.second();
}
BENCHMARK(BM_PanelSecondOnAProjectPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A library of `projects` projects with one task each, and a panel over it.
struct ManyProjects {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.ini")};
    Store store{dir.path() + QStringLiteral("/Kelvor/projects.json"), [] { return Instant(700000000); }, &defaults};
    std::unique_ptr<MenuPanel> panel;

    explicit ManyProjects(qint64 projects)
    {
        Store::Library library;
        for (qint64 i = 0; i < projects; ++i) {
            Project project;
            project.id = QUuid::createUuid();
            project.name = QStringLiteral("Project %1").arg(i);
            TodoList list;
            list.id = QUuid::createUuid();
            TodoItem item;
            item.id = QUuid::createUuid();
            item.text = QStringLiteral("Task");
            list.items.append(item);
            project.lists.append(list);
            library.projects.append(project);
        }
        StoreTestAccess::commit(store, library);
        // Left hidden here, so that the first pass of the opening benchmark includes the first
        // show.
        panel = std::make_unique<MenuPanel>(store, defaults, [](QUuid) {}, [] {}, [] {});
    }
};

// Opening the panel on its list, until it is painted.
void BM_PanelOpen(benchmark::State &state)
{
    ManyProjects many(state.range(0));
    for (auto _ : state) {
        many.panel->show();
        QCoreApplication::processEvents();
        many.panel->repaint();
        // Hiding is untimed, and its events are drained here so that they don't spill into the
        // next opening.
        state.PauseTiming();
        many.panel->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(many.panel->rows().size());
}
BENCHMARK(BM_PanelOpen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scrolling the open panel's list a page at a time, until it is painted again.
void BM_PanelScrollPage(benchmark::State &state)
{
    ManyProjects many(state.range(0));
    many.panel->show();
    QCoreApplication::processEvents();
    QScrollBar *bar = many.panel->scrollArea()->verticalScrollBar();
    for (auto _ : state) {
        // Wraps to the top instead of stopping at the end: with a page of 600 and a maximum of
        // 1500 the values run 0, 600, 1200, 0.
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        QCoreApplication::processEvents();
        many.panel->repaint();
    }
    state.counters["rows"] = double(many.panel->rows().size());
}
BENCHMARK(BM_PanelScrollPage)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Hidden: how many of the panel's timers run (none should).
void BM_PanelHiddenTimers(benchmark::State &state)
{
    Panel panel(10000);
    panel.panel->setPage(panel.project);
    // The panel was shown with a timer started, so hiding has something to stop. No event turn
    // follows, so a timer that is stopped only by a queued event would still count.
    panel.panel->hide();
    int running = 0;
    for (auto _ : state) {
        running = 0;
        for (QTimer *timer : panel.panel->findChildren<QTimer *>())
            running += timer->isActive();
        benchmark::DoNotOptimize(running);
    }
    state.counters["running_timers"] = running;
    if (running != 0)
        state.SkipWithError("a timer runs while hidden");
}
BENCHMARK(BM_PanelHiddenTimers);

} // namespace
