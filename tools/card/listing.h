// A folder as the console lists it: from its entries in the folder's own
// order, the place of each in the menu's list, and what the player meets.
#ifndef POINTCHIP_CARD_LISTING_H
#define POINTCHIP_CARD_LISTING_H

#include <string>
#include <vector>

#include "store.h"

namespace card {

struct Listed {
    Entry entry;
    int place = 0;          // 1 to 40 in the console's list; 0: not listed
    bool playable = false;  // listed, and a program the console loads
    std::string note;       // why it is not listed or cannot be played, or how its name is shown
};

// The console skips names over 29 bytes (they take no place) and lists the
// first 40 of the rest; every entry listed is a game to it.
std::vector<Listed> consoleListing(const std::vector<Entry>& entries);

// A file the console loads and plays: not empty, at most 3584 bytes, and no
// hidden file of another system.
bool programEntry(const Entry& entry);

}  // namespace card

#endif
