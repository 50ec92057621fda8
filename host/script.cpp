/*
 * Turns the text of a remote script into a list of ScriptLine records, stopping at the first line
 * it refuses. parseScript cuts each line into words and hands the buttons to parseButtons, the
 * pointer to parseCoordinate and whole numbers to parseWhole. The pointer position and the last
 * FRAME and SCAN are kept across its loop, since a line's meaning and validity depend on the lines
 * before it.
 */
#include "script.h"

#include <errno.h>
#include <math.h>
#include <stdlib.h>

#include <sstream>

#include <wiiuse/wpad.h>

#include "numbers.h"

namespace {

struct Name {
    const char* name;
    u32 button;
};

const Name NAMES[] = {
    {"A", WPAD_BUTTON_A},         {"B", WPAD_BUTTON_B},         {"1", WPAD_BUTTON_1},
    {"2", WPAD_BUTTON_2},         {"PLUS", WPAD_BUTTON_PLUS},   {"MINUS", WPAD_BUTTON_MINUS},
    {"HOME", WPAD_BUTTON_HOME},   {"UP", WPAD_BUTTON_UP},       {"DOWN", WPAD_BUTTON_DOWN},
    {"LEFT", WPAD_BUTTON_LEFT},   {"RIGHT", WPAD_BUTTON_RIGHT},
};

// Ors the named buttons into one mask, so a repeated name changes nothing. For "A+B" the first
// pass takes "A" and moves `at` to 2, the second takes "B" and finds no further '+'. "A+" leaves
// an empty last name, which matches no entry and is refused.
bool parseButtons(const std::string& s, u32& out, std::string& bad) {
    out = 0;
    if (s == "-") return true;
    size_t at = 0;
    while (true) {
        size_t plus = s.find('+', at);
        std::string name = s.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
        bool found = false;
        for (const Name& n : NAMES) {
            if (name == n.name) {
                out |= n.button;
                found = true;
            }
        }
        if (!found) {
            bad = name;
            return false;
        }
        if (plus == std::string::npos) return true;
        at = plus + 1;
    }
}

bool parseCoordinate(const std::string& s, float& out) {
    // strtod reports a number out of range through errno and does not clear it on success, so an
    // old value there would refuse a good number.
    errno = 0;
    char* end = nullptr;
    double v = strtod(s.c_str(), &end);
    if (s.empty() || *end != 0 || errno != 0 || !isfinite(v) || v < -100000 || v > 100000) return false;
    out = (float)v;
    return true;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<host::ScriptLine>& lines, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    float x = 0, y = 0;
    long long lastFrame = 0;
    int lastScan = 0;
    lines.clear();
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so that messages give the line's place in the
        // text.
        number++;
        std::string content = raw.substr(0, raw.find('#'));
        std::istringstream words(content);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": \"" + raw + "\"";
            return false;
        };
        if (w.size() != 2 && w.size() != 4)
            return fail("expected FRAME BUTTONS [X Y]");
        host::ScriptLine line;
        line.line = number;
        std::string frame = w[0], scan = "1";
        size_t colon = frame.find(':');
        // "120:2" gives frame "120" and scan "2"; "120:" gives an empty scan, which parseWhole
        // refuses.
        if (colon != std::string::npos) {
            scan = frame.substr(colon + 1);
            frame = frame.substr(0, colon);
        }
        long long scanNumber = 0;
        if (!parseWhole(frame, 0, 1000000000000LL, line.frame))
            return fail("FRAME must be a whole number of retraces");
        if (!parseWhole(scan, 1, 1000000, scanNumber))
            return fail("SCAN after ':' must be a whole number from 1");
        line.scan = (int)scanNumber;
        std::string bad;
        if (!parseButtons(w[1], line.buttons, bad))
            return fail("unknown button \"" + bad +
                        "\" (use -, or A B 1 2 PLUS MINUS HOME UP DOWN LEFT RIGHT joined with +)");
        if (w.size() == 4) {
            if (!parseCoordinate(w[2], x) || !parseCoordinate(w[3], y))
                return fail("X and Y must be numbers");
        }
        line.x = x;
        line.y = y;
        // After 10:2, a plain 10 means 10:1 and is refused, while a second 10:2 is accepted and
        // kept after the first.
        if (line.frame < lastFrame || (line.frame == lastFrame && line.scan < lastScan))
            return fail("lines must come in order of FRAME and SCAN");
        lastFrame = line.frame;
        lastScan = line.scan;
        lines.push_back(line);
    }
    return true;
}
