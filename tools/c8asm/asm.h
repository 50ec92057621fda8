// The project's own CHIP-8 / SUPER-CHIP assembler: source text in, program
// image out. The image is loaded at 0x200; the syntax is in README.md.
#ifndef POINTCHIP_C8ASM_ASM_H
#define POINTCHIP_C8ASM_ASM_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#define ASM_ORIGIN 0x200
#define ASM_MAX_IMAGE 3584  // the program area, 0x200 to 0xFFF

struct AsmError {
    int line;  // 1-based line of the source
    std::string message;
};

struct AsmResult {
    std::vector<std::uint8_t> image;  // empty when there are errors
    std::vector<AsmError> errors;     // in line order
};

// Assembles a whole source text. Every line with an error is reported once.
AsmResult assemble(std::string_view source);

#endif
