// Writing pictures as PNG files.
#ifndef POINTCHIP_HOST_PICTURE_H
#define POINTCHIP_HOST_PICTURE_H

#include <string>
#include <vector>

#include <gccore.h>

// Writes R, G, B bytes of width by height pixels. False, with errno's
// message in `error`, when the file cannot be written.
bool writePng(const std::string& path, const std::vector<u8>& rgb, int width, int height, std::string& error);

#endif
