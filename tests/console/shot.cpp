// A picture of the console program in the emulator, for the README:
//   console_shot [--setup NAME] CARD OUT.png [BUTTON|wait:SECONDS|pointer:X,Y]...
// NAME is one of the tests' set-ups (ntsc-480i, the default, ntsc-480p,
// eurgb60-480i, pal-50, ntsc-480p-wide, software-480p). BUTTON is a, b, 1,
// 2, minus, plus, home, up, down, left or right, each pressed once; the
// picture is taken after the last step.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "emulator.h"

namespace {

bool writePng(const char* path, const Picture& p) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back here with a nonzero value, so a failure in the calls
    // below also ends in this clean-up. The pointers and `f` are set before setjmp and not changed
    // after it, so they still hold after the jump.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Rows are packed at 3 bytes a pixel without padding: at 640 wide, row 2 starts at byte 3840.
    for (int y = 0; y < p.height; y++) png_write_row(png, (png_bytep)&p.rgb[(size_t)y * p.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a full disk can show up here first.
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Setup* setup = &NTSC_480I;
    if (argc > 2 && strcmp(argv[1], "--setup") == 0) {
        setup = setupNamed(argv[2]);
        if (!setup) {
            fprintf(stderr, "console_shot: unknown set-up \"%s\"\n", argv[2]);
            return 2;
        }
        // Drops the option so that CARD is argv[1] and OUT.png argv[2] either way.
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: console_shot [--setup NAME] CARD OUT.png [BUTTON|wait:SECONDS|pointer:X,Y]...\n");
        return 2;
    }
    std::string why = Emulator::unavailable();
    if (!why.empty()) {
        fprintf(stderr, "console_shot: %s\n", why.c_str());
        // Sets a missing emulator apart from a failure (1) and wrong arguments (2).
        return 77;
    }
    const std::map<std::string, Button> NAMES = {
        {"a", Button::A},       {"b", Button::B},        {"1", Button::One},   {"2", Button::Two},
        {"minus", Button::Minus}, {"plus", Button::Plus}, {"home", Button::Home}, {"up", Button::Up},
        {"down", Button::Down}, {"left", Button::Left},  {"right", Button::Right}};
    Emulator emu;
    if (!emu.boot(argv[1], *setup)) {
        fprintf(stderr, "console_shot: %s\n", emu.error.c_str());
        return 1;
    }
    // A fixed pause that does not look at the screen; a slower start needs a wait: step first.
    sleepSeconds(1);
    // Steps are checked only when reached, so an unknown one ends the run after the earlier ones
    // have been carried out, with no picture written.
    for (int i = 3; i < argc; i++) {
        std::string step = argv[i];
        if (step.rfind("wait:", 0) == 0) {
            sleepSeconds(atof(step.c_str() + 5));
        } else if (step.rfind("pointer:", 0) == 0) {
            int x = 0, y = 0;
            // Numbers that do not parse stay 0: "pointer:320" moves to (320, 0).
            sscanf(step.c_str() + 8, "%d,%d", &x, &y);
            emu.movePointer(x, y);
        } else if (NAMES.count(step)) {
            emu.press(NAMES.at(step));
        } else {
            fprintf(stderr, "console_shot: unknown step \"%s\"\n", step.c_str());
            return 2;
        }
    }
    // The capture has to come before the power-off below, while the emulator still runs.
    if (!writePng(argv[2], emu.capture())) {
        fprintf(stderr, "console_shot: cannot write %s\n", argv[2]);
        return 1;
    }
    std::string off = emu.powerOff();
    // The picture is already written, so trouble in switching off is only reported and the status
    // stays 0.
    if (!off.empty()) fprintf(stderr, "console_shot: %s\n", off.c_str());
    return 0;
}
