// The card tool, pointchip-card: puts CHIP-8 and SUPER-CHIP programs on a
// card so that the console lists them in name order, and checks a card.
#ifndef POINTCHIP_CARD_TOOL_H
#define POINTCHIP_CARD_TOOL_H

#include <ostream>
#include <string>
#include <vector>

#include "catalogue.h"

namespace card {

// Exit statuses: all done; done, but some programs were left out or a
// folder could not be written; nothing done.
enum { DONE = 0, PARTLY = 1, NOTHING = 2 };

// Runs the tool with the arguments after the program's name, knowing the
// programs of `known`.
int cardTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const Catalogue& known = builtInCatalogue());

const char* cardUsage();

}  // namespace card

#endif
