// Wii Remote driver. The host build implements it in platform/host/wpad.cpp.
#ifndef POINTCHIP_WPAD_H
#define POINTCHIP_WPAD_H

#include <gccore.h>

#define WPAD_CHAN_0 0
#define WPAD_FMT_BTNS_ACC_IR 2

#define WPAD_BUTTON_2 0x0001
#define WPAD_BUTTON_1 0x0002
#define WPAD_BUTTON_B 0x0004
#define WPAD_BUTTON_A 0x0008
#define WPAD_BUTTON_MINUS 0x0010
#define WPAD_BUTTON_HOME 0x0080
#define WPAD_BUTTON_LEFT 0x0100
#define WPAD_BUTTON_RIGHT 0x0200
#define WPAD_BUTTON_DOWN 0x0400
#define WPAD_BUTTON_UP 0x0800
#define WPAD_BUTTON_PLUS 0x1000

// Pointer record. sx, sy: the smoothed pointer position in the remote's
// 1024 by 768 pointing frame; 0 before the first sighting, kept while the
// sensor bar is out of view.
typedef struct {
    f32 sx;
    f32 sy;
} ir_t;

#ifdef __cplusplus
extern "C" {
#endif

s32 WPAD_Init(void);
s32 WPAD_SetDataFormat(s32 chan, s32 fmt);
// Takes in every report that arrived since the last scan.
s32 WPAD_ScanPads(void);
// Buttons held after the last scan.
u32 WPAD_ButtonsHeld(int chan);
// Buttons held after the last scan and not held after the scan before it.
u32 WPAD_ButtonsDown(int chan);
void WPAD_IR(int chan, ir_t* ir);

#ifdef __cplusplus
}
#endif

#endif
