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

// True when the name is printable ASCII, which the console shows as it is.
bool plainAscii(const std::string& name);

// Names compared as FAT compares them: ASCII letters without case.
bool sameCardName(const std::string& a, const std::string& b);

}  // namespace card

#endif
