// Fuzz target: the command line. An input is the arguments, separated by
// NUL bytes (the first 64), parsed as pointchip parses its own. Where they
// parse, the files they name are checked as before a run, inside a fixture
// folder made once per process: a card, programs of every size, scripts
// good and bad, outputs there and not, links. A path that is absolute or
// climbs out of the fixture with ".." is not checked, but an output may be
// /dev/null, /dev/stdout, /dev/stderr or /dev/fd/N. The checks create and
// truncate nothing. Every message is one printable line (checkPrintable),
// and what is taken lies in its ranges.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "printable.h"
#include "numbers.h"
#include "options.h"
#include "output.h"

namespace {

const size_t MOST_ARGUMENTS = 64;

std::string fixture;

void put(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(fixture + "/" + name).parent_path());
    FILE* f = fopen((fixture + "/" + name).c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) abort();
}

void makeFiles() {
    fixture = makeFixture("options");
    put("card/CHIP8/game.ch8", "\x12\x00");
    put("card/SCHIP/game.sc8", "\x12\x00");
    std::filesystem::create_directories(fixture + "/card/CHIP8/folder");
    std::filesystem::create_directories(fixture + "/bare");
    put("p.ch8", "\x12\x00");
    put("s.sc8", "\x12\x00");
    put("e.ch8", "");
    put("full.ch8", std::string(3584, '\x12'));
    put("big.ch8", std::string(3585, '\x12'));
    put("script.txt", "1 A\n2:2 - 10 20\n");
    put("bad.txt", "1 FLY\n");
    put("out/old.png", "old");
    put("f", "k");
    std::filesystem::create_directories(fixture + "/out/folder");
    symlink("p.ch8", (fixture + "/link.ch8").c_str());
    symlink("nowhere", (fixture + "/dangling").c_str());
    symlink("card/CHIP8", (fixture + "/games").c_str());
    chmod((fixture + "/out/old.png").c_str(), 0444);
}

// A relative path that stays inside the fixture.
bool inside(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (path.compare(at, slash - at, "..") == 0 && slash - at == 2) return false;
        at = slash + 1;
    }
    return true;
}

// An input's path, in the fixture; false when it is not checked.
bool place(std::string& path) {
    if (path.empty()) return true;
    if (!inside(path)) return false;
    path = fixture + "/" + path;
    return true;
}

// An output's path, as place(), or a stream or descriptor of the system.
bool placeOutput(std::string& path) {
    if (path == "/dev/null" || namedDescriptor(path) != NOT_DESCRIPTOR) return true;
    return place(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fixture.empty()) makeFiles();
    std::vector<std::string> args = {"pointchip"};
    std::string arg;
    for (size_t i = 0; i <= size && args.size() <= MOST_ARGUMENTS; i++) {
        if (i == size || data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += (char)data[i];
        }
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    Options o;
    std::string error;
    if (!parseOptions((int)args.size(), argv.data(), o, error)) {
        check(!error.empty(), "a refusal says why", "");
        checkPrintable(error);
        return 0;
    }
    const host::Config& c = o.config;
    check(c.frames == -1 || (c.frames >= 1 && c.frames <= MOST_FRAMES), "--frames in its range",
          std::to_string(c.frames));
    check(c.clockStart >= 0 && c.clockStart <= 2147483647LL, "--clock in its range", std::to_string(c.clockStart));
    check(c.scale >= 0 && c.scale <= host::MAX_SCALE, "--scale in its range", std::to_string(c.scale));
    if (o.help) return 0;

    if (!place(o.config.card) || !place(o.config.program) || !place(o.input) || !placeOutput(o.screenshot) ||
        !placeOutput(o.text) || !placeOutput(o.trace))
        return 0;
    Output screenshot("screenshot"), text("text"), trace("trace");
    screenshot.name(o.screenshot);
    text.name(o.text);
    trace.name(o.trace);
    bool taken = checkOptions(o, error);
    for (const std::string& warning : o.warnings) checkPrintable(warning);
    if (taken) taken = screenshot.prepare(error) && text.prepare(error) && trace.prepare(error);
    if (!taken) {
        check(!error.empty(), "a refusal says why", "");
        checkPrintable(error);
    }
    return 0;
}
