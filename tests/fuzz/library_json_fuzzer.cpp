// libFuzzer target: the library document's round trip under any bytes.
#include "round_trip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto fault = roundTripFault(input)) {
        std::fprintf(stderr, "%s\n", qPrintable(*fault));
        std::abort();
    }
    return 0;
}
