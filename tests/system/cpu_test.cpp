// Instruction execution: each instruction word with the registers, memory,
// I, stack and pCounter it leaves; the timer step; words that are not
// recognised. The display instructions are in display_test.cpp.
#include <gtest/gtest.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cpu.h"
#include "library.h"
#include "machine.h"
#include "machine_fixture.h"

namespace {

// Every case runs its word from here.
constexpr u32 AT = 0x300;
// pCounter after an instruction that simply moves on: a word is two bytes, so 0x302.
constexpr u32 ADVANCE = AT + 2;
// pCounter after a skip that is taken: 0x304, past the following word as well.
constexpr u32 SKIP = AT + 4;

using Values = std::vector<std::pair<u32, u8>>;  // register or address, value
using Entries = std::vector<u32>;

// n stack entries in use, as a chain of calls would leave them.
Entries calls(u32 n) {
    // calls(3) gives 0x200, 0x210, 0x220, and a sixteenth entry would be 0x2F0. None equals AT, so
    // the address pushed by the word under test can be told from the entries already there.
    Entries entries;
    for (u32 k = 0; k < n; k++) entries.push_back(0x200 + 0x10 * k);
    return entries;
}

// Works on its own copy, so plus(calls(15), AT) is the full stack of 16 with AT on top.
Entries plus(Entries entries, u32 entry) {
    entries.push_back(entry);
    return entries;
}

// Everything not named is as after a reset with no game.
struct Before {
    Values v = {};
    // Well clear of the word at AT: FF55 writes 0x400 to 0x40F and does not touch 0x300.
    u32 i = 0x400;
    Values mem = {};
    // Oldest first; the last one is the top, which a return takes.
    Entries stack = {};  // the entries in use
    std::vector<int> keys = {};
    u8 delay = 0;
    u8 sound = 0;
};

// Whatever is not named must be as it was; the timers after the timer step.
struct After {
    // Not optional: each case has to name it, since leaving it out would expect 0, not an
    // unchanged pCounter.
    u32 pc = 0;
    Values v = {};
    // Unset means unchanged, which a plain 0 could not say.
    std::optional<u32> i = {};
    Values mem = {};
    // Unset means an unchanged stack, while an empty Entries{} means that no entry is in use any
    // more, as after returning from the only call.
    std::optional<Entries> stack = {};
    // Unlike the optional fields, an unnamed timer is expected to be 0. A case that starts with a
    // timer above 1 has to name what one timer step leaves of it.
    u8 delay = 0;
    u8 sound = 0;
};

// One instruction word with the machine before and after it. `what` also becomes the test name
// through caseName, so two cases of one table must still differ once punctuation and spaces are
// gone.
struct Case {
    const char* what;
    u32 word;
    Before before;
    After after;
};

// googletest finds this operator and prints the description for a failing case instead of the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.what;
}

// The case's description as a test name: letters and digits only.
std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    // Set at the start of each run of letters and digits, so that words stay readable once joined:
    // "FX33 hundreds, tens, ones" becomes FX33HundredsTensOnes.
    bool upper = true;
    for (const char* p = info.param.what; *p; p++) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!isalnum((unsigned char)*p)) {
            upper = true;
            continue;
        }
        name += upper ? (char)toupper((unsigned char)*p) : *p;
        upper = false;
    }
    return name;
}

// Everything an instruction may change.
struct State {
    u8 mem[MEM_SIZE];
    u8 v[16];
    u32 i;
    u32 pc;
    u8 sp;
    u32 stack[16];
    u8 delay;
    u8 sound;
};

// Copies the global machine into a value that a later pass cannot alter. The memcpy sizes come
// from the globals, so the arrays in State must keep the same element types and lengths as those.
State capture() {
    State s;
    memcpy(s.mem, MEM, sizeof MEM);
    memcpy(s.v, V, sizeof V);
    s.i = I;
    s.pc = pCounter;
    s.sp = stackPtr;
    memcpy(s.stack, stack, sizeof stack);
    s.delay = delayTimer;
    s.sound = soundTimer;
    return s;
}

// Uses EXPECT, not ASSERT, so one failing word reports every difference at once. All 16 stack
// entries are compared, also those above stackPtr: a return has to lower stackPtr and leave the
// old entry in place. The keypad and the display are not compared.
void expectSame(const State& want, const State& got) {
    for (u32 a = 0; a < MEM_SIZE; a++) EXPECT_EQ(want.mem[a], got.mem[a]) << "MEM[" << a << "]";
    // In hex, so register 10 is reported as Va.
    for (u32 r = 0; r < 16; r++) EXPECT_EQ(want.v[r], got.v[r]) << "V" << std::hex << r;
    EXPECT_EQ(want.i, got.i) << "I";
    EXPECT_EQ(want.pc, got.pc) << "pCounter";
    EXPECT_EQ(want.sp, got.sp) << "stackPtr";
    for (u32 e = 0; e < 16; e++) EXPECT_EQ(want.stack[e], got.stack[e]) << "stack[" << e << "]";
    EXPECT_EQ(want.delay, got.delay) << "delayTimer";
    EXPECT_EQ(want.sound, got.sound) << "soundTimer";
}

