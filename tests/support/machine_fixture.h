// The machine for in-process tests of the interpreter.
#ifndef POINTCHIP_TESTS_MACHINE_FIXTURE_H
#define POINTCHIP_TESTS_MACHINE_FIXTURE_H

#include <string.h>

#include "cpu.h"
#include "library.h"
#include "machine.h"

// The machine as a reset with no game leaves it, timers at 0, no key held.
inline void resetMachine() {
    gameNum = -1;
    resetEmu();
    delayTimer = 0;
    soundTimer = 0;
    memset(KEYPAD, 0, sizeof KEYPAD);
}

// One game pass of the interpreter: fetch at pCounter, execute, timer step.
inline void pass() {
    u32 opcode = fetchOpcode();
    cpuExecute(opcode);
}

#endif
