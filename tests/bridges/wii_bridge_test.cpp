// The console's bridges for the video interface, the buttons, the way out,
// the card's mount and the other controllers, built on the host against a
// model of the console (console_model/): the way out taken once, the picture
// black and the remote's driver stopped before the program leaves; the PAL
// 50 Hz mode change made in black; a frame shown only once its copy is done;
// the mount waiting a bounded time for the device the program was started
// from; the other controllers read through their drivers as the remote's
// buttons; the remote's report format set once it has connected.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/iosupport.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <grrlib.h>

#include "buttons.h"
#include "console.h"
#include "leaving.h"
#include "present.h"
#include "video_mode.h"

extern "C" void __wrap_exit(int status);
extern "C" bool __wrap_fatInitDefault(void);
extern "C" s32 __wrap_WPAD_Init(void);
extern "C" s32 __wrap_WPAD_ScanPads(void);
extern "C" u32 __wrap_WPAD_ButtonsHeld(int chan);
extern "C" u32 __wrap_WPAD_ButtonsDown(int chan);
extern "C" s32 __wrap_WPAD_SetDataFormat(s32 chan, s32 fmt);

namespace {

using console::model;

// How a scenario ended: how the program left ("running" when it did not),
// what the scenario returned, and the model as it was then.
struct Outcome {
    std::string how, result;
    std::vector<std::string> calls, faults;
    bool black = false, remoteDriver = false;
    int mountAttempts = 0;
    long retraces = 0;
};

void putLines(std::string& out, const std::vector<std::string>& lines) {
    out += std::to_string(lines.size()) + "\n";
    for (const std::string& l : lines) out += l + "\n";
}

std::vector<std::string> takeLines(std::vector<std::string>& in, size_t& at) {
    size_t n = std::stoul(in.at(at++));
    std::vector<std::string> lines(in.begin() + at, in.begin() + at + n);
    at += n;
    return lines;
}

// Runs `scenario` on a console just started, in a process of its own: the
// bridges keep their state for the program's life, as on the console, so
// each run starts afresh.
Outcome run(const std::function<std::string()>& scenario) {
    int fds[2];
    Outcome o;
    if (pipe(fds) != 0) {
        o.how = "no pipe";
        return o;
    }
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        console::reset();
        std::string how = "running", result;
        try {
            result = scenario();
        } catch (const console::Left& left) {
            how = left.how;
        }
        const console::Model& m = model();
        std::string out = how + "\n" + result + "\n";
        putLines(out, m.calls);
        putLines(out, m.faults);
        out += std::to_string(m.shown.black) + "\n" + std::to_string(m.remoteDriver) + "\n" +
               std::to_string(m.mountAttempts) + "\n" + std::to_string(m.retraces) + "\n";
        size_t written = 0;
        while (written < out.size()) {
            ssize_t n = write(fds[1], out.data() + written, out.size() - written);
            if (n <= 0) break;
            written += n;
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    if (lines.size() < 8) {
        o.how = "the scenario's process ended with status " + std::to_string(status);
        return o;
    }
    size_t at = 0;
    o.how = lines[at++];
    o.result = lines[at++];
    o.calls = takeLines(lines, at);
    o.faults = takeLines(lines, at);
    o.black = lines.at(at++) == "1";
    o.remoteDriver = lines.at(at++) == "1";
    o.mountAttempts = std::stoi(lines.at(at++));
    o.retraces = std::stol(lines.at(at++));
    return o;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

bool inOrder(const Outcome& o, const std::vector<std::string>& order) {
    size_t next = 0;
    for (const std::string& c : o.calls)
        if (next < order.size() && c == order[next]) next++;
    return next == order.size();
}

int count(const Outcome& o, const std::string& call) {
    return (int)std::count(o.calls.begin(), o.calls.end(), call);
}

// A game screen on the television, as the drawing kit leaves it: its two
// frame buffers, one of them shown, and a copy into the other sent to the
// graphics processor.
void gameOnScreen() {
    console::Model& m = model();
    xfb[0] = malloc(640 * 576 * 2);
    xfb[1] = malloc(640 * 576 * 2);
    fb = 0;
    m.pictures = std::set<void*>{xfb[0], xfb[1]};
    m.set = m.flushed = m.shown = console::Picture{false, xfb[0]};
    m.copying = std::set<void*>{xfb[1]};
}

// The drawing kit started: the buttons heard from, the way out ready.
void kitStarted() {
    buttonsStart();
    gameOnScreen();
    makeLeavingReady();
}

void pressPower() { model().power(); }
void pressRemotePower() { model().remotePower(0); }
void pressReset() { model().reset(0, nullptr); }

// Each way out: the graphics processor done, then the picture black from a
// retrace on, then the remote's driver stopped, then the console off or
// the loader back, once.
TEST(WayOut, FinishesThePictureAndStopsTheRemoteBeforeLeaving) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* how;
    } cases[] = {
        {"the console's power button", [] { pressPower(); VIDEO_WaitVSync(); }, "powered off"},
        {"the remote's power button", [] { pressRemotePower(); VIDEO_WaitVSync(); }, "powered off"},
        {"the console's reset button", [] { pressReset(); VIDEO_WaitVSync(); }, "returned"},
        {"Quit (the system's exit)", [] { __wrap_exit(0); }, "returned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = run([&] {
            kitStarted();
            c.act();
            return std::string();
        });
        EXPECT_EQ(o.how, c.how);
        const char* last = std::string(c.how) == "returned" ? "exit 0" : "power off";
        EXPECT_TRUE(inOrder(o, {"GX_DrawDone", "VIDEO_SetBlack(true)", "VIDEO_Flush", "retrace", "WPAD_Shutdown", last}))
            << joined(o.calls);
        EXPECT_EQ(count(o, "exit 0") + count(o, "power off"), 1) << joined(o.calls);
        EXPECT_TRUE(o.black);
        EXPECT_FALSE(o.remoteDriver);
        EXPECT_EQ(o.faults, std::vector<std::string>()) << joined(o.faults);
    }
}