class Instruction : public testing::TestWithParam<Case> {};

// Sets the machine up, copies it, edits the copy into the expected state and then runs one pass.
// Because the expectation starts from the real state before the pass, a side effect on anything
// the case does not name fails the test.
TEST_P(Instruction, LeavesTheMachineAsExpected) {
    const Case& c = GetParam();
    const Before& before = c.before;
    const After& after = c.after;
    // The machine is global and shared by the tests, so without this a case would start with what
    // an earlier one left.
    resetMachine();
    pCounter = AT;
    // High byte first: 0x2456 is stored as 0x24 at 0x300 and 0x56 at 0x301.
    MEM[AT] = c.word >> 8;
    MEM[AT + 1] = c.word & 0xFF;
    for (auto [r, value] : before.v) V[r] = value;
    I = before.i;
    // Written after the word, so a case that names 0x300 or 0x301 here would replace the
    // instruction under test.
    for (auto [a, value] : before.mem) MEM[a] = value;
    for (u32 e = 0; e < before.stack.size(); e++) stack[e] = before.stack[e];
    stackPtr = before.stack.size();
    for (int key : before.keys) KEYPAD[key] = 1;
    delayTimer = before.delay;
    soundTimer = before.sound;

    // Has to come after the whole setup and before pass(); taken earlier it would miss set-up
    // values, taken later it would accept any change.
    State want = capture();
    want.pc = after.pc;
    for (auto [r, value] : after.v) want.v[r] = value;
    if (after.i) want.i = *after.i;
    for (auto [a, value] : after.mem) want.mem[a] = value;
    // Entries past the new count keep their old values in `want`. After a return from {0x250,
    // 0x2A0} stackPtr is 1 and stack[1] is still expected to hold 0x2A0.
    if (after.stack) {
        for (u32 e = 0; e < after.stack->size(); e++) want.stack[e] = (*after.stack)[e];
        want.sp = after.stack->size();
    }
    // Assigned without a condition, since the timers count in the same pass and so seldom stay as
    // they were.
    want.delay = after.delay;
    want.sound = after.sound;

    pass();
    expectSame(want, capture());
}

// A call stores its own address and the return adds 2: 0x2A0 on top leads to 0x2A2. The cases that
// stay expect pCounter at AT and name no stack, so a push or pop would fail them. For BFFF with V0
// 0xFF the target is 0xFFF + 0xFF = 0x10FE.
const Case FLOW[] = {
    {"00EE returns after the 2NNN on top", 0x00EE, {.stack = {0x250, 0x2A0}},
     {.pc = 0x2A2, .stack = Entries{0x250}}},
    {"0XEE returns like 00EE", 0x0AEE, {.stack = {0x250}}, {.pc = 0x252, .stack = Entries{}}},
    {"00EE with an empty stack stays", 0x00EE, {}, {.pc = AT}},
    {"1NNN jumps", 0x1ABC, {}, {.pc = 0xABC}},
    {"2NNN pushes its own address", 0x2456, {}, {.pc = 0x456, .stack = Entries{AT}}},
    {"2NNN fills the last entry", 0x2456, {.stack = calls(15)},
     {.pc = 0x456, .stack = plus(calls(15), AT)}},
    {"2NNN with all 16 entries in use stays", 0x2456, {.stack = calls(16)}, {.pc = AT}},
    {"3XNN equal skips", 0x3A42, {.v = {{0xA, 0x42}}}, {.pc = SKIP}},
    {"3XNN unequal advances", 0x3A42, {.v = {{0xA, 0x41}}}, {.pc = ADVANCE}},
    {"4XNN equal advances", 0x4A42, {.v = {{0xA, 0x42}}}, {.pc = ADVANCE}},
    {"4XNN unequal skips", 0x4A42, {.v = {{0xA, 0x43}}}, {.pc = SKIP}},
    {"5XY0 equal skips", 0x5AB0, {.v = {{0xA, 9}, {0xB, 9}}}, {.pc = SKIP}},
    {"5XY0 unequal advances", 0x5AB0, {.v = {{0xA, 9}, {0xB, 8}}}, {.pc = ADVANCE}},
    {"5XY3 acts as 5XY0", 0x5AB3, {.v = {{0xA, 9}, {0xB, 9}}}, {.pc = SKIP}},
    {"5XYF acts as 5XY0", 0x5ABF, {.v = {{0xA, 9}, {0xB, 8}}}, {.pc = ADVANCE}},
    {"9XY0 unequal skips", 0x9AB0, {.v = {{0xA, 9}, {0xB, 8}}}, {.pc = SKIP}},
    {"9XY0 equal advances", 0x9AB0, {.v = {{0xA, 9}, {0xB, 9}}}, {.pc = ADVANCE}},
    {"9XY3 acts as 9XY0", 0x9AB3, {.v = {{0xA, 9}, {0xB, 8}}}, {.pc = SKIP}},
    {"BNNN adds V0", 0xB400, {.v = {{0x0, 4}}}, {.pc = 0x404}},
    {"BNNN is not reduced to 12 bits", 0xBFFF, {.v = {{0x0, 0xFF}}}, {.pc = 0x10FE}},
};
// The first argument prefixes the test name, so a single case can be picked with a filter such as
// Flow/Instruction.LeavesTheMachineAsExpected/1NNNJumps.
INSTANTIATE_TEST_SUITE_P(Flow, Instruction, testing::ValuesIn(FLOW), caseName);

