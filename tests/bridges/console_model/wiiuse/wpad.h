// A stand-in for the Wii Remote driver: the power button and shutdown, the
// first remote's buttons with its extension's record, its connection and its
// report format, as much of them as the console's bridges use (buttons.cpp,
// leaving.cpp, controllers.cpp, fold.cpp, report_format.cpp). What the
// system itself uses of the driver, the remote's buttons among it, is the
// host's driver's (platform/host/include/wiiuse/wpad.h), which this takes in;
// the rest is the console's driver's as the bridges rely on it.
#ifndef POINTCHIP_TESTS_CONSOLE_MODEL_WPAD_H
#define POINTCHIP_TESTS_CONSOLE_MODEL_WPAD_H

#include <gccore.h>

// Named from the project's root, which the models' build has on its include path.
#include "platform/host/include/wiiuse/wpad.h"

#define WPAD_CHAN_1 1
#define WPAD_ERR_NONE 0
#define WPAD_ERR_NO_CONTROLLER -1
#define WPAD_ERR_NOT_READY -2
#define WPAD_ERR_BADVALUE -8
#define WPAD_FMT_BTNS 0
#define WPAD_FMT_BTNS_ACC 1
#define WPAD_NUNCHUK_BUTTON_Z (0x0001 << 16)
#define WPAD_NUNCHUK_BUTTON_C (0x0002 << 16)
#define WPAD_CLASSIC_BUTTON_UP (0x0001u << 16)
#define WPAD_CLASSIC_BUTTON_LEFT (0x0002u << 16)
#define WPAD_CLASSIC_BUTTON_ZR (0x0004u << 16)
#define WPAD_CLASSIC_BUTTON_X (0x0008u << 16)
#define WPAD_CLASSIC_BUTTON_A (0x0010u << 16)
#define WPAD_CLASSIC_BUTTON_Y (0x0020u << 16)
#define WPAD_CLASSIC_BUTTON_B (0x0040u << 16)
#define WPAD_CLASSIC_BUTTON_ZL (0x0080u << 16)
#define WPAD_CLASSIC_BUTTON_FULL_R (0x0200u << 16)
#define WPAD_CLASSIC_BUTTON_PLUS (0x0400u << 16)
#define WPAD_CLASSIC_BUTTON_HOME (0x0800u << 16)
#define WPAD_CLASSIC_BUTTON_MINUS (0x1000u << 16)
#define WPAD_CLASSIC_BUTTON_FULL_L (0x2000u << 16)
#define WPAD_CLASSIC_BUTTON_DOWN (0x4000u << 16)
#define WPAD_CLASSIC_BUTTON_RIGHT (0x8000u << 16)
#define WPAD_DATA_BUTTONS 0x01
#define WPAD_DATA_EXPANSION 0x04
#define EXP_NUNCHUK 1
#define EXP_CLASSIC 2
enum { WPAD_EXP_NONE = 0, WPAD_EXP_NUNCHUK, WPAD_EXP_CLASSIC };

typedef unsigned char ubyte;
struct vec2b_t {
    ubyte x, y;
};
typedef struct joystick_t {
    struct vec2b_t max, min, center, pos;
} joystick_t;
struct nunchuk_t {
    joystick_t js;
};
struct classic_ctrl_t {
    joystick_t ljs, rjs;
};
typedef struct expansion_t {
    int type;
    union {
        struct nunchuk_t nunchuk;
        struct classic_ctrl_t classic;
    };
} expansion_t;
typedef struct _wpad_data {
    u32 data_present;
    u32 btns_h;
    struct expansion_t exp;
} WPADData;

extern "C" {
typedef void (*WPADShutdownCallback)(s32 chan);
void WPAD_SetPowerButtonCallback(WPADShutdownCallback cb);
void WPAD_Shutdown(void);
WPADData* WPAD_Data(int chan);
s32 WPAD_Probe(s32 chan, u32* type);
}

#endif
