// Text from outside (a script's line, a file's name) made safe to print: in
// double quotes, with nothing in it that could act on a terminal or mislead
// its reader shown as it is. Where the user's locale has UTF-8 as its
// character set, the characters of the text are shown as they are (é, ß,
// 日本) but for these, whose bytes are written as \xNN: control characters
// (C0, DEL, C1), the format characters (the bidirectional controls that
// reorder what follows, the zero-width characters, the soft hyphen, ...),
// the line and paragraph separators, the fillers that show as nothing, and
// the code points that are no characters. Every byte of a sequence that is
// not UTF-8 (cut short, over-long, a surrogate) is written so too. In any
// other locale, every byte that is not printable ASCII is written so.
#ifndef POINTCHIP_FILENAMES_QUOTE_H
#define POINTCHIP_FILENAMES_QUOTE_H

#include <stddef.h>

#include <string>

// Whether the user's locale (LC_ALL, LC_CTYPE or LANG, as the C library
// finds it) has UTF-8 as its character set, so that messages may show
// characters as they are. Asked once.
bool utf8Messages();

// At most `limit` bytes of `raw`, quoted, never cutting a character; "..."
// after the closing quote marks a cut. As the locale allows, or as
// `utf8` says.
std::string quoted(const std::string& raw, size_t limit = 40);
std::string quoted(const std::string& raw, size_t limit, bool utf8);

// A name (a path, an option) quoted the same way, whole: cut only past
// NAME_LIMIT bytes, longer than any path the system opens (PATH_MAX).
const size_t NAME_LIMIT = 4096;
std::string quotedName(const std::string& name);

#endif