// Results are kept modulo 256: 200 + 100 = 300 leaves 44 with VF 1, and 3 - 5 leaves 254. For
// subtraction VF is 1 when there is no borrow, equal operands included. Cases that expect VF 0
// start with 5 in it, so a flag that is not written shows up. The logic cases start with VF 7 and
// do not name it afterwards, so it has to survive.
const Case REGISTERS[] = {
    {"6XNN loads", 0x6A7F, {.v = {{0xA, 1}}}, {.pc = ADVANCE, .v = {{0xA, 0x7F}}}},
    {"7XNN wraps and leaves VF", 0x7AFF, {.v = {{0xA, 2}, {0xF, 9}}},
     {.pc = ADVANCE, .v = {{0xA, 1}}}},
    {"7FNN adds to VF with no flag", 0x7FFF, {.v = {{0xF, 2}}}, {.pc = ADVANCE, .v = {{0xF, 1}}}},
    {"8XY0 copies", 0x8AB0, {.v = {{0xA, 1}, {0xB, 2}}}, {.pc = ADVANCE, .v = {{0xA, 2}}}},
    {"8XY1 ors", 0x8AB1, {.v = {{0xA, 0x0C}, {0xB, 0x0A}, {0xF, 7}}},
     {.pc = ADVANCE, .v = {{0xA, 0x0E}}}},
    {"8XY2 ands", 0x8AB2, {.v = {{0xA, 0x0C}, {0xB, 0x0A}, {0xF, 7}}},
     {.pc = ADVANCE, .v = {{0xA, 0x08}}}},
    {"8XY3 xors", 0x8AB3, {.v = {{0xA, 0x0C}, {0xB, 0x0A}, {0xF, 7}}},
     {.pc = ADVANCE, .v = {{0xA, 0x06}}}},
    {"8XY4 carries", 0x8AB4, {.v = {{0xA, 200}, {0xB, 100}}},
     {.pc = ADVANCE, .v = {{0xA, 44}, {0xF, 1}}}},
    {"8XY4 without carry", 0x8AB4, {.v = {{0xA, 100}, {0xB, 100}, {0xF, 5}}},
     {.pc = ADVANCE, .v = {{0xA, 200}, {0xF, 0}}}},
    {"8XY4 carries at 256", 0x8AB4, {.v = {{0xA, 255}, {0xB, 1}}},
     {.pc = ADVANCE, .v = {{0xA, 0}, {0xF, 1}}}},
    {"8XY5 equal", 0x8AB5, {.v = {{0xA, 7}, {0xB, 7}}}, {.pc = ADVANCE, .v = {{0xA, 0}, {0xF, 1}}}},
    {"8XY5 borrows", 0x8AB5, {.v = {{0xA, 3}, {0xB, 5}, {0xF, 5}}},
     {.pc = ADVANCE, .v = {{0xA, 254}, {0xF, 0}}}},
    {"8XY5 without borrow", 0x8AB5, {.v = {{0xA, 5}, {0xB, 3}}},
     {.pc = ADVANCE, .v = {{0xA, 2}, {0xF, 1}}}},
    {"8XY6 shifts VX, not VY", 0x8AB6, {.v = {{0xA, 0x05}, {0xB, 0xF0}}},
     {.pc = ADVANCE, .v = {{0xA, 0x02}, {0xF, 1}}}},
    {"8XY6 with bit 0 clear", 0x8AB6, {.v = {{0xA, 0x04}, {0xB, 0xFF}, {0xF, 5}}},
     {.pc = ADVANCE, .v = {{0xA, 0x02}, {0xF, 0}}}},
    {"8XY7 equal", 0x8AB7, {.v = {{0xA, 7}, {0xB, 7}}}, {.pc = ADVANCE, .v = {{0xA, 0}, {0xF, 1}}}},
    {"8XY7 borrows", 0x8AB7, {.v = {{0xA, 5}, {0xB, 3}, {0xF, 5}}},
     {.pc = ADVANCE, .v = {{0xA, 254}, {0xF, 0}}}},
    {"8XY7 without borrow", 0x8AB7, {.v = {{0xA, 3}, {0xB, 5}}},
     {.pc = ADVANCE, .v = {{0xA, 2}, {0xF, 1}}}},
    {"8XYE shifts VX, not VY", 0x8ABE, {.v = {{0xA, 0x81}, {0xB, 0x01}}},
     {.pc = ADVANCE, .v = {{0xA, 0x02}, {0xF, 1}}}},
    {"8XYE with bit 7 clear", 0x8ABE, {.v = {{0xA, 0x41}, {0xB, 0xFF}, {0xF, 5}}},
     {.pc = ADVANCE, .v = {{0xA, 0x82}, {0xF, 0}}}},
    {"ANNN loads I", 0xA123, {}, {.pc = ADVANCE, .i = 0x123}},
};
INSTANTIATE_TEST_SUITE_P(Registers, Instruction, testing::ValuesIn(REGISTERS), caseName);

