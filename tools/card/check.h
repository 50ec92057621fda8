// The card as the console will list it, for the check mode and after a run.
#ifndef POINTCHIP_CARD_CHECK_H
#define POINTCHIP_CARD_CHECK_H

#include <ostream>
#include <string>
#include <vector>

#include "store.h"

namespace card {

// Prints each game folder's entries in the order the console lists them,
// with every entry it will not list or cannot play and why, and what runs
// that were cut off left; `good` tells whether all is listed and plays.
// False with `error` when a folder cannot be read.
bool printCheck(Store& store, std::ostream& out, bool& good, std::string& error);

// Prints a folder's entries, in this order, as the console lists them;
// `good` is cleared where an entry is not listed or cannot be played.
void printListing(const std::string& folder, const std::string& heading, const std::vector<Entry>& entries,
                  std::ostream& out, bool& good);

// Prints one folder's listing; `good` is cleared where an entry is not
// listed or cannot be played. False with `error` when it cannot be read.
bool printFolder(Store& store, const std::string& folder, const std::string& heading, std::ostream& out,
                 bool& good, std::string& error);

}  // namespace card

#endif
