// The instruction step over a small program of mixed instructions: a loop
// drawing a sprite, with arithmetic, skips, a call, the random instruction
// and the delay timer.
#include <string.h>

#include <benchmark/benchmark.h>

#include "stats.h"

#include "cpu.h"
#include "machine.h"

namespace {

const u8 MIXED[] = {
    0x00, 0xE0,  // 200 clear
    0xA2, 0x2A,  // 202 I = 22A, the sprite
    0x60, 0x00,  // 204 V0 = 0
    0x61, 0x00,  // 206 V1 = 0
    0xD0, 0x15,  // 208 loop: draw 8x5 at V0, V1
    0x70, 0x05,  // 20A V0 += 5
    0x81, 0x04,  // 20C V1 += V0, VF carry
    0x82, 0x12,  // 20E V2 &= V1
    0x3F, 0x01,  // 210 skip when VF = 1
    0x22, 0x24,  // 212 call 224
    0xC3, 0x0F,  // 214 V3 = random & 0F
    0xF3, 0x15,  // 216 delay = V3
    0x43, 0x00,  // 218 skip when V3 != 0
    0x73, 0x01,  // 21A V3 += 1
    0x83, 0x36,  // 21C V3 >>= 1
    0x12, 0x08,  // 21E jump loop
    0x00, 0x00,  // 220
    0x00, 0x00,  // 222
    0x82, 0x30,  // 224 V2 = V3
    0x00, 0xEE,  // 226 return
    0x00, 0x00,  // 228
    0xF0, 0x90, 0xF0, 0x90, 0xF0,  // 22A sprite
};

void instructionStep(benchmark::State& state) {
    resetEmu();
    memcpy(MEM + PROGRAM_START, MIXED, sizeof MIXED);
    for (auto _ : state) cpuExecute(fetchOpcode());
    benchmark::DoNotOptimize(DISP);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

PC_BENCHMARK(instructionStep);
