// The console's power and reset buttons, and the remote's power button.
#ifndef POINTCHIP_WII_BUTTONS_H
#define POINTCHIP_WII_BUTTONS_H

// Their callbacks, set before anything of start-up that can take long: from
// here on a press is noted.
void buttonsStart();

#endif
