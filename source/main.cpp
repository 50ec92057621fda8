// pointchip: the entry point and the main loop, which runs the screen
// shown until the program is told to end.
#include <stdlib.h>

#include "menus.h"
#include "shell.h"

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