// A second press while leaving, at every retrace of the way out and of
// GRRLIB's exit handler, changes nothing: the first way out is the one
// taken.
TEST(WayOut, IsTakenOnce) {
    struct Case {
        const char* what;
        std::function<void()> first, second;
        const char* how;
    } cases[] = {
        {"Quit, then the power button", [] { __wrap_exit(0); }, pressPower, "returned"},
        {"reset, then the remote's power button", [] { pressReset(); VIDEO_WaitVSync(); }, pressRemotePower,
         "returned"},
        {"the power button, then reset", [] { pressPower(); VIDEO_WaitVSync(); }, pressReset, "powered off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = run([&] {
            kitStarted();
            model().atRetrace = [&] {
                if (isLeaving()) c.second();
            };
            c.first();
            return std::string();
        });
        EXPECT_EQ(o.how, c.how);
        EXPECT_EQ(count(o, "exit 0") + count(o, "power off"), 1) << joined(o.calls);
        EXPECT_EQ(count(o, "WPAD_Shutdown"), 1) << joined(o.calls);
    }
}

// A press during start-up, before the drawing kit has started (GRRLIB's
// start waits for retraces too), is kept and acted on at the first wait
// after it.
TEST(WayOut, APressDuringStartUpIsActedOnOnceTheKitHasStarted) {
    Outcome o = run([] {
        buttonsStart();
        pressPower();
        VIDEO_WaitVSync();
        VIDEO_WaitVSync();
        model().calls.push_back("kit started");
        gameOnScreen();
        makeLeavingReady();
        VIDEO_WaitVSync();
        return std::string();
    });
    EXPECT_EQ(o.how, "powered off");
    EXPECT_TRUE(inOrder(o, {"kit started", "GX_DrawDone", "power off"})) << joined(o.calls);
    EXPECT_EQ(o.faults, std::vector<std::string>()) << joined(o.faults);
}

// On a 50 Hz PAL television the mode is changed: the frame buffers replaced
// and the video interface set up anew in black, and the picture back only
// with the next frame, never a frame buffer of whatever lay in memory. In
// the other modes nothing changes.
TEST(VideoMode, The50HzModeChangesInBlack) {
    Outcome o = run([] {
        gameOnScreen();
        GXRModeObj kitsMode = TVPal528IntDf;
        rmode = &kitsMode;
        videoModeStart();
        std::string mode = rmode->xfbHeight == 576 ? "576 lines" : "other";
        bool blackUntilAFrame = model().shown.black;
        // The first frame shown.
        VIDEO_SetNextFramebuffer(xfb[fb]);
        VIDEO_Flush();
        VIDEO_WaitVSync();
        return mode + (blackUntilAFrame ? ", black until a frame" : ", shown before a frame");
    });
    EXPECT_EQ(o.how, "running");
    EXPECT_EQ(o.result, "576 lines, black until a frame");
    EXPECT_EQ(o.faults, std::vector<std::string>()) << joined(o.faults);
    EXPECT_FALSE(o.black) << "the first frame is shown";

    Outcome ntsc = run([] {
        gameOnScreen();
        GXRModeObj mode = TVPal528IntDf;
        mode.viTVMode = 0;
        mode.efbHeight = mode.xfbHeight = 480;
        rmode = &mode;
        videoModeStart();
        return std::string();
    });
    EXPECT_EQ(ntsc.calls, std::vector<std::string>());
}

