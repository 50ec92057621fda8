/*
 * Walks a folder's entries in the order given and works out, for each one, whether it gets a place
 * in the menu's list and what note goes with it. The result has one record per entry in the same
 * order, so entries left off the list stay in it with place 0. programEntry decides on kind, size
 * and name alone, while consoleListing also asks for a name without a fault.
 */
#include "listing.h"

#include "card_name.h"
#include "encoding.h"
#include "rules.h"

namespace card {
namespace {

// The name as the console's menu draws it, in UTF-8.
std::string consoleName(const std::string& name) {
    std::string shown;
    for (unsigned char c : name) shown += consoleCharacter(c);
    return shown;
}

// What the player meets of an entry the console lists, whose name has
// `fault` ("" for none): why it cannot be played, or how its name is shown.
std::string listedNote(const Entry& e, const std::string& fault) {
    // The first reason that fits is the one given, so the order counts: an empty hidden file is
    // reported as another system's, not as empty.
    if (otherSystemsFile(e.name))
        return std::string("a hidden ") + (e.kind == Entry::FOLDER ? "folder" : "file") +
               " of another system: listed as a game, but it is none";
    if (!fault.empty()) return fault + ": listed, but the console's menu shows it wrong";
    if (e.kind == Entry::FOLDER) return "a folder: listed, but it cannot be played";
    if (e.kind == Entry::OTHER) return "neither a file nor a folder: listed, but it cannot be played";
    if (e.size > LARGEST_PROGRAM)
        return std::to_string(e.size) + " bytes, over the " + std::to_string(LARGEST_PROGRAM) +
               " a program can have: listed, but it loads nothing";
    if (e.size == 0) return "empty: listed, but there is nothing to play";
    // This note alone is no refusal: such an entry can still be playable.
    if (!plainAscii(e.name)) return "shown as \"" + consoleName(e.name) + "\" (the console's code page 437)";
    return "";
}

}  // namespace

bool programEntry(const Entry& e) {
    return e.kind == Entry::FILE && e.size > 0 && e.size <= LARGEST_PROGRAM && !otherSystemsFile(e.name);
}

std::vector<Listed> consoleListing(const std::vector<Entry>& entries) {
    std::vector<Listed> listing;
    int places = 0;
    for (const Entry& e : entries) {
        Listed l;
        l.entry = e;
        // Tested before places are counted: of 41 entries with one name too long, the other 40 are
        // all listed.
        if (e.name.size() > LONGEST_NAME) {
            l.note = "not listed: its name is " + std::to_string(e.name.size()) + " bytes long, over " +
                     std::to_string(LONGEST_NAME);
        } else if (places >= MOST_ENTRIES) {
            l.note = "not listed: past the " + std::to_string(MOST_ENTRIES) + " entries a folder lists";
        } else {
            l.place = ++places;
            std::string fault = nameFault(e.name);
            l.playable = programEntry(e) && fault.empty();
            l.note = listedNote(e, fault);
        }
        listing.push_back(l);
    }
    return listing;
}

}  // namespace card
