#include "cpu.h"

#include <stdlib.h>

#include "display.h"
#include "machine.h"

#define STACK_SIZE 16

// The fields of an instruction word 0xTXYN.
#define T(op) (((op) >> 12) & 0xF)
#define X(op) (((op) >> 8) & 0xF)
#define Y(op) (((op) >> 4) & 0xF)
#define N(op) ((op) & 0xF)
#define NN(op) ((op) & 0xFF)
#define NNN(op) ((op) & 0xFFF)

u32 fetchOpcode() {
    return MEM[pCounter % MEM_SIZE] * 256u + MEM[(pCounter + 1) % MEM_SIZE];
}

// The timer step: both timers count down once.
static void timerStep() {
    if (delayTimer != 0) delayTimer -= 1;
    if (soundTimer != 0) soundTimer -= 1;
}

static void advance() {
    pCounter += 2;
}

static void skipIf(bool condition) {
    pCounter += condition ? 4 : 2;
}

// A key number names a held key only when it is 0 to 15 and that key is held.
static bool keyHeld(u8 key) {
    return key < 16 && KEYPAD[key];
}

// Group 0: the second nibble is never examined.
static void execSystem(u32 op) {
    if (Y(op) == 0xC) {
        scrollDown(N(op));
        advance();
        return;
    }
    switch (NN(op)) {
    case 0xE0:
        clearDisplay();
        advance();
        break;
    case 0xEE:
        // Returning with an empty stack changes nothing: the machine stays here.
        if (stackPtr == 0) return;
        stackPtr -= 1;
        pCounter = stack[stackPtr] + 2;
        break;
    case 0xFB:
        scrollRight();
        advance();
        break;
    case 0xFC:
        scrollLeft();
        advance();
        break;
    case 0xFD:
        resetEmu();  // restarts the selected game at 0x200
        break;
    case 0xFE:
        schip = 0;
        advance();
        break;
    case 0xFF:
        schip = 1;
        advance();
        break;
    default:
        break;  // not recognised
    }
}

// Group 8: register arithmetic. The result and, for 8XY4 to 8XYE, the flag
// are worked out from the old VX and VY; then the result is stored in VX and
// the flag in VF after it, so that VF as an operand is the value the program
// left there, and as the target ends up holding the flag.
static void execArithmetic(u32 op) {
    u8 x = V[X(op)];
    u8 y = V[Y(op)];
    u8 result;
    u8 flag = 0;
    switch (N(op)) {
    case 0x0: result = y; break;
    case 0x1: result = x | y; break;
    case 0x2: result = x & y; break;
    case 0x3: result = x ^ y; break;
    case 0x4: result = x + y; flag = x + y > 255; break;
    case 0x5: result = x - y; flag = x >= y; break;
    case 0x6: result = x >> 1; flag = x & 1; break;
    case 0x7: result = y - x; flag = y >= x; break;
    case 0xE: result = x << 1; flag = x >> 7; break;
    default: return;  // 8XY8 to 8XYD and 8XYF are not recognised
    }
    V[X(op)] = result;
    if (N(op) >= 0x4) V[15] = flag;
    advance();
}

// Group E: key tests.
static void execKeys(u32 op) {
    u8 key = V[X(op)];
    switch (NN(op)) {
    case 0x9E: skipIf(keyHeld(key)); break;
    case 0xA1: skipIf(!keyHeld(key)); break;
    default: break;  // not recognised
    }
}

// FX0A: the highest-numbered held key, or no change while none is held.
static void waitKey(u8& vx) {
    for (int key = 15; key >= 0; key--) {
        if (KEYPAD[key]) {
            vx = key;
            advance();
            return;
        }
    }
}

// Group F: VX to and from the timers, the index register and memory, and
// the key wait into VX.
static void execTransfers(u32 op) {
    u32 x = X(op);
    u8& vx = V[x];
    switch (NN(op)) {
    case 0x07: vx = delayTimer; break;
    case 0x0A: waitKey(vx); return;
    case 0x15: delayTimer = vx; break;
    case 0x18: soundTimer = vx; break;
    case 0x1E: I += vx; break;
    case 0x29: I = vx * 5; break;
    case 0x30: I = vx * 10 + 80; break;
    case 0x33:
        MEM[I % MEM_SIZE] = vx / 100;
        MEM[(I + 1) % MEM_SIZE] = vx / 10 % 10;
        MEM[(I + 2) % MEM_SIZE] = vx % 10;
        break;
    case 0x55:
        for (u32 i = 0; i <= x; i++) MEM[(I + i) % MEM_SIZE] = V[i];
        break;
    case 0x65:
        for (u32 i = 0; i <= x; i++) V[i] = MEM[(I + i) % MEM_SIZE];
        break;
    case 0x75:
    case 0x85:
        break;  // accepted, nothing to do
    default:
        return;  // not recognised
    }
    advance();
}

static void execute(u32 op) {
    u8& vx = V[X(op)];
    u8 vy = V[Y(op)];
    switch (T(op)) {
    case 0x0: execSystem(op); break;
    case 0x1: pCounter = NNN(op); break;
    case 0x2:
        // Calling with a full stack changes nothing: the machine stays here.
        if (stackPtr >= STACK_SIZE) break;
        stack[stackPtr] = pCounter;
        stackPtr += 1;
        pCounter = NNN(op);
        break;
    case 0x3: skipIf(vx == NN(op)); break;
    case 0x4: skipIf(vx != NN(op)); break;
    case 0x5: skipIf(vx == vy); break;
    case 0x6: vx = NN(op); advance(); break;
    case 0x7: vx += NN(op); advance(); break;
    case 0x8: execArithmetic(op); break;
    case 0x9: skipIf(vx != vy); break;
    case 0xA: I = NNN(op); advance(); break;
    case 0xB: pCounter = NNN(op) + V[0]; break;
    case 0xC: vx = rand() & NN(op); advance(); break;
    case 0xD: {
        // Both coordinates are read before VF takes the collision flag; a
        // height of 0 draws the 16 by 16 sprite.
        wbool collision = N(op) == 0 ? drawSprite16(vx, vy) : drawSprite(vx, vy, N(op));
        V[15] = collision;
        advance();
        break;
    }
    case 0xE: execKeys(op); break;
    case 0xF: execTransfers(op); break;
    }
}

void cpuExecute(u32 opcode) {
    execute(opcode);
    timerStep();
}
