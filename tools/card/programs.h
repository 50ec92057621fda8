// The programs given to the card tool: files, folders of them, or cards
// (folders holding CHIP8/ or SCHIP/), read whole and checked before anything
// is written.
#ifndef POINTCHIP_CARD_PROGRAMS_H
#define POINTCHIP_CARD_PROGRAMS_H

#include <string>
#include <vector>

namespace card {

struct Program {
    std::string path;    // as given or found
    std::string name;    // its file name
    std::string folder;  // the game folder it goes into: CHIP8 or SCHIP
    std::vector<unsigned char> bytes;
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

// Reads the programs named by `paths`. A program goes into SCHIP/ when
// `schip` is set or its name ends in ".sc8", else into CHIP8/; a card's
// programs go into the folders they are in.
Collected collectPrograms(const std::vector<std::string>& paths, bool schip);

}  // namespace card

#endif
