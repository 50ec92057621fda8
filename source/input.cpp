/*
 * Turns the pointer and the remote's buttons into the sixteen KEYPAD flags, drawing the keypad on
 * the way. gamePass stores the pointer in wmX and wmY before it calls checkKeys, which has drawPad
 * find the square under it and then rewrites KEYPAD. Grid positions run row by row, and PAD_KEYS
 * gives the machine key of each.
 */
#include "input.h"

#include <grrlib.h>
#include <wiiuse/wpad.h>

#include "machine.h"
#include "shell.h"

int wmX = 0, wmY = 0;

u8 KEYMAP_UP = 0x2;
u8 KEYMAP_DOWN = 0x8;
u8 KEYMAP_LEFT = 0x4;
u8 KEYMAP_RIGHT = 0x6;
u8 KEYMAP_1 = 0x5;
u8 KEYMAP_2 = 0x0;
u8 KEYMAP_PLUS = 0xF;
u8 KEYMAP_MINUS = 0xF;

#define PAD_X 500
#define PAD_Y 330
#define PAD_SQUARE 24

static const unsigned char PAD_KEYS[16] = {
    0x1, 0x2, 0x3, 0xC,
    0x4, 0x5, 0x6, 0xD,
    0x7, 0x8, 0x9, 0xE,
    0xA, 0x0, 0xB, 0xF,
};

unsigned char realToPad(unsigned char real) {
    return real < 16 ? PAD_KEYS[real] : real;
}

unsigned int drawPad() {
    // realToPad passes 17 through unchanged, so it matches no key in checkKeys.
    unsigned char retNum = NO_KEY;
    for (int i = 0; i < 16; i++) {
        int x = PAD_X + PAD_SQUARE * (i % 4);
        int y = PAD_Y + PAD_SQUARE * (i / 4);
        // Coloured from KEYPAD as it stood before this poll, since checkKeys rebuilds it after
        // this call.
        u32 color = KEYPAD[realToPad(i)] ? 0xFFFF7777 : 0xFF777777;
        GRRLIB_Rectangle(x, y, PAD_SQUARE, PAD_SQUARE, color, 1);
        // Both edges are excluded: at wmX 524 the pointer is in neither the first nor the second
        // column.
        if (x < wmX && wmX < x + PAD_SQUARE && y < wmY && wmY < y + PAD_SQUARE) {
            GRRLIB_Rectangle(x, y, PAD_SQUARE, PAD_SQUARE, 0xFF000000, 0);
            retNum = i;
        }
    }
    GRRLIB_Printf(500, 338, imgFont, 0xFF000000, 1, " 1  2  3  C");
    GRRLIB_Printf(500, 362, imgFont, 0xFF000000, 1, " 4  5  6  D");
    GRRLIB_Printf(500, 386, imgFont, 0xFF000000, 1, " 7  8  9  E");
    GRRLIB_Printf(500, 410, imgFont, 0xFF000000, 1, " A  0  B  F");
    return realToPad(retNum);
}

void checkKeys() {
    WPAD_ScanPads();
    // A HOME first seen by this poll opens the main menu after the pass, as
    // one seen by the pass's first poll does.
    if (WPAD_ButtonsDown(WPAD_CHAN_0) & WPAD_BUTTON_HOME) scrNum = SCREEN_MENU;

    unsigned int kpNum = drawPad();
    u32 held = WPAD_ButtonsHeld(WPAD_CHAN_0);
    // Writes all sixteen flags, which releases keys no longer held; the buttons below only add to
    // them.
    for (unsigned int i = 0; i < 16; i++) KEYPAD[i] = (i == kpNum && (held & WPAD_BUTTON_A)) ? 1 : 0;

    // The key map holds keys 0x0 to 0xF only: the key-mapping screen keeps it so.
    if (held & WPAD_BUTTON_UP) KEYPAD[KEYMAP_UP] = 1;
    if (held & WPAD_BUTTON_DOWN) KEYPAD[KEYMAP_DOWN] = 1;
    if (held & WPAD_BUTTON_LEFT) KEYPAD[KEYMAP_LEFT] = 1;
    if (held & WPAD_BUTTON_RIGHT) KEYPAD[KEYMAP_RIGHT] = 1;
    if (held & WPAD_BUTTON_1) KEYPAD[KEYMAP_1] = 1;
    if (held & WPAD_BUTTON_2) KEYPAD[KEYMAP_2] = 1;
    if (held & WPAD_BUTTON_MINUS) KEYPAD[KEYMAP_MINUS] = 1;
    if (held & WPAD_BUTTON_PLUS) KEYPAD[KEYMAP_PLUS] = 1;
}
