// Reading the console's picture: the text screens, the machine's display,
// the frame counter and the pointer.
#ifndef POINTCHIP_TESTS_CONSOLE_READING_H
#define POINTCHIP_TESTS_CONSOLE_READING_H

#include <string>
#include <vector>

#include "emulator.h"

// The console's own 8 by 16 font, 256 glyphs of 16 row bytes, as linked
// into the console program (its symbol console_font_8x16). Empty when the
// program file does not hold it.
std::vector<unsigned char> consoleFont(const std::string& elf);

// The text of a text screen, as the host port writes it with --text: one
// line per text row, trailing blanks cut, '?' for a cell that is no glyph.
std::string screenText(const Picture& p, const std::vector<unsigned char>& font);

// The visible display, one line per row, '#' lit and '.' dark.
std::string displayShown(const Picture& p, bool highResolution);

// The game screen's font: 128 glyphs of 8 row bytes, read from its PNG strip.
std::vector<unsigned char> stripGlyphs(const std::string& png);

// The frames-per-second counter's text, drawn with those glyphs.
std::string counterShown(const Picture& p, const std::vector<unsigned char>& glyphs);
// The same on a 50 Hz PAL television, in the emulator's window: the frame's
// lines through the mode's copy filter (1/4, 1/2, 1/4), scaled to the
// picture's 576 lines as they are copied out, and those scaled back into the
// window's 480, both linearly. A cell reads as the glyph whose picture, made
// so, it matches within a small distance; '?' where none does.
std::string counterShownAt50Hz(const Picture& p, const std::vector<unsigned char>& glyphs);

// The pointer's dot: its position, or false when it is not in sight.
bool pointerAt(const Picture& p, int& x, int& y);

// The crosshair's centre on a light background, in any of the pictures the
// console sends (filtered, in YUV): the point with dark arms to its left,
// right, top and bottom and a light gap between; false when none is in
// sight.
bool crosshairAt(const Picture& p, int& x, int& y);

// The pixels in which two pictures differ; a few of them described in
// `where`.
long differences(const Picture& a, const Picture& b, std::string& where);

// The picture an interlaced video mode sends, through its vertical copy
// filter (taps 8, 8, 10, 12, 10, 8, 8 of 64, every sample at the pixel's
// middle): each line 1/4 of the line above, 1/2 of its own and 1/4 of the
// line below, truncated; the first and last lines stand in for those beyond.
Picture interlaced(const Picture& p);

// A frame as the emulator's software renderer shows it: copied into the
// console's frame buffer in YUV 4:2:2 and decoded from there. Each pixel's
// luma is (66 R + 129 G + 25 B) / 256 rounded, plus 16; a pair of pixels
// shares its colour, Cb of the even pixel and Cr of the even pixel, each
// (-38 R - 74 G + 112 B) / 256 and (112 R - 94 G - 18 B) / 256 rounded and
// mixed 1/4, 1/2, 1/4 with the pixels beside (truncated, the edge pixels
// standing in for those beyond); decoded as R = 1.164 Y' + 1.596 Cr,
// G = 1.164 Y' - 0.392 Cb - 0.813 Cr, B = 1.164 Y' + 2.017 Cb (Y' = Y - 16),
// each truncated to 0 to 255. White comes out FEFEFE.
Picture throughYuv(const Picture& p);

#endif
