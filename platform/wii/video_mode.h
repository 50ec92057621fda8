// The video mode the drawing kit works in, chosen after GRRLIB's start.
#ifndef POINTCHIP_WII_VIDEO_MODE_H
#define POINTCHIP_WII_VIDEO_MODE_H

// After GRRLIB_Init: its video mode, or on a 50 Hz PAL television the one
// that shows the whole frame.
void videoModeStart();

#endif
