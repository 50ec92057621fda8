// Game passes, headless: the real pass (polls, fill, input step with the
// keypad, instruction, overlay) in both resolutions, never presented; a
// presented frame at speed 5 in high resolution (five passes and the render)
// and at speed 1 (one pass and the render). The presented frames come twice:
// with a still display, and with one that changes all over: inverted every
// second frame, so that each of the two frame buffers, which take turns,
// gets another picture than the one it showed last.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "stats.h"

#include "host.h"
#include "machine.h"
#include "shell.h"

namespace {

std::string cardFolder;

void removeCard() {
    if (!cardFolder.empty()) rmdir(cardFolder.c_str());
}

// Starts the system once on an empty card, the pointer over the keypad's
// first square, and sets the machine on a jump to itself.
void startOnce() {
    static bool started = false;
    if (!started) {
        started = true;
        char path[] = "/tmp/pcbench-card-XXXXXX";
        if (mkdtemp(path)) cardFolder = path;
        atexit(removeCard);
        host::Config& cfg = host::config();
        cfg.headless = true;
        cfg.card = cardFolder;
        cfg.scripted = true;
        host::ScriptLine pointer;
        pointer.x = 512;
        pointer.y = 342;
        cfg.script = {pointer};
        startUp();
        scrNum = SCREEN_GAME;
    }
    MEM[0x200] = 0x12;  // 200: jump 200
    MEM[0x201] = 0x00;
    pCounter = 0x200;
    for (int x = 0; x < DISP_W; x++)
        for (int y = 0; y < DISP_H; y++) DISP[x][y] = ((x / 3) ^ (y / 2)) & 1;
}

void gamePassIn(benchmark::State& state, bool high) {
    startOnce();
    schip = high;
    speed = INT_MAX;  // never presents
    int spdLoop = 0;
    for (auto _ : state) {
        spdLoop = 0;
        gamePass(&spdLoop);
    }
    speed = 1;
}

void gamePassLow(benchmark::State& state) { gamePassIn(state, false); }
void gamePassHigh(benchmark::State& state) { gamePassIn(state, true); }

void invertDisplay() {
    for (int x = 0; x < DISP_W; x++)
        for (int y = 0; y < DISP_H; y++) DISP[x][y] ^= 1;
}

void presentedFrameHigh(benchmark::State& state, int passes, bool changing) {
    startOnce();
    schip = 1;
    speed = passes;
    int spdLoop = 0;
    long long before = host::retraces();
    long long frame = 0;
    for (auto _ : state) {
        if (changing && (frame++ & 1)) invertDisplay();
        for (int i = 0; i < passes; i++) gamePass(&spdLoop);
    }
    if (host::retraces() - before != (long long)state.iterations()) state.SkipWithError("not one frame per frame's passes");
    speed = 1;
}

void presentedFrameSpeed1High(benchmark::State& state) { presentedFrameHigh(state, 1, false); }
void presentedFrameSpeed5High(benchmark::State& state) { presentedFrameHigh(state, 5, false); }
void presentedFrameSpeed1HighChanging(benchmark::State& state) { presentedFrameHigh(state, 1, true); }
void presentedFrameSpeed5HighChanging(benchmark::State& state) { presentedFrameHigh(state, 5, true); }

}  // namespace

PC_BENCHMARK(gamePassLow)->Unit(benchmark::kMicrosecond);
PC_BENCHMARK(gamePassHigh)->Unit(benchmark::kMicrosecond);
PC_BENCHMARK(presentedFrameSpeed1High)->Unit(benchmark::kMicrosecond);
PC_BENCHMARK(presentedFrameSpeed5High)->Unit(benchmark::kMicrosecond);
PC_BENCHMARK(presentedFrameSpeed1HighChanging)->Unit(benchmark::kMicrosecond);
PC_BENCHMARK(presentedFrameSpeed5HighChanging)->Unit(benchmark::kMicrosecond);
