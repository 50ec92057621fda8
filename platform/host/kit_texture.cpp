/*
 * Turns PNG streams held in memory into RGBA texels and keeps them in one shared list. Loading
 * first finds the length of the stream, which arrives as a bare pointer, then has libpng decode it
 * from memory and copies the texels into a block the list owns. Lookup goes by the address of that
 * block. A reset frees every block, so references and texel pointers handed out earlier must not
 * be used after it.
 */
#include "kit_texture.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <vector>

#include <png.h>

#include <grrlib.h>

#include "devices.h"

namespace kit {
namespace {

// Textures live until the platform is reset: never destroyed at exit, so
// they stay reachable to the very end of the process.
// A deque, so that a texture stays where it is while others are loaded.
std::deque<Texture>& textures = *new std::deque<Texture>;

// Length of a PNG stream: its signature and chunks up to IEND.
size_t pngLength(const unsigned char* png) {
    if (png == GRRLIB_font1) return GRRLIB_font1_size;
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (memcmp(png, signature, 8) != 0) return 0;
    size_t at = 8;
    const size_t limit = 64u << 20;
    // Each chunk is 4 length bytes, 4 type bytes, its data and a 4-byte CRC, hence 12 + len: an
    // IHDR with 13 data bytes moves `at` from 8 to 33.
    while (at + 12 <= limit) {
        size_t len = ((size_t)png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        bool end = memcmp(png + at + 4, "IEND", 4) == 0;
        if (len > limit) return 0;
        at += 12 + len;
        if (end) return at;
    }
    return 0;
}

struct Reader {
    const unsigned char* data;
    size_t size, at;
};

void readPng(png_structp png, png_bytep out, png_size_t count) {
    Reader* r = (Reader*)png_get_io_ptr(png);
    // `at` never passes `size`, so the subtraction cannot wrap.
    if (count > r->size - r->at) png_error(png, "truncated image");
    memcpy(out, r->data + r->at, count);
    r->at += count;
}

bool decodePng(const unsigned char* data, size_t size, std::vector<u8>& rgba, int& width, int& height) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Reader reader = {data, size, 0};
    std::vector<png_bytep> rows;
    // png_error, also when called from readPng, jumps back here, so every decoding failure shares
    // this cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readPng);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 8192 || h > 8192) png_error(png, "image too large");
    int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    // Images without alpha get an opaque fourth byte; the row size check below relies on four
    // bytes a texel.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w * 4) png_error(png, "unexpected layout");
    rgba.assign((size_t)w * h * 4, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = rgba.data() + (size_t)y * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = (int)w;
    height = (int)h;
    return true;
}

}  // namespace

const Texture& loadTexture(const unsigned char* png) {
    std::vector<u8> rgba;
    int w = 0, h = 0;
    size_t size = png ? pngLength(png) : 0;
    if (!png || !decodePng(png, size, rgba, w, h)) {
        // No error result: an image that does not decode is a blank strip.
        w = 1024;
        h = 8;
        // Zero alpha makes raster::text skip every texel, so text in this strip draws nothing.
        rgba.assign((size_t)w * h * 4, 0);
    }
    // Allocated with malloc because resetTextures releases it with free.
    u8* data = (u8*)malloc(rgba.size());
    memcpy(data, rgba.data(), rgba.size());
    textures.push_back({data, w, h});
    return textures.back();
}

// Matches the exact start of a texel block; an address inside one gives null.
const Texture* findTexture(const u8* data) {
    for (auto& t : textures)
        if (t.data == data) return &t;
    return nullptr;
}

void resetTextures() {
    for (auto& t : textures) free(t.data);
    textures.clear();
}

}  // namespace kit
