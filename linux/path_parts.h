// A path's folder and its last name, as the path gives them (no links
// followed, nothing looked up).
#ifndef POINTCHIP_LINUX_PATH_PARTS_H
#define POINTCHIP_LINUX_PATH_PARTS_H

#include <string>

// The folder the path names its file in: "." for a bare name, "/" for a
// file at the root.
inline std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path's last name, after its last '/'.
inline std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

#endif
