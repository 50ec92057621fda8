// Fuzz target: the remote script's language (--input). Any bytes are a
// script's text, parsed as a script file is. A script that is taken holds
// only lines in order, each of numbers in their ranges; one that is refused
// says why in one printable line (checkPrintable), naming the line.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "harness.h"
#include "printable.h"
#include "numbers.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    std::vector<host::ScriptLine> lines;
    std::string error;
    if (!parseScript(text, lines, error)) {
        check(error.rfind("line ", 0) == 0, "a refusal names its line", error);
        checkPrintable(error);
        return 0;
    }
    check(error.empty(), "a script taken says nothing", error);
    long long lastFrame = 0;
    int lastScan = 0, lastLine = 0;
    for (const host::ScriptLine& l : lines) {
        std::string at = "line " + std::to_string(l.line);
        check(l.line > lastLine, "line numbers rise", at);
        check(l.frame >= 0 && l.frame <= MOST_FRAMES, "FRAME in its range", at);
        check(l.scan >= 1 && l.scan <= 1000000, "SCAN in its range", at);
        check(l.frame > lastFrame || (l.frame == lastFrame && l.scan >= lastScan), "lines in order", at);
        check(isfinite(l.x) && isfinite(l.y) && fabsf(l.x) <= 100000 && fabsf(l.y) <= 100000, "X and Y in range", at);
        lastFrame = l.frame;
        lastScan = l.scan;
        lastLine = l.line;
    }
    return 0;
}
