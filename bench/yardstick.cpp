// The yardstick: one plain fill of a 640 by 480 frame of 32-bit pixels.
#include <benchmark/benchmark.h>

#include "stats.h"

#include <gccore.h>

namespace {

alignas(64) u32 yardFrame[640 * 480];

void yardstickFill(benchmark::State& state) {
    u32 color = 0xFF000000u;
    for (auto _ : state) {
        u32* p = yardFrame;
        for (int i = 0; i < 640 * 480; i++) p[i] = color;
        benchmark::ClobberMemory();
        color ^= 0x00FFFFFFu;
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)sizeof yardFrame);
}

}  // namespace

PC_BENCHMARK(yardstickFill)->Unit(benchmark::kMicrosecond);
