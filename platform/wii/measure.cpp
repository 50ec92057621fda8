#include "measure.h"

#ifdef POINTCHIP_MEASURE

#include <gccore.h>
#include <ogc/lwp_watchdog.h>
#include <stdio.h>

namespace {

const int FRAMES = 4096;
// Per frame: passes done, drawing sent, wait begun, wait ended.
u32 times[FRAMES][4];
int measured = 0;

bool gameFrame = false, lastWasGame = false;
u64 woken = 0, presenting = 0, sent = 0, waitBegan = 0;

u32 since(u64 start, u64 end) {
    return (u32)ticks_to_microsecs(diff_ticks(start, end));
}

}  // namespace

void measurePresentBegins() {
    presenting = gettime();
    gameFrame = true;
}

void measureSent() {
    sent = gettime();
}

void measureWaitBegins() {
    waitBegan = gettime();
}

void measureWaitEnds() {
    u64 now = gettime();
    // Only a game frame after a game frame: the one before it ended its
    // wait when this one's passes began.
    if (gameFrame && lastWasGame && woken != 0) {
        u32* t = times[measured++ % FRAMES];
        t[0] = since(woken, presenting);
        t[1] = since(woken, sent);
        t[2] = since(woken, waitBegan);
        t[3] = since(woken, now);
    }
    lastWasGame = gameFrame;
    gameFrame = false;
    woken = now;
}

void measureSave() {
    FILE* f = fopen("/headroom.txt", "w");
    if (!f) return;
    int first = measured > FRAMES ? measured - FRAMES : 0;
    for (int i = first; i < measured; i++) {
        const u32* t = times[i % FRAMES];
        fprintf(f, "%u %u %u %u\n", (unsigned)t[0], (unsigned)t[1], (unsigned)t[2], (unsigned)t[3]);
    }
    fclose(f);
}

#endif
