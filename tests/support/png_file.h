// Reading PNG files back in tests, as R, G, B bytes.
#ifndef POINTCHIP_TESTS_PNG_FILE_H
#define POINTCHIP_TESTS_PNG_FILE_H

#include <string>
#include <vector>

bool readPngFile(const std::string& path, std::vector<unsigned char>& rgb, int& width, int& height);

#endif
