// The card as the console will list it, for the check mode and after a run.
#ifndef POINTCHIP_CARD_CHECK_H
#define POINTCHIP_CARD_CHECK_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "store.h"

namespace card {

// Prints each game folder's entries in the order the console lists them,
// with every entry it will not list or cannot play and why, and what runs
// that were cut off left; under each program the console plays, what
// `known` knows of it (adviceFor), or that it does not know it (unknownAdvice). `good` tells
// whether all is listed and plays. A file system damaged in what a run
// relies on is said first, and clears `good`; then the folders that can be
// read are printed. False with `error` when a folder cannot be read on a
// file system found sound.
bool printCheck(Store& store, std::ostream& out, bool& good, std::string& error,
                const Catalogue& known = builtInCatalogue());

// What to say of a card whose file system is damaged (`damage`, as
// Store::damage says it), and how to repair it.
std::string damagedCard(const std::string& where, const std::string& damage);

// Lines printed under an entry the console plays, with `good` cleared
// where it will not play after all.
using About = std::function<std::vector<std::string>(const Entry& entry, bool& good)>;

// Prints a folder's entries, in this order, as the console lists them,
// with `about`'s lines under each it plays; `good` is cleared where an entry
// is not listed or cannot be played.
void printListing(const std::string& folder, const std::string& heading, const std::vector<Entry>& entries,
                  std::ostream& out, bool& good, const About& about = nullptr);

}  // namespace card

#endif
