// The remote script: one line per change of the remote's state,
//   FRAME[:SCAN] BUTTONS [X Y]
// from the SCAN-th scan (1 if left out) after retrace FRAME on, the remote
// reports BUTTONS held ('-' for none, else names joined with '+') and the
// pointer at X Y (kept from the line before when left out). '#' starts a
// comment.
#ifndef POINTCHIP_HOST_SCRIPT_H
#define POINTCHIP_HOST_SCRIPT_H

#include <string>
#include <vector>

#include "host.h"

// Parses a whole script. On a malformed line returns false with a message
// naming the line number in `error`.
bool parseScript(const std::string& text, std::vector<host::ScriptLine>& lines, std::string& error);

#endif