// With VF as VX the flag is written last and survives; with VF as VY the
// value the program left in VF is the operand.
const Case FLAG_ORDER[] = {
    {"8FY4 keeps the carry", 0x8FB4, {.v = {{0xF, 200}, {0xB, 100}}},
     {.pc = ADVANCE, .v = {{0xF, 1}}}},
    {"8FY4 keeps no carry", 0x8FB4, {.v = {{0xF, 100}, {0xB, 100}}},
     {.pc = ADVANCE, .v = {{0xF, 0}}}},
    {"8FY5 keeps no borrow", 0x8FB5, {.v = {{0xF, 5}, {0xB, 3}}}, {.pc = ADVANCE, .v = {{0xF, 1}}}},
    {"8FY5 keeps the borrow", 0x8FB5, {.v = {{0xF, 3}, {0xB, 5}}},
     {.pc = ADVANCE, .v = {{0xF, 0}}}},
    {"8FY6 keeps bit 0", 0x8FB6, {.v = {{0xF, 0x81}}}, {.pc = ADVANCE, .v = {{0xF, 1}}}},
    {"8FY6 keeps bit 0 clear", 0x8FB6, {.v = {{0xF, 0x80}}}, {.pc = ADVANCE, .v = {{0xF, 0}}}},
    {"8FY7 keeps no borrow", 0x8FB7, {.v = {{0xF, 3}, {0xB, 5}}}, {.pc = ADVANCE, .v = {{0xF, 1}}}},
    {"8FY7 keeps the borrow", 0x8FB7, {.v = {{0xF, 5}, {0xB, 3}}},
     {.pc = ADVANCE, .v = {{0xF, 0}}}},
    {"8FYE keeps bit 7", 0x8FBE, {.v = {{0xF, 0x80}}}, {.pc = ADVANCE, .v = {{0xF, 1}}}},
    {"8FYE keeps bit 7 clear", 0x8FBE, {.v = {{0xF, 0x7F}}}, {.pc = ADVANCE, .v = {{0xF, 0}}}},
    {"8XF4 adds the old VF", 0x8AF4, {.v = {{0xA, 10}, {0xF, 250}}},
     {.pc = ADVANCE, .v = {{0xA, 4}, {0xF, 1}}}},
    {"8XF4 adds the old VF, no carry", 0x8AF4, {.v = {{0xA, 10}, {0xF, 5}}},
     {.pc = ADVANCE, .v = {{0xA, 15}, {0xF, 0}}}},
    {"8XF5 subtracts the old VF", 0x8AF5, {.v = {{0xA, 10}, {0xF, 3}}},
     {.pc = ADVANCE, .v = {{0xA, 7}, {0xF, 1}}}},
    {"8XF5 subtracts the old VF, borrow", 0x8AF5, {.v = {{0xA, 3}, {0xF, 10}}},
     {.pc = ADVANCE, .v = {{0xA, 249}, {0xF, 0}}}},
    {"8XF7 subtracts from the old VF", 0x8AF7, {.v = {{0xA, 3}, {0xF, 10}}},
     {.pc = ADVANCE, .v = {{0xA, 7}, {0xF, 1}}}},
    {"8XF7 subtracts from the old VF, borrow", 0x8AF7, {.v = {{0xA, 10}, {0xF, 3}}},
     {.pc = ADVANCE, .v = {{0xA, 249}, {0xF, 0}}}},
    {"8XF6 ignores VF as VY", 0x8AF6, {.v = {{0xA, 3}, {0xF, 0x40}}},
     {.pc = ADVANCE, .v = {{0xA, 1}, {0xF, 1}}}},
    {"8XFE ignores VF as VY", 0x8AFE, {.v = {{0xA, 0x80}, {0xF, 0x01}}},
     {.pc = ADVANCE, .v = {{0xA, 0}, {0xF, 1}}}},
    {"8FF4 doubles VF and keeps the carry", 0x8FF4, {.v = {{0xF, 200}}},
     {.pc = ADVANCE, .v = {{0xF, 1}}}},
    {"8FF5 on itself keeps no borrow", 0x8FF5, {.v = {{0xF, 9}}}, {.pc = ADVANCE, .v = {{0xF, 1}}}},
};
// For 8FB4 with VF 200 and VB 100 the sum 44 goes to VF first and the carry 1 then replaces it.
// For 8AF5 with VA 3 and VF 10 the operand is the old 10: VA becomes 249 and VF 0. Writing the
// flag before reading the operands would break the second kind, writing it before the result the
// first.
INSTANTIATE_TEST_SUITE_P(FlagOrder, Instruction, testing::ValuesIn(FLAG_ORDER), caseName);

