// The remote script: one line per change of the remote's state,
//   FRAME[:SCAN] BUTTONS [X Y]
// from the SCAN-th scan (1 if left out) after retrace FRAME on, the remote
// reports BUTTONS held ('-' for none, else names joined with '+') and the
// pointer at X Y (kept from the line before when left out). '#' starts a
// comment.
#ifndef POINTCHIP_LINUX_SCRIPT_H
#define POINTCHIP_LINUX_SCRIPT_H

#include <stddef.h>

#include <string>
#include <vector>

#include "host.h"

// A script holds at most MAX_SCRIPT_BYTES, in lines of at most
// MAX_LINE_BYTES each, without NUL bytes.
const size_t MAX_SCRIPT_BYTES = 64u << 20;
const size_t MAX_LINE_BYTES = 4096;

// Parses a whole script. On a malformed line returns false with a message
// naming the line number, and quoting the start of the line, in `error`.
bool parseScript(const std::string& text, std::vector<host::ScriptLine>& lines, std::string& error);
// Reads and parses the script file, as parseScript does; never holds more
// than the limits allow.
bool readScript(const std::string& path, std::vector<host::ScriptLine>& lines, std::string& error);

#endif
