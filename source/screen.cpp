/*
 * Paints the game frame in layers, where later drawing covers earlier. backgroundFill has to come
 * first because it wipes everything; overlay then adds the counter, the pointer and the display.
 * Dark display pixels are painted too, so the display hides the pointer wherever they overlap.
 */
#include "screen.h"

#include <grrlib.h>

#include "input.h"
#include "machine.h"
#include "shell.h"

#define DISP_X 60
#define DISP_Y 60

void backgroundFill() {
    GRRLIB_FillScreen(0xFFFFFFFF);
}

static void drawCounter() {
    GRRLIB_Printf(100, 440, imgFont, 0xFF000000, 1, "%i FPS", fps);
}

static void drawPointer() {
    GRRLIB_Line(wmX - 10, wmY, wmX - 3, wmY, 0xFF000000);
    GRRLIB_Line(wmX + 10, wmY, wmX + 3, wmY, 0xFF000000);
    GRRLIB_Line(wmX, wmY - 10, wmX, wmY - 3, 0xFF000000);
    GRRLIB_Line(wmX, wmY + 10, wmX, wmY + 3, 0xFF000000);
    GRRLIB_Plot(wmX, wmY, 0xFFDD3333);
}

static void drawDisplay() {
    if (!schip) {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 64; x++)
                GRRLIB_Rectangle(DISP_X + x * SCR_SIZE, DISP_Y + y * SCR_SIZE, SCR_SIZE, SCR_SIZE,
                                 DISP[x][y] ? 0xFFFF4444 : 0xFF000000, 1);
    } else {
        // Squares of 4 pixels instead of 8 let 128 by 64 fill the same 512 by 256 area.
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 128; x++)
                GRRLIB_Rectangle(DISP_X + (x * SCR_SIZE) / 2, DISP_Y + (y * SCR_SIZE) / 2, SCR_SIZE / 2,
                                 SCR_SIZE / 2, DISP[x][y] ? 0xFFFF4444 : 0xFF000000, 1);
    }
}

void overlay() {
    drawCounter();
    drawPointer();
    drawDisplay();
}
