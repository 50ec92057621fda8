// What the check says of a program: of one the catalogue knows, its title,
// the pace it wants against pointchip's, a map of the buttons to the keys it
// uses, and what it expects of the machine that pointchip's does otherwise;
// of any other, that it is unknown. Where the catalogue gives no keys, the
// map is of the keys read from the program's code.
#ifndef POINTCHIP_CARD_ADVICE_H
#define POINTCHIP_CARD_ADVICE_H

#include <string>
#include <vector>

#include "catalogue.h"

namespace card {

// Instructions a frame pointchip runs at its fastest speed: one a game pass,
// a frame presented every `speed` passes, speed 1 to 5.
extern const unsigned FASTEST_SPEED;
// What pointchip's machine does where interpreters differ, as Quirk bits:
// 8XY6 and 8XYE shift VX itself, FX55 and FX65 leave I as it is; BNNN adds
// V0, sprites are clipped at the display's edges and drawn at once, 8XY1 to
// 8XY3 leave VF alone.
extern const unsigned char POINTCHIP_QUIRKS;

// Whether pointchip runs the ROM: it runs one of its platforms, or the
// database names none.
bool runsOnPointchip(const KnownRom& rom);

// The lines the check prints of a program the catalogue knows, in this
// order: its title, authors and platforms; what it needs, where pointchip
// does not run it; the pace it wants; the buttons to map to its keys (the
// database's, else those read from `program`, its bytes); what it expects
// that pointchip's machine does otherwise. Text from the database has every
// byte that is not printable ASCII escaped.
std::vector<std::string> adviceFor(const KnownRom& rom, const std::vector<unsigned char>& program);

// The lines the check prints of a program the catalogue does not know: that
// it is unknown, and the buttons to map to the keys read from its code.
std::vector<std::string> unknownAdvice(const std::vector<unsigned char>& program);

}  // namespace card

#endif
