// Latency of saves and keystroke edits through the store, next to the raw durable write.
#include "defaults.h"
#include "durable_file.h"
#include "fixture_library.h"
#include "library_json.h"
#include "store.h"
#include "store_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

struct Bench {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.ini")};
    Instant now = 700000000;
    std::unique_ptr<Store> store;

    explicit Bench(int tasks)
    {
        store = std::make_unique<Store>(dir.path() + QStringLiteral("/Kelvor/projects.json"), [this] { return now; },
                                        &defaults);
        StoreTestAccess::commit(*store, fixtureLibrary(tasks));
    }
};

// The first list of the library, to edit.
QUuid someList(const Store &store)
{
    for (const Project &p : store.committed().projects) {
        if (!p.lists.isEmpty())
            return p.lists.first().id;
    }
    return {};
}

void BM_RawDurableWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray bytes = *libraryjson::write(fixtureLibrary(int(state.range(0))));
    const QString path = dir.path() + QStringLiteral("/projects.json");
    for (auto _ : state) {
        if (durable::replaceFile(path, bytes))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_Save(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    Store::Library library = bench.store->committed();
    int n = 0;
    for (auto _ : state) {
        for (Project &p : library.projects) {
            if (!p.lists.isEmpty() && !p.lists[0].items.isEmpty()) {
                p.lists[0].items[0].text = QStringLiteral("Task %1").arg(++n);
                break;
            }
        }
        if (!StoreTestAccess::commit(*bench.store, library))
            state.SkipWithError("save failed");
    }
}

void BM_KeystrokeRename(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    const QUuid list = someList(*bench.store);
    QString title = QStringLiteral("List");
    for (auto _ : state) {
        title += QLatin1Char('x');
        if (title.size() > 60)
            title = QStringLiteral("List");
        bench.now += 0.1;
        bench.store->renameList(list, title);
    }
    if (bench.store->errorMessage())
        state.SkipWithError(bench.store->errorMessage()->toStdString().c_str());
}

// Bytes in use from the heap, with the blocks large enough to be mapped on their own.
size_t allocated()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Memory of the library itself, of the store after a keystroke, and of 100 separate history entries over it.
void BM_HistoryMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t start = allocated();
        auto bench = std::make_unique<Bench>(int(state.range(0)));
        const size_t withLibrary = allocated();
        const QUuid list = someList(*bench->store);
        bench->store->renameList(list, QStringLiteral("Typed"));
        const size_t afterKeystroke = allocated();
        const double file = double(StoreTestAccess::currentData(*bench->store)->size());
        for (int i = 0; i < 100; ++i) {
            bench->store->renameList(list, QStringLiteral("Title %1").arg(i));
            bench->store->finishTextEdit();
        }
        const size_t withHistory = allocated();
        state.counters["library_MB"] = double(withLibrary - start) / 1e6;
        state.counters["file_MB"] = file / 1e6;
        // The store after a keystroke (library, file bytes, encode buffers), over the file's size.
        state.counters["heap_per_file"] = (double(afterKeystroke) - double(start)) / file;
        state.counters["history_MB"] = (double(withHistory) - double(withLibrary)) / 1e6;
    }
}

BENCHMARK(BM_RawDurableWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeRename)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
