// The machine keys a program tests, read from its code where the catalogue
// gives none, and the key-mapping screen's buttons suggested for them.
#ifndef POINTCHIP_CARD_CODE_KEYS_H
#define POINTCHIP_CARD_CODE_KEYS_H

#include <string>
#include <vector>

#include "catalogue.h"

namespace card {

// The keys a program tests as constants, in ascending order, each once: a
// register set to a key (6XKK) and tested, within a few instructions, for
// that key held or not (EX9E, EXA1), where the register is not counted up
// right after (a loop over every key); and a key waited for (FX0A) and
// compared with keys (3XKK, 4XKK) in the instructions after it. Those few
// instructions run on past calls and past a jump that a skip makes
// conditional, and end at a return, at any other jump and where the
// register is written. The code is read at every byte, as the program
// may hold it at odd addresses.
std::vector<int> keysInCode(const std::vector<unsigned char>& program);

// The buttons for those keys: the D-pad's directions where the keys form a
// cross on the keypad, or its pair across or down (left and right of a key,
// with the key above it as up, and the key below it or the key itself as
// down; or above and below a key), the cross that takes the most keys; the
// others, in ascending order, on 1, 2, PLUS and MINUS, then on the
// directions left free. Keys past the eight buttons are left out.
Keys buttonsForKeys(const std::vector<int>& keys);

// "keys 7 and 9": the keys as a list.
std::string keyList(const std::vector<int>& keys);

}  // namespace card

#endif
