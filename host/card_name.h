// The name a program file has on a card: the system lists names of at most
// 29 bytes, so a longer one is shortened, keeping its extension and marking
// the cut with '~'.
#ifndef POINTCHIP_HOST_CARD_NAME_H
#define POINTCHIP_HOST_CARD_NAME_H

#include <stddef.h>

#include <string>

// The longest name of a game that the system lists.
const size_t LONGEST_NAME = 29;

// The card name of the file at `path` (its last name, shortened).
std::string programCardName(const std::string& path);

#endif
