// A keystroke's store change with twenty list windows open over a library of
// 10,000 tasks: the save, every window's refresh and what they repaint.
#include "defaults.h"
#include "fixture_library.h"
#include "note_window.h"
#include "store.h"
#include "store_fixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Opens note windows on different lists of one store, then times a change to one task together
// with the events it sets off. The task is in the first list that has any, which is also the first
// window's list. The windows are declared after the store and so destroyed before it, as they are
// given a bare pointer to it.
struct Bench {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.ini")};
    Instant now = 700000000;
    std::unique_ptr<Store> store;
    std::vector<std::unique_ptr<NoteWindow>> windows;
    QUuid item;

    explicit Bench(int count)
    {
        store = std::make_unique<Store>(dir.path() + QStringLiteral("/Kelvor/projects.json"), [this] { return now; },
                                        &defaults);
        StoreTestAccess::commit(*store, fixtureLibrary(10000));
        QList<QUuid> lists;
        for (const Project &project : store->committed().projects) {
            for (const TodoList &list : project.lists) {
                // At least one list is kept even for a count of 0, so there is still a task to
                // edit when no window opens.
                if (!list.items.isEmpty() && lists.size() < std::max(count, 1))
                    lists.append(list.id);
            }
        }
        for (const Project &project : store->committed().projects) {
            if (const TodoList *first = findByID(project.lists, lists.value(0)))
                item = first->items[0].id;
        }
        // With a count of 0 this part is empty and no window is made.
        for (const QUuid &list : lists.mid(0, count)) {
            windows.push_back(std::make_unique<NoteWindow>(store.get(), list, [](QUuid) {}));
            windows.back()->show();
        }
        QCoreApplication::processEvents();
    }
};

void BM_KeystrokeWithListWindows(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    QString text = QStringLiteral("Task");
    for (auto _ : state) {
        text += QLatin1Char('x');
        bench.now += 0.2;
        bench.store->updateItem(bench.item, text);
        // The event loop's turn: every window repaints what the change marked.
        QCoreApplication::processEvents();
    }
    if (bench.store->errorMessage())
        state.SkipWithError("save failed");
}

// The run with 0 windows is the base: what the run with 20 takes beyond it is the windows' share.
BENCHMARK(BM_KeystrokeWithListWindows)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The windows' share alone: a keystroke's change announced again, without the save,
// so that each window reads what it follows and finds it as shown.
void BM_ChangeWithListWindows(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    std::optional<Store::Edit> heard;
    const QMetaObject::Connection hearing =
        QObject::connect(bench.store.get(), &Store::edited, [&heard](const Store::Edit &edit) { heard = edit; });
    bench.store->updateItem(bench.item, QStringLiteral("Taskx"));
    QObject::disconnect(hearing);
    QCoreApplication::processEvents();
    if (!heard) {
        state.SkipWithError("no change heard");
        return;
    }
    for (auto _ : state) {
        Q_EMIT bench.store->edited(*heard);
        Q_EMIT bench.store->committedChanged();
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_ChangeWithListWindows)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
