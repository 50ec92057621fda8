// The check that a message of the Linux program is printable, for the fuzz
// targets that reach its messages.
#ifndef POINTCHIP_FUZZ_PRINTABLE_H
#define POINTCHIP_FUZZ_PRINTABLE_H

#include <stdint.h>

#include <string>

#include "encoding.h"
#include "harness.h"
#include "quote.h"

// Nothing of a message acts on a terminal or hides: it is one line of
// printable ASCII, with names escaped; where messages show characters as
// they are (a UTF-8 locale), whole UTF-8 characters too, none of them a C1
// control, a bidirectional control, a zero-width character or a line or
// paragraph separator.
inline void checkPrintable(const std::string& message) {
    for (size_t i = 0, n = 1; i < message.size(); i += n) {
        unsigned char b = (unsigned char)message[i];
        n = 1;
        if (b >= 0x20 && b < 0x7F) continue;
        uint32_t c = 0;
        n = utf8Messages() && b >= 0x80 ? utf8Sequence(message, i, c) : 0;
        bool shown = n > 0 && !(c >= 0x80 && c < 0xA0) && c != 0x061C && !(c >= 0x200B && c <= 0x200F) &&
                     !(c >= 0x2028 && c <= 0x202E) && !(c >= 0x2060 && c <= 0x2069) && c != 0xFEFF;
        check(shown, "a message is printable", message);
    }
}

#endif