// VX above 15 counts as a key that is not held. Keys 0 and 15 are held in those cases because 0x10
// and 0xFF would turn into them if VX were cut to its low four bits. The FX0A case for key 0
// starts with VA at 7, so that the 0 has to be really written. With no key held VA is not named
// afterwards and must keep its 7.
const Case KEYS[] = {
    {"EX9E with the key held skips", 0xEA9E, {.v = {{0xA, 5}}, .keys = {5}}, {.pc = SKIP}},
    {"EX9E with another key held advances", 0xEA9E, {.v = {{0xA, 5}}, .keys = {4, 6}},
     {.pc = ADVANCE}},
    {"EX9E names no key above 15", 0xEA9E, {.v = {{0xA, 0x10}}, .keys = {0, 15}}, {.pc = ADVANCE}},
    {"EX9E names no key at 255", 0xEA9E, {.v = {{0xA, 0xFF}}, .keys = {0, 15}}, {.pc = ADVANCE}},
    {"EXA1 with the key held advances", 0xEAA1, {.v = {{0xA, 5}}, .keys = {5}}, {.pc = ADVANCE}},
    {"EXA1 with the key not held skips", 0xEAA1, {.v = {{0xA, 5}}, .keys = {4, 6}}, {.pc = SKIP}},
    {"EXA1 names no key above 15", 0xEAA1, {.v = {{0xA, 0x10}}, .keys = {0, 15}}, {.pc = SKIP}},
    {"FX0A takes the highest held key", 0xFA0A, {.keys = {3, 9}}, {.pc = ADVANCE, .v = {{0xA, 9}}}},
    {"FX0A takes key F", 0xFA0A, {.keys = {15}}, {.pc = ADVANCE, .v = {{0xA, 15}}}},
    {"FX0A takes key 0", 0xFA0A, {.v = {{0xA, 7}}, .keys = {0}}, {.pc = ADVANCE, .v = {{0xA, 0}}}},
    {"FX0A with no key held stays and the timers count", 0xFA0A,
     {.v = {{0xA, 7}}, .delay = 5, .sound = 3},
     {.pc = AT, .delay = 4, .sound = 2}},
};
INSTANTIATE_TEST_SUITE_P(Keys, Instruction, testing::ValuesIn(KEYS), caseName);

