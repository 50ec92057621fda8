// The system's text is bytes; the host's is UTF-8. Between the two: a name
// as a window title shows it, and the console's characters as UTF-8.
#ifndef POINTCHIP_FILENAMES_ENCODING_H
#define POINTCHIP_FILENAMES_ENCODING_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// The length of the UTF-8 sequence of the one character at s[i], with its
// code point in `c`; 0 where the byte there starts none: a byte of a
// sequence cut short or over-long, of a surrogate or of a code point past
// U+10FFFF, or one that no sequence starts with.
size_t utf8Sequence(const std::string& s, size_t i, uint32_t& c);

// The code point `c` appended to `out` in UTF-8.
void appendUtf8(std::string& out, uint32_t c);

// A name for a window title: valid UTF-8 as it is, each byte of an invalid
// sequence as U+FFFD, and control characters (C0, DEL and C1) as '?'.
std::string titleText(const std::string& name);

// The character the console's font draws for a byte, as UTF-8: printable
// ASCII as it is, bytes from 128 on as their code page 437 characters. The
// system never prints the other bytes into a line.
std::string consoleCharacter(unsigned char byte);

#endif
