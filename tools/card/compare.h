// What a run checks before it counts a folder written anew: that every
// copy holds what it copies (names, kinds, sizes, FAT attributes, bytes),
// and that nothing changed in the folder it replaces since it was read.
#ifndef POINTCHIP_CARD_COMPARE_H
#define POINTCHIP_CARD_COMPARE_H

#include <string>
#include <vector>

#include "plan.h"
#include "store.h"

namespace card {

// The first difference between two listings of the folder `folder` (names,
// kinds, sizes, attributes and stamps, folders whole, and where `ordered`,
// as on FAT, their order), in words, or "" when there is none: what changed
// in it meanwhile.
std::string changeIn(const std::string& folder, const std::vector<Entry>& was, const std::vector<Entry>& now,
                     bool ordered);

// Whether the folder `made` holds the plan's entries, in its order, each
// the program given or a copy of the entry it copies: "" when it does,
// else what differs. False with `error` when the card cannot be read.
bool checkWritten(Store& store, const FolderPlan& plan, const std::string& made, std::string& differs, std::string& error);

}  // namespace card

#endif
