#include "demo_card.h"

#include <limits.h>
#include <unistd.h>

#include "file_kind.h"

#ifndef POINTCHIP_INSTALLED_CARD
#define POINTCHIP_INSTALLED_CARD "../share/pointchip/card"
#endif

namespace {

std::string executableFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    std::string s(path);
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : s.substr(0, slash);
}

}  // namespace

std::string defaultCard() {
    std::string exe = executableFolder();
    // Beside the program, installed (the card's folder relative to the
    // program's, from the install's BINDIR and DATADIR), or in the build tree.
    const std::string installed = exe + "/" + POINTCHIP_INSTALLED_CARD;
    for (const std::string& path : {exe + "/card", installed, exe + "/../card"})
        if (isFolder(path)) return path;
    return installed;
}