// The frame drawn is copied into the frame buffer not on screen, and that
// buffer is set to be shown only once the copy is done; presented twice,
// the two buffers take turns.
TEST(Present, AFrameIsShownOnlyOnceItsCopyIsDone) {
    Outcome o = run([] {
        gameOnScreen();
        makeLeavingReady();
        std::string shown;
        for (int i = 0; i < 2; i++) {
            presentFrame();
            shown += model().shown.fb == xfb[0] ? "0" : model().shown.fb == xfb[1] ? "1" : "?";
        }
        return shown;
    });
    EXPECT_EQ(o.result, "10");
    EXPECT_TRUE(inOrder(o, {"GX_CopyDisp", "GX_DrawDone", "VIDEO_SetNextFramebuffer", "retrace"})) << joined(o.calls);
    EXPECT_EQ(o.faults, std::vector<std::string>()) << joined(o.faults);
}

// Start-up's mount waits for the device the program was started from, a
// tenth of a second (6 retraces) between attempts, at most 300 retraces (5
// seconds at 60 Hz); without a path, for any volume. GRRLIB's own mount,
// before the kit has started, tries once.
TEST(Mount, WaitsABoundedTimeForTheDeviceStartedFrom) {
    struct Case {
        const char* path;
        bool sdCard;
        int usbReadyAt;
        bool kitStarted;
        const char* result;  // what the mount returns, then the start device mounted or not
        int attempts;
        long retraces;
    } cases[] = {
        {"usb:/apps/pointchip/boot.dol", true, 4, true, "mounted, usb:", 4, 18},
        {"usb:/apps/pointchip/boot.dol", false, 1, true, "mounted, usb:", 1, 0},
        {"usb:/apps/pointchip/boot.dol", true, 0, true, "mounted", 51, 300},
        {"sd:/apps/pointchip/boot.dol", true, 2, true, "mounted, sd:", 1, 0},
        {nullptr, false, 3, true, "mounted", 3, 12},
        {nullptr, false, 0, true, "none", 51, 300},
        {"usb:/apps/pointchip/boot.dol", true, 4, false, "mounted", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path ? c.path : "no path") + (c.sdCard ? ", an SD card" : ", no SD card") +
                     ", the stick ready at attempt " + std::to_string(c.usbReadyAt) +
                     (c.kitStarted ? "" : ", GRRLIB's mount"));
        Outcome o = run([&] {
            console::startedFrom(c.path);
            model().sdCard = c.sdCard;
            model().usbReadyAt = c.usbReadyAt;
            if (c.kitStarted) kitStarted();
            bool mounted = __wrap_fatInitDefault();
            std::string device = c.path ? std::string(c.path).substr(0, std::string(c.path).find(':') + 1) : "";
            return std::string(mounted ? "mounted" : "none") +
                   (!device.empty() && FindDevice(device.c_str()) >= 0 ? ", " + device : "");
        });
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.mountAttempts, c.attempts);
        EXPECT_EQ(o.retraces, c.retraces);
    }
}

// The console's buttons act during the mount's wait as on every screen:
// the power button turns the console off at the next retrace.
TEST(Mount, ThePowerButtonEndsTheWait) {
    Outcome o = run([] {
        console::startedFrom("usb:/apps/pointchip/boot.dol");
        model().usbReadyAt = 0;
        kitStarted();
        model().atRetrace = [] {
            if (model().retraces == 20) pressPower();
        };
        __wrap_fatInitDefault();
        return std::string();
    });
    EXPECT_EQ(o.how, "powered off");
    EXPECT_EQ(o.retraces, 21) << "the wait the press came in, then the way out's own";
}

