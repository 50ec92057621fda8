/*
 * Turns one scan of the remote, its extension and a GameCube controller into a single set of
 * remote buttons, held and newly pressed. Buttons pass through lookup tables, and sticks become
 * D-pad directions by thresholds that depend on the previous scan. The caller's Fold carries that
 * memory, so the same one must be passed for successive scans.
 */
#include "fold.h"

#include <gccore.h>
#include <wiiuse/wpad.h>

namespace {

struct Pair {
    unsigned from, to;
};

const Pair CLASSIC[] = {
    {WPAD_CLASSIC_BUTTON_UP, WPAD_BUTTON_UP},       {WPAD_CLASSIC_BUTTON_DOWN, WPAD_BUTTON_DOWN},
    {WPAD_CLASSIC_BUTTON_LEFT, WPAD_BUTTON_LEFT},   {WPAD_CLASSIC_BUTTON_RIGHT, WPAD_BUTTON_RIGHT},
    {WPAD_CLASSIC_BUTTON_A, WPAD_BUTTON_A},         {WPAD_CLASSIC_BUTTON_B, WPAD_BUTTON_B},
    {WPAD_CLASSIC_BUTTON_X, WPAD_BUTTON_1},         {WPAD_CLASSIC_BUTTON_Y, WPAD_BUTTON_2},
    {WPAD_CLASSIC_BUTTON_PLUS, WPAD_BUTTON_PLUS},   {WPAD_CLASSIC_BUTTON_MINUS, WPAD_BUTTON_MINUS},
    {WPAD_CLASSIC_BUTTON_HOME, WPAD_BUTTON_HOME},
};

const Pair NUNCHUK[] = {{WPAD_NUNCHUK_BUTTON_C, WPAD_BUTTON_1}, {WPAD_NUNCHUK_BUTTON_Z, WPAD_BUTTON_2}};

const Pair GAMECUBE[] = {
    {PAD_BUTTON_UP, WPAD_BUTTON_UP},     {PAD_BUTTON_DOWN, WPAD_BUTTON_DOWN}, {PAD_BUTTON_LEFT, WPAD_BUTTON_LEFT},
    {PAD_BUTTON_RIGHT, WPAD_BUTTON_RIGHT}, {PAD_BUTTON_A, WPAD_BUTTON_A},     {PAD_BUTTON_B, WPAD_BUTTON_B},
    {PAD_BUTTON_X, WPAD_BUTTON_1},       {PAD_BUTTON_Y, WPAD_BUTTON_2},       {PAD_BUTTON_START, WPAD_BUTTON_HOME},
    {PAD_TRIGGER_R, WPAD_BUTTON_PLUS},   {PAD_TRIGGER_L, WPAD_BUTTON_MINUS},
};

template <int N>
unsigned mapped(unsigned held, const Pair (&pairs)[N]) {
    unsigned to = 0;
    for (const Pair& p : pairs)
        if (held & p.from) to |= p.to;
    return to;
}

// Whether a stick is pushed one way: `away` from the centre that way, of
// `reach`; `was` whether it counted as pushed at the scan before. A side
// whose calibration gives it no reach is never pushed.
bool pushed(int away, int reach, bool was) {
    if (reach <= 0 || away <= 0) return false;
    // Tenths keep this in whole numbers: with a reach of 100, a push starts at 70 and lasts down
    // to 50, ending at 49.
    return 10 * away >= (was ? LET_GO_TENTHS : PUSHED_TENTHS) * reach;
}

unsigned directions(const FoldStick& s, unsigned was) {
    int dx = s.x.pos - s.x.centre, dy = s.y.pos - s.y.centre;
    unsigned holds = 0;
    // Each side is measured against its own reach, so an off-centre calibration still works:
    // centre 30 and max 54 give 24, pushed from 17 on.
    if (pushed(dx, s.x.max - s.x.centre, was & WPAD_BUTTON_RIGHT)) holds |= WPAD_BUTTON_RIGHT;
    if (pushed(-dx, s.x.centre - s.x.min, was & WPAD_BUTTON_LEFT)) holds |= WPAD_BUTTON_LEFT;
    if (pushed(dy, s.y.max - s.y.centre, was & WPAD_BUTTON_UP)) holds |= WPAD_BUTTON_UP;
    if (pushed(-dy, s.y.centre - s.y.min, was & WPAD_BUTTON_DOWN)) holds |= WPAD_BUTTON_DOWN;
    return holds;
}

}  // namespace

void foldScan(Fold& fold, const FoldInput& in) {
    // A newly attached stick must reach the higher mark itself, not inherit the old one's hold.
    if (in.expansion != fold.expansion) fold.stickHolds = 0;
    fold.expansion = in.expansion;
    unsigned extra = 0;
    // The Nunchuk's and Classic Controller's button bits overlap, so the expansion must choose the
    // table.
    if (in.expansion == FOLD_CLASSIC) extra = mapped(in.remote, CLASSIC);
    if (in.expansion == FOLD_NUNCHUK) extra = mapped(in.remote, NUNCHUK);
    fold.stickHolds = in.expansion == FOLD_NO_EXPANSION ? 0 : directions(in.stick, fold.stickHolds);
    extra |= fold.stickHolds;

    extra |= mapped(in.gamecubeButtons, GAMECUBE);
    FoldStick stick = {{in.gamecubeX, -GAMECUBE_REACH, 0, GAMECUBE_REACH},
                       {in.gamecubeY, -GAMECUBE_REACH, 0, GAMECUBE_REACH}};
    // Separate memory keeps one stick's hold from lowering the other's threshold.
    fold.gamecubeStickHolds = directions(stick, fold.gamecubeStickHolds);
    extra |= fold.gamecubeStickHolds;

    unsigned held = in.remote | extra;
    // Must come before held is overwritten, since it compares against the previous scan.
    fold.down = held & ~fold.held;
    fold.held = held;
}
