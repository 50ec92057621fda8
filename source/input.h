// Pointer and on-screen keypad input, and the key map of the buttons.
#ifndef POINTCHIP_INPUT_H
#define POINTCHIP_INPUT_H

#include "types.h"

#define NO_KEY 17  // the pointer is over no keypad square

extern int wmX, wmY;  // pointer position in frame coordinates

extern u8 KEYMAP_UP;
extern u8 KEYMAP_DOWN;
extern u8 KEYMAP_LEFT;
extern u8 KEYMAP_RIGHT;
extern u8 KEYMAP_1;
extern u8 KEYMAP_2;
extern u8 KEYMAP_PLUS;
extern u8 KEYMAP_MINUS;

// Keypad grid index to machine key; other values are returned unchanged.
unsigned char realToPad(unsigned char real);
// Draws the keypad; the machine key under the pointer, or NO_KEY.
unsigned int drawPad();
// The input step: polls (a HOME new there opens the main menu after the
// pass), draws the keypad and rebuilds KEYPAD.
void checkKeys();

#endif
