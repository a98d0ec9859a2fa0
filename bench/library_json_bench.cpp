// Encoding and decoding of the library document at the fixture sizes.
#include "fixture_library.h"
#include "library_json.h"

#include <benchmark/benchmark.h>

namespace {

// Times both directions of the library's JSON, each over a fixture built once outside the timed
// loop. The encoder writes the same library every pass, while the decoder reads bytes that the
// writer made beforehand. A failed pass ends its benchmark with an error before any throughput is
// set.
void encode(benchmark::State &state)
{
    const Store::Library library = fixtureLibrary(static_cast<int>(state.range(0)));
    qint64 size = 0;
    for (auto _ : state) {
        auto bytes = libraryjson::write(library);
        if (!bytes) {
            state.SkipWithError("write failed");
            return;
        }
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    // Each pass writes the same library, so the last size stands for all: 10 passes over 2,000
    // bytes count as 20,000.
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["document_bytes"] = static_cast<double>(size);
}

void decode(benchmark::State &state)
{
    const QByteArray bytes = libraryjson::write(fixtureLibrary(static_cast<int>(state.range(0)))).value_or(QByteArray());
    for (auto _ : state) {
        auto library = libraryjson::read(bytes);
        if (!library) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(library);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["document_bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK(encode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time: the reader may use several threads.
BENCHMARK(decode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
