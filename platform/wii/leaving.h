// The one way out of the program.
#ifndef POINTCHIP_WII_LEAVING_H
#define POINTCHIP_WII_LEAVING_H

enum Leaving { TO_LOADER, POWER_OFF };

// Said once the drawing kit has started: from here on the way out waits for
// the graphics processor, and a press of the console's buttons is acted on.
void makeLeavingReady();
// Whether the drawing kit has started so.
bool isLeavingReady();
// Whether the way out has been taken.
bool isLeaving();
// Leaves the program: back to the loader, or the console turned off.
[[noreturn]] void leave(Leaving how);

#endif
