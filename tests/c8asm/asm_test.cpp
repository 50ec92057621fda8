// The assembler: every instruction form, the data directives, symbols, and
// the errors with their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm.h"

namespace {

// Feeds source text to assemble() and checks what comes back: the image bytes for good source, or
// the first error's line and message for bad source. The rows of FORMS are wrapped in a small
// program that defines the symbols they use, while the rows of ERRORS are assembled as they stand,
// so their line numbers count from the row's own first line. The other tests spell out a whole
// program each. No state passes between tests; they meet only in the two tables and the helpers
// for reading a result.
std::vector<unsigned> words(const std::vector<std::uint8_t>& image) {
    std::vector<unsigned> out;
    // Instructions are stored high byte first, so 0x12 0x08 reads as 0x1208. Testing i + 1 against
    // the size leaves out an odd last byte and also holds for an empty image, where size() - 1
    // would wrap around.
    for (size_t i = 0; i + 1 < image.size(); i += 2) out.push_back(image[i] * 256u + image[i + 1]);
    return out;
}

// Gives "line: message" for the assertion texts, and an empty string when there is no error, so it
// may be called on any result.
std::string firstError(const AsmResult& r) {
    return r.errors.empty() ? "" : std::to_string(r.errors[0].line) + ": " + r.errors[0].message;
}

// One statement and the two bytes it must give, read as a word. A row has to emit exactly two
// bytes, which is why the db row has two values: 0b..##..## is 0x33, with '#' for 1 and '.' for 0,
// and 0x10 follows it.
struct Case {
    const char* source;
    unsigned word;
};

// The line "target:" stands at 0x200, so a jump to it assembles as 1200.
const Case FORMS[] = {
    {"cls", 0x00E0},
    {"RET", 0x00EE},
    {"SCD 13", 0x00CD},
    {"SCR", 0x00FB},
    {"SCL", 0x00FC},
    {"EXIT", 0x00FD},
    {"LOW", 0x00FE},
    {"HIGH", 0x00FF},
    {"JP 0x345", 0x1345},
    {"JP target", 0x1200},
    {"JP V0, 0x345", 0xB345},
    {"CALL 0xABC", 0x2ABC},
    {"SE V3, 0x42", 0x3342},
    {"SE V3, VC", 0x53C0},
    {"SNE va, 7", 0x4A07},
    {"SNE V3, VC", 0x93C0},
    {"LD V5, 255", 0x65FF},
    {"LD V5, -1", 0x65FF},
    {"LD V5, V6", 0x8560},
    {"LD I, 0xFFF", 0xAFFF},
    {"LD V2, DT", 0xF207},
    {"LD V2, K", 0xF20A},
    {"LD DT, V2", 0xF215},
    {"LD ST, V2", 0xF218},
    {"LD F, V2", 0xF229},
    {"LD HF, V2", 0xF230},
    {"LD B, V2", 0xF233},
    {"LD [I], V2", 0xF255},
    {"ld v2, [ i ]", 0xF265},
    {"LD R, V2", 0xF275},
    {"LD V2, R", 0xF285},
    {"ADD V1, 0b00010001", 0x7111},
    {"ADD V1, V2", 0x8124},
    {"ADD I, VE", 0xFE1E},
    {"OR V1, V2", 0x8121},
    {"AND V1, V2", 0x8122},
    {"XOR V1, V2", 0x8123},
    {"SUB V1, V2", 0x8125},
    {"SHR V1", 0x8106},
    {"SHR V1, V2", 0x8126},
    {"SUBN V1, V2", 0x8127},
    {"SHL V1", 0x810E},
    {"SHL V1, V2", 0x812E},
    {"RND V9, 0x0F", 0xC90F},
    {"DRW V1, V2, 15", 0xD12F},
    {"DRW V1, V2, 0", 0xD120},
    {"SKP VF", 0xEF9E},
    {"SKNP VF", 0xEFA1},
    {"dw 0x1234", 0x1234},
    {"dw 0b#.......########", 0x80FF},
    {"db 0b..##..##, 0x10", 0x3310},
    {"LD V0, SIX * (2 + 1) - 20 / 4", 0x600D},
    {"JP target + 2 ; a comment", 0x1202},
};

TEST(Assembler, EncodesEveryForm) {
    for (const Case& c : FORMS) {
        // Neither the equ nor the label emits bytes, so the row's own two bytes are the whole
        // image and target is 0x200. SIX * (2 + 1) - 20 / 4 is then 18 - 5 = 13, the 0x0D of 600D.
        std::string source = std::string("SIX equ 6\ntarget:\n  ") + c.source + "\n";
        AsmResult r = assemble(source);
        ASSERT_TRUE(r.errors.empty()) << c.source << " -> " << firstError(r);
        // Must stop the test on a wrong size, since the next line reads the first word without a
        // check.
        ASSERT_EQ(r.image.size(), 2u) << c.source;
        EXPECT_EQ(words(r.image)[0], c.word) << c.source;
    }
}

TEST(Assembler, PlacesLabelsDataAndOrg) {
    // JP later stands at 0x200 and the sprite at 0x202 to 0x204, so org 0x208 fills three bytes
    // with zeros. LD I, sprite is then A202 at 0x208, and the two words after it end at 0x20E,
    // which makes end - start 0x0E.
    AsmResult r = assemble(
        "start: JP later        ; forward reference\n"
        "sprite: db 1, 2, 3\n"
        "  org 0x208\n"
        "later: LD I, sprite\n"
        "  dw later, end - start\n"
        "end:\n");
    ASSERT_TRUE(r.errors.empty()) << firstError(r);
    std::vector<std::uint8_t> expect = {0x12, 0x08, 1, 2, 3, 0, 0, 0, 0xA2, 0x02, 0x02, 0x08, 0x00, 0x0E};
    EXPECT_EQ(r.image, expect);
}

TEST(Assembler, AcceptsAFullProgramArea) {
    // The word takes 0xFFE and 0xFFF, the last two addresses below 0x1000. From 0x200 on that is
    // 3584 bytes, the largest image; one word more is an error in the table below.
    AsmResult r = assemble("org 0xFFE\n dw 0xFFFF\n");
    ASSERT_TRUE(r.errors.empty()) << firstError(r);
    EXPECT_EQ(r.image.size(), (size_t)ASM_MAX_IMAGE);
    EXPECT_EQ(r.image.back(), 0xFF);
    EXPECT_TRUE(assemble("").image.empty());
}

struct ErrorCase {
    const char* source;
    int line;
    const char* message;  // a part of the message
};

// The range rows stand just past the limits: a byte operand takes 255 but not 256, and -129 is too
// low. 1099511627776 is 2^40, so its square, 2^80, does not fit in 64 bits; such rows must say
// "value too large", not "out of range" as dw 0x10000 does.
const ErrorCase ERRORS[] = {
    {"CLS\nFOO V1", 2, "unknown mnemonic 'FOO'"},
    {"JP nowhere", 1, "unknown symbol 'nowhere'"},
    {"LD V1, 256", 1, "out of range"},
    {"LD V1, -129", 1, "out of range"},
    {"JP 0x1000", 1, "out of range"},
    {"DRW V1, V2, 16", 1, "out of range"},
    {"SCD 16", 1, "out of range"},
    {"db 300", 1, "out of range"},
    {"dw 0x10000", 1, "out of range"},
    {"LD DT, 5", 1, "invalid operands for LD"},
    {"ADD V1", 1, "invalid operands for ADD"},
    {"JP V1, 0x300", 1, "invalid operands for JP"},
    {"SKP 3", 1, "invalid operands for SKP"},
    {"CLS V0", 1, "invalid operands for CLS"},
    {"x:\nCLS\nx: RET", 3, "'x' is already defined on line 1"},
    {"dt: CLS", 1, "register name"},
    {"LD V1, 0x", 1, "bad number"},
    {"LD V1, 12ab", 1, "bad number"},
    {"LD V1, 0b102", 1, "bad number"},
    {"LD V1, (1 + 2", 1, "missing ')'"},
    {"LD V1, 4 / 0", 1, "division by zero"},
    {"dw 1099511627776 * 1099511627776", 1, "value too large"},
    {"dw 444439955556 * 66666660", 1, "value too large"},
    {"dw 1099511627776 + 1099511627776 - 1099511627776", 1, "value too large"},
    {"LD V1, 1 2", 1, "unexpected"},
    {"LD V1,", 1, "empty operand"},
    {"p equ q\nq equ p", 1, "in terms of itself"},
    {"CLS\nCLS\norg 0x200", 3, "org 0x200 is below the current address 0x204"},
    {"org -1", 1, "org -0x1 is below"},
    {"org 0x1000", 1, "org 0x1000 is past the end of memory"},
    {"org 0xFFE\ndw 1, 2", 2, "over 3584 bytes"},
    {"db", 1, "db needs a value"},
};

TEST(Assembler, ReportsErrorsWithTheirLines) {
    for (const ErrorCase& c : ERRORS) {
        AsmResult r = assemble(c.source);
        ASSERT_FALSE(r.errors.empty()) << c.source;
        EXPECT_EQ(r.errors[0].line, c.line) << c.source;
        // Looks for the text anywhere in the message, so the wording around it may change without
        // touching the table.
        EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos)
            << c.source << " -> " << r.errors[0].message;
        // An error anywhere must leave no image at all, not even the bytes of the good lines
        // before it.
        EXPECT_TRUE(r.image.empty()) << c.source;
    }
}

TEST(Assembler, ReportsEveryFaultyLineOnce) {
    // Three kinds of error, an undefined symbol, an unknown mnemonic and a value out of range,
    // with a good line between. They must come in line order, whatever their kind.
    AsmResult r = assemble("JP a\nCLS\nBAD\nLD V0, 999\n");
    // Exactly three also means that no line is reported twice, and it guards the indexing below.
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].line, 1);
    EXPECT_EQ(r.errors[1].line, 3);
    EXPECT_EQ(r.errors[2].line, 4);
}

}  // namespace
