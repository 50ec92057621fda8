// The floor under the display's drawing when the kit's calls are inlined
// into the display loop (link-time optimisation): the loop of a
// high-resolution pass, its 8192 squares' arguments computed as the pass
// computes them, into a sink that keeps each square's colour after the one
// before it, where a pointer kept between the calls says, and starts again
// out of line at each row, as the kit does. It checks nothing (so it is no
// kit: a kit must at least look at every square's x, y, width and height),
// and no kit can keep the squares for less.
#include <benchmark/benchmark.h>

#include "stats.h"

#include "machine.h"
#include "screen.h"

namespace {

const int ROW = 128;

struct Sink {
    u32* next;
    u32* end;
} sink;
u32 sinkColors[DISP_W * DISP_H + ROW];
u32* sinkRow = sinkColors;

__attribute__((noinline)) void sinkStartRow(u32 color) {
    sinkRow = sinkRow + ROW > sinkColors + DISP_W * DISP_H ? sinkColors : sinkRow + ROW;
    sinkRow[0] = color;
    sink.next = sinkRow + 1;
    sink.end = sinkRow + ROW;
}

inline void sinkSquare(f32, f32, f32, f32, u32 color, u8) {
    u32* next = sink.next;
    if (next < sink.end) {
        *next = color;
        sink.next = next + 1;
        return;
    }
    sinkStartRow(color);
}

void storeFloorHigh(benchmark::State& state) {
    for (int x = 0; x < DISP_W; x++)
        for (int y = 0; y < DISP_H; y++) DISP[x][y] = ((x / 3) ^ (y / 2)) & 1;
    sink = {sinkColors, sinkColors};
    for (auto _ : state) {
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 128; x++)
                sinkSquare(60 + (x * SCR_SIZE) / 2, 60 + (y * SCR_SIZE) / 2, SCR_SIZE / 2, SCR_SIZE / 2,
                           DISP[x][y] ? 0xFFFF4444 : 0xFF000000, 1);
        benchmark::ClobberMemory();
    }
}

}  // namespace

PC_BENCHMARK(storeFloorHigh)->Unit(benchmark::kMicrosecond);
