// The other controllers a player may hold, folded into the first Wii
// Remote's buttons: a Classic Controller (or a Wii U Pro Controller, which
// reports as one) or a Nunchuk on the remote, and a GameCube controller in
// port 1. Plain integers in, the remote's buttons out, so that the same
// folding runs on the console (controllers.cpp) and in the host's tests.
#ifndef POINTCHIP_WII_FOLD_H
#define POINTCHIP_WII_FOLD_H

// The first remote's buttons, as its driver reports them.
const unsigned REMOTE_2 = 0x0001;
const unsigned REMOTE_1 = 0x0002;
const unsigned REMOTE_B = 0x0004;
const unsigned REMOTE_A = 0x0008;
const unsigned REMOTE_MINUS = 0x0010;
const unsigned REMOTE_HOME = 0x0080;
const unsigned REMOTE_LEFT = 0x0100;
const unsigned REMOTE_RIGHT = 0x0200;
const unsigned REMOTE_DOWN = 0x0400;
const unsigned REMOTE_UP = 0x0800;
const unsigned REMOTE_PLUS = 0x1000;

// An extension's buttons, which the driver reports in the upper half of the
// remote's: a Classic Controller's, or a Nunchuk's.
const unsigned CLASSIC_UP = 0x0001u << 16;
const unsigned CLASSIC_LEFT = 0x0002u << 16;
const unsigned CLASSIC_ZR = 0x0004u << 16;
const unsigned CLASSIC_X = 0x0008u << 16;
const unsigned CLASSIC_A = 0x0010u << 16;
const unsigned CLASSIC_Y = 0x0020u << 16;
const unsigned CLASSIC_B = 0x0040u << 16;
const unsigned CLASSIC_ZL = 0x0080u << 16;
const unsigned CLASSIC_R = 0x0200u << 16;
const unsigned CLASSIC_PLUS = 0x0400u << 16;
const unsigned CLASSIC_HOME = 0x0800u << 16;
const unsigned CLASSIC_MINUS = 0x1000u << 16;
const unsigned CLASSIC_L = 0x2000u << 16;
const unsigned CLASSIC_DOWN = 0x4000u << 16;
const unsigned CLASSIC_RIGHT = 0x8000u << 16;
const unsigned NUNCHUK_Z = 0x0001u << 16;
const unsigned NUNCHUK_C = 0x0002u << 16;

// A GameCube controller's buttons, as its driver reports them.
const unsigned GAMECUBE_LEFT = 0x0001;
const unsigned GAMECUBE_RIGHT = 0x0002;
const unsigned GAMECUBE_DOWN = 0x0004;
const unsigned GAMECUBE_UP = 0x0008;
const unsigned GAMECUBE_Z = 0x0010;
const unsigned GAMECUBE_R = 0x0020;
const unsigned GAMECUBE_L = 0x0040;
const unsigned GAMECUBE_A = 0x0100;
const unsigned GAMECUBE_B = 0x0200;
const unsigned GAMECUBE_X = 0x0400;
const unsigned GAMECUBE_Y = 0x0800;
const unsigned GAMECUBE_START = 0x1000;

// What is plugged into the remote.
enum FoldExpansion { FOLD_NO_EXPANSION, FOLD_NUNCHUK, FOLD_CLASSIC };

// One axis of a stick: its raw position and the calibration its driver
// reads from the controller (the position at either end and at rest).
struct FoldAxis {
    int pos, min, centre, max;
};

struct FoldStick {
    FoldAxis x, y;  // y grows upwards
};

// How far a GameCube controller's control stick reaches from its centre,
// each way (its driver gives no calibration: it reports the position from
// the centre).
const int GAMECUBE_REACH = 100;

// A stick counts as a direction of the D-pad once pushed that way to 7/10
// of its reach, well past halfway, and lets go only once back within half
// of it, so that a stick held near the mark does not press again and again.
const int PUSHED_TENTHS = 7;
const int LET_GO_TENTHS = 5;

// What the controllers report after one scan of their drivers.
struct FoldInput {
    // The remote's held buttons, an extension's in the upper half.
    unsigned remote;
    // What is plugged into the remote, and its stick: the Nunchuk's, or the
    // Classic Controller's left one.
    FoldExpansion expansion;
    FoldStick stick;
    // The GameCube controller in port 1: its held buttons and its control
    // stick, from the centre (y grows upwards); all 0 without one.
    unsigned gamecubeButtons;
    int gamecubeX, gamecubeY;
};

// The remote's buttons with the others folded in, after the last scan; and
// what the sticks hold, which the next scan's judgement starts from.
struct Fold {
    unsigned held, down, up;
    FoldExpansion expansion;
    unsigned stickHolds, gamecubeStickHolds;
};

// Folds a scan in: the remote's buttons and those the other controllers
// stand for are held together, and a button is newly pressed when none of
// them held it at the scan before and one does now (so two controllers
// pressing it give one press, and one letting go while another holds it
// lets nothing go).
void foldScan(Fold& fold, const FoldInput& in);

#endif
