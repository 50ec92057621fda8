// Text from outside (a script's line, a file's name) made safe to print: in
// double quotes, every byte that is not printable ASCII written as \xNN, so
// that nothing reaches a terminal as it is.
#ifndef POINTCHIP_NAMES_QUOTE_H
#define POINTCHIP_NAMES_QUOTE_H

#include <stddef.h>

#include <string>

// At most `limit` bytes of `raw`, quoted; "..." after the closing quote
// marks a cut.
std::string quoted(const std::string& raw, size_t limit = 40);

// A name (a path, an option) quoted the same way, whole: cut only past
// NAME_LIMIT bytes, longer than any path the system opens (PATH_MAX).
const size_t NAME_LIMIT = 4096;
std::string quotedName(const std::string& name);

#endif
