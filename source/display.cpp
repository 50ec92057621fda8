#include "display.h"

#include <string.h>

#include "machine.h"

void clearDisplay() {
    memset(DISP, 0, sizeof DISP);
}

void scrollDown(u32 n) {
    for (int x = 0; x < DISP_W; x++) {
        // From the bottom up, so that every row is read before it is overwritten.
        for (int y = DISP_H - 1; y >= (int)n; y--) DISP[x][y] = DISP[x][y - n];
        for (int y = 0; y < (int)n; y++) DISP[x][y] = 0;
    }
}

void scrollRight() {
    // Right to left, so that a column is read before it is overwritten: 127 takes 123 first.
    for (int x = DISP_W - 1; x >= 4; x--) memcpy(DISP[x], DISP[x - 4], sizeof DISP[x]);
    for (int x = 0; x < 4; x++) memset(DISP[x], 0, sizeof DISP[x]);
}

void scrollLeft() {
    for (int x = 0; x < DISP_W - 4; x++) memcpy(DISP[x], DISP[x + 4], sizeof DISP[x]);
    for (int x = DISP_W - 4; x < DISP_W; x++) memset(DISP[x], 0, sizeof DISP[x]);
}

// Inverts the pixels of the set bits of one sprite byte, bit 7 leftmost.
static wbool drawByte(u8 bits, u32 vx, u32 y) {
    wbool collision = 0;
    for (u32 k = 0; k < 8; k++) {
        u32 x = vx + k;
        // With vx 124, bits 7 to 4 land on columns 124 to 127; the rest are dropped.
        if (!(bits & (0x80 >> k)) || x >= DISP_W || y >= DISP_H) continue;
        if (DISP[x][y]) collision = 1;
        DISP[x][y] = !DISP[x][y];
    }
    return collision;
}

wbool drawSprite(u32 vx, u32 vy, u32 rows) {
    wbool collision = 0;
    for (u32 j = 0; j < rows; j++) collision |= drawByte(MEM[(I + j) % MEM_SIZE], vx, vy + j);
    return collision;
}

wbool drawSprite16(u32 vx, u32 vy) {
    wbool collision = 0;
    for (u32 j = 0; j < 16; j++) {
        collision |= drawByte(MEM[(I + 2 * j) % MEM_SIZE], vx, vy + j);
        collision |= drawByte(MEM[(I + 2 * j + 1) % MEM_SIZE], vx + 8, vy + j);
    }
    return collision;
}