// The remote's driver starts the GameCube controllers' with it, and every
// scan of the remote's scans theirs.
TEST(Controllers, TheirDriverStartsAndScansWithTheRemotes) {
    Outcome o = run([] {
        __wrap_WPAD_Init();
        __wrap_WPAD_ScanPads();
        __wrap_WPAD_ScanPads();
        return std::string();
    });
    EXPECT_EQ(o.calls, (std::vector<std::string>{"WPAD_Init", "PAD_Init", "WPAD_ScanPads", "PAD_ScanPads",
                                                 "WPAD_ScanPads", "PAD_ScanPads"}));
}

// What the first remote's buttons are after a scan, read as the system
// reads them, from the drivers' records: an extension's only when the last
// report carried it, a GameCube controller's last reading also when a scan
// finds none. The other channels are the driver's own.
TEST(Controllers, TheirButtonsAreTheFirstRemotes) {
    auto nunchukStick = [](ubyte x, ubyte y) {
        expansion_t e = {};
        e.type = WPAD_EXP_NUNCHUK;
        e.nunchuk.js = joystick_t{{0xE0, 0xE0}, {0x20, 0x20}, {0x80, 0x80}, {x, y}};
        return e;
    };
    expansion_t classic = {};
    classic.type = WPAD_EXP_CLASSIC;
    classic.classic.ljs = joystick_t{{64, 64}, {0, 0}, {32, 32}, {32, 32}};
    struct Case {
        const char* what;
        std::function<void(console::Model&)> set;
        // Held after the first scan, in the remote's half: newly pressed
        // then too, and held still after the second, with nothing new.
        u32 held;
    } cases[] = {
        {"the remote alone", [](console::Model& m) { m.remoteHeld[0] = WPAD_BUTTON_A | WPAD_BUTTON_UP; },
         WPAD_BUTTON_A | WPAD_BUTTON_UP},
        {"a Classic Controller's a and HOME",
         [&](console::Model& m) {
             m.remoteHeld[0] = WPAD_CLASSIC_BUTTON_A | WPAD_CLASSIC_BUTTON_HOME;
             m.expansion = classic;
             m.expansionPresent = true;
         },
         WPAD_BUTTON_A | WPAD_BUTTON_HOME},
        {"a Nunchuk's C and its stick up",
         [&](console::Model& m) {
             m.remoteHeld[0] = WPAD_NUNCHUK_BUTTON_C;
             m.expansion = nunchukStick(0x80, 0xFF);
             m.expansionPresent = true;
         },
         WPAD_BUTTON_1 | WPAD_BUTTON_UP},
        {"a Nunchuk's record left from an earlier report",
         [&](console::Model& m) {
             m.expansion = nunchukStick(0xFF, 0x80);
             m.expansionPresent = false;
         },
         0},
        {"a GameCube controller's X and its stick left, kept while a scan finds no new reading",
         [](console::Model& m) {
             m.padButtons = PAD_BUTTON_X;
             m.padX = -100;
         },
         WPAD_BUTTON_1 | WPAD_BUTTON_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = run([&] {
            c.set(model());
            __wrap_WPAD_Init();
            __wrap_WPAD_ScanPads();
            u32 held = __wrap_WPAD_ButtonsHeld(0) & 0xFFFF, down = __wrap_WPAD_ButtonsDown(0) & 0xFFFF;
            model().padReading = false;
            __wrap_WPAD_ScanPads();
            u32 second = __wrap_WPAD_ButtonsHeld(0) & 0xFFFF, secondDown = __wrap_WPAD_ButtonsDown(0);
            return std::to_string(held) + " " + std::to_string(down) + " " + std::to_string(second) + " " +
                   std::to_string(secondDown);
        });
        std::string held = std::to_string(c.held);
        EXPECT_EQ(o.result, held + " " + held + " " + held + " 0");
    }

    Outcome other = run([] {
        model().remoteHeld[1] = WPAD_BUTTON_B;
        model().padButtons = PAD_BUTTON_A;
        __wrap_WPAD_Init();
        __wrap_WPAD_ScanPads();
        return std::to_string(__wrap_WPAD_ButtonsHeld(1)) + " " + std::to_string(__wrap_WPAD_ButtonsDown(1));
    });
    EXPECT_EQ(other.result, std::to_string(WPAD_BUTTON_B) + " " + std::to_string(0x10000001u));
}

// A controller's buttons by the names printed on it, as its driver reports
// them: the D-pad as its four directions, up, down, left and right; a stick
// as none, its directions being the sticks' own (wii_fold_test.cpp).
using Buttons = std::map<std::string, std::vector<u32>>;

const std::vector<u32> STICK = {};
const std::string MINUS = "\xE2\x88\x92";  // the README's minus sign

const Buttons REMOTE_BUTTONS = {
    {"D-pad", {WPAD_BUTTON_UP, WPAD_BUTTON_DOWN, WPAD_BUTTON_LEFT, WPAD_BUTTON_RIGHT}},
    {"A", {WPAD_BUTTON_A}}, {"B", {WPAD_BUTTON_B}}, {"1", {WPAD_BUTTON_1}}, {"2", {WPAD_BUTTON_2}},
    {"+", {WPAD_BUTTON_PLUS}}, {MINUS, {WPAD_BUTTON_MINUS}}, {"HOME", {WPAD_BUTTON_HOME}},
};

// The other controllers, in the README's order of columns.
struct Controller {
    const char* name;
    int expansion;  // what is plugged into the remote: WPAD_EXP_NONE for the GameCube controller
    Buttons buttons;
};

const Controller CONTROLLERS[] = {
    {"Classic Controller", WPAD_EXP_CLASSIC,
     {{"D-pad", {WPAD_CLASSIC_BUTTON_UP, WPAD_CLASSIC_BUTTON_DOWN, WPAD_CLASSIC_BUTTON_LEFT, WPAD_CLASSIC_BUTTON_RIGHT}},
      {"left stick", STICK}, {"a", {WPAD_CLASSIC_BUTTON_A}}, {"b", {WPAD_CLASSIC_BUTTON_B}},
      {"x", {WPAD_CLASSIC_BUTTON_X}}, {"y", {WPAD_CLASSIC_BUTTON_Y}}, {"+", {WPAD_CLASSIC_BUTTON_PLUS}},
      {MINUS, {WPAD_CLASSIC_BUTTON_MINUS}}, {"HOME", {WPAD_CLASSIC_BUTTON_HOME}},
      {"L", {WPAD_CLASSIC_BUTTON_FULL_L}}, {"R", {WPAD_CLASSIC_BUTTON_FULL_R}}, {"ZL", {WPAD_CLASSIC_BUTTON_ZL}},
      {"ZR", {WPAD_CLASSIC_BUTTON_ZR}}}},
    {"GameCube controller", WPAD_EXP_NONE,
     {{"D-pad", {PAD_BUTTON_UP, PAD_BUTTON_DOWN, PAD_BUTTON_LEFT, PAD_BUTTON_RIGHT}},
      {"control stick", STICK}, {"A", {PAD_BUTTON_A}}, {"B", {PAD_BUTTON_B}}, {"X", {PAD_BUTTON_X}},
      {"Y", {PAD_BUTTON_Y}}, {"Start", {PAD_BUTTON_START}}, {"R", {PAD_TRIGGER_R}}, {"L", {PAD_TRIGGER_L}},
      {"Z", {PAD_TRIGGER_Z}}}},
    {"Nunchuk", WPAD_EXP_NUNCHUK,
     {{"stick", STICK}, {"C", {WPAD_NUNCHUK_BUTTON_C}}, {"Z", {WPAD_NUNCHUK_BUTTON_Z}}}},
};

std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        size_t next = s.find(by, at);
        parts.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return parts;
        at = next + by.size();
    }
}

