// Fuzz target: the assembler's source. Any bytes are a source text. What it
// assembles fits the program area; what it refuses has its errors in line
// order, each on a line of the source.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "asm.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view source((const char*)data, size);
    AsmResult result = assemble(source);
    int lines = (int)std::count(source.begin(), source.end(), '\n') + 1;
    if (result.errors.empty()) {
        check(result.image.size() <= ASM_MAX_IMAGE, "an image fits the program area",
              std::to_string(result.image.size()) + " bytes");
        return 0;
    }
    check(result.image.empty(), "no image with errors", std::to_string(result.image.size()) + " bytes");
    int last = 1;
    for (const AsmError& e : result.errors) {
        check(e.line >= last && e.line <= lines, "errors in line order, on lines of the source",
              std::to_string(e.line) + ": " + e.message);
        check(!e.message.empty(), "an error says what", std::to_string(e.line));
        last = e.line;
    }
    return 0;
}
