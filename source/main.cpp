// pointchip: start-up, the main loop and the game pass.
#include <stdlib.h>
#include <time.h>

#include <fat.h>
#include <gccore.h>
#include <grrlib.h>
#include <wiiuse/wpad.h>

#include "cpu.h"
#include "input.h"
#include "library.h"
#include "machine.h"
#include "menus.h"
#include "screen.h"
#include "shell.h"

int scrNum = SCREEN_MENU;
wbool running = 0;
int speed = 1;
int frameCt = 0;
int fps = 0;
int lastFrameTime = 0;
void* cmfb = 0;
u8* imgFont = 0;

// A pointer coordinate as a whole number, truncated toward zero. Positions
// far beyond any the remote reports are held at a bound.
static int pointerCoordinate(f32 v) {
    if (!(v == v)) return 0;
    if (v > 100000.0f) return 100000;
    if (v < -100000.0f) return -100000;
    return (int)v;
}

static void startUp() {
    VIDEO_Init();
    WPAD_Init();
    WPAD_SetDataFormat(WPAD_CHAN_0, WPAD_FMT_BTNS_ACC_IR);
    GRRLIB_InitVideo();
    GRRLIB_Start();
    cmfb = MEM_K0_TO_K1(SYS_AllocateFramebuffer(rmode));
    fatInitDefault();
    imgFont = GRRLIB_LoadTexture(GRRLIB_font1);

    scanFolder("/CHIP8", gameList, &gameCount);
    scanFolder("/SCHIP", sGameList, &sGameCount);
    if (gameCount > 0) gameNum = 0;

    resetEmu();
    running = 1;
    lastFrameTime = time(NULL);
    // Seeded once: CXNN draws successive values of one sequence.
    srand(time(NULL));
}

// One pass of the game screen: one instruction, one drawing of the frame,
// and every speed-th pass the frame presented.
static void gamePass(int* spdLoop) {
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

int main() {
    startUp();
    int spdLoop = 0;

    while (1) {
        if (!running) exit(0);
        switch (scrNum) {
        case SCREEN_GAME:
            while (scrNum == SCREEN_GAME) gamePass(&spdLoop);
            break;
        case SCREEN_MENU:
            mainMenu();
            break;
        case SCREEN_KEYMAP:
            keyMapMenu();
            break;
        }
    }
}
