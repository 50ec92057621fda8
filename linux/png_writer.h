// Writing pictures as PNG files.
#ifndef POINTCHIP_LINUX_PNG_WRITER_H
#define POINTCHIP_LINUX_PNG_WRITER_H

#include <stdio.h>

#include <string>
#include <vector>

#include <gccore.h>

// Writes R, G, B bytes of width by height pixels as a PNG into `file`,
// which stays open. False, with a message in `error`, when it fails.
bool writePng(FILE* file, const std::vector<u8>& rgb, int width, int height, std::string& error);

#endif
