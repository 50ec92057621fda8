// The programs the card tool knows, by the SHA-1 of their bytes: each ROM's
// title, authors, the platforms it runs on, the pace it wants, the keys it
// uses and its quirks, from the CHIP-8 database (catalogue/, made by
// scripts/catalogue.py); and what pointchip makes of those platforms.
#ifndef POINTCHIP_CARD_CATALOGUE_H
#define POINTCHIP_CARD_CATALOGUE_H

#include <stddef.h>

#include <span>
#include <string>
#include <vector>

namespace card {

// The database's platforms, in its order; NO_PLATFORM ends a ROM's list.
enum Platform : unsigned char {
    NO_PLATFORM,
    ORIGINAL_CHIP8,  // the COSMAC VIP's CHIP-8 of 1977
    HYBRID_VIP,      // CHIP-8 that runs machine code of the COSMAC VIP
    MODERN_CHIP8,    // CHIP-8 as usually implemented today
    CHIP8X,
    CHIP48,          // CHIP-8 on the HP48 calculator
    SUPERCHIP1,      // SUPER-CHIP 1.0
    SUPERCHIP,       // SUPER-CHIP 1.1
    MEGACHIP8,
    XOCHIP,
};
const int MOST_PLATFORMS = 9;

// The database's quirks: the ways interpreters differ, as bits.
enum Quirk : unsigned char {
    SHIFT = 1,                     // 8XY6 and 8XYE shift VX itself (else VY into VX)
    MEMORY_INCREMENT_BY_X = 2,     // FX55 and FX65 add X to I (else X + 1)
    MEMORY_LEAVE_I_UNCHANGED = 4,  // FX55 and FX65 leave I as it is
    WRAP = 8,                      // sprites wrap around the display's edges (else clipped)
    JUMP = 16,                     // BXNN jumps to XNN + VX (else NNN + V0)
    VBLANK = 32,                   // DXYN waits for the display's next frame
    LOGIC = 64,                    // 8XY1, 8XY2 and 8XY3 clear VF
};

// The machine keys (0x0 to 0xF) a program uses for each part; -1: none.
struct Keys {
    signed char up = -1, down = -1, left = -1, right = -1, a = -1, b = -1;
    signed char up2 = -1, down2 = -1;  // player 2's up and down
};

// Quirks a ROM wants other than its platform's: `set` the quirks it names,
// `value` those of them it wants on.
struct QuirkChange {
    Platform on = NO_PLATFORM;
    unsigned char set = 0, value = 0;
};

struct KnownRom {
    const char* sha1;     // 40 lower-case hexadecimal digits
    const char* title;    // UTF-8, as the database gives it
    const char* authors;  // ", " between them; "" when it names none
    Platform platforms[MOST_PLATFORMS];  // best first, then those it runs on with other quirks
    unsigned tickrate;    // instructions a frame it wants; 0 when not given
    Keys keys;
    QuirkChange quirky;
};

struct PlatformFacts {
    Platform platform;
    unsigned tickrate;     // instructions a frame a program of it usually wants
    unsigned char quirks;  // the Quirk bits it has
};

// The database's, sorted by SHA-1 (catalogue/catalogue_data.cpp).
extern const KnownRom KNOWN_ROMS[];
extern const size_t KNOWN_ROM_COUNT;
extern const PlatformFacts PLATFORM_FACTS[];
extern const size_t PLATFORM_FACT_COUNT;

// ROMs to look programs up in, sorted by their SHA-1.
class Catalogue {
public:
    explicit Catalogue(std::span<const KnownRom> roms) : roms(roms) {}
    // The ROM of these bytes; null when the catalogue does not know them.
    const KnownRom* find(const std::vector<unsigned char>& bytes) const;
    std::span<const KnownRom> roms;
};

// The database's catalogue, compiled into the tool.
const Catalogue& builtInCatalogue();

// What pointchip calls a platform: "CHIP-8", "SUPER-CHIP", "XO-CHIP", ...
std::string platformName(Platform platform);

// The game folder of a platform's programs, "CHIP8" or "SCHIP", for the
// platforms pointchip's machine runs (CHIP-8 of the COSMAC VIP, of today and
// of the HP48; SUPER-CHIP 1.0 and 1.1); "" for the others.
std::string gameFolderOf(Platform platform);

// The ROM's first platform pointchip runs, in the database's order;
// NO_PLATFORM when it runs on none of them.
Platform firstPlayable(const KnownRom& rom);

// Whether the database names any platform for the ROM.
bool namesPlatforms(const KnownRom& rom);

// The platforms the ROM runs on, by pointchip's names, each once, in the
// database's order, with `joint` between the last two: "XO-CHIP or MEGA-CHIP".
std::string platformList(const KnownRom& rom, const std::string& joint);

// The Quirk bits the ROM wants on a platform: the platform's, changed as
// the ROM says.
unsigned char quirksOn(const KnownRom& rom, Platform platform);

// The instructions a frame a platform's programs usually want; 0 when the
// database gives none.
unsigned usualTickrate(Platform platform);

}  // namespace card

#endif
