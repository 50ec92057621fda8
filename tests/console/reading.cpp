/*
 * Turns a captured picture back into what was drawn on it, by comparing pixels at fixed places
 * with glyph bitmaps or set colours. The glyph tables come first: consoleFont cuts one out of an
 * ELF file and stripGlyphs one out of a PNG, and screenText and the two counter readers take them
 * as arguments. interlaced and throughYuv work the other way and compute the picture a video mode
 * would yield from a plain one. Nothing is kept between calls. A font that cannot be read comes
 * back empty, and inked cells then read as '?'.
 */
#include "reading.h"

#include <math.h>
#include <stdio.h>

#include <fstream>
#include <iterator>

#include "png_file.h"

namespace {

unsigned be32(const unsigned char* p) {
    return ((unsigned)p[0] << 24) | ((unsigned)p[1] << 16) | ((unsigned)p[2] << 8) | p[3];
}
unsigned be16(const unsigned char* p) {
    return (p[0] << 8) | p[1];
}

// The character a cell of 8 pixels by `height` at (x0, y0) shows: the
// glyph of `glyphs` (`height` row bytes each, codes 33 to 126) its ink
// matches, a blank, or '?'.
char cellAt(const Picture& p, int x0, int y0, int height, bool (*isInk)(long),
            const std::vector<unsigned char>& glyphs) {
    // Room for 16 rows, so `height` must not exceed 16. The leftmost pixel is the top bit: ink at
    // x = 0 and x = 3 gives 0x80 | 0x10 = 0x90.
    unsigned char rows[16] = {};
    bool ink = false;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < 8; x++)
            if (isInk(p.pixel(x0 + x, y0 + y))) rows[y] |= 0x80 >> x;
        ink = ink || rows[y];
    }
    // Settled before the search, so a cell without ink is a space even with an empty glyph table.
    if (!ink) return ' ';
    // A table shorter than 128 glyphs skips the search. The match is exact, and of two equal
    // glyphs the lower code wins.
    for (int g = 33; g < 127 && glyphs.size() >= (size_t)(128 * height); g++)
        if (std::equal(rows, rows + height, glyphs.begin() + height * g)) return (char)g;
    return '?';
}

// The text console's ink is light, the game screen's black.
bool light(long v) {
    // 384 is about half of the largest sum, 765: grey 808080 sums to just 384 and is not ink,
    // 818181 is.
    return v >= 0 && ((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255) > 384;
}
bool black(long v) {
    return v == 0;
}

}  // namespace

std::vector<unsigned char> consoleFont(const std::string& elf) {
    std::ifstream in(elf, std::ios::binary);
    std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char* wanted = "console_font_8x16";
    // A 32-bit big-endian ELF file: its symbol table names the font's
    // address, and the section holding that address gives its bytes.
    if (f.size() < 52 || f[4] != 1 || f[5] != 2) return {};
    // The 52 bytes required above are the whole ELF header, so these three reads stay inside the
    // file.
    size_t shoff = be32(&f[32]), shentsize = be16(&f[46]), shnum = be16(&f[48]);
    if (shoff + shnum * shentsize > f.size()) return {};
    auto section = [&](size_t i) { return &f[shoff + i * shentsize]; };
    for (size_t s = 0; s < shnum; s++) {
        const unsigned char* sh = section(s);
        if (be32(sh + 4) != 2) continue;  // SHT_SYMTAB
        // The section's offset, size and link; a symbol table's link is the index of the string
        // table with its names.
        size_t symoff = be32(sh + 16), symsize = be32(sh + 20), strndx = be32(sh + 24);
        if (strndx >= shnum || symoff + symsize > f.size()) return {};
        size_t stroff = be32(section(strndx) + 16), strsize = be32(section(strndx) + 20);
        // A 32-bit symbol takes 16 bytes: name at 0, value at 4, size at 8, section index at 14.
        for (size_t at = symoff; at + 16 <= symoff + symsize; at += 16) {
            size_t name = be32(&f[at]);
            if (name >= strsize || std::string((const char*)&f[stroff + name]) != wanted) continue;
            size_t value = be32(&f[at + 4]), size = be32(&f[at + 8]), shndx = be16(&f[at + 14]);
            // 256 glyphs of 16 bytes make 4096. Reserved section indices, such as 0xFFF1 for an
            // absolute symbol, have no header to look up and fail the second test.
            if (size != 4096 || shndx >= shnum) return {};
            const unsigned char* home = section(shndx);
            size_t addr = be32(home + 12), off = be32(home + 16);
            // For a section at address 0x80100000 and file offset 0x2000, a symbol at 0x80100040
            // lies at 0x2040. The subtraction is unsigned and wraps when the symbol is below the
            // section, hence the test before `from` is used.
            size_t from = off + (value - addr);
            if (value < addr || from + size > f.size()) return {};
            return std::vector<unsigned char>(f.begin() + from, f.begin() + from + size);
        }
    }
    return {};
}

