#include "quote.h"

#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "encoding.h"

namespace {

struct Range {
    uint32_t first, last;
};

// The characters from U+0080 on that a message never shows as they are.
const Range HIDDEN[] = {
    {0x0080, 0x009F},    // C1 controls
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x0600, 0x0605},    // Arabic number marks
    {0x061C, 0x061C},    // Arabic letter mark
    {0x06DD, 0x06DD},    // Arabic end of ayah
    {0x070F, 0x070F},    // Syriac abbreviation mark
    {0x0890, 0x0891},    // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},    // Arabic disputed end of ayah
    {0x115F, 0x1160},    // Hangul fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner, joiner; left-to-right and right-to-left marks
    {0x2028, 0x202E},    // line and paragraph separators; bidirectional embeddings and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, bidirectional isolates, deprecated format
    {0x3164, 0x3164},    // Hangul filler
    {0xFDD0, 0xFDEF},    // no characters
    {0xFEFF, 0xFEFF},    // zero-width no-break space
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFFB},    // interlinear annotation and unassigned specials
    {0x110BD, 0x110BD},  // Kaithi number sign
    {0x110CD, 0x110CD},  // Kaithi number sign above
    {0x13430, 0x1343F},  // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol format controls
    {0xE0000, 0xE00FF},  // tags
    {0xE01F0, 0xE0FFF},  // unassigned, to be ignored where not known
};

// Whether a character from U+0080 on is shown as it is.
bool shown(uint32_t c) {
    if ((c & 0xFFFE) == 0xFFFE) return false;  // the last two of every plane are no characters
    for (const Range& r : HIDDEN)
        if (c >= r.first && c <= r.last) return false;
    return true;
}

void escape(std::string& out, unsigned char byte) {
    char hex[8];
    snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
}

}  // namespace

bool utf8Messages() {
    static const bool utf8 = [] {
        locale_t user = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
        if (!user) return false;
        bool is = strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0;
        freelocale(user);
        return is;
    }();
    return utf8;
}

std::string quoted(const std::string& raw, size_t limit) { return quoted(raw, limit, utf8Messages()); }

std::string quoted(const std::string& raw, size_t limit, bool utf8) {
    std::string out = "\"";
    size_t i = 0;
    while (i < raw.size()) {
        unsigned char b = (unsigned char)raw[i];
        uint32_t c = 0;
        size_t length = utf8 && b >= 0x80 ? utf8Sequence(raw, i, c) : 0;
        if (length > 0) {
            if (i + length > limit) break;
            if (shown(c)) {
                out.append(raw, i, length);
            } else {
                for (size_t k = 0; k < length; k++) escape(out, (unsigned char)raw[i + k]);
            }
            i += length;
            continue;
        }
        if (i + 1 > limit) break;
        if (b == '"' || b == '\\') {
            out += '\\';
            out += (char)b;
        } else if (b >= 0x20 && b < 0x7F) {
            out += (char)b;
        } else {
            escape(out, b);
        }
        i++;
    }
    out += i < raw.size() ? "\"..." : "\"";
    return out;
}

std::string quotedName(const std::string& name) { return quoted(name, NAME_LIMIT); }
