/*
 * Finds the demo card by trying a fixed list of places built from the running program's own
 * folder. findDemoCard takes the first place that holds a card, so the order of the list decides
 * between several, and it names them all in its message when none does.
 */
#include "demo_card.h"

#include <limits.h>
#include <unistd.h>

#include "file_kind.h"
#include "path_parts.h"
#include "quote.h"

#ifndef POINTCHIP_INSTALLED_CARD
#define POINTCHIP_INSTALLED_CARD "../share/pointchip/card"
#endif

namespace {

std::string executableFolder() {
    char path[PATH_MAX];
    // readlink adds no ending zero, so one byte is kept free for the one written below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // Without the link, the places are taken relative to the current folder.
    if (n <= 0) return ".";
    path[n] = 0;
    return folderOf(path);
}

}  // namespace

bool holdsCard(const std::string& path) { return isFolder(path + "/CHIP8") || isFolder(path + "/SCHIP"); }

std::string firstCard(const std::vector<std::string>& places) {
    for (const std::string& place : places)
        if (holdsCard(place)) return place;
    return "";
}

std::vector<std::string> demoCardPlaces(const std::string& programFolder) {
    // Beside the program, installed (the card's folder relative to the
    // program's, from the install's BINDIR and DATADIR), or in the build tree.
    return {programFolder + "/card", programFolder + "/" + POINTCHIP_INSTALLED_CARD, programFolder + "/../card"};
}

bool findDemoCard(std::string& card, std::string& error) {
    std::vector<std::string> places = demoCardPlaces(executableFolder());
    card = firstCard(places);
    if (!card.empty()) return true;
    std::string named;
    // Three places a, b and c are joined as "a, b nor c".
    for (size_t i = 0; i < places.size(); i++)
        named += (i == 0 ? "" : i + 1 == places.size() ? " nor " : ", ") + quotedName(places[i]);
    error = "no demo card found: neither " + named +
            " holds CHIP8/ or SCHIP/ (give a card with --card DIR, holding CHIP8/ and SCHIP/)";
    return false;
}
