// What a run does for each game folder before it writes anything: checks
// that the folder is one and that the card can copy all it holds, plans it
// with the programs given, and tries the names of the folder written anew,
// leaving out a program whose name the card would not take as it is.
#ifndef POINTCHIP_CARD_PREPARE_H
#define POINTCHIP_CARD_PREPARE_H

#include <ostream>
#include <string>
#include <vector>

#include "plan.h"
#include "programs.h"
#include "store.h"

namespace card {

enum class Prepared {
    PLANNED,  // `plan` is the folder's plan
    SKIPPED,  // nothing to do in this folder
    REFUSED,  // the run must change nothing: why is said on `err`
};

// The plan of `folder` with `programs` (those of the run for it; `given`:
// whether the run was given any at all). A program left out on the way is
// added to `refused`, and said on `err`.
Prepared prepareFolder(Store& store, const std::string& folder, const std::vector<const Program*>& programs, bool given,
                       bool tidy, FolderPlan& plan, std::vector<Refusal>& refused, std::ostream& err);

}  // namespace card

#endif
