/*
 * Reads a 4 by 4 board through a pixel callback and searches for its solution by brute force.
 * Cells are numbered row by row, so cell / 4 is the row and cell % 4 the column throughout, and
 * bit c of a flip mask stands for cell c.
 */
#include "lights_puzzle.h"

#include <algorithm>
#include <bit>

LightsShown readLights(const LitPixel& lit) {
    LightsShown l;
    l.boxes = true;
    for (int c = 0; c < 16; c++) {
        int x = 16 * (c % 4), y = 8 * (c / 4);
        l.on[c] = lit(x + 2, y + 2);
        l.boxes = l.boxes && lit(x, y) && lit(x + 13, y + 6);
        // The first mismatch stores its cell; a second or later one stores 16, which no cell has.
        if (lit(x + 6, y + 3) != l.on[c]) l.cursor = l.cursor < 0 ? c : 16;
    }
    if (l.cursor == 16) l.cursor = -1;  // more than one: no cursor
    return l;
}

void flipCell(bool on[16], int cell) {
    int row = cell / 4, column = cell % 4;
    on[cell] ^= 1;
    if (row > 0) on[cell - 4] ^= 1;
    if (row < 3) on[cell + 4] ^= 1;
    if (column > 0) on[cell - 1] ^= 1;
    if (column < 3) on[cell + 1] ^= 1;
}

// Flips undo themselves and their order does not matter, so the mask that makes the pattern from a
// dark board also clears it. A dark board gives 0; among equal counts the lowest mask stays.
int solveLights(const bool on[16]) {
    int best = -1;
    for (int flips = 0; flips < 1 << 16; flips++) {
        bool lights[16] = {};
        for (int c = 0; c < 16; c++)
            if (flips >> c & 1) flipCell(lights, c);
        if (std::equal(lights, lights + 16, on) &&
            (best < 0 || std::popcount((unsigned)flips) < std::popcount((unsigned)best)))
            best = flips;
    }
    return best;
}

// Rows go first, and steps of 4 keep the column: 5 to 10 gives DOWN (9), then RIGHT (10).
std::vector<std::string> cursorSteps(int from, int to) {
    std::vector<std::string> steps;
    for (; from / 4 < to / 4; from += 4) steps.push_back("DOWN");
    for (; from / 4 > to / 4; from -= 4) steps.push_back("UP");
    for (; from % 4 < to % 4; from++) steps.push_back("RIGHT");
    for (; from % 4 > to % 4; from--) steps.push_back("LEFT");
    return steps;
}

std::vector<int> glyphRows(const LitPixel& lit, int x, int y) {
    std::vector<int> rows;
    for (int r = 0; r < 5; r++) {
        int row = 0;
        for (int c = 0; c < 4; c++)
            if (lit(x + c, y + r)) row |= 0x80 >> c;
        rows.push_back(row);
    }
    return rows;
}

const std::vector<int> DIGIT_ROWS[10] = {
    {0xF0, 0x90, 0x90, 0x90, 0xF0}, {0x20, 0x60, 0x20, 0x20, 0x70}, {0xF0, 0x10, 0xF0, 0x80, 0xF0},
    {0xF0, 0x10, 0xF0, 0x10, 0xF0}, {0x90, 0x90, 0xF0, 0x10, 0x10}, {0xF0, 0x80, 0xF0, 0x10, 0xF0},
    {0xF0, 0x80, 0xF0, 0x90, 0xF0}, {0xF0, 0x10, 0x20, 0x40, 0x40}, {0xF0, 0x90, 0xF0, 0x90, 0xF0},
    {0xF0, 0x90, 0xF0, 0x10, 0xF0},
};

bool solvedShown(const LitPixel& lit, int flips) {
    // The F of "FLIPS" (5 pixels wide: its fifth column read apart), then
    // the count.
    std::vector<int> f = glyphRows(lit, 17, 8);
    f[0] |= lit(21, 8) ? 0x08 : 0;
    // The range is tested before flips indexes the ten digits.
    return f == std::vector<int>{0xF8, 0x80, 0xF0, 0x80, 0x80} && flips >= 0 && flips < 10 &&
           glyphRows(lit, 28, 18) == DIGIT_ROWS[flips];
}
