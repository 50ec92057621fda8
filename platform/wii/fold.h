// The other controllers a player may hold, folded into the first Wii
// Remote's buttons: a Classic Controller (or a Wii U Pro Controller, which
// reports as one) or a Nunchuk on the remote, and a GameCube controller in
// port 1. The drivers' readings in, the remote's buttons out, in the
// drivers' own values for the buttons (the console's headers', and in the
// host's tests those of their model in tests/bridges/console_model/), so
// that the same folding runs on the console (controllers.cpp) and in the
// host's tests.
#ifndef POINTCHIP_WII_FOLD_H
#define POINTCHIP_WII_FOLD_H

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
    unsigned held, down;
    FoldExpansion expansion;
    unsigned stickHolds, gamecubeStickHolds;
};

// Folds a scan in: the remote's buttons and those the other controllers
// stand for are held together, and a button is newly pressed when none of
// them held it at the scan before and one does now (so two controllers
// pressing it give one press, and one letting go while another holds it
// keeps it held).
void foldScan(Fold& fold, const FoldInput& in);

#endif
