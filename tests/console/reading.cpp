#include "reading.h"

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
    unsigned char rows[16] = {};
    bool ink = false;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < 8; x++)
            if (isInk(p.pixel(x0 + x, y0 + y))) rows[y] |= 0x80 >> x;
        ink = ink || rows[y];
    }
    if (!ink) return ' ';
    for (int g = 33; g < 127 && glyphs.size() >= (size_t)(128 * height); g++)
        if (std::equal(rows, rows + height, glyphs.begin() + height * g)) return (char)g;
    return '?';
}

// The text console's ink is light, the game screen's black.
bool light(long v) {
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
    size_t shoff = be32(&f[32]), shentsize = be16(&f[46]), shnum = be16(&f[48]);
    if (shoff + shnum * shentsize > f.size()) return {};
    auto section = [&](size_t i) { return &f[shoff + i * shentsize]; };
    for (size_t s = 0; s < shnum; s++) {
        const unsigned char* sh = section(s);
        if (be32(sh + 4) != 2) continue;  // SHT_SYMTAB
        size_t symoff = be32(sh + 16), symsize = be32(sh + 20), strndx = be32(sh + 24);
        if (strndx >= shnum || symoff + symsize > f.size()) return {};
        size_t stroff = be32(section(strndx) + 16), strsize = be32(section(strndx) + 20);
        for (size_t at = symoff; at + 16 <= symoff + symsize; at += 16) {
            size_t name = be32(&f[at]);
            if (name >= strsize || std::string((const char*)&f[stroff + name]) != wanted) continue;
            size_t value = be32(&f[at + 4]), size = be32(&f[at + 8]), shndx = be16(&f[at + 14]);
            if (size != 4096 || shndx >= shnum) return {};
            const unsigned char* home = section(shndx);
            size_t addr = be32(home + 12), off = be32(home + 16);
            size_t from = off + (value - addr);
            if (value < addr || from + size > f.size()) return {};
            return std::vector<unsigned char>(f.begin() + from, f.begin() + from + size);
        }
    }
    return {};
}

std::string screenText(const Picture& p, const std::vector<unsigned char>& font) {
    const int X0 = 20, Y0 = 20, COLS = (640 - X0) / 8, ROWS = (480 - Y0) / 16;
    std::string out;
    for (int r = 0; r < ROWS; r++) {
        std::string line;
        for (int c = 0; c < COLS; c++) line += cellAt(p, X0 + 8 * c, Y0 + 16 * r, 16, light, font);
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    if (out == "\n") out.clear();
    return out;
}

std::string displayShown(const Picture& p, bool high) {
    int w = high ? 128 : 64, h = high ? 64 : 32, side = high ? 4 : 8;
    std::string s;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) s += p.pixel(60 + side * x + side / 2, 60 + side * y + side / 2) == 0xFF4444 ? '#' : '.';
        s += '\n';
    }
    return s;
}

std::vector<unsigned char> stripGlyphs(const std::string& png) {
    std::vector<unsigned char> rgb, rows;
    int w = 0, h = 0;
    if (!readPngFile(png, rgb, w, h) || w != 1024 || h != 8) return rows;
    rows.assign(128 * 8, 0);
    for (int g = 0; g < 128; g++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (rgb[((size_t)y * w + 8 * g + x) * 3]) rows[8 * g + y] |= 0x80 >> x;
    return rows;
}

std::string counterShown(const Picture& p, const std::vector<unsigned char>& glyphs) {
    std::string s;
    for (int i = 0; i < 16; i++) s += cellAt(p, 100 + 8 * i, 440, 8, black, glyphs);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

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
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            long pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (pa == pb) continue;
            if (count++ < 5) {
                char buf[80];
                snprintf(buf, sizeof buf, " (%d, %d): %06lX, not %06lX", x, y, pa, pb);
                where += buf;
            }
        }
    return count;
}
