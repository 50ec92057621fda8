// Composition of the game screen.
#ifndef POINTCHIP_SCREEN_H
#define POINTCHIP_SCREEN_H

#define SCR_SIZE 8  // screen pixels per display pixel in low resolution

// Paints the whole frame white, at the start of a pass.
void backgroundFill();
// The counter, the crosshair and dot, and the display, after the instruction.
void overlay();

#endif
