/*
 * Sets a card's limits and judges its names, with no state and no file access. nameFault reports
 * only the first fault it meets and leaves UTF-8, checked through utf8Length, for last. Names are
 * compared in one place, sameCardName, which the image store also uses to find its folders.
 */
#include "rules.h"

#include "card_name.h"
#include "library.h"
#include "machine.h"

namespace card {

const char* const GAME_FOLDERS[2] = {"CHIP8", "SCHIP"};
const int MOST_ENTRIES = MAX_GAMES;
const long long LARGEST_PROGRAM = PROGRAM_SIZE;
// Stops the build when the two limits part: with LONGEST_NAME at 29, NAME_SIZE must be 30.
static_assert(NAME_SIZE - 1 == LONGEST_NAME, "the card names the system lists");

bool otherSystemsFile(const std::string& name) {
    if (!name.empty() && name[0] == '.') return true;
    for (const char* other : {"System Volume Information", "$RECYCLE.BIN", "Thumbs.db", "desktop.ini"})
        if (sameCardName(name, other)) return true;
    return false;
}

namespace {

// The length of the UTF-8 character starting at `s[i]`, or 0 when none does.
size_t utf8Length(const std::string& s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    // The first byte's high bits give the length; a continuation byte in first place gives 0.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; k++)
        if (((unsigned char)s[i + k] & 0xC0) != 0x80) return 0;
    // The shift leaves the first byte's own bits: for C3 A9 the mask is 0x1F, and 3 << 6 | 0x29 is
    // 0xE9.
    unsigned long code = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; k++) code = code << 6 | ((unsigned char)s[i + k] & 0x3F);
    const unsigned long least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses characters written longer than needed, such as C0 AF, which gives 0x2F, below the
    // 0x80 that two bytes start at, and also surrogates.
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string nameFault(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return "not a name a file can have";
    // Unsigned, or the bytes of UTF-8 characters could count as negative and so as control
    // characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return "its name has control characters, which a FAT card cannot hold";
    for (char c : name)
        if (std::string("\"*/:<>?\\|").find(c) != std::string::npos)
            return std::string("its name has '") + c + "', which a FAT card cannot hold in a name";
    if (name.back() == '.' || name.back() == ' ')
        return "its name ends in a dot or a space, which a FAT card drops";
    for (size_t i = 0; i < name.size();) {
        size_t n = utf8Length(name, i);
        if (n == 0) return "its name is not UTF-8 text, which a FAT card's long names need";
        i += n;
    }
    return "";
}

bool plainAscii(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c >= 0x7F) return false;
    return true;
}

bool sameCardName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // Only A to Z are folded, so accented letters must match byte for byte.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace card