std::string screenText(const Picture& p, const std::vector<unsigned char>& font) {
    // 620 / 8 gives 77 columns and 460 / 16 gives 28 rows; the last 12 lines of the picture are
    // not read.
    const int X0 = 20, Y0 = 20, COLS = (640 - X0) / 8, ROWS = (480 - Y0) / 16;
    std::string out;
    for (int r = 0; r < ROWS; r++) {
        std::string line;
        for (int c = 0; c < COLS; c++) line += cellAt(p, X0 + 8 * c, Y0 + 16 * r, 16, light, font);
        // On a blank line the search gives npos, and npos + 1 is 0, so the whole line goes.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    // The loop above stops at one newline, which is all that is left of a screen without text.
    if (out == "\n") out.clear();
    return out;
}

std::string displayShown(const Picture& p, bool high) {
    // Both resolutions fill the same 512 by 256 pixels: 128 * 4 = 64 * 8.
    int w = high ? 128 : 64, h = high ? 64 : 32, side = high ? 4 : 8;
    std::string s;
    for (int y = 0; y < h; y++) {
        // Samples the middle of each square: in high resolution column 1 of row 0 is read at (66,
        // 62). A colour even slightly off FF4444 counts as dark.
        for (int x = 0; x < w; x++) s += p.pixel(60 + side * x + side / 2, 60 + side * y + side / 2) == 0xFF4444 ? '#' : '.';
        s += '\n';
    }
    return s;
}

std::vector<unsigned char> stripGlyphs(const std::string& png) {
    std::vector<unsigned char> rgb, rows;
    int w = 0, h = 0;
    if (!readPngFile(png, rgb, w, h) || w != 1024 || h != 8) return rows;
    // Regroups the strip into 8 successive bytes per glyph, taking a nonzero red sample as ink:
    // row 2 of glyph 65 starts at x = 520 in the strip and becomes byte 522.
    rows.assign(128 * 8, 0);
    for (int g = 0; g < 128; g++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (rgb[((size_t)y * w + 8 * g + x) * 3]) rows[8 * g + y] |= 0x80 >> x;
    return rows;
}

std::string counterShown(const Picture& p, const std::vector<unsigned char>& glyphs) {
    std::string s;
    // Ink here is exactly black, so a picture whose lines were blended needs counterShownAt50Hz
    // instead.
    for (int i = 0; i < 16; i++) s += cellAt(p, 100 + 8 * i, 440, 8, black, glyphs);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

namespace {

// Brightness 0 to 1 at `at` of a column of lines, linearly between lines,
// the ends standing in for what lies beyond.
double between(const std::vector<double>& lines, double at) {
    int i = (int)floor(at);
    double f = at - i;
    auto line = [&](int k) { return lines[k < 0 ? 0 : k >= (int)lines.size() ? lines.size() - 1 : k]; };
    return line(i) * (1 - f) + line(i + 1) * f;
}

// Column x of a glyph (8 row bytes) drawn black on white at frame line
// `top`, as the window shows lines `from` to `from + count` of it at 50 Hz.
std::vector<double> columnAt50Hz(const unsigned char* glyph, int x, int top, int from, int count) {
    // One array per stage, with 1 for white and 0 for black. A null glyph leaves the frame white,
    // which is the picture of a blank.
    std::vector<double> frame(480, 1.0), filtered(480), picture(576), window(count);
    for (int r = 0; r < 8; r++)
        if (glyph && (glyph[r] & (0x80 >> x))) frame[top + r] = 0;
    // A single black line on white comes out as 0.75, 0.5, 0.75 over three lines.
    for (int y = 0; y < 480; y++)
        filtered[y] = (frame[y > 0 ? y - 1 : y] + 2 * frame[y] + frame[y < 479 ? y + 1 : y]) / 4;
    for (int j = 0; j < 576; j++) picture[j] = between(filtered, j / 1.2);
    for (int i = 0; i < count; i++) window[i] = between(picture, (from + i) * 1.2);
    return window;
}

}  // namespace

std::string counterShownAt50Hz(const Picture& p, const std::vector<unsigned char>& glyphs) {
    // The window takes in 8 lines above and below the glyph's own 8, because filter and scaling
    // spread ink past its edges.
    const int TOP = 440, FROM = TOP - 8, LINES = 24;
    // Each glyph's columns as the window shows them, the same in every cell.
    std::vector<std::vector<double>> want;
    // Column x of code g lands at 8 * (g - 32) + x, so 'A' (65) starts at 264. The search below
    // repeats the size test, so it never indexes an empty `want`.
    for (int g = 32; g < 127 && glyphs.size() >= 128 * 8; g++)
        for (int x = 0; x < 8; x++) want.push_back(columnAt50Hz(g == 32 ? nullptr : &glyphs[8 * g], x, TOP, FROM, LINES));
    std::string s;
    for (int i = 0; i < 16; i++) {
        int x0 = 100 + 8 * i;
        char best = '?';
        // The sum of squares over 8 * 24 = 192 samples must stay below this, a root mean square
        // error of about 0.04, or 10 of 255.
        double bestDistance = 0.3;
        for (int g = 32; g < 127 && glyphs.size() >= 128 * 8; g++) {
            double distance = 0;
            for (int x = 0; x < 8; x++) {
                const std::vector<double>& column = want[8 * (g - 32) + x];
                for (int k = 0; k < LINES; k++) {
                    long v = p.pixel(x0 + x, FROM + k);
                    double shown = v < 0 ? 0 : ((v >> 16) & 255) / 255.0;
                    distance += (shown - column[k]) * (shown - column[k]);
                }
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                best = (char)g;
            }
        }
        s += best;
    }
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Gives the leftmost matching pixel of the topmost row that has one, not the dot's centre; x and y
// stay untouched on false.
bool pointerAt(const Picture& p, int& x, int& y) {
    for (int py = 0; py < p.height; py++)
        for (int px = 0; px < p.width; px++)
            if (p.pixel(px, py) == 0xDD3333) {
                x = px;
                y = py;
                return true;
            }
    return false;
}

long differences(const Picture& a, const Picture& b, std::string& where) {
    long count = 0;
    where.clear();
    // The size of `a` sets the area compared.
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            long pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (pa == pb) continue;
            // Counts every difference but describes just the first five.
            if (count++ < 5) {
                char buf[80];
                snprintf(buf, sizeof buf, " (%d, %d): %06lX, not %06lX", x, y, pa, pb);
                where += buf;
            }
        }
    return count;
}

namespace {

// Sums run from 0 to 765. The -1 for a negative value would pass as dark, so dark() tests for it
// separately.
int brightness(long v) {
    return v < 0 ? -1 : ((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255);
}
// A one-pixel line of black spread over the lines beside it by an
// interlaced mode's filter keeps half of its black, below the first; a gap
// beside the crosshair's dot, with a quarter of the dot or of an arm's black
// in it, stays above the second.
bool dark(long v) {
    return v >= 0 && brightness(v) < 3 * 160;
}
// On white, half black leaves about 382, under dark's limit of 480, and a quarter leaves about
// 574, over 528. Sums from 480 to 528 are neither.
bool bright(long v) {
    return brightness(v) > 3 * 176;
}

}  // namespace

bool crosshairAt(const Picture& p, int& x, int& y) {
    // The margin of 10 keeps the samples, up to 7 away, inside the picture; a centre nearer the
    // edge is not found.
    for (int py = 10; py < p.height - 10; py++)
        for (int px = 10; px < p.width - 10; px++) {
            bool arms = true, gaps = true;
            for (int d : {5, 7}) {
                arms = arms && dark(p.pixel(px - d, py)) && dark(p.pixel(px + d, py)) && dark(p.pixel(px, py - d)) &&
                       dark(p.pixel(px, py + d));
            }
            if (!arms) continue;
            for (int d : {1, 2})
                gaps = gaps && bright(p.pixel(px - d, py)) && bright(p.pixel(px + d, py)) &&
                       bright(p.pixel(px, py - d)) && bright(p.pixel(px, py + d));
            // The diagonal point must be light too, or a small light hole in a dark area would
            // pass for a crosshair.
            if (gaps && bright(p.pixel(px - 7, py - 7))) {
                x = px;
                y = py;
                return true;
            }
        }
    return false;
}

Picture interlaced(const Picture& p) {
    Picture out = p;
    for (int y = 0; y < p.height; y++) {
        const unsigned char* above = &p.rgb[(size_t)(y > 0 ? y - 1 : y) * p.width * 3];
        const unsigned char* line = &p.rgb[(size_t)y * p.width * 3];
        const unsigned char* below = &p.rgb[(size_t)(y + 1 < p.height ? y + 1 : y) * p.width * 3];
        unsigned char* o = &out.rgb[(size_t)y * p.width * 3];
        // The weights add up to 64, hence the shift: 255, 0, 255 gives 8160 >> 6 = 127. Reading
        // from `p` and writing to `out` keeps the line above unfiltered.
        for (int i = 0; i < p.width * 3; i++) o[i] = (unsigned char)((16 * above[i] + 32 * line[i] + 16 * below[i]) >> 6);
    }
    return out;
}

Picture throughYuv(const Picture& p) {
    Picture out = p;
    // The rounding of the pixel engine: the top 8 bits of 16, plus the next.
    auto round = [](int v) { return (v >> 8) + ((v >> 7) & 1); };
    auto clamp = [](float v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : (int)v); };
    std::vector<int> luma(p.width), cb(p.width), cr(p.width);
    for (int y = 0; y < p.height; y++) {
        const unsigned char* line = &p.rgb[(size_t)y * p.width * 3];
        for (int x = 0; x < p.width; x++) {
            int r = line[3 * x], g = line[3 * x + 1], b = line[3 * x + 2];
            // The 16 usually added to luma is left out, as decoding would subtract it again. White
            // gives 56100, rounded to 219, and 1.164 * 219 truncates to 254.
            luma[x] = round(66 * r + 129 * g + 25 * b);
            // Chroma is signed around 0, so round() relies on the right shift keeping the sign:
            // pure red gives -9690, which becomes -38.
            cb[x] = round(-38 * r - 74 * g + 112 * b);
            cr[x] = round(112 * r - 94 * g - 18 * b);
        }
        unsigned char* o = &out.rgb[(size_t)y * p.width * 3];
        // Works in pairs; with an odd width the last column keeps the colours copied from `p`.
        for (int x = 0; x + 1 < p.width; x += 2) {
            int left = x > 0 ? x - 1 : x, right = x + 1;
            float u = (float)((cb[left] + 2 * cb[x] + cb[right]) >> 2);
            float v = (float)((cr[left] + 2 * cr[x] + cr[right]) >> 2);
            for (int k = 0; k < 2; k++) {
                float l = (float)luma[x + k];
                o[3 * (x + k)] = clamp(1.164f * l + 1.596f * v);
                o[3 * (x + k) + 1] = clamp(1.164f * l - 0.392f * u - 0.813f * v);
                o[3 * (x + k) + 2] = clamp(1.164f * l + 2.017f * u);
            }
        }
    }
    return out;
}
