// The font's glyph art and its PNG strip (1024 by 8, RGBA, ink 252,252,252
// on transparent, the glyph of code n at x = 8n), which both targets embed
// as they are.
//
//   fontgen --png GLYPHS.txt STRIP.png   encodes the art into the strip
//   fontgen GLYPHS.txt STRIP.png OUT.cpp checks that the strip shows the art
//                                        and writes it, with the host
//                                        console's glyph table, as C++
//
// Glyph art: "char 0xNN" then 8 rows of 8 characters, '#' ink, '.' none.
#include <png.h>
#include <stdio.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One byte a row, the leftmost pixel in the highest bit. Codes the art does not give stay blank.
struct Glyphs {
    unsigned char rows[128][8] = {};
};

// Reads the art line by line; row is both the next row to fill and the state, with 8 meaning that
// no glyph is open.
bool parse(const char* path, Glyphs& g) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "fontgen: cannot read " << path << "\n";
        return false;
    }
    std::string line;
    int number = 0, code = -1, row = 8;
    while (std::getline(in, line)) {
        number++;
        // '#' starts a comment only between glyphs; inside one it is ink, so "#......." must reach
        // the row code.
        if (line.empty() || (line[0] == '#' && row == 8)) continue;
        if (line.rfind("char ", 0) == 0) {
            if (row != 8) {
                std::cerr << path << ":" << number << ": glyph before has fewer than 8 rows\n";
                return false;
            }
            // Takes the four characters after "char ", and base 16 accepts the 0x: "char 0x41"
            // gives 65. The range check below keeps code within the 128 glyphs.
            code = (int)std::stoul(line.substr(5, 4), nullptr, 16);
            if (code < 33 || code > 126) {
                std::cerr << path << ":" << number << ": code out of 0x21 to 0x7E\n";
                return false;
            }
            row = 0;
            continue;
        }
        // Also catches a row before the first "char" line, while code is still -1 and no index.
        // Characters past the eighth are not looked at.
        if (row >= 8 || line.size() < 8) {
            std::cerr << path << ":" << number << ": unexpected line\n";
            return false;
        }
        unsigned char bits = 0;
        for (int x = 0; x < 8; x++) {
            // "#..#...." gives 0x80 | 0x10 = 0x90.
            if (line[x] == '#') bits |= 0x80 >> x;
            else if (line[x] != '.') {
                std::cerr << path << ":" << number << ": rows hold only '#' and '.'\n";
                return false;
            }
        }
        g.rows[code][row++] = bits;
    }
    // False when the file ends inside a glyph.
    return row == 8;
}

// libpng hands over the file in pieces; the io pointer is the vector that encode gave to
// png_set_write_fn.
void appendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = (std::vector<unsigned char>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered here. It still has to be given, because for a null libpng may use its own
// flush, which takes the io pointer for a FILE.
void flushData(png_structp) {}

const int W = 1024, H = 8;

// Used both to make the strip and to check it, so the two cannot differ in colour or place. Pixels
// without ink are zero in all four channels.
std::vector<unsigned char> pixels(const Glyphs& g) {
    std::vector<unsigned char> rgba(W * H * 4, 0);
    for (int c = 0; c < 128; c++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (g.rows[c][y] & (0x80 >> x)) {
                    // Glyphs stand side by side, so a row of the strip crosses all 128. For code
                    // 65, y 2, x 3: (2 * 1024 + 520 + 3) * 4 = 10284.
                    unsigned char* p = &rgba[(y * W + c * 8 + x) * 4];
                    p[0] = p[1] = p[2] = 252;
                    p[3] = 255;
                }
    return rgba;
}

bool encode(const Glyphs& g, std::vector<unsigned char>& out) {
    std::vector<unsigned char> rgba = pixels(g);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, which must therefore come before the
    // calls below. png is tested first, as png_jmpbuf needs it.
    if (!png || !info || setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, appendData, flushData);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < H; y++) png_write_row(png, &rgba[y * W * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The strip's RGBA pixels, when it is a 1024 by 8 RGBA PNG of 8-bit channels.
bool decode(const std::vector<unsigned char>& file, std::vector<unsigned char>& rgba) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    // The format is the file's own as libpng found it, so palette, RGB or 16-bit strips fail here.
    // The size must match too, because the buffer below is made for exactly W by H pixels.
    bool fits = image.width == (png_uint_32)W && image.height == (png_uint_32)H &&
                image.format == PNG_FORMAT_RGBA;
    if (!fits) {
        // Frees what the begin call set up, since the finish call that would do so is not reached.
        png_image_free(&image);
        return false;
    }
    rgba.assign(W * H * 4, 0);
    // A row stride of 0 means rows packed without gaps, the layout pixels() makes.
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

bool readFile(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const char* path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
    return (bool)out;
}

}  // namespace

// Both modes take three arguments, and the first tells them apart. Exit status 2 is for wrong
// usage, 1 for a failure in the work.
int main(int argc, char** argv) {
    Glyphs g;
    if (argc == 4 && std::string(argv[1]) == "--png") {
        std::vector<unsigned char> png;
        if (!parse(argv[2], g)) return 1;
        if (!encode(g, png)) {
            std::cerr << "fontgen: PNG encoding failed\n";
            return 1;
        }
        return writeFile(argv[3], std::string(png.begin(), png.end())) ? 0 : 1;
    }
    if (argc != 4) {
        std::cerr << "usage: fontgen --png GLYPHS.txt STRIP.png\n"
                     "       fontgen GLYPHS.txt STRIP.png OUT.cpp\n";
        return 2;
    }
    if (!parse(argv[1], g)) return 1;
    std::vector<unsigned char> png, rgba;
    if (!readFile(argv[2], png)) {
        std::cerr << "fontgen: cannot read " << argv[2] << "\n";
        return 1;
    }
    // Compares pixels, not file bytes, so a strip compressed in another way still passes. The
    // match is exact: a transparent pixel with a colour other than 0 fails.
    if (!decode(png, rgba) || rgba != pixels(g)) {
        std::cerr << "fontgen: " << argv[2] << " does not show the glyphs of " << argv[1]
                  << "; make it again with: fontgen --png " << argv[1] << " " << argv[2] << "\n";
        return 1;
    }
    std::ostringstream src;
    src << "// Generated by fontgen from platform/font.\n"
        << "extern \"C\" const unsigned char GRRLIB_font1[] = {";
    // Embeds the PNG file's bytes as read, 16 to a line.
    for (size_t i = 0; i < png.size(); i++) src << (i % 16 ? " " : "\n    ") << (int)png[i] << ",";
    // In C++ a const at namespace scope is private to its file unless declared extern, so without
    // it other files could not link to the tables.
    src << "\n};\nextern \"C\" const unsigned int GRRLIB_font1_size = " << png.size() << ";\n\n"
        << "extern const unsigned char consoleGlyphs[128][8] = {\n";
    for (int c = 0; c < 128; c++) {
        src << "    {";
        // Writes the row bytes as decimal numbers, in the same bit order as Glyphs: 0x90 becomes
        // 144.
        for (int y = 0; y < 8; y++) src << (y ? ", " : "") << (int)g.rows[c][y];
        src << "},\n";
    }
    src << "};\n";
    return writeFile(argv[3], src.str()) ? 0 : 1;
}
