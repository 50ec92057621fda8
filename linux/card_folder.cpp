/*
 * Looks into a card folder and records what can be read there. readCard opens the card as a root
 * descriptor, and readGameFolder looks up each game folder and entry from that root through
 * host::openInCard. Failures are kept as errno values in the results, which cardWarnings turns
 * into messages.
 */
#include "card_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"
#include "quote.h"

namespace {

std::string reason(int err) { return err == ENOTDIR ? "it is not a folder" : strerror(err); }

GameFolder readGameFolder(int root, const std::string& name, bool listFiles) {
    GameFolder folder;
    folder.name = name;
    int fd = host::openInCard(root, name, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        folder.error = errno;
        return folder;
    }
    // Taken from the open descriptor, so it describes the very folder listed below even if the
    // name is moved meanwhile.
    folder.identity = identifyOpen(fd);
    if (!listFiles) {
        close(fd);
        return folder;
    }
    // On success the stream owns fd and closedir closes it; on failure fd must still be closed
    // here.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        folder.error = errno;
        close(fd);
        return folder;
    }
    while (struct dirent64* e = readdir64(dir)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        std::string inCard = name + "/" + entry;
        // O_PATH needs no read permission on the file and does not wait on a FIFO, so an entry can
        // be identified without opening it for reading.
        int file = host::openInCard(root, inCard, O_PATH);
        if (file < 0) continue;
        FileIdentity id = identifyOpen(file);
        close(file);
        if (id.regular) folder.files.push_back({inCard, id});
    }
    closedir(dir);
    return folder;
}

}  // namespace

bool checkCardFolder(const std::string& path, std::string& error) {
    struct stat st;
    std::string why;
    if (stat(path.c_str(), &st) != 0) {
        why = strerror(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        why = S_ISREG(st.st_mode) ? "it is a file, not a folder (a program file is played without --card)"
                                  : "it is not a folder";
    } else {
        return true;
    }
    error = "cannot open the card folder " + quotedName(path) + ": " + why +
            " (give one with --card DIR, holding CHIP8/ and SCHIP/)";
    return false;
}

CardContents readCard(const std::string& path, bool listFiles) {
    CardContents card;
    card.identity = identify(path);
    // An O_PATH open does not ask for search permission on the folder itself, so a lack of it is
    // caught here, before the game folders are looked up.
    if (access(path.c_str(), X_OK) != 0) {
        card.error = errno;
        return card;
    }
    int root = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        card.error = errno;
        return card;
    }
    for (const char* name : {"CHIP8", "SCHIP"}) card.folders.push_back(readGameFolder(root, name, listFiles));
    close(root);
    return card;
}

std::vector<std::string> cardWarnings(const std::string& path, const CardContents& card) {
    // With this error set readCard returned before filling `folders`, so one warning stands for
    // the whole card.
    if (card.error)
        return {"the card lists no games: cannot read the card folder " + quotedName(path) + ": " +
                reason(card.error)};
    std::vector<std::string> warnings;
    for (const GameFolder& folder : card.folders) {
        if (folder.error == 0 || folder.error == ENOENT) continue;
        warnings.push_back("the card's " + folder.name + "/ lists no games: cannot read " +
                           quotedName(path + "/" + folder.name) + ": " + reason(folder.error));
    }
    return warnings;
}
