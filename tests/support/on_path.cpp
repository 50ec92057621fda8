/*
 * Tries the folders of PATH in order and returns the first match this process may execute,
 * skipping empty entries.
 */
#include "on_path.h"

#include <stdlib.h>
#include <unistd.h>

#include <sstream>

std::string onPath(const std::string& name) {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return d + "/" + name;
    return "";
}
