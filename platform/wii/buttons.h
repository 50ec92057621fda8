// The console's power and reset buttons, and the remote's power button.
#ifndef POINTCHIP_WII_BUTTONS_H
#define POINTCHIP_WII_BUTTONS_H

// Their callbacks, from start-up on (after the remote's driver has started).
void buttonsStart();

#endif
