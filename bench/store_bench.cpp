// Latency of saves and keystroke edits through the store, next to the raw durable write.
#include "defaults.h"
#include "durable_file.h"
#include "fixture_library.h"
#include "library_json.h"
#include "store.h"
#include "store_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>

namespace {

// Measures saving at several levels: the bare durable write, a commit of a whole library, a rename
// as one keystroke, and the heap that a store and its history hold. Bench supplies a store in a
// temporary folder, filled by a commit, with a clock that the keystroke benchmarks move by hand.
// That clock reads now through this, so a Bench must stay where it was built. The memory benchmark
// does without Bench and starts its store from a file on disk.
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
    // Projects without lists are passed over; if no project has one, the result is a null id.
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
        // A result that tests true means failure here, the reverse of the commit in BM_Save.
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
        // The text is new in each pass, Task 1, Task 2 and so on, so no commit gets the same
        // library as the one before. Just the first list of each project is looked at, and the
        // search ends at the first one with a task.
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
        // Keeps the document from growing with the number of iterations. The 56th x brings the
        // title to 60 characters; the 57th makes 61 and puts it back to List.
        if (title.size() > 60)
            title = QStringLiteral("List");
        bench.now += 0.1;
        bench.store->renameList(list, title);
    }
    // Asked once after the loop, so the check adds nothing to the timed keystrokes.
    if (bench.store->errorMessage())
        state.SkipWithError(bench.store->errorMessage()->toStdString().c_str());
}

// CPU time of the calling thread, user and kernel together. Time spent blocked on the disk is not
// in it, which is what sets it apart from wallSeconds.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// User-space CPU time of this thread.
double userSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
}

// The steady clock's zero point is arbitrary, so a single value means nothing; subtract two of
// them. Changes to the system time do not disturb it.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A keystroke and the raw durable write of the file it saved, taking turns, so both see the same
// machine: the per-keystroke figures and the keystroke over the raw write.
void BM_KeystrokeBesideRawWrite(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    const QUuid list = someList(*bench.store);
    const QString rawPath = bench.dir.path() + QStringLiteral("/raw.json");
    QString title = QStringLiteral("List");
    double keystrokeWall = 0, keystrokeCPU = 0, keystrokeUser = 0, rawWall = 0, rawCPU = 0, rawUser = 0;
    for (auto _ : state) {
        title += QLatin1Char('x');
        if (title.size() > 60)
            title = QStringLiteral("List");
        bench.now += 0.1;
        double wall = wallSeconds(), cpu = threadSeconds(), user = userSeconds();
        bench.store->renameList(list, title);
        keystrokeWall += wallSeconds() - wall;
        keystrokeCPU += threadSeconds() - cpu;
        keystrokeUser += userSeconds() - user;

        state.PauseTiming();
        // Fetching the bytes stays out of both measurements: the benchmark's timer is paused, and
        // the three clocks are read anew before the raw write.
        const QByteArray bytes = *StoreTestAccess::currentData(*bench.store);
        state.ResumeTiming();
        wall = wallSeconds();
        cpu = threadSeconds();
        user = userSeconds();
        if (durable::replaceFile(rawPath, bytes))
            state.SkipWithError("write failed");
        rawWall += wallSeconds() - wall;
        rawCPU += threadSeconds() - cpu;
        rawUser += userSeconds() - user;
    }
    if (bench.store->errorMessage())
        state.SkipWithError(bench.store->errorMessage()->toStdString().c_str());
    const double n = double(state.iterations());
    // Totals in seconds become milliseconds per iteration: 0.5 s over 100 iterations gives 5.
    state.counters["keystroke_ms"] = keystrokeWall / n * 1e3;
    state.counters["keystroke_cpu_ms"] = keystrokeCPU / n * 1e3;
    state.counters["keystroke_user_ms"] = keystrokeUser / n * 1e3;
    state.counters["raw_ms"] = rawWall / n * 1e3;
    state.counters["raw_user_ms"] = rawUser / n * 1e3;
    state.counters["raw_cpu_ms"] = rawCPU / n * 1e3;
    // The number of iterations cancels out, so the totals can be divided directly; 2 means a
    // keystroke takes twice as long as the raw write.
    state.counters["over_raw"] = keystrokeWall / rawWall;
}

// A file that cannot be opened gives nullopt, while an empty one gives an empty array.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Bytes in use from the heap, with the blocks large enough to be mapped on their own.
size_t allocated()
{
    // The fields of mallinfo2 are size_t, where the older mallinfo has int, so heaps beyond 2 GB
    // do not wrap.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Memory of the store started on a library file: its records, the store after a keystroke, and
// 100 separate history entries over it.
void BM_HistoryMemory(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        Defaults defaults(dir.path() + QStringLiteral("/settings.ini"));
        const QString path = dir.path() + QStringLiteral("/Kelvor/projects.json");
        QByteArray bytes = *libraryjson::write(fixtureLibrary(int(state.range(0))));
        durable::makeFolder(dir.path() + QStringLiteral("/Kelvor"));
        durable::replaceFile(path, bytes);
        const double file = double(bytes.size());
        // The encoded document is released before the first baseline; freed later, it would be
        // subtracted from what the records take.
        bytes = QByteArray();

        size_t start = allocated();
        const auto records = libraryjson::read(*readFile(path));
        state.counters["records_per_file"] = double(allocated() - start) / file;

        // A second baseline. The records read above are still alive and counted in it, so they
        // drop out of the store's figures.
        start = allocated();
        Instant now = 700000000;
        auto store = std::make_unique<Store>(path, [&now] { return now; }, &defaults);
        const QUuid list = someList(*store);
        store->renameList(list, QStringLiteral("Typed"));
        const size_t afterKeystroke = allocated();
        for (int i = 0; i < 100; ++i) {
            now += 1;
            store->renameList(list, QStringLiteral("Title %1").arg(i));
            store->finishTextEdit();
        }
        const size_t withHistory = allocated();
        state.counters["file_MB"] = file / 1e6;
        // The store after a keystroke (records, the file's bytes, everything kept to save again), over the file's size.
        state.counters["heap_per_file"] = (double(afterKeystroke) - double(start)) / file;
        // The total for all 100 renames: 5 MB here is 0.05 MB for each.
        state.counters["history_MB"] = (double(withHistory) - double(afterKeystroke)) / 1e6;
        if (store->errorMessage())
            state.SkipWithError(store->errorMessage()->toStdString().c_str());
    }
}

BENCHMARK(BM_RawDurableWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeRename)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeBesideRawWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// One pass is enough, as each pass sets the counters anew. The reported time includes building the
// fixture and the files, so the counters are the result to read.
BENCHMARK(BM_HistoryMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// A QCoreApplication is enough because nothing here builds a widget; it lives until all benchmarks
// have run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
