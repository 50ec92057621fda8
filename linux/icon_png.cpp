// Writes the program's icon as PNG files for the desktop, one per size:
//   icon_png FOLDER   writes FOLDER/NxN/pointchip.png for N = 32, 48, 64, 128, 256
// Each is the 32 by 32 picture scaled to N, pixel by pixel (nearest).
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "icon.h"
#include "png_writer.h"

extern "C" FILE* __real_fopen(const char* path, const char* mode);

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: icon_png FOLDER\n");
        return 2;
    }
    static u32 pixels[ICON_SIZE * ICON_SIZE];
    iconPixels(pixels);
    std::string folder = argv[1];
    mkdir(folder.c_str(), 0755);
    for (int size : {32, 48, 64, 128, 256}) {
        std::vector<u8> rgb((size_t)size * size * 3);
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                u32 p = pixels[(y * ICON_SIZE / size) * ICON_SIZE + x * ICON_SIZE / size];
                u8* o = &rgb[((size_t)y * size + x) * 3];
                o[0] = (p >> 16) & 0xFF;
                o[1] = (p >> 8) & 0xFF;
                o[2] = p & 0xFF;
            }
        std::string dir = folder + "/" + std::to_string(size) + "x" + std::to_string(size);
        mkdir(dir.c_str(), 0755);
        std::string path = dir + "/pointchip.png";
        FILE* file = __real_fopen(path.c_str(), "wb");
        std::string error;
        bool written = file && writePng(file, rgb, size, size, error);
        if (file && fclose(file) != 0) written = false;
        if (!written) {
            fprintf(stderr, "icon_png: cannot write %s %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
