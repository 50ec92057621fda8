// The interpreted machine: its state, reset and program loading.
#ifndef POINTCHIP_MACHINE_H
#define POINTCHIP_MACHINE_H

#include "types.h"

#define MEM_SIZE 4096
#define PROGRAM_START 0x200
#define PROGRAM_SIZE (MEM_SIZE - PROGRAM_START)  // 3584 bytes
#define DISP_W 128
#define DISP_H 64

extern u8 MEM[MEM_SIZE];
extern u8 V[16];
extern u8 stackPtr;
extern u32 pCounter;
extern u32 stack[16];
extern u32 I;
extern u8 delayTimer;
extern u8 soundTimer;
extern wbool DISP[DISP_W][DISP_H];  // column first: DISP[x][y]
extern wbool KEYPAD[16];
extern wbool schip;  // high resolution

extern const u8 FONT[80];
extern const u8 SFONT[160];

// Puts the machine into its starting state and loads the selected game.
void resetEmu();
// Copies the selected game's image into MEM from 0x200: 0, or -1 on failure.
int loadGame();

#endif
