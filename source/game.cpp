// The game pass: one instruction, one drawing of the frame, and every
// speed-th pass the frame presented.
#include <time.h>

#include <grrlib.h>
#include <wiiuse/wpad.h>

#include "cpu.h"
#include "input.h"
#include "screen.h"
#include "shell.h"

// A pointer coordinate as a whole number, truncated toward zero. Positions
// far beyond any the remote reports are held at a bound.
static int pointerCoordinate(f32 v) {
    if (!(v == v)) return 0;
    if (v > 100000.0f) return 100000;
    if (v < -100000.0f) return -100000;
    return (int)v;
}

void gamePass(int* spdLoop) {
    WPAD_ScanPads();
    ir_t ir;
    WPAD_IR(WPAD_CHAN_0, &ir);
    wmX = pointerCoordinate(ir.sx);
    wmY = pointerCoordinate(ir.sy);

    backgroundFill();

    if (WPAD_ButtonsDown(WPAD_CHAN_0) & WPAD_BUTTON_HOME) scrNum = SCREEN_MENU;

    u32 opcode = fetchOpcode();
    checkKeys();
    cpuExecute(opcode);

    overlay();

    *spdLoop += 1;
    if (*spdLoop >= speed) {
        frameCt += 1;
        if (time(NULL) > lastFrameTime) {
            lastFrameTime = time(NULL);
            fps = frameCt;
            frameCt = 0;
        }
        GRRLIB_Render();
        *spdLoop = 0;
    }
}

