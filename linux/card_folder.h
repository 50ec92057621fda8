// The card folder a run is given, as the system will read it: its CHIP8/
// and SCHIP/ folders and the files in them, resolved inside the card as the
// mounted card resolves them.
#ifndef POINTCHIP_LINUX_CARD_FOLDER_H
#define POINTCHIP_LINUX_CARD_FOLDER_H

#include <string>
#include <utility>
#include <vector>

#include "file_identity.h"

struct GameFolder {
    std::string name;       // "CHIP8" or "SCHIP"
    int error = 0;          // why it cannot be read (errno); ENOENT when it is not there
    FileIdentity identity;  // the folder itself
    // Its entries that are regular files, by their names on the card
    // ("CHIP8/pong.ch8").
    std::vector<std::pair<std::string, FileIdentity>> files;
};

struct CardContents {
    int error = 0;          // why the card folder cannot be searched, or 0
    FileIdentity identity;  // the card folder
    std::vector<GameFolder> folders;
};

// False with a message saying why when `path` is not a folder that exists.
bool checkCardFolder(const std::string& path, std::string& error);
// The card's folders, and with `listFiles` the files in them.
CardContents readCard(const std::string& path, bool listFiles);
// What the run will not list, and why: the card folder or a game folder
// that is there and cannot be read. A folder that is not there says nothing.
std::vector<std::string> cardWarnings(const std::string& path, const CardContents& card);

#endif