std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// The README's table of the other controllers: its rows, each a cell a
// column, each cell the names in it (a name's note in brackets left out).
std::vector<std::vector<std::vector<std::string>>> readmeTable() {
    std::ifstream readme(POINTCHIP_SOURCE_DIR "/README.md");
    std::vector<std::vector<std::vector<std::string>>> rows;
    bool in = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "| Wii Remote | Classic Controller, Wii U Pro | GameCube controller | Nunchuk |") {
            in = true;
            continue;
        }
        if (!in) continue;
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells = split(line, "|");
        std::vector<std::vector<std::string>> row;
        for (size_t c = 1; c + 1 < cells.size(); c++) {
            std::vector<std::string> names;
            for (const std::string& n : split(trimmed(cells[c]), ", ")) {
                std::string name = trimmed(n.substr(0, n.find(" (")));
                if (!name.empty()) names.push_back(name);
            }
            row.push_back(names);
        }
        rows.push_back(row);
    }
    return rows;
}

// What the system reads of the first remote after one scan from nothing
// held, in the remote's half, and whether the remote's own report, the
// extension's half included, is in what it reads held.
struct Read {
    u32 held, down;
    bool kept;
};

Read readAfterScan(int expansion, u32 remote, u16 pad) {
    Outcome o = run([&] {
        console::Model& m = model();
        m.remoteHeld[0] = remote;
        m.padButtons = pad;
        if (expansion != WPAD_EXP_NONE) {
            m.expansion.type = expansion;
            // Each stick at rest.
            if (expansion == WPAD_EXP_CLASSIC) m.expansion.classic.ljs = joystick_t{{64, 64}, {0, 0}, {32, 32}, {32, 32}};
            else m.expansion.nunchuk.js = joystick_t{{0xE0, 0xE0}, {0x20, 0x20}, {0x80, 0x80}, {0x80, 0x80}};
            m.expansionPresent = true;
        }
        __wrap_WPAD_Init();
        __wrap_WPAD_ScanPads();
        u32 held = __wrap_WPAD_ButtonsHeld(0);
        return std::to_string(held & 0xFFFF) + " " + std::to_string(__wrap_WPAD_ButtonsDown(0) & 0xFFFF) + " " +
               std::to_string((held & remote) == remote);
    });
    Read r = {};
    unsigned kept = 0;
    sscanf(o.result.c_str(), "%u %u %u", &r.held, &r.down, &kept);
    r.kept = kept;
    return r;
}

