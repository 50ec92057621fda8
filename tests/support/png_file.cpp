/*
 * Loads the whole file into memory and has libpng's simplified interface decode it in two steps,
 * the header and then the pixels.
 */
#include "png_file.h"

#include <png.h>
#include <string.h>

#include <fstream>
#include <iterator>

bool readPngFile(const std::string& path, std::vector<unsigned char>& rgb, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8) return false;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // Set between the two steps: libpng converts to this format, and PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = (int)image.width;
    height = (int)image.height;
    return true;
}
