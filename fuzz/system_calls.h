// Included first in every file of the system in the fuzz build: its calls of
// fopen and time are bound to the platform's card and clock by name, not by
// the linker's --wrap as in the program, which would bind the fuzzer's own
// fopen to the card too: while a card is mounted, libFuzzer could write
// neither its corpus nor its findings.
#define fopen __wrap_fopen
#define time __wrap_time
