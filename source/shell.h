// The application shell: screens, speed, frame counting.
#ifndef POINTCHIP_SHELL_H
#define POINTCHIP_SHELL_H

#include "types.h"

#define SCREEN_GAME 0
#define SCREEN_MENU 1
#define SCREEN_KEYMAP 2

extern int scrNum;          // the screen shown: game, main menu or key mapping
extern wbool running;       // cleared to end the program
extern int speed;           // game passes per presented frame, 1 to 5
extern int frameCt;         // frames presented since the last update of fps
extern int fps;             // frames presented in the last counted second
extern int lastFrameTime;   // second of the last update of fps
extern void* cmfb[2];       // the text screens' two frame buffers, shown in turn
extern u8* imgFont;         // font texture of the game screen

// Start-up, in its fixed order, up to the first screen.
void startUp();
// One pass of the game screen; spdLoop counts the passes since the last
// presented frame.
void gamePass(int* spdLoop);

#endif
