// The game screen's frame counter in the console emulator, at speeds 1, 3
// and 5, in low and high resolution, with the emulator's own figure of its
// speed beside it (the share of the console's real pace it keeps up):
//   console_fps [--clock F] [--speed N] [--program NAME|FILE] [seconds per figure]
// Programs: a still display and one that changes all over in every frame,
// in each resolution, and the SUPER-CHIP demo, whose counter is read in
// each of its resolutions. --clock runs the emulated processor at F of its
// clock (a real console's processor is slower than the emulator's, whose
// memory costs no time); --speed measures at speed N only; --program only
// the program of that name (still-low, still-high, moving-low, moving-high,
// scroll), or the SUPER-CHIP program FILE, read in each resolution.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "emulator.h"
#include "programs.h"
#include "reading.h"

namespace {

using B = Button;


int number(const std::string& s) {
    return s.empty() || s[0] < '0' || s[0] > '9' ? -1 : atoi(s.c_str());
}

// The emulator's speed in its title: "... - 100%".
int emulatorSpeed(const std::string& title) {
    size_t pc = title.rfind('%');
    if (pc == std::string::npos) return -1;
    size_t at = title.rfind(' ', pc);
    return at == std::string::npos ? -1 : atoi(title.c_str() + at + 1);
}

// High resolution shows where a cell of 8 by 8 pixels is not one colour.
// 'H', 'L', or '?' for a display with nothing lit.
char resolution(const Picture& p) {
    bool lit = false;
    for (int cy = 0; cy < 32; cy++)
        for (int cx = 0; cx < 64; cx++) {
            long first = p.pixel(60 + 8 * cx, 60 + 8 * cy);
            lit = lit || first == 0xFF4444;
            for (int q = 1; q < 4; q++)
                if (p.pixel(60 + 8 * cx + 4 * (q % 2), 60 + 8 * cy + 4 * (q / 2)) != first) return 'H';
        }
    return lit ? 'L' : '?';
}

struct Figure {
    std::vector<int> fps, speed;
};

std::string median(std::vector<int> v) {
    if (v.empty()) return "-";
    std::sort(v.begin(), v.end());
    return std::to_string(v[v.size() / 2]) + (v.front() != v.back() ? " (" + std::to_string(v.front()) + "-" +
                                                                          std::to_string(v.back()) + ")"
                                                                    : "");
}

struct Run {
    Emulator emu;
    std::vector<unsigned char> font, glyphs;
    double seconds;

    std::string text() { return screenText(emu.capture(), font); }

    bool select(const std::string& game) {
        for (int i = 0; i < 20; i++) {
            if (text().find("'" + game + "'") != std::string::npos) return true;
            emu.press(B::Right);
        }
        return false;
    }

    void toMenu() {
        emu.press(B::Home);
        emu.waitFor([&](const Picture& p) { return screenText(p, font).find("-- Menu --") != std::string::npos; }, 10);
    }

    // Speed `speed`, then the game, from the main menu's first line.
    bool start(const std::string& game, int speed) {
        emu.press(B::Down);
        for (int i = 0; i < 4; i++) emu.press(B::Left);
        for (int i = 1; i < speed; i++) emu.press(B::Right);
        emu.press(B::Up);
        if (!select(game)) return false;
        emu.press(B::A);
        return true;
    }

