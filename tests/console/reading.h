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

// The pointer's dot: its position, or false when it is not in sight.
bool pointerAt(const Picture& p, int& x, int& y);

// The pixels in which two pictures differ; a few of them described in
// `where`.
long differences(const Picture& a, const Picture& b, std::string& where);

#endif
