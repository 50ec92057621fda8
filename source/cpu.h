// The instruction interpreter: one instruction per game pass.
#ifndef POINTCHIP_CPU_H
#define POINTCHIP_CPU_H

#include "types.h"

// The instruction word at pCounter, high byte first.
u32 fetchOpcode();
// The instruction step: executes one word, then the timer step.
void cpuExecute(u32 opcode);

#endif
