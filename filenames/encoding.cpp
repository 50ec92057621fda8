/*
 * Decodes, checks and writes UTF-8 one character at a time, without asking the locale. titleText
 * walks a name with utf8Sequence and copies the sequences it accepts, so its result is valid UTF-8
 * whatever the bytes were. consoleCharacter looks high bytes up in the code page table and has
 * appendUtf8 encode them. The functions share only constants, so they can be called in any order.
 */
#include "encoding.h"

namespace {

// Code page 437 from 0x80 to 0xFF.
const uint16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Surrogates and values past U+10FFFF are not checked for here. U+00E9 takes the two-byte branch:
// 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

// `i` must be below s.size(). After a return of 0, `c` may hold a partly decoded value.
size_t utf8Sequence(const std::string& s, size_t i, uint32_t& c) {
    unsigned char b = (unsigned char)s[i];
    size_t length;
    uint32_t least;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        // C0 and C1 are left out because they could only start over-long ASCII.
        length = 2, least = 0x80, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        // E0 80 AF decodes to 0x2F, below this least value, and so is refused as over-long.
        length = 3, least = 0x800, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, least = 0x10000, c = b & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop so that s[i + k] stays inside the string.
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; k++) {
        unsigned char next = (unsigned char)s[i + k];
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    return length;
}

std::string titleText(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        uint32_t c = 0;
        size_t length = utf8Sequence(name, i, c);
        if (length == 0) {
            out += REPLACEMENT;
            // Only one byte is skipped, so a character after a broken sequence survives: E2 82 41
            // gives two replacements, then "A".
            i++;
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            out += '?';
        } else {
            out.append(name, i, length);
        }
        i += length;
    }
    return out;
}

std::string consoleCharacter(unsigned char byte) {
    std::string out;
    if (byte < 0x80) {
        out += (char)byte;
    } else {
        appendUtf8(out, CP437_HIGH[byte - 0x80]);
    }
    return out;
}
