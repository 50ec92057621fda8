// The floor under a game pass's drawing: the calls a high-resolution pass
// makes, with their arguments computed as the pass computes them (the
// keypad's 16 squares and outline, its 4 texts, the counter, 4 lines, a
// point and 8192 squares), made into functions that do nothing. A pass that
// is not presented can cost no less than these calls and its instruction.
#include <benchmark/benchmark.h>

#include "stats.h"
#include "stub_calls.h"

#include "input.h"
#include "machine.h"
#include "screen.h"
#include "shell.h"

namespace {

void callFloorHigh(benchmark::State& state) {
    for (int x = 0; x < DISP_W; x++)
        for (int y = 0; y < DISP_H; y++) DISP[x][y] = ((x / 3) ^ (y / 2)) & 1;
    const int px = 512, py = 342;
    for (auto _ : state) {
        stub::fill(0xFFFFFFFF);
        for (int i = 0; i < 16; i++) {
            int x = 500 + 24 * (i % 4), y = 330 + 24 * (i / 4);
            stub::rectangle(x, y, 24, 24, KEYPAD[i] ? 0xFFFF7777 : 0xFF777777, 1);
            if (x < px && px < x + 24 && y < py && py < y + 24) stub::rectangle(x, y, 24, 24, 0xFF000000, 0);
        }
        stub::printf(500, 338, imgFont, 0xFF000000, 1, " 1  2  3  C");
        stub::printf(500, 362, imgFont, 0xFF000000, 1, " 4  5  6  D");
        stub::printf(500, 386, imgFont, 0xFF000000, 1, " 7  8  9  E");
        stub::printf(500, 410, imgFont, 0xFF000000, 1, " A  0  B  F");
        stub::printf(100, 440, imgFont, 0xFF000000, 1, "%i FPS", fps);
        stub::line(px - 10, py, px - 3, py, 0xFF000000);
        stub::line(px + 10, py, px + 3, py, 0xFF000000);
        stub::line(px, py - 10, px, py - 3, 0xFF000000);
        stub::line(px, py + 10, px, py + 3, 0xFF000000);
        stub::plot(px, py, 0xFFDD3333);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 128; x++)
                stub::rectangle(60 + (x * SCR_SIZE) / 2, 60 + (y * SCR_SIZE) / 2, SCR_SIZE / 2, SCR_SIZE / 2,
                                DISP[x][y] ? 0xFFFF4444 : 0xFF000000, 1);
    }
}

}  // namespace

PC_BENCHMARK(callFloorHigh)->Unit(benchmark::kMicrosecond);
