// A stand-in for the Wii Remote driver's power button and shutdown.
#ifndef POINTCHIP_TESTS_WII_BRIDGE_WPAD_H
#define POINTCHIP_TESTS_WII_BRIDGE_WPAD_H

#include <gccore.h>

extern "C" {
typedef void (*WPADShutdownCallback)(s32 chan);
void WPAD_SetPowerButtonCallback(WPADShutdownCallback cb);
void WPAD_Shutdown(void);
}

#endif
