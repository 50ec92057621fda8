/*
 * Encodes packed RGB rows through libpng, whose errors arrive as a jump: quietError returns to the
 * setjmp in writePng, which frees the structures and reports the failure.
 */
#include "png_writer.h"

#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <string.h>

namespace {

// Failures are reported by the caller, warnings not at all.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(FILE* file, const std::vector<u8>& rgb, int width, int height, std::string& error) {
    // libpng is never told the vector's size, so a short one would be read past its end. A 640x480
    // picture needs 921600 bytes.
    if (rgb.size() < (size_t)width * height * 3) {
        error = "picture too small";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp runs only when both structures exist; a later libpng error comes back here with a
    // nonzero result.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // libpng gives up on a short write of the file.
        error = ferror(file) ? strerror(errno) : "PNG encoding failed";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) png_write_row(png, (png_bytep)&rgb[(size_t)y * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
