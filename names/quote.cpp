/*
 * Builds a printable double-quoted form of a byte string, escaping quotes and backslashes so that
 * the closing quote stays unambiguous.
 */
#include "quote.h"

#include <stdio.h>

std::string quoted(const std::string& raw, size_t limit) {
    std::string out = "\"";
    for (size_t i = 0; i < raw.size() && i < limit; i++) {
        // Unsigned, so that a byte such as 0xE9 is not sign-extended and prints as \xE9.
        unsigned char c = (unsigned char)raw[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c >= 0x20 && c < 0x7F) {
            out += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    out += raw.size() > limit ? "\"..." : "\"";
    return out;
}

std::string quotedName(const std::string& name) { return quoted(name, NAME_LIMIT); }