// Which remote button each button of the other controllers presses is the
// README's table: each button it names, as its driver reports it, the
// system reads as the remote's button in its row, held and newly pressed;
// each button it leaves out as nothing. The remote's own are as its driver
// reports them, and an extension's half of the report is what the extension
// plugged in says, or nothing.
TEST(Controllers, EachButtonPressesTheRemoteButtonTheReadmeTableNames) {
    auto rows = readmeTable();
    std::set<std::string> remoteRows, named[3];
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        ASSERT_EQ(row[0].size(), 1u);
        ASSERT_EQ(REMOTE_BUTTONS.count(row[0][0]), 1u) << row[0][0];
        remoteRows.insert(row[0][0]);
        const std::vector<u32>& stands = REMOTE_BUTTONS.at(row[0][0]);
        for (size_t i = 0; i < stands.size(); i++) {
            SCOPED_TRACE("the remote's own " + row[0][0]);
            Read r = readAfterScan(WPAD_EXP_NONE, stands[i], 0);
            EXPECT_EQ(r.held, stands[i]);
            EXPECT_EQ(r.down, stands[i]);
        }
        for (int c = 0; c < 3; c++) {
            const Controller& controller = CONTROLLERS[c];
            for (const std::string& name : row[c + 1]) {
                SCOPED_TRACE(std::string(controller.name) + " " + name + " for " + row[0][0]);
                named[c].insert(name);
                ASSERT_EQ(controller.buttons.count(name), 1u) << "a name the test does not know";
                const std::vector<u32>& buttons = controller.buttons.at(name);
                if (buttons == STICK) continue;
                ASSERT_EQ(buttons.size(), stands.size());
                for (size_t i = 0; i < buttons.size(); i++) {
                    bool gamecube = controller.expansion == WPAD_EXP_NONE;
                    Read r = readAfterScan(controller.expansion, gamecube ? 0 : buttons[i], gamecube ? buttons[i] : 0);
                    EXPECT_EQ(r.held, stands[i]);
                    EXPECT_EQ(r.down, stands[i]);
                    EXPECT_TRUE(r.kept);
                }
            }
        }
    }
    // A row for each of the remote's buttons.
    EXPECT_EQ(remoteRows.size(), REMOTE_BUTTONS.size()) << "the README's table of the other controllers";
    for (int c = 0; c < 3; c++) {
        const Controller& controller = CONTROLLERS[c];
        for (const auto& [name, buttons] : controller.buttons) {
            if (named[c].count(name)) continue;
            SCOPED_TRACE(std::string(controller.name) + " " + name + ", which the table leaves out");
            bool gamecube = controller.expansion == WPAD_EXP_NONE;
            Read r = readAfterScan(controller.expansion, gamecube ? 0 : buttons[0], gamecube ? buttons[0] : 0);
            EXPECT_EQ(r.held, 0u);
            EXPECT_EQ(r.down, 0u);
            EXPECT_TRUE(r.kept);
        }
    }

    // An extension's half of the report is read by what is plugged in.
    Read zOfAClassic = readAfterScan(WPAD_EXP_CLASSIC, WPAD_NUNCHUK_BUTTON_Z, 0);
    EXPECT_EQ(zOfAClassic.held, (u32)WPAD_BUTTON_UP) << "the Nunchuk's Z bit from a Classic Controller is its up";
    EXPECT_TRUE(zOfAClassic.kept);
    Read nonePlugged = readAfterScan(WPAD_EXP_NONE, WPAD_CLASSIC_BUTTON_A | WPAD_CLASSIC_BUTTON_HOME, 0);
    EXPECT_EQ(nonePlugged.held, 0u) << "an extension's half with none plugged in";
    EXPECT_TRUE(nonePlugged.kept);
    Read together = readAfterScan(WPAD_EXP_NONE, WPAD_BUTTON_2, PAD_BUTTON_X);
    EXPECT_EQ(together.held, (u32)(WPAD_BUTTON_1 | WPAD_BUTTON_2)) << "the remote and a GameCube controller together";
    EXPECT_EQ(together.down, (u32)(WPAD_BUTTON_1 | WPAD_BUTTON_2));
}

