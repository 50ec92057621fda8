// Whole numbers in the program's options and scripts, and the ranges they
// must lie in. Every message about a number out of its range names the range.
#ifndef POINTCHIP_LINUX_NUMBERS_H
#define POINTCHIP_LINUX_NUMBERS_H

#include <string>

// The most retraces a run or a script line can name.
const long long MOST_FRAMES = 1000000000000LL;

// Decimal digits only, no sign, from min to max (min >= 0), however many
// digits are given.
inline bool parseWhole(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        if (value > (max - (c - '0')) / 10) return false;  // past max, however it goes on
        value = value * 10 + (c - '0');
    }
    out = value;
    return value >= min && value <= max;
}

// "from MIN to MAX", for messages.
inline std::string rangeWords(long long min, long long max) {
    return "from " + std::to_string(min) + " to " + std::to_string(max);
}

#endif
