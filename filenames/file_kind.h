// What a file is, for messages and checks, shared by pointchip and the card
// tool.
#ifndef POINTCHIP_FILENAMES_FILE_KIND_H
#define POINTCHIP_FILENAMES_FILE_KIND_H

#include <sys/types.h>

#include <string>

// What a file of this mode is, in words: "a file", "a folder", "a FIFO",
// "a device", "a socket".
std::string fileKind(mode_t mode);

// Whether `path` is a folder (links followed).
bool isFolder(const std::string& path);

#endif
