#include "menus.h"

#include <stdio.h>

#include <gccore.h>
#include <grrlib.h>
#include <wiiuse/wpad.h>

#include "input.h"
#include "library.h"
#include "machine.h"
#include "shell.h"

// A text frame is written into the text frame buffer that is not on
// screen, and shown from the next retrace on; the next one is written into
// the other buffer, which has then left the screen. The television never
// scans a frame half written.
static int textBuffer = 0;  // the buffer the next text frame is written into

// Wipes the text frame and puts the cursor at its top.
static void startTextFrame() {
    CON_Init(cmfb[textBuffer], 20, 20, rmode->fbWidth, rmode->xfbHeight, rmode->fbWidth * 2);
}

static void showTextFrame() {
    VIDEO_SetNextFramebuffer(cmfb[textBuffer]);
    VIDEO_Flush();
    VIDEO_WaitVSync();
    textBuffer ^= 1;
}

// The selected game's name as the menu shows it: control characters
// (below 0x20, and 0x7F) would act on the text console, moving its cursor
// or starting escape sequences, so each is shown as '?'.
static const char* selectedName() {
    static char shownName[NAME_SIZE];
    if (gameNum < 0) return "";
    const char* name = sGame ? sGameList[gameNum] : gameList[gameNum];
    int i = 0;
    for (; i < NAME_SIZE - 1 && name[i] != 0; i++) {
        unsigned char c = (unsigned char)name[i];
        shownName[i] = (c < 0x20 || c == 0x7F) ? '?' : name[i];
    }
    shownName[i] = 0;
    return shownName;
}

// The start of a menu's frame: the text wiped, the title printed, the
// remote polled and the cursor moved by Up and Down, within lines 0 to
// `last`. The buttons newly pressed at the poll.
static u32 startMenuFrame(const char* title, int& menuSel, int last) {
    startTextFrame();
    printf("%s", title);
    WPAD_ScanPads();
    u32 down = WPAD_ButtonsDown(WPAD_CHAN_0);
    if ((down & WPAD_BUTTON_UP) && menuSel > 0) menuSel -= 1;
    if (down & WPAD_BUTTON_DOWN) menuSel += 1;
    if (menuSel > last) menuSel = last;
    return down;
}

static void printLine(int line, int menuSel, const char* text) {
    printf(line == menuSel ? "\n -> %s" : "\n    %s", text);
}

void mainMenu() {
    int menuSel = 0;
    while (scrNum == SCREEN_MENU) {
        u32 down = startMenuFrame("\n\n\n       -- Menu --", menuSel, 4);
        if (down & WPAD_BUTTON_HOME) scrNum = SCREEN_GAME;

        for (int line = 0; line <= 4; line++) {
            bool selected = line == menuSel;
            switch (line) {
            case 0:
                printf(selected ? "\n -> Load Game <- '%s/%s' -> " : "\n    Load Game <- '%s/%s' -> ",
                       sGame ? "SCHIP" : "CHIP8", selectedName());
                if (!selected) break;
                if (down & WPAD_BUTTON_LEFT) prevGame();
                if (down & WPAD_BUTTON_RIGHT) nextGame();
                if ((down & WPAD_BUTTON_A) && gameNum >= 0) {
                    resetEmu();
                    scrNum = SCREEN_GAME;
                }
                break;
            case 1:
                printf(selected ? "\n -> Speed: %ix" : "\n    Speed: %ix", speed);
                if (!selected) break;
                if ((down & WPAD_BUTTON_LEFT) && speed > 1) speed -= 1;
                if ((down & WPAD_BUTTON_RIGHT) && speed <= 4) speed += 1;
                break;
            case 2:
                printLine(line, menuSel, "Map Buttons");
                if (selected && (down & WPAD_BUTTON_A)) scrNum = SCREEN_KEYMAP;
                break;
            case 3:
                printLine(line, menuSel, "Return to Game");
                if (selected && (down & WPAD_BUTTON_A)) scrNum = SCREEN_GAME;
                break;
            case 4:
                printLine(line, menuSel, "Quit");
                if (selected && (down & WPAD_BUTTON_A)) {
                    running = 0;
                    scrNum = SCREEN_GAME;
                }
                break;
            }
        }
        showTextFrame();
    }
}

void keyMapMenu() {
    static const char* const NAMES[8] = {"UP", "DOWN", "LEFT", "RIGHT", "1", "2", "PLUS", "MINUS"};
    u8* const entries[8] = {&KEYMAP_UP, &KEYMAP_DOWN, &KEYMAP_LEFT, &KEYMAP_RIGHT,
                            &KEYMAP_1,  &KEYMAP_2,    &KEYMAP_PLUS, &KEYMAP_MINUS};
    int menuSel = 0;
    while (scrNum == SCREEN_KEYMAP) {
        u32 down = startMenuFrame("\n\n\n      -- Map Buttons --", menuSel, 8);

        for (int line = 0; line <= 8; line++) {
            bool selected = line == menuSel;
            if (line == 8) {
                printLine(line, menuSel, "Back");
                if (selected && (down & WPAD_BUTTON_A)) scrNum = SCREEN_MENU;
                break;
            }
            u8* entry = entries[line];
            printf(selected ? "\n -> %s: %X" : "\n    %s: %X", NAMES[line], (unsigned)*entry);
            if (!selected) continue;
            if ((down & WPAD_BUTTON_LEFT) && *entry != 0) *entry -= 1;
            if ((down & WPAD_BUTTON_RIGHT) && *entry <= 14) *entry += 1;
        }
        showTextFrame();
    }
}
