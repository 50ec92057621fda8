// The programs given to the card tool: files, folders of them, or cards
// (folders holding CHIP8/ or SCHIP/), read whole and checked before anything
// is written.
#ifndef POINTCHIP_CARD_PROGRAMS_H
#define POINTCHIP_CARD_PROGRAMS_H

#include <string>
#include <vector>

#include "catalogue.h"
#include "placement.h"

namespace card {

struct Program {
    std::string path;    // as given or found
    std::string name;    // its file name
    std::string folder;  // the game folder it goes into: CHIP8 or SCHIP
    std::vector<unsigned char> bytes;
    const KnownRom* known = nullptr;  // what the catalogue knows of its bytes
    bool renamed = false;             // its name is not its file's (but its title)
};

// Something left out, and why.
struct Refusal {
    std::string what;
    std::string why;
};

struct Collected {
    std::vector<Program> programs;
    std::vector<Refusal> refused;   // programs that cannot go on a card
    std::vector<Refusal> skipped;   // hidden files of other systems in folders given
};

// Reads the programs named by `paths` and places them (placeProgram), by
// what `known` knows of their bytes: a program the catalogue knows goes into
// the folder of its platform, or is refused when pointchip runs none of its
// platforms; the others into the folders they are in on a card given, else
// into SCHIP/ with --schip or a name ending in ".sc8", else into CHIP8/.
Collected collectPrograms(const std::vector<std::string>& paths, const Placing& placing,
                          const Catalogue& known = builtInCatalogue());

}  // namespace card

#endif