// The format start-up asks for before the remote is there is asked of the
// driver only once a scan finds the remote connected, so that the driver
// applies none in the connection's own set-up (where an extension's set-up
// would wait behind it for good); once the remote has gone, the driver keeps
// buttons alone again, and the next connection is given the format anew.
// Asked while the remote is connected, it is passed on at once, and on the
// other channels it is the driver's own call.
TEST(ReportFormat, IsSetOnceTheRemoteHasConnectedAndOnEachConnection) {
    Outcome o = run([] {
        console::Model& m = model();
        m.remote = console::Model::Remote::GONE;
        __wrap_WPAD_Init();
        __wrap_WPAD_SetDataFormat(WPAD_CHAN_0, WPAD_FMT_BTNS_ACC_IR);
        __wrap_WPAD_ScanPads();
        console::connectRemote();
        m.remote = console::Model::Remote::CONNECTING;
        __wrap_WPAD_ScanPads();
        m.remote = console::Model::Remote::CONNECTED;
        __wrap_WPAD_ScanPads();
        __wrap_WPAD_ScanPads();
        m.remote = console::Model::Remote::GONE;
        __wrap_WPAD_ScanPads();
        __wrap_WPAD_ScanPads();
        console::connectRemote();
        __wrap_WPAD_ScanPads();
        __wrap_WPAD_ScanPads();
        return std::to_string(m.remoteFormat);
    });
    std::vector<std::string> asked;
    for (const std::string& c : o.calls)
        if (c.rfind("WPAD_SetDataFormat", 0) == 0 || c == "remote connecting") asked.push_back(c);
    EXPECT_EQ(asked, (std::vector<std::string>{"remote connecting", "WPAD_SetDataFormat 0 2", "WPAD_SetDataFormat 0 0",
                                               "remote connecting", "WPAD_SetDataFormat 0 2"}));
    EXPECT_EQ(o.faults, std::vector<std::string>{}) << joined(o.faults);
    EXPECT_EQ(o.result, std::to_string(WPAD_FMT_BTNS_ACC_IR));

    Outcome connected = run([] {
        __wrap_WPAD_Init();
        s32 first = __wrap_WPAD_SetDataFormat(WPAD_CHAN_0, WPAD_FMT_BTNS_ACC);
        s32 other = __wrap_WPAD_SetDataFormat(WPAD_CHAN_1, WPAD_FMT_BTNS_ACC_IR);
        __wrap_WPAD_ScanPads();
        return std::to_string(first) + " " + std::to_string(other) + " " + std::to_string(model().remoteFormat);
    });
    std::vector<std::string> calls;
    for (const std::string& c : connected.calls)
        if (c.rfind("WPAD_SetDataFormat", 0) == 0) calls.push_back(c);
    EXPECT_EQ(calls, (std::vector<std::string>{"WPAD_SetDataFormat 0 1", "WPAD_SetDataFormat 1 2"}));
    EXPECT_EQ(connected.result, "0 0 1");
}

}  // namespace
