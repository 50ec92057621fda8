/*
 * Judges whether a FAT card can hold a name, compares names as such a card would, and defines the
 * limits for folders, entries and programs. The fault functions return an empty string for a name
 * that passes, else a phrase a message can put after the name. The UTF-8 check and the comparison
 * both walk a name through nextCharacter, whose length output moves them on even over broken
 * bytes. Letters beyond ASCII are matched through a locale made at first use and then kept.
 */
#include "rules.h"

#include <locale.h>
#include <strings.h>
#include <wctype.h>

#include "card_name.h"
#include "encoding.h"
#include "library.h"
#include "machine.h"
#include "quote.h"

namespace card {

const char* const GAME_FOLDERS[2] = {"CHIP8", "SCHIP"};
const int MOST_ENTRIES = MAX_GAMES;
const long long LARGEST_PROGRAM = PROGRAM_SIZE;
static_assert(NAME_SIZE - 1 == LONGEST_NAME, "the card names the system lists");

bool otherSystemsFile(const std::string& name) {
    if (!name.empty() && name[0] == '.') return true;
    // Compared without case, so "THUMBS.DB" is caught as well.
    for (const char* other : {"System Volume Information", "$RECYCLE.BIN", "Thumbs.db", "desktop.ini"})
        if (sameCardName(name, other)) return true;
    return false;
}

unsigned long nextCharacter(const std::string& s, size_t i, size_t& length) {
    uint32_t code = 0;
    length = utf8Sequence(s, i, code);
    if (length > 0) return code;
    length = 1;
    // Byte 0xFF becomes 0xDCFF. The length of 1 set above keeps callers' loops advancing.
    return 0xDC00 + (unsigned char)s[i];
}

bool utf8Text(const std::string& s) {
    for (size_t i = 0, n = 0; i < s.size(); i += n) {
        unsigned long c = nextCharacter(s, i, n);
        // A broken byte is 0x80 or higher, so its code falls in 0xDC80 to 0xDCFF.
        if (c >= 0xDC80 && c <= 0xDCFF && n == 1) return false;
    }
    return true;
}

std::string nameFault(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return "not a name a file can have";
    // Read as unsigned: where char is signed, the bytes of "É" would be negative and pass for
    // control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return "its name has control characters, which a FAT card cannot hold";
    for (char c : name)
        if (std::string("\"*/:<>?\\|").find(c) != std::string::npos)
            return std::string("its name has '") + c + "', which a FAT card cannot hold in a name";
    // back() needs a name that is not empty, which the first test ensures.
    if (name.back() == '.' || name.back() == ' ')
        return "its name ends in a dot or a space, which a FAT card drops";
    if (!utf8Text(name)) return "its name is not UTF-8 text, which a FAT card's long names need";
    return "";
}

std::string reservedNameFault(const std::string& name) {
    // DOS and Windows take the part before the first dot, spaces after it
    // dropped, for the device whatever follows: "con.ch8" is CON.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    bool reserved = false;
    for (const char* device : {"aux", "con", "nul", "prn"}) reserved = reserved || strcasecmp(base.c_str(), device) == 0;
    // Five bytes are let in because a superscript digit takes two in UTF-8. "com10" gets in too,
    // but its "10" matches nothing below, so it is not reserved.
    if ((base.size() == 4 || base.size() == 5) && (strncasecmp(base.c_str(), "com", 3) == 0 || strncasecmp(base.c_str(), "lpt", 3) == 0)) {
        std::string number = base.substr(3);
        // COM1 to COM9, and Windows takes the superscript digits 1, 2 and 3 alike.
        reserved = (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
                   number == "\xC2\xB2" || number == "\xC2\xB3";
    }
    if (!reserved) return "";
    return "its name begins with " + quotedName(base) +
           ", a device's name to DOS and Windows (aux, con, nul, prn, com1 to com9, lpt1 to lpt9, whatever "
           "extension follows), which a FAT card cannot hold as a file's";
}

std::string cardNameFault(const std::string& name) {
    std::string fault = nameFault(name);
    return fault.empty() ? reservedNameFault(name) : fault;
}

bool plainAscii(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c >= 0x7F) return false;
    return true;
}

namespace {

// The letters' cases as the C library knows them in UTF-8 (its simple
// mappings); ASCII alone where this machine has no UTF-8 locale.
locale_t utf8Locale() {
    // Built once and never freed; a null result is kept too, and the case functions test for it.
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
        return l ? l : newlocale(LC_CTYPE_MASK, "C.utf8", (locale_t)0);
    }();
    return locale;
}

unsigned long lowerCase(unsigned long c) {
    if (c < 0x80 || !utf8Locale()) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    // Codes for broken bytes skip the mapping, so such a byte equals only itself.
    return c >= 0xDC00 && c <= 0xDCFF ? c : (unsigned long)towlower_l((wint_t)c, utf8Locale());
}

unsigned long upperCase(unsigned long c) {
    if (c < 0x80 || !utf8Locale()) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    return c >= 0xDC00 && c <= 0xDCFF ? c : (unsigned long)towupper_l((wint_t)c, utf8Locale());
}

}  // namespace

bool sameCardName(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        size_t n = 0, m = 0;
        unsigned long x = nextCharacter(a, i, n), y = nextCharacter(b, j, m);
        // Either case may match: "ς" and "σ" differ in lower case but share the capital "Σ", so
        // they count as one.
        if (x != y && lowerCase(x) != lowerCase(y) && upperCase(x) != upperCase(y)) return false;
        i += n;
        j += m;
    }
    // Both names must be used up, or "pong" would equal "pong2".
    return i == a.size() && j == b.size();
}

}  // namespace card
