// Whole numbers in the program's options and scripts.
#ifndef POINTCHIP_HOST_NUMBERS_H
#define POINTCHIP_HOST_NUMBERS_H

#include <string>

// Decimal digits only, no sign, from min to max.
inline bool parseWhole(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoll(s);
    return out >= min && out <= max;
}

#endif
