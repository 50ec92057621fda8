// The console's headroom: the processor time a presented frame of the game
// takes, as a share of the frame's period, measured by the console's own
// time base in the measuring build (scripts/wii.sh measure), at speed 5
// with the display changing all over, in high and low resolution, on a
// 60 Hz and a 50 Hz television:
//   console_headroom [seconds]
// The program writes its figures to the card when the power button is
// pressed; the card is a raw FAT image, read back after the emulator ends.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "emulator.h"
#include "programs.h"
#include "reading.h"

namespace {

const char* MEASURING = POINTCHIP_SOURCE_DIR "/build-wii/measure/pointchip.dol";

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[(size_t)(p * (v.size() - 1))];
}

// A frame's times in milliseconds from the end of the wait before it: its
// passes, sending their drawing to the graphics processor, the copy (with
// the wait for the graphics processor), and the frame's whole period.
struct Frame {
    double passes, sending, copying, period;
    double busy() const { return passes + sending + copying; }
};

// One run's frames, the first second (the game's start) left out.
bool measure(const Setup& base, const std::string& image, bool high, double seconds, std::vector<Frame>& frames,
             std::string& error) {
    Setup setup = base;
    setup.sdImage = image;
    setup.program = MEASURING;
    Emulator emu;
    if (!emu.boot("", setup)) {
        error = emu.error;
        return false;
    }
    // Speed 5, then the game: the card's first for high resolution, its
    // second for low.
    sleepSeconds(1);
    emu.press({Button::Down, Button::Right, Button::Right, Button::Right, Button::Right, Button::Up});
    if (!high) emu.press(Button::Right);
    emu.press(Button::A);
    sleepSeconds(seconds);
    error = emu.powerOff();
    if (!error.empty()) return false;
    std::istringstream lines(imageFile(emu.sdImage(), "headroom.txt"));
    unsigned passed = 0, sent = 0, waited = 0, woken = 0;
    while (lines >> passed >> sent >> waited >> woken)
        frames.push_back({passed / 1000.0, (sent - passed) / 1000.0, (waited - sent) / 1000.0, woken / 1000.0});
    if (frames.size() > 120) frames.erase(frames.begin(), frames.begin() + 60);
    if (frames.empty()) {
        error = "no frames measured";
        return false;
    }
    return true;
}

double median(const std::vector<Frame>& frames, double (*of)(const Frame&)) {
    std::vector<double> v;
    for (const Frame& f : frames) v.push_back(of(f));
    return percentile(v, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    std::string why = Emulator::unavailable();
    if (!why.empty()) {
        fprintf(stderr, "console_headroom: %s\n", why.c_str());
        return 77;
    }
    if (!readFile(MEASURING).size()) {
        fprintf(stderr, "console_headroom: no measuring build at %s (make it with scripts/wii.sh measure)\n", MEASURING);
        return 77;
    }
    double seconds = argc > 1 ? atof(argv[1]) : 10;
    Card card("console-headroom");
    std::string image = card.path("sd.raw"), error;
    if (!makeFatImage(image, {{"CHIP8/moving-high", moving(true)}, {"CHIP8/moving-low", moving(false)}}, 64, error)) {
        fprintf(stderr, "console_headroom: %s\n", error.c_str());
        return 1;
    }
    printf("| television | resolution | frames | frame period | processor time per frame: median | 95th percentile "
           "| most | the passes | sending the drawing | the copy |\n");
    printf("|---|---|---|---|---|---|---|---|---|---|\n");
    const std::pair<const char*, const Setup*> televisions[] = {{"60 Hz (NTSC 480i)", &NTSC_480I}, {"50 Hz (PAL)", &PAL_50}};
    for (const auto& [name, s] : televisions)
    for (bool high : {true, false}) {
        std::vector<Frame> frames;
        if (!measure(*s, image, high, seconds, frames, error)) {
            fprintf(stderr, "console_headroom: %s: %s\n", name, error.c_str());
            return 1;
        }
        double period = median(frames, [](const Frame& f) { return f.period; });
        std::vector<double> shares;
        for (const Frame& f : frames) shares.push_back(f.busy() / f.period);
        printf("| %s | %s | %zu | %.2f ms | %.1f %% | %.1f %% | %.1f %% | %.2f ms | %.2f ms | %.2f ms |\n", name,
               high ? "high" : "low", frames.size(),
               period, 100 * percentile(shares, 0.5), 100 * percentile(shares, 0.95), 100 * percentile(shares, 1),
               median(frames, [](const Frame& f) { return f.passes; }),
               median(frames, [](const Frame& f) { return f.sending; }),
               median(frames, [](const Frame& f) { return f.copying; }));
        fflush(stdout);
    }
    return 0;
}
