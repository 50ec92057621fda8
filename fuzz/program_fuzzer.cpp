// Fuzz target: a program file given on the command line, and the card made
// of it. An input is a flags byte (bit 0: --schip), the file's name up to the
// first '/' (none: "game.ch8"), and then the file's bytes. The file is made
// in a fixture folder under that name and given to pointchip as a run gives
// it (pointchip --headless [--schip] -- PATH), through the same checks.
// Refused, the message is one printable line (checkPrintable). Taken, it is
// the one game of a card of its own: the system starts on that card, the
// main menu chooses it (Right, then A, as on any card) and it runs for a few
// game passes. The game must be listed and loaded: the program area holds the
// file's bytes.
//
// Every input starts from a new platform and a fresh start-up, so that an
// input that fails fails the same way when it is run alone.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wiiuse/wpad.h>

#include "harness.h"
#include "printable.h"
#include "host.h"
#include "input.h"
#include "library.h"
#include "machine.h"
#include "menus.h"
#include "options.h"
#include "shell.h"

namespace {

const int PASSES = 8;

std::string fixture;

// Writes the program file; false when no file of that name can be made.
bool makeFile(const std::string& path, const uint8_t* bytes, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool written = size == 0 || write(fd, bytes, size) == (ssize_t)size;
    close(fd);
    return written;
}

host::ScriptLine line(long long frame, u32 buttons) {
    host::ScriptLine l;
    l.frame = frame;
    l.buttons = buttons;
    return l;
}

// The system's state in a new process, before its start-up.
void resetSystem() {
    scrNum = SCREEN_MENU;
    running = 0;
    speed = 1;
    frameCt = fps = lastFrameTime = 0;
    gameCount = sGameCount = 0;
    gameNum = -1;
    sGame = 0;
    wmX = wmY = 0;
    delayTimer = soundTimer = 0;
    memset(KEYPAD, 0, sizeof KEYPAD);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fixture.empty()) fixture = makeFixture("program");
    bool schip = size > 0 && (data[0] & 1);
    const uint8_t* rest = size > 0 ? data + 1 : data;
    size_t restSize = size > 0 ? size - 1 : 0;
    const uint8_t* slash = (const uint8_t*)memchr(rest, '/', restSize);
    std::string name = slash ? std::string((const char*)rest, slash - rest) : "game.ch8";
    const uint8_t* bytes = slash ? slash + 1 : rest;
    size_t length = restSize - (bytes - rest);
    // A name with a NUL byte names another file; no file can have it.
    name = name.substr(0, name.find('\0'));
    std::string path = fixture + "/" + name;
    bool made = makeFile(path, bytes, length);

    std::vector<std::string> args = {"pointchip", "--headless"};
    if (schip) args.push_back("--schip");
    args.insert(args.end(), {"--", path});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Options o;
    std::string error;
    if (!parseOptions((int)args.size(), argv.data(), o, error) || !checkOptions(o, error)) {
        checkPrintable(error);
        if (made) unlink(path.c_str());
        return 0;
    }
    check(made, "only a file that is there is taken", path);

    // The card of the one program: start-up, the menu's Right and A, and a
    // HOME later that would leave the menu should the game not load.
    host::resetPlatform();
    resetSystem();
    host::Config& cfg = host::config();
    cfg = o.config;
    cfg.scripted = true;
    cfg.script = {line(1, WPAD_BUTTON_RIGHT), line(2, 0), line(3, WPAD_BUTTON_A), line(4, 0),
                  line(30, WPAD_BUTTON_HOME), line(31, 0)};
    startUp();
    mainMenu();
    check(gameNum >= 0 && host::retraces() < 30, "the program is listed and chosen", o.config.programName);
    const char* listed = sGame ? sGameList[gameNum] : gameList[gameNum];
    check(o.config.programName == listed, "the program is listed under its card name",
          o.config.programName + " as " + listed);
    check(length <= PROGRAM_SIZE && memcmp(MEM + PROGRAM_START, bytes, length) == 0, "the program is loaded",
          std::to_string(length) + " bytes");
    int spdLoop = 0;
    for (int pass = 0; pass < PASSES; pass++) {
        scrNum = SCREEN_GAME;
        gamePass(&spdLoop);
    }
    unlink(path.c_str());
    return 0;
}