// The timer step follows the instruction within the pass, so FX15 with 5 ends at 4, and a timer
// set to 0 stays there instead of wrapping. Small glyphs take 5 bytes each from address 0: 0xF
// gives 75 and 0x12 gives 90. Large ones take 10 bytes each from address 80: 3 gives 110 and 0xFF
// gives 80 + 2550 = 2630.
const Case TIMERS_AND_INDEX[] = {
    {"FX07 reads the timer before it counts", 0xFA07, {.delay = 10},
     {.pc = ADVANCE, .v = {{0xA, 10}}, .delay = 9}},
    {"FX15 sets the delay timer", 0xFA15, {.v = {{0xA, 5}}}, {.pc = ADVANCE, .delay = 4}},
    {"FX15 with 0 leaves it at 0", 0xFA15, {.delay = 9}, {.pc = ADVANCE, .delay = 0}},
    {"FX18 sets the sound timer", 0xFA18, {.v = {{0xA, 7}}}, {.pc = ADVANCE, .sound = 6}},
    {"FX1E adds to I, not reduced, VF kept", 0xFA1E, {.v = {{0xA, 2}, {0xF, 3}}, .i = 0xFFF},
     {.pc = ADVANCE, .i = 0x1001}},
    {"FX29 small glyph", 0xFA29, {.v = {{0xA, 0xF}}}, {.pc = ADVANCE, .i = 75}},
    {"FX29 uses all 8 bits", 0xFA29, {.v = {{0xA, 0x12}}}, {.pc = ADVANCE, .i = 90}},
    {"FX30 large glyph", 0xFA30, {.v = {{0xA, 3}}}, {.pc = ADVANCE, .i = 110}},
    {"FX30 uses all 8 bits", 0xFA30, {.v = {{0xA, 0xFF}}}, {.pc = ADVANCE, .i = 2630}},
    {"FX75 does nothing", 0xFA75, {.v = {{0xA, 3}}}, {.pc = ADVANCE}},
    {"FX85 does nothing", 0xFA85, {.v = {{0xA, 3}}}, {.pc = ADVANCE}},
};
INSTANTIATE_TEST_SUITE_P(TimersAndIndex, Instruction, testing::ValuesIn(TIMERS_AND_INDEX),
                         caseName);

// I stays as it was; addresses are taken modulo 4096.
const Case MEMORY[] = {
    {"FX33 hundreds, tens, ones", 0xFA33, {.v = {{0xA, 254}}},
     {.pc = ADVANCE, .mem = {{0x400, 2}, {0x401, 5}, {0x402, 4}}}},
    {"FX33 writes the zeros", 0xFA33,
     {.v = {{0xA, 7}}, .mem = {{0x400, 9}, {0x401, 9}, {0x402, 9}}},
     {.pc = ADVANCE, .mem = {{0x400, 0}, {0x401, 0}, {0x402, 7}}}},
    {"FX33 at the end of memory wraps", 0xFA33, {.v = {{0xA, 254}}, .i = 0xFFF},
     {.pc = ADVANCE, .mem = {{0xFFF, 2}, {0x000, 5}, {0x001, 4}}}},
    {"FX55 with X 0 stores V0 alone", 0xF055, {.v = {{0x0, 0x11}, {0x1, 0x22}}},
     {.pc = ADVANCE, .mem = {{0x400, 0x11}}}},
    {"FX55 stores V0 to VX", 0xF255, {.v = {{0x0, 0x11}, {0x1, 0x22}, {0x2, 0x33}, {0x3, 0x44}}},
     {.pc = ADVANCE, .mem = {{0x400, 0x11}, {0x401, 0x22}, {0x402, 0x33}}}},
    {"FX55 stores up to VF", 0xFF55, {.v = {{0x0, 0x11}, {0xE, 0xEE}, {0xF, 0xFF}}},
     {.pc = ADVANCE, .mem = {{0x400, 0x11}, {0x40E, 0xEE}, {0x40F, 0xFF}}}},
    {"FX55 at the end of memory wraps", 0xF255,
     {.v = {{0x0, 0x11}, {0x1, 0x22}, {0x2, 0x33}}, .i = 0xFFE},
     {.pc = ADVANCE, .mem = {{0xFFE, 0x11}, {0xFFF, 0x22}, {0x000, 0x33}}}},
    {"FX55 past memory wraps", 0xF055, {.v = {{0x0, 0x11}}, .i = 0x1400},
     {.pc = ADVANCE, .mem = {{0x400, 0x11}}}},
    {"FX65 with X 0 loads V0 alone", 0xF065, {.mem = {{0x400, 0xAA}, {0x401, 0xBB}}},
     {.pc = ADVANCE, .v = {{0x0, 0xAA}}}},
    {"FX65 loads V0 to VX", 0xF265,
     {.mem = {{0x400, 0xAA}, {0x401, 0xBB}, {0x402, 0xCC}, {0x403, 1}}},
     {.pc = ADVANCE, .v = {{0x0, 0xAA}, {0x1, 0xBB}, {0x2, 0xCC}}}},
    {"FX65 loads up to VF", 0xFF65, {.mem = {{0x40E, 0xEE}, {0x40F, 0xFF}}},
     {.pc = ADVANCE, .v = {{0xE, 0xEE}, {0xF, 0xFF}}}},
    {"FX65 at the end of memory wraps", 0xF165, {.i = 0xFFF, .mem = {{0xFFF, 0xAA}}},
     {.pc = ADVANCE, .v = {{0x0, 0xAA}, {0x1, 0xF0}}}},  // MEM[0]: first byte of glyph 0
};
INSTANTIATE_TEST_SUITE_P(Memory, Instruction, testing::ValuesIn(MEMORY), caseName);

