// Lights, the demo card's puzzle, read from the display it shows and solved,
// for the tests that play it on the host and on the console.
#ifndef POINTCHIP_TESTS_LIGHTS_PUZZLE_H
#define POINTCHIP_TESTS_LIGHTS_PUZZLE_H

#include <functional>
#include <string>
#include <vector>

// Whether the low-resolution display pixel (x, y) is lit.
using LitPixel = std::function<bool(int x, int y)>;

// The 4 by 4 lights: boxes 16 pixels apart across and 8 down from the top
// left, a light on while its box's inside is filled; the cursor a small
// block in the middle of one box, the other way round from its light.
struct LightsShown {
    bool on[16] = {};
    int cursor = -1;     // the cell the cursor is on; -1 where none is
    bool boxes = false;  // every box drawn
};
LightsShown readLights(const LitPixel& lit);

// Flips a cell and its neighbours above, below, left and right.
void flipCell(bool on[16], int cell);

// The fewest cells whose flips put every light out, as a mask of cells;
// -1 when no flips do.
int solveLights(const bool on[16]);

// The buttons that take the cursor from cell `from` to cell `to`: "UP",
// "DOWN", "LEFT" and "RIGHT", one a step.
std::vector<std::string> cursorSteps(int from, int to);

// The 4 by 5 pixels at (x, y) as font rows, bit 7 the leftmost.
std::vector<int> glyphRows(const LitPixel& lit, int x, int y);

// The machine's font, digits 0 to 9.
extern const std::vector<int> DIGIT_ROWS[10];

// The solved screen: "FLIPS" and the count of flips, of one digit.
bool solvedShown(const LitPixel& lit, int flips);

#endif
