// Start-up, in its fixed order, and the globals of the shell.
#include <stdlib.h>
#include <time.h>

#include <fat.h>
#include <gccore.h>
#include <grrlib.h>
#include <wiiuse/wpad.h>

#include "library.h"
#include "machine.h"
#include "shell.h"

int scrNum = SCREEN_MENU;
wbool running = 0;
int speed = 1;
int frameCt = 0;
int fps = 0;
int lastFrameTime = 0;
void* cmfb[2] = {0, 0};
u8* imgFont = 0;

void startUp() {
    VIDEO_Init();
    WPAD_Init();
    WPAD_SetDataFormat(WPAD_CHAN_0, WPAD_FMT_BTNS_ACC_IR);
    GRRLIB_InitVideo();
    GRRLIB_Start();
    // Two, so that a text frame is written into the one not on screen.
    cmfb[0] = MEM_K0_TO_K1(SYS_AllocateFramebuffer(rmode));
    cmfb[1] = MEM_K0_TO_K1(SYS_AllocateFramebuffer(rmode));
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
