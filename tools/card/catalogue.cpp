/*
 * Looks programs up by the SHA-1 of their bytes and answers questions about the platforms of the
 * ROM found. gameFolderOf decides what counts as playable: firstPlayable takes the first platform
 * with a folder name. Quirks and usual pace come from the platform table through factsOf, and a
 * platform missing there counts as 0 for both.
 */
#include "catalogue.h"

#include <string.h>

#include <algorithm>

#include "sha1.h"

namespace card {

const KnownRom* Catalogue::find(const std::vector<unsigned char>& bytes) const {
    std::string sha1 = sha1Hex(bytes);
    // The binary search needs the ROMs in strcmp order of their digests. It yields the first one
    // not below the digest, which may be the end or a different ROM, so both are tested next.
    auto at = std::lower_bound(roms.begin(), roms.end(), sha1,
                               [](const KnownRom& rom, const std::string& s) { return strcmp(rom.sha1, s.c_str()) < 0; });
    return at != roms.end() && sha1 == at->sha1 ? &*at : nullptr;
}

const Catalogue& builtInCatalogue() {
    // Built on the first call and shared by later ones; the span refers to the compiled-in table
    // without copying it.
    static const Catalogue catalogue(std::span<const KnownRom>(KNOWN_ROMS, KNOWN_ROM_COUNT));
    return catalogue;
}

std::string platformName(Platform platform) {
    switch (platform) {
    case ORIGINAL_CHIP8:
    case MODERN_CHIP8: return "CHIP-8";
    case HYBRID_VIP: return "the COSMAC VIP (CHIP-8 with the VIP's machine code)";
    case CHIP8X: return "CHIP-8X";
    case CHIP48: return "CHIP-48";
    case SUPERCHIP1:
    case SUPERCHIP: return "SUPER-CHIP";
    case MEGACHIP8: return "MEGA-CHIP";
    case XOCHIP: return "XO-CHIP";
    case NO_PLATFORM: break;
    }
    return "";
}

std::string gameFolderOf(Platform platform) {
    switch (platform) {
    case ORIGINAL_CHIP8:
    case MODERN_CHIP8:
    case CHIP48: return "CHIP8";
    case SUPERCHIP1:
    case SUPERCHIP: return "SCHIP";
    default: return "";
    }
}

Platform firstPlayable(const KnownRom& rom) {
    for (Platform p : rom.platforms)
        if (!gameFolderOf(p).empty()) return p;
    return NO_PLATFORM;
}

bool namesPlatforms(const KnownRom& rom) { return rom.platforms[0] != NO_PLATFORM; }

std::string platformList(const KnownRom& rom, const std::string& joint) {
    std::vector<std::string> names;
    // Compares names, not platforms, because several share one: ORIGINAL_CHIP8 and MODERN_CHIP8
    // give a single "CHIP-8".
    for (Platform p : rom.platforms)
        if (p != NO_PLATFORM && std::find(names.begin(), names.end(), platformName(p)) == names.end())
            names.push_back(platformName(p));
    std::string list;
    for (size_t i = 0; i < names.size(); i++)
        list += (i == 0 ? "" : i + 1 == names.size() ? " " + joint + " " : ", ") + names[i];
    return list;
}

namespace {

// The database's facts of a platform; null when it gives none.
const PlatformFacts* factsOf(Platform platform) {
    for (size_t i = 0; i < PLATFORM_FACT_COUNT; i++)
        if (PLATFORM_FACTS[i].platform == platform) return &PLATFORM_FACTS[i];
    return nullptr;
}

}  // namespace

unsigned char quirksOn(const KnownRom& rom, Platform platform) {
    const PlatformFacts* facts = factsOf(platform);
    unsigned char quirks = facts ? facts->quirks : 0;
    // Only bits in `set` are replaced, and only on the one platform the change is for: quirks 5
    // with set 6 and value 2 keep bit 1, lose 4 and gain 2, giving 3.
    if (rom.quirky.on == platform) quirks = (unsigned char)((quirks & ~rom.quirky.set) | (rom.quirky.value & rom.quirky.set));
    return quirks;
}

unsigned usualTickrate(Platform platform) {
    const PlatformFacts* facts = factsOf(platform);
    return facts ? facts->tickrate : 0;
}

}  // namespace card
