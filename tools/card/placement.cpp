/*
 * Settles a program's folder first and its name second, because the ending of a name made from a
 * title depends on the folder. The first rule that applies gives the folder: the chip8 option, the
 * catalogue's platforms, the card folder it came from, then the schip option or the file name.
 * When the catalogue's platforms give no folder, the result goes back early with its reason and no
 * name.
 */
#include "placement.h"

#include "card_name.h"
#include "quote.h"
#include "rules.h"

namespace card {

std::string titleName(const std::string& title, const std::string& folder) {
    std::string base;
    for (unsigned char c : title) {
        if (c == ':') base += " -";
        else if (c == '"') base += '\'';
        else if (c == '/' || c == '\\' || c == '|') base += '-';
        else if (c < 0x20 || c == 0x7F || std::string("*<>?").find((char)c) != std::string::npos) continue;
        else if (c == ' ' && (base.empty() || base.back() == ' ')) continue;
        else base += (char)c;
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();
    if (base.empty()) return "";
    std::string name = base + (folder == GAME_FOLDERS[1] ? ".sc8" : ".ch8");
    return cardNameFault(name).empty() && !otherSystemsFile(name) ? name : "";
}

Placed placeProgram(const std::string& fileName, const std::string& cardFolder, const KnownRom* known,
                    const Placing& placing) {
    Placed placed;
    // A known program without named platforms fails this test, yet can still be named by its title
    // below.
    bool byCatalogue = known && namesPlatforms(*known);
    if (placing.chip8) {
        placed.folder = GAME_FOLDERS[0];
    } else if (byCatalogue) {
        placed.folder = gameFolderOf(firstPlayable(*known));
        if (placed.folder.empty()) {
            placed.why = quotedName(known->title) + " is a program for " + platformList(*known, "or") +
                         ", which pointchip does not run (--chip8 puts it into CHIP8/ all the same)";
            return placed;
        }
    } else if (!cardFolder.empty()) {
        placed.folder = cardFolder;
    } else {
        placed.folder = placing.schip || superChipFileName(fileName) ? GAME_FOLDERS[1] : GAME_FOLDERS[0];
    }
    placed.name = fileName;
    if (placing.titles && known) {
        std::string titled = titleName(known->title, placed.folder);
        if (!titled.empty()) placed.name = titled;
    }
    return placed;
}

}  // namespace card
