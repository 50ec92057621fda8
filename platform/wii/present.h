// A frame of the drawing kit presented.
#ifndef POINTCHIP_WII_PRESENT_H
#define POINTCHIP_WII_PRESENT_H

// What the graphics processor drew is copied out into the frame buffer that
// is not on screen, which is shown from the next retrace on once the copy
// is done; then the retrace is waited for.
void presentFrame();

#endif
