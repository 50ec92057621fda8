// The name a program file has on a card: the system lists names of at most
// 29 bytes, so a longer one is shortened, keeping its extension and marking
// the cut with '~' (with a number after it where the name so cut is taken).
#ifndef POINTCHIP_FILENAMES_CARD_NAME_H
#define POINTCHIP_FILENAMES_CARD_NAME_H

#include <stddef.h>

#include <functional>
#include <string>

// The longest name of a game that the system lists.
const size_t LONGEST_NAME = 29;

// Whether a file of this name is a SUPER-CHIP program, listed in SCHIP/:
// its name ends in .sc8, in any case.
bool superChipFileName(const std::string& name);

// The card name of the file at `path` (its last name, shortened).
std::string programCardName(const std::string& path);

// The card name of a file named `name`: the name itself when it is short
// enough, else the first of "name~.ext", "nam~2.ext", "nam~3.ext", ...,
// "na~10.ext", ... up to ~99 that `taken` does not hold. Empty when all of
// those are taken.
std::string uniqueCardName(const std::string& name, const std::function<bool(const std::string&)>& taken);

#endif
