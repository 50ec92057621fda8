// The frame presented, as GRRLIB_Render does it, but with the copy finished
// before its frame buffer is set to be shown: GRRLIB_Render sets it right
// after sending the copy, so that a retrace while the copy is still being
// written would show the frame half copied. The graphics processor runs the
// commands sent to it in order, and signals the draw done sent after the
// copy only once the copy is in memory.
#include <grrlib.h>

#include "present.h"

void presentFrame() {
    // The drawing done; the texture cache emptied for the next frame's.
    GX_DrawDone();
    GX_InvalidateTexAll();
    fb ^= 1;
    GX_SetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GX_SetColorUpdate(GX_TRUE);
    GX_CopyDisp(xfb[fb], GX_TRUE);
    // The copy done.
    GX_DrawDone();
    VIDEO_SetNextFramebuffer(xfb[fb]);
    VIDEO_Flush();
    VIDEO_WaitVSync();
}
