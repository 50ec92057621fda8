// Small programs of the console tests and tools, hand-assembled.
#ifndef POINTCHIP_TESTS_CONSOLE_PROGRAMS_H
#define POINTCHIP_TESTS_CONSOLE_PROGRAMS_H

#include <vector>

// SUPER-CHIP's large digits 0 to B across the high-resolution display.
extern const std::vector<unsigned char> BIG_DIGITS;
// The font's digits 0 to B across the low-resolution display.
extern const std::vector<unsigned char> SMALL_DIGITS;
// A program that waits for a key, shows its digit and waits for its
// release: its picture stands still whenever the keys do.
extern const std::vector<unsigned char> DIGIT;
// The display tiled with 16 by 16 sprites in high (or low) resolution, then
// scrolled right and left, so that every frame at every speed shows the
// whole picture moved.
std::vector<unsigned char> moving(bool high);

#endif
