/*
 * Picks the folder and the file name for one program. placeProgram settles the folder first,
 * because titleName takes the extension from it, and keeps the file's own name where the title
 * gives none. A program left out comes back early with `why` set and its name empty.
 */
#include "placement.h"

#include "card_name.h"
#include "quote.h"
#include "rules.h"

namespace card {

namespace {

// Text of a title as a card can hold it in a name (titleName).
std::string cardText(const std::string& title) {
    std::string text;
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, are not dropped as control
    // characters.
    for (unsigned char c : title) {
        // The title's own space follows the dash: "A: B" becomes "A - B".
        if (c == ':') text += " -";
        else if (c == '"') text += '\'';
        else if (c == '/' || c == '\\' || c == '|') text += '-';
        else if (c < 0x20 || c == 0x7F || std::string("*<>?").find((char)c) != std::string::npos) continue;
        else if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
        else text += (char)c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string titleName(const std::string& title, const std::string& folder) {
    std::string extension = folder == GAME_FOLDERS[1] ? ".sc8" : ".ch8";
    std::string base = cardText(title);
    // Shortened, "Series: Part" keeps its part, which tells it from the
    // series' others.
    size_t colon = title.find(':');
    // With four bytes of extension and a limit of 29, a base of 25 bytes stays as it is and one of
    // 26 is turned round.
    if (base.size() + extension.size() > LONGEST_NAME && colon != std::string::npos) {
        std::string series = cardText(title.substr(0, colon)), part = cardText(title.substr(colon + 1));
        if (!series.empty() && !part.empty()) base = part + " - " + series;
    }
    if (base.empty()) return "";
    std::string name = base + extension;
    return cardNameFault(name).empty() && !otherSystemsFile(name) ? name : "";
}

Placed placeProgram(const std::string& fileName, const std::string& cardFolder, const KnownRom* known,
                    const Placing& placing) {
    Placed placed;
    // A known program without named platforms is placed like an unknown one, yet can still take
    // its title below.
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
