// What a game folder is written anew with: its entries and the programs
// given, in the order they are made (the order the console lists them).
#ifndef POINTCHIP_CARD_PLAN_H
#define POINTCHIP_CARD_PLAN_H

#include <functional>
#include <string>
#include <vector>

#include "programs.h"
#include "store.h"

namespace card {

struct Planned {
    std::string name;                  // in the folder written anew
    std::string from;                  // its name in the folder as it is; "" for a program given
    const Program* program = nullptr;  // the program given
    Entry entry;                       // as it will be
    std::string said;                  // what adding the program does
    bool grows = false;                // the program adds a name the console lists (it replaces none)
};

struct FolderPlan {
    std::string folder;
    bool exists = false;             // the folder is on the card
    std::vector<Entry> found;        // its entries, listed whole, as they were read
    std::vector<Planned> entries;    // in the order they are written
    std::vector<std::string> said;   // what changes, a line each (names quoted)
    std::vector<Refusal> leftOut;    // programs given that do not go in
    bool changed = false;            // the folder written anew is not the folder as it is
};

// The folder as it is (`entries`, in its order) with `programs` added: a
// program replaces an entry of its name unless that holds the same bytes
// already (`sameBytes` compares); a name over 29 bytes is shortened to the
// entry that holds the same bytes, or else to a name that is free. Programs come first, in byte order of their
// names, then the other entries the console lists (folders, hidden files
// of other systems, files it cannot play), then those it does not. Past 40
// listed entries, the programs given last in name order are left out.
// `tidy` leaves out the hidden files of other systems.
FolderPlan planFolder(const std::string& folder, bool exists, const std::vector<Entry>& entries,
                      const std::vector<const Program*>& programs, bool tidy,
                      const std::function<bool(const std::string& name, const Program&)>& sameBytes);

}  // namespace card

#endif
