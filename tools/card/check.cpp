/*
 * Checks the game folders of a store and prints, for each, any leftover, the entries in listing
 * order and advice under the playable ones. printCheck makes an About callback per folder and
 * hands it through printFolder to printListing, which calls it entry by entry. One `good` flag is
 * shared down the whole path: printCheck sets it and the rest may only clear it. It is separate
 * from the return value, which tells whether the folders could be read.
 */
#include "check.h"

#include "advice.h"
#include "listing.h"
#include "quote.h"
#include "rewrite.h"
#include "rules.h"

namespace card {

void printListing(const std::string& folder, const std::string& heading, const std::vector<Entry>& entries,
                  std::ostream& out, bool& good, const About& about) {
    std::vector<Listed> listing = consoleListing(entries);
    out << folder << "/, " << heading << ":\n";
    if (listing.empty()) out << "      (empty)\n";
    for (const Listed& l : listing) {
        std::string place = l.place ? std::to_string(l.place) : "-";
        // Right-aligns the place in six columns: "1" gets five spaces, "12" four. Capping the size
        // at 5 keeps the unsigned subtraction from wrapping and leaves at least one space.
        out << std::string(6 - std::min<size_t>(place.size(), 5), ' ') << place << "  " << quotedName(l.entry.name);
        if (!l.note.empty()) out << ": " << l.note;
        out << "\n";
        if (!l.playable) good = false;
        if (l.playable && about)
            for (const std::string& line : about(l.entry, good)) out << "        " << line << "\n";
    }
}

namespace {

// Prints one folder's listing, or that it is not on the card; `good` is
// cleared where an entry is not listed or cannot be played. False with
// `error` when it cannot be read.
bool printFolder(Store& store, const std::string& folder, const std::string& heading, std::ostream& out,
                 bool& good, std::string& error, const About& about) {
    // A folder that is absent is not a failure: it returns true and leaves `good` as it was.
    if (!store.hasFolder(folder)) {
        out << folder << "/: not on the card; the console lists no "
            << (folder == GAME_FOLDERS[0] ? "CHIP-8" : "SUPER-CHIP") << " games from it\n";
        return true;
    }
    std::vector<Entry> entries;
    if (!store.list(folder, entries, error)) return false;
    printListing(folder, heading, entries, out, good, about);
    return true;
}

const char* notFatNote() {
    return "This folder is not on a FAT file system, so its order above is not the console's: a card\n"
           "it is copied to holds the entries in the order the copy makes them. Run pointchip-card\n"
           "on the card itself to have them listed in name order.";
}

// What `known` knows of each program of the folder the console plays, read
// from the card (adviceFor), or that it does not know it (unknownAdvice).
About aboutPrograms(Store& store, const std::string& folder, const Catalogue& known) {
    // `store` and `known` are held by reference, so both must outlive the callback; `folder` is
    // copied. `plays` is the caller's `good`, so clearing it fails the whole check. A program the
    // catalogue does not know leaves it alone.
    return [&store, folder, &known](const Entry& entry, bool& plays) -> std::vector<std::string> {
        std::vector<unsigned char> bytes;
        std::string why;
        if (!store.read(folder + "/" + entry.name, bytes, why)) {
            plays = false;
            return {"cannot be read to look it up: " + why};
        }
        const KnownRom* rom = known.find(bytes);
        if (!rom) return unknownAdvice(bytes);
        if (!runsOnPointchip(*rom)) plays = false;
        return adviceFor(*rom, bytes);
    };
}

}  // namespace

std::string damagedCard(const std::string& where, const std::string& damage) {
    return "the file system of " + quotedName(where) + " is damaged: " + damage + ". Repair it with fsck.fat -a " +
           quotedName(where) + " (or with the computer's disk tool: chkdsk on Windows, First Aid in macOS's Disk "
           "Utility), then run pointchip-card again";
}

bool printCheck(Store& store, std::ostream& out, bool& good, std::string& error, const Catalogue& known) {
    good = true;
    std::string damage = store.damage();
    if (!damage.empty()) {
        out << damagedCard(store.where(), damage) << "\n";
        good = false;
    }
    for (const char* folder : GAME_FOLDERS) {
        About about = aboutPrograms(store, folder, known);
        Leftover leftover = leftoverOf(store, folder);
        if (leftover != Leftover::NONE) {
            out << leftoverText(folder, leftover) << "\n";
            good = false;
        }
        if (!printFolder(store, folder, store.fatOrder() ? "in the order the console lists it" : "in this folder's order",
                         out, good, error, about)) {
            // Without damage, an unreadable folder ends the check, with `error` left for the
            // caller. On a damaged file system, already reported above, the error is printed and
            // the next folder is still tried.
            if (damage.empty()) return false;
            out << folder << "/: " << error << "\n";
        }
    }
    if (!store.fatOrder()) out << notFatNote() << "\n";
    return true;
}

}  // namespace card
