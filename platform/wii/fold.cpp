/*
 * Turns one scan of all the controllers into a single set of remote buttons. Tables translate the
 * extension's and the GameCube controller's buttons, and sticks become D-pad directions. foldScan
 * joins these with the remote's own buttons and compares the result with the last scan's to find
 * presses and releases. The Fold passed in carries that memory, so the same one must be used from
 * scan to scan, starting zeroed.
 */
#include "fold.h"

namespace {

struct Pair {
    unsigned from, to;
};

const Pair CLASSIC[] = {
    {CLASSIC_UP, REMOTE_UP},     {CLASSIC_DOWN, REMOTE_DOWN}, {CLASSIC_LEFT, REMOTE_LEFT},
    {CLASSIC_RIGHT, REMOTE_RIGHT}, {CLASSIC_A, REMOTE_A},     {CLASSIC_B, REMOTE_B},
    {CLASSIC_X, REMOTE_1},       {CLASSIC_Y, REMOTE_2},       {CLASSIC_PLUS, REMOTE_PLUS},
    {CLASSIC_MINUS, REMOTE_MINUS}, {CLASSIC_HOME, REMOTE_HOME},
};

const Pair NUNCHUK[] = {{NUNCHUK_C, REMOTE_1}, {NUNCHUK_Z, REMOTE_2}};

const Pair GAMECUBE[] = {
    {GAMECUBE_UP, REMOTE_UP},      {GAMECUBE_DOWN, REMOTE_DOWN}, {GAMECUBE_LEFT, REMOTE_LEFT},
    {GAMECUBE_RIGHT, REMOTE_RIGHT}, {GAMECUBE_A, REMOTE_A},      {GAMECUBE_B, REMOTE_B},
    {GAMECUBE_X, REMOTE_1},        {GAMECUBE_Y, REMOTE_2},       {GAMECUBE_START, REMOTE_HOME},
    {GAMECUBE_R, REMOTE_PLUS},     {GAMECUBE_L, REMOTE_MINUS},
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
    // In tenths to stay in whole numbers: with a reach of 100 a push begins at 70, still holds at
    // 50 and ends at 49.
    return 10 * away >= (was ? LET_GO_TENTHS : PUSHED_TENTHS) * reach;
}

unsigned directions(const FoldStick& s, unsigned was) {
    int dx = s.x.pos - s.x.centre, dy = s.y.pos - s.y.centre;
    unsigned holds = 0;
    if (pushed(dx, s.x.max - s.x.centre, was & REMOTE_RIGHT)) holds |= REMOTE_RIGHT;
    if (pushed(-dx, s.x.centre - s.x.min, was & REMOTE_LEFT)) holds |= REMOTE_LEFT;
    if (pushed(dy, s.y.max - s.y.centre, was & REMOTE_UP)) holds |= REMOTE_UP;
    if (pushed(-dy, s.y.centre - s.y.min, was & REMOTE_DOWN)) holds |= REMOTE_DOWN;
    return holds;
}

}  // namespace

void foldScan(Fold& fold, const FoldInput& in) {
    // A direction held on the old extension's stick must not give the new one the easier let-go
    // mark.
    if (in.expansion != fold.expansion) fold.stickHolds = 0;
    fold.expansion = in.expansion;
    unsigned extra = 0;
    // The extension decides the table because the bits overlap: CLASSIC_UP and NUNCHUK_Z are the
    // same bit.
    if (in.expansion == FOLD_CLASSIC) extra = mapped(in.remote, CLASSIC);
    if (in.expansion == FOLD_NUNCHUK) extra = mapped(in.remote, NUNCHUK);
    fold.stickHolds = in.expansion == FOLD_NO_EXPANSION ? 0 : directions(in.stick, fold.stickHolds);
    extra |= fold.stickHolds;

    extra |= mapped(in.gamecubeButtons, GAMECUBE);
    FoldStick stick = {{in.gamecubeX, -GAMECUBE_REACH, 0, GAMECUBE_REACH},
                       {in.gamecubeY, -GAMECUBE_REACH, 0, GAMECUBE_REACH}};
    fold.gamecubeStickHolds = directions(stick, fold.gamecubeStickHolds);
    extra |= fold.gamecubeStickHolds;

    unsigned held = in.remote | extra;
    // Both edges need the previous held, so it is replaced last.
    fold.down = held & ~fold.held;
    fold.up = fold.held & ~held;
    fold.held = held;
}