// Words that are not recognised, from every group that has them.
const u32 UNRECOGNISED[] = {
    0x0000, 0x00E1, 0x0AEF, 0x0123, 0x00FA, 0x00B0, 0x0F0F,
    0x8AB8, 0x8AB9, 0x8ABA, 0x8ABB, 0x8ABC, 0x8ABD, 0x8ABF,
    0xE000, 0xEA9F, 0xEAA2, 0xEA9D, 0xEAFF,
    0xF000, 0xFA08, 0xFA0B, 0xFA31, 0xFA56, 0xFA66, 0xFA86, 0xFAFF,
};

// The parameter is the bare word, as the same outcome is expected for each: pCounter stays on the
// word and only the timers move.
class Unrecognised : public testing::TestWithParam<u32> {};

// Fills the machine with telling values, then repeats the word for four passes against one
// expected state in which just the timers are updated.
TEST_P(Unrecognised, ChangesNothingButTheTimersInEveryPass) {
    resetMachine();
    u32 word = GetParam();
    pCounter = AT;
    MEM[AT] = word >> 8;
    MEM[AT + 1] = word & 0xFF;
    // Gives 0x00, 0x11 and so on up to 0xFF, a different value in each register, so a copy from
    // one to another is noticed.
    for (u32 r = 0; r < 16; r++) V[r] = 0x11 * r;
    I = 0x400;
    // One entry in use leaves room both for a wrong return and for a wrong push to show.
    stack[0] = 0x250;
    stackPtr = 1;
    // With every key held, a word mistaken for EX9E would skip if VX named a key, and one mistaken
    // for FX0A would advance.
    for (int key = 0; key < 16; key++) KEYPAD[key] = 1;
    // The timers start apart so that they reach 0 in different passes and cannot be confused.
    delayTimer = 3;
    soundTimer = 2;

    State want = capture();
    for (int n = 1; n <= 4; n++) {
        pass();
        // Over the four passes delay goes 2, 1, 0, 0 and sound 1, 0, 0, 0; the last passes check
        // that a timer at 0 does not wrap to 255.
        want.delay = n < 3 ? 3 - n : 0;
        want.sound = n < 2 ? 2 - n : 0;
        expectSame(want, capture());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGroup, Unrecognised, testing::ValuesIn(UNRECOGNISED),
                         [](const testing::TestParamInfo<u32>& info) {
                             // Room for W, four hex digits and the terminator, which take six
                             // bytes; 0x0AEF becomes W0AEF.
                             char name[8];
                             snprintf(name, sizeof name, "W%04X", info.param);
                             return std::string(name);
                         });

// Calls fetchOpcode directly, so nothing is executed. Swapped bytes would give 0x2BA1.
TEST(Fetch, ReadsTheHighByteFirst) {
    resetMachine();
    MEM[0x300] = 0xA1;
    MEM[0x301] = 0x2B;
    pCounter = 0x300;
    EXPECT_EQ(0xA12Bu, fetchOpcode());
}

// The second byte comes from (0xFFF + 1) modulo 4096 = 0, where the reset has put the font, hence
// the low byte 0xF0.
TEST(Fetch, WrapsAtTheEndOfMemory) {
    resetMachine();
    MEM[0xFFF] = 0x6A;
    pCounter = 0xFFF;
    EXPECT_EQ(0x6AF0u, fetchOpcode());  // MEM[0]: first byte of glyph 0
}

// 0x1300 modulo 4096 is 0x300, so 6A05 is found and loads 5, while pCounter itself goes on to
// 0x1302 and not to 0x302.
TEST(Fetch, RunsPastTheEndOfMemoryWithoutReducingPCounter) {
    resetMachine();
    MEM[0x300] = 0x6A;
    MEM[0x301] = 0x05;
    pCounter = 0x1300;
    pass();
    EXPECT_EQ(5, V[0xA]);
    EXPECT_EQ(0x1302u, pCounter);
}

// CXNN: VX takes a random value through the mask NN, from the generator as
// start-up seeds it with the second it starts in. Over 256 seconds the bits
// outside NN are never set, and each bit of NN is set in about half of the
// draws (a quarter more or less at the most: a value made of two draws, or
// no draw, is far from it); from one seed the masks take bits of one value,
// so 0F and F0 make up what FF gives. VF is kept and the word advances.
TEST(Random, CXNNTakesARandomValueThroughItsMask) {
    // Resets and seeds for each draw, so the result depends on the two arguments alone; the last
    // loop of the test needs that. Seeding comes after the reset so that nothing drawn during the
    // reset could shift the sequence. The word C3NN sits at 0x200, where pCounter stands after a
    // reset, and its X of 3 makes V3 the register returned.
    auto draw = [](unsigned second, u32 mask) {
        resetMachine();
        srand(second);
        V[0xF] = 0x5A;
        MEM[0x200] = 0xC3;
        MEM[0x201] = mask;
        pass();
        EXPECT_EQ(0x5A, V[0xF]);
        EXPECT_EQ(0x202u, pCounter);
        return (u32)V[3];
    };
    const unsigned SECONDS = 256;
    // Both halves, the full byte, a scattered pattern and the empty mask, for which the first
    // check demands a plain 0.
    for (u32 mask : {0x0Fu, 0xF0u, 0xFFu, 0x5Au, 0x00u}) {
        unsigned set[8] = {};
        for (unsigned second = 0; second < SECONDS; second++) {
            u32 value = draw(second, mask);
            EXPECT_EQ(value & ~mask, 0u) << "mask " << mask << ", second " << second;
            // Shifts bind tighter than &, so this adds bit number `bit` of value, 0 or 1, to its
            // count.
            for (int bit = 0; bit < 8; bit++) set[bit] += value >> bit & 1;
        }
        for (int bit = 0; bit < 8; bit++) {
            if (!(mask >> bit & 1)) continue;
            // The bounds are 96 and 160, around the expected 128 of 256.
            EXPECT_GE(set[bit], SECONDS * 3 / 8) << "mask " << mask << ", bit " << bit;
            EXPECT_LE(set[bit], SECONDS * 5 / 8) << "mask " << mask << ", bit " << bit;
        }
    }
    // The three draws share a seed and so start from the same random value: if that were 0xB7, the
    // masks would give 0x07 and 0xB0, which join to 0xB7.
    for (unsigned second = 0; second < SECONDS; second++)
        EXPECT_EQ(draw(second, 0x0F) | draw(second, 0xF0), draw(second, 0xFF)) << "second " << second;
}

// Small programs, pass by pass.
void load(std::initializer_list<u32> words) {
    // Words go where pCounter stands after a reset, the first at 0x200 and each next one two bytes
    // on. Call it after resetMachine, which sets memory up afresh.
    u32 a = 0x200;
    for (u32 w : words) {
        MEM[a++] = w >> 8;
        MEM[a++] = w & 0xFF;
    }
}

// The words lie at 0x200 call, 0x202 6A01, 0x204 jump to itself, 0x206 a filler that is not
// reached, 0x208 6B02 and 0x20A return. The call stores 0x200, so the return continues at 0x202.
TEST(Program, CallAndReturnContinueAfterTheCall) {
    resetMachine();
    load({0x2208, 0x6A01, 0x1204, 0x0000, 0x6B02, 0x00EE});
    pass();  // 0x200: call 0x208
    EXPECT_EQ(0x208u, pCounter);
    pass();  // 6B02
    pass();  // return
    EXPECT_EQ(0x202u, pCounter);
    EXPECT_EQ(0, stackPtr);
    pass();  // 6A01
    pass();  // jump to itself
    // One more pass on the jump, to show that pCounter rests at 0x204.
    pass();
    EXPECT_EQ(0x204u, pCounter);
    EXPECT_EQ(1, V[0xA]);
    EXPECT_EQ(2, V[0xB]);
}

// FA15 sets 5 and the step of that pass leaves 4; FB07 reads 4 and the step leaves 3; FC07 reads 3
// and the step leaves 2. The timer thus counts once a pass, after the instruction.
TEST(Program, TheDelayTimerHasCountedOnceWhenReadInTheNextPass) {
    resetMachine();
    load({0x6A05, 0xFA15, 0xFB07, 0xFC07});
    pass();
    pass();
    pass();
    pass();
    EXPECT_EQ(4, V[0xB]);
    EXPECT_EQ(3, V[0xC]);
    EXPECT_EQ(2, delayTimer);
}

TEST(Program, FX0AWaitsUntilAKeyIsHeld) {
    resetMachine();
    load({0xFA0A, 0x6B01});
    // A value that no key number can equal, so a write during the waiting passes would be seen.
    V[0xA] = 0x77;
    for (int n = 0; n < 3; n++) pass();
    EXPECT_EQ(0x200u, pCounter);
    EXPECT_EQ(0x77, V[0xA]);
    // The same word at 0x200 now completes: it stores 0xC and moves on, and 6B01 has not run yet.
    KEYPAD[0xC] = 1;
    pass();
    EXPECT_EQ(0x202u, pCounter);
    EXPECT_EQ(0xC, V[0xA]);
}

}  // namespace
