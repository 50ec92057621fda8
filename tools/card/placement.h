// Where a program goes on a card and under which name: by what the catalogue
// knows of its bytes, else by the card folder it comes from, --schip or its
// .sc8 name; --chip8 puts it into CHIP8/ whatever the catalogue says.
#ifndef POINTCHIP_CARD_PLACEMENT_H
#define POINTCHIP_CARD_PLACEMENT_H

#include <string>

#include "catalogue.h"

namespace card {

struct Placing {
    bool schip = false;   // programs the catalogue does not know go into SCHIP/
    bool chip8 = false;   // every program goes into CHIP8/, whatever the catalogue says
    bool titles = false;  // programs the catalogue knows are named by their titles
};

struct Placed {
    std::string folder;  // CHIP8 or SCHIP
    std::string name;    // on the card, before it is shortened to 29 bytes
    std::string why;     // why it is left out; "" when it goes in
};

// The place of a program named `fileName`, from a card's game folder
// `cardFolder` ("" when it is no card's), whose bytes are `known`'s (null
// when the catalogue does not know them). A program the catalogue knows
// goes into the folder of its first platform pointchip runs, and is left out
// when it runs on none of them; one whose platforms the catalogue does not
// name goes as one it does not know.
Placed placeProgram(const std::string& fileName, const std::string& cardFolder, const KnownRom* known,
                    const Placing& placing);

// The name of a program of this title in a game folder: the title with the
// characters a FAT card cannot hold in a name put otherwise (':' as " -",
// '"' as "'", '/', '\' and '|' as '-', the others and control characters
// dropped), then ".ch8" in CHIP8/ or ".sc8" in SCHIP/; "" when no name a
// card can hold comes of it. A name that will be shortened, of a title
// "Series: Part", puts the part first ("Part - Series.ch8"), so that what is
// kept of it tells it from the series' others.
std::string titleName(const std::string& title, const std::string& folder);

}  // namespace card

#endif
