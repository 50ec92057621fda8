/*
 * Builds the text lines that tell a user how a program will play. Small helpers each make one
 * line, and an empty string from them means there is nothing to say, so the caller leaves the line
 * out. Quirks go another way: the wanted bits are compared with POINTCHIP_QUIRKS, and the
 * differences become lines. Nothing is printed here or kept between calls.
 */
#include "advice.h"

#include <algorithm>

#include "code_keys.h"
#include "quote.h"

namespace card {

const unsigned FASTEST_SPEED = 5;
// The bits left out matter too: quirkLines words its texts for exactly this value, so changing a
// bit here means rewording its line there.
const unsigned char POINTCHIP_QUIRKS = SHIFT | MEMORY_LEAVE_I_UNCHANGED;

namespace {

// Text from the database, printable as it is.
std::string text(const std::string& raw) {
    std::string q = quotedName(raw);
    // Drops the first and last characters, the quotes around the name, so the text can stand
    // inside a sentence.
    return q.substr(1, q.size() - 2);
}

// The mask keeps the index within the sixteen digits but would turn -1, no key, into F, so
// negative keys must be left out before the call.
std::string hexKey(signed char key) { return std::string(1, "0123456789ABCDEF"[key & 0xF]); }

// The ROM's own tickrate goes before its platform's usual one; with neither known the line is
// empty. A ROM wanting 3 is told speed 3; one wanting 20 is told about 5/20 of its pace at speed
// 5.
std::string paceLine(const KnownRom& rom, Platform platform) {
    unsigned wants = rom.tickrate ? rom.tickrate : usualTickrate(platform);
    if (wants == 0) return "";
    std::string head = rom.tickrate ? "wants " + std::to_string(wants) + " instructions a frame"
                                    : "its pace is not known; " + platformName(platform) + " programs usually want " +
                                          std::to_string(wants) + " instructions a frame";
    if (wants <= FASTEST_SPEED) return head + ": plays at its pace at speed " + std::to_string(wants);
    return head + ": plays at about " + std::to_string(FASTEST_SPEED) + "/" + std::to_string(wants) + " of " +
           (rom.tickrate ? "its pace" : "that") + " at speed " + std::to_string(FASTEST_SPEED);
}

// The key-mapping screen's buttons, by its own names, to the keys: "UP: 5,
// DOWN: 8"; the keys of the buttons in `keys` in `mapped`.
std::string buttonsLine(const Keys& keys, std::vector<int>* mapped = nullptr) {
    struct Button {
        const char* name;
        signed char key;
    } buttons[] = {{"UP", keys.up}, {"DOWN", keys.down}, {"LEFT", keys.left}, {"RIGHT", keys.right},
                   {"1", keys.a},   {"2", keys.b},       {"PLUS", keys.up2},  {"MINUS", keys.down2}};
    std::string line;
    for (const Button& b : buttons)
        if (b.key >= 0) {
            line += (line.empty() ? "" : ", ") + std::string(b.name) + ": " + hexKey(b.key);
            if (mapped) mapped->push_back(b.key);
        }
    return line;
}

// The database's keys.
std::string mapLine(const Keys& keys) {
    std::string line = buttonsLine(keys);
    if (line.empty()) return "";
    return "suggested map (Map Buttons): " + line + (keys.up2 >= 0 || keys.down2 >= 0 ? " (PLUS and MINUS: player 2)" : "");
}

// The keys read from the program's code; "" when none are.
std::string codeMapLine(const std::vector<unsigned char>& program) {
    // The call of buttonsLine below fills `mapped`, so the search for keys left without a button
    // has to follow it.
    std::vector<int> keys = keysInCode(program), mapped, unmapped;
    if (keys.empty()) return "";
    std::string line = "suggested map (Map Buttons) of " + keyList(keys) + ", read from its code: " +
                       buttonsLine(buttonsForKeys(keys), &mapped);
    for (int k : keys)
        if (std::find(mapped.begin(), mapped.end(), k) == mapped.end()) unmapped.push_back(k);
    return unmapped.empty() ? line : line + " (no button left for " + keyList(unmapped) + ")";
}

bool hasKeys(const Keys& keys) { return !buttonsLine(keys).empty(); }

std::vector<std::string> quirkLines(unsigned char wants) {
    std::vector<std::string> lines;
    // A set bit marks a disagreement. A program wanting 0 gives 5, so the shift and memory lines
    // both appear; one wanting SHIFT alone gives 4, the memory line only.
    unsigned char differs = wants ^ POINTCHIP_QUIRKS;
    if (differs & SHIFT) lines.push_back("expects 8XY6 and 8XYE to shift VY into VX: pointchip shifts VX itself");
    if (differs & MEMORY_LEAVE_I_UNCHANGED)
        lines.push_back(wants & MEMORY_INCREMENT_BY_X
                            ? "expects FX55 and FX65 to add X to I: pointchip leaves I as it is"
                            : "expects FX55 and FX65 to leave I past the last register (I + X + 1): pointchip leaves I "
                              "as it is");
    if (differs & WRAP) lines.push_back("expects sprites to wrap around the edges: pointchip clips them");
    if (differs & JUMP) lines.push_back("expects BXNN to jump to XNN + VX: pointchip jumps to NNN + V0");
    if (differs & VBLANK)
        lines.push_back("expects each sprite to wait for the display's next frame: pointchip draws it at once");
    if (differs & LOGIC) lines.push_back("expects 8XY1, 8XY2 and 8XY3 to clear VF: pointchip leaves VF as it is");
    return lines;
}

}  // namespace

bool runsOnPointchip(const KnownRom& rom) { return !namesPlatforms(rom) || firstPlayable(rom) != NO_PLATFORM; }

std::vector<std::string> adviceFor(const KnownRom& rom, const std::vector<unsigned char>& program) {
    std::vector<std::string> lines;
    std::string title = quotedName(rom.title) + (*rom.authors ? " by " + text(rom.authors) : "");
    lines.push_back(namesPlatforms(rom) ? title + ", for " + platformList(rom, "and")
                                        : title + " (the database names no platform for it)");
    if (!runsOnPointchip(rom)) {
        lines.push_back("a program for " + platformList(rom, "or") + ", which pointchip does not run: it will not play");
        return lines;
    }
    // NO_PLATFORM at this point means the database names no platform. The ROM's own tickrate can
    // still give a pace, but there is no platform to take quirks from, so they are skipped below.
    Platform platform = firstPlayable(rom);
    std::string pace = paceLine(rom, platform);
    if (!pace.empty()) lines.push_back(pace);
    std::string map = hasKeys(rom.keys) ? mapLine(rom.keys) : codeMapLine(program);
    if (!map.empty()) lines.push_back(map);
    if (platform != NO_PLATFORM)
        for (const std::string& q : quirkLines(quirksOn(rom, platform))) lines.push_back(q);
    return lines;
}

std::vector<std::string> unknownAdvice(const std::vector<unsigned char>& program) {
    std::vector<std::string> lines = {"unknown: not a program of the CHIP-8 database"};
    std::string map = codeMapLine(program);
    if (!map.empty()) lines.push_back(map);
    return lines;
}

}  // namespace card
