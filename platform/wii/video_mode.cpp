// The video mode. GRRLIB_Init takes the console's preferred mode, except on
// a 50 Hz PAL television, where it takes a mode of 528 lines (TVPal528IntDf)
// and its drawing frame becomes 640 by 528: the 480 lines the system draws
// would sit at the top, 48 lines of whatever lies below the frame under
// them, and the picture would be squashed to 480 of the television's 576
// lines. Here the PAL 50 Hz mode is the one that draws a 640 by 480 frame
// and scales it to all 576 lines as it is copied out (TVPal576IntDfScale):
// the whole frame, centred, in the same shape as on a 60 Hz television.
// GRRLIB's set-up that depends on the mode is made again for it. The picture
// is black while the frame buffers are replaced and the video interface set
// up anew, and stays black until the first frame is shown, as in the other
// modes: nothing of what lay in memory is ever shown.
#include <grrlib.h>
#include <malloc.h>
#include <stdlib.h>

#include "video_mode.h"

namespace {

GXRModeObj pal576;

}  // namespace

void videoModeStart() {
    if (!rmode || rmode->viTVMode != TVPal528IntDf.viTVMode || rmode->efbHeight != 480 + 48) return;
    VIDEO_SetBlack(true);
    VIDEO_Flush();
    VIDEO_WaitVSync();

    pal576 = TVPal576IntDfScale;
    // GRRLIB's width for the television's shape (4:3 or 16:9), centred.
    pal576.viWidth = rmode->viWidth;
    pal576.viXOrigin = (VI_MAX_WIDTH_PAL - pal576.viWidth) / 2;
    rmode = &pal576;
    VIDEO_Configure(rmode);

    // Frame buffers of 576 lines, black.
    for (int i = 0; i < 2; i++) {
        free(MEM_K1_TO_K0(xfb[i]));
        xfb[i] = MEM_K0_TO_K1(SYS_AllocateFramebuffer(rmode));
        VIDEO_ClearFrameBuffer(rmode, xfb[i], COLOR_BLACK);
    }
    VIDEO_SetNextFramebuffer(xfb[fb]);
    VIDEO_Flush();

    // The copy from the 640 by 480 drawing frame to the 576 lines.
    f32 yscale = GX_GetYScaleFactor(rmode->efbHeight, rmode->xfbHeight);
    u32 lines = GX_SetDispCopyYScale(yscale);
    GX_SetDispCopySrc(0, 0, rmode->fbWidth, rmode->efbHeight);
    GX_SetDispCopyDst(rmode->fbWidth, lines);
    GX_SetCopyFilter(rmode->aa, rmode->sample_pattern, GX_TRUE, rmode->vfilter);
    GX_SetFieldMode(rmode->field_rendering, rmode->viHeight == 2 * rmode->xfbHeight ? GX_ENABLE : GX_DISABLE);

    // The drawing frame.
    Mtx44 projection;
    guOrtho(projection, 0, rmode->efbHeight, 0, rmode->fbWidth, 0, 1000);
    GX_LoadProjectionMtx(projection, GX_ORTHOGRAPHIC);
    GX_SetViewport(0, 0, rmode->fbWidth, rmode->efbHeight, 0, 1);
    GRRLIB_ClipReset();
    VIDEO_WaitVSync();
    // Shown again from the next frame's flush on.
    VIDEO_SetBlack(false);
}
