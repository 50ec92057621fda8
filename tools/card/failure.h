// Messages for a failed call on a card or a program file: what failed, on
// what, why, and what to do where the reason tells.
#ifndef POINTCHIP_CARD_FAILURE_H
#define POINTCHIP_CARD_FAILURE_H

#include <string>

namespace card {

// "cannot WHAT "PATH": REASON", from an errno value.
std::string failed(const std::string& what, const std::string& path, int error);

}  // namespace card

#endif
