// The SHA-1 of a program's bytes, by which the catalogue knows it.
#ifndef POINTCHIP_CARD_SHA1_H
#define POINTCHIP_CARD_SHA1_H

#include <string>
#include <vector>

namespace card {

// The SHA-1 of `bytes`, 40 lower-case hexadecimal digits.
std::string sha1Hex(const std::vector<unsigned char>& bytes);

}  // namespace card

#endif