    // Counter and emulator speed every half second, each resolution apart;
    // a counter counts the second before it, so it is taken only after a
    // second all in one resolution.
    // `known`: the program's resolution, 'L' or 'H'; 0 to read it from
    // the picture.
    void sample(Figure& low, Figure& high, double forSeconds, char known) {
        std::string recent;
        for (double t = 0; t < forSeconds; t += 0.25) {
            Picture p = emu.capture();
            recent += known ? known : resolution(p);
            if (recent.size() > 5) recent.erase(0, 1);
            int fps = number(counterShown(p, glyphs));
            bool steady = recent.size() == 5 && recent.find_first_not_of(recent[0]) == std::string::npos;
            if (fps >= 0 && steady && recent[0] != '?' && ((int)(t * 4) % 2 == 0)) {
                Figure& f = recent[0] == 'H' ? high : low;
                f.fps.push_back(fps);
                f.speed.push_back(emulatorSpeed(emu.title()));
            }
            sleepSeconds(0.25);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string why = Emulator::unavailable();
    if (!why.empty()) {
        fprintf(stderr, "console_fps: %s\n", why.c_str());
        return 77;
    }
    double seconds = 4, clock = 1;
    int onlySpeed = 0;
    std::string only;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--clock" && i + 1 < argc) clock = atof(argv[++i]);
        else if (a == "--speed" && i + 1 < argc) onlySpeed = atoi(argv[++i]);
        else if (a == "--program" && i + 1 < argc) only = argv[++i];
        else if (a[0] != '-') seconds = atof(a.c_str());
        else {
            fprintf(stderr, "usage: console_fps [--clock F] [--speed N] [--program NAME|FILE] [seconds per figure]\n");
            return 2;
        }
    }
    if (!(clock > 0 && clock <= 1) || onlySpeed < 0 || onlySpeed > 5 || !(seconds > 0)) {
        fprintf(stderr, "console_fps: the clock is a share from 0 to 1, the speed 1 to 5, the seconds above 0\n");
        return 2;
    }
    Card card("console-fps");
    card.add("CHIP8/still-low", {0x12, 0x00});
    card.add("CHIP8/still-high", {0x00, 0xFF, 0x12, 0x02});
    card.add("CHIP8/moving-low", moving(false));
    card.add("CHIP8/moving-high", moving(true));
    card.add("SCHIP/scroll.ch8", readFile(std::string(POINTCHIP_DEMO_CARD) + "/SCHIP/scroll.ch8"));
    std::string file = only.find('/') != std::string::npos ? only : "";
    if (!file.empty()) {
        std::vector<unsigned char> program = readFile(file);
        if (program.empty()) {
            fprintf(stderr, "console_fps: cannot read the program \"%s\"\n", file.c_str());
            return 2;
        }
        file = "SCHIP/" + std::filesystem::path(file).filename().string();
        card.add(file, program);
    }
    Run run;
    run.seconds = seconds;
    run.font = consoleFont(POINTCHIP_WII_ELF);
    run.glyphs = stripGlyphs(POINTCHIP_SOURCE_DIR "/platform/font/font1.png");
    Setup setup = NTSC_480P;
    setup.clock = clock;
    if (!run.emu.boot(card.root, setup)) {
        fprintf(stderr, "console_fps: %s\n", run.emu.error.c_str());
        return 1;
    }
    run.emu.waitFor([&](const Picture& p) { return screenText(p, run.font).find("-- Menu --") != std::string::npos; }, 10);

    printf("%s\n| program | resolution | speed | counter (FPS) | emulator speed (%%) |\n|---|---|---|---|---|\n",
           setup.describe().c_str());
    struct Row {
        const char* game;
        const char* what;
        char resolution;
    } rows[] = {{"CHIP8/still-low", "still", 'L'},
                {"CHIP8/still-high", "still", 'H'},
                {"CHIP8/moving-low", "changing all over", 'L'},
                {"CHIP8/moving-high", "changing all over", 'H'},
                {"SCHIP/scroll.ch8", "the SUPER-CHIP demo", 0},
                {file.c_str(), file.c_str(), 0}};
    for (const Row& r : rows) {
        std::string game = r.game;
        if (game.empty() || (file.empty() && !only.empty() && game.find(only) == std::string::npos) ||
            (!file.empty() && game != file))
            continue;
        for (int speed : {1, 3, 5}) {
            if (onlySpeed && speed != onlySpeed) continue;
            if (!run.start(r.game, speed)) {
                fprintf(stderr, "console_fps: %s not on the card\n", r.game);
                return 1;
            }
            sleepSeconds(2.5);
            Figure low, high;
            run.sample(low, high, r.resolution ? seconds : 3 * seconds, r.resolution);
            for (int h = 0; h < 2; h++) {
                Figure& f = h ? high : low;
                if (f.fps.empty()) continue;
                printf("| %s | %s | %d | %s | %s |\n", r.what, h ? "high" : "low", speed, median(f.fps).c_str(),
                       median(f.speed).c_str());
                fflush(stdout);
            }
            run.toMenu();
        }
    }
    std::string off = run.emu.powerOff();
    if (!off.empty()) fprintf(stderr, "console_fps: %s\n", off.c_str());
    return 0;
}
