// What the console makes of a card: the folders it lists, the names and the
// number of entries it lists, the programs it can load, and the names a FAT
// card can hold.
#ifndef POINTCHIP_CARD_RULES_H
#define POINTCHIP_CARD_RULES_H

#include <stddef.h>

#include <string>

namespace card {

// The game folders at the card's root, CHIP-8 first.
extern const char* const GAME_FOLDERS[2];
// The entries the console lists of one folder.
extern const int MOST_ENTRIES;
// The largest program it loads.
extern const long long LARGEST_PROGRAM;

// Hidden files and folders that other systems leave on a card (macOS's
// "._name" and ".DS_Store", Windows' "System Volume Information", ...):
// every name that starts with a dot, and the few others.
bool otherSystemsFile(const std::string& name);

// Why a FAT card cannot hold an entry of this name, or "" when it can:
// control characters, the characters FAT names refuse, a dot or space at
// the end, bytes that are not UTF-8.
std::string nameFault(const std::string& name);

// Why no file of this name can be on a FAT card, or "" when one can: the
// names DOS and Windows keep for devices (aux, con, nul, prn, com1 to com9,
// lpt1 to lpt9, in any case and with any extension), which they cannot open
// and mtools refuses to write.
std::string reservedNameFault(const std::string& name);

// nameFault, then reservedNameFault: why a program of this name cannot go on
// a card, or "".
std::string cardNameFault(const std::string& name);

// True when the name is printable ASCII, which the console shows as it is.
bool plainAscii(const std::string& name);

// Names compared as FAT compares them: without case, for every letter that
// has one (the long names' comparison folds "É" and "é", "Ω" and "ω" alike).
// Two names are one where a letter of one is the other's in either case, so
// that nothing one FAT system takes for the same name is written twice.
bool sameCardName(const std::string& a, const std::string& b);

// The Unicode character starting at `s[i]` in UTF-8, and its length in
// `length`; a byte that starts none is read as a character of its own
// (0xDC00 + the byte, which no UTF-8 text holds), one byte long.
unsigned long nextCharacter(const std::string& s, size_t i, size_t& length);

// Whether the bytes are UTF-8 text: every one of them part of a whole
// character.
bool utf8Text(const std::string& s);

}  // namespace card

#endif
