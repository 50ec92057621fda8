// c8asm IN OUT: assembles a source file into a program image.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "asm.h"

// The image is assembled wholly in memory first, and errors go to standard error as file:line:
// message.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: c8asm IN.c8s OUT\n";
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    AsmResult r = assemble(text.str());
    for (const AsmError& e : r.errors) std::cerr << argv[1] << ":" << e.line << ": " << e.message << "\n";
    // Leaves before the output is opened: opening truncates, so a source with errors would
    // otherwise wipe an earlier image.
    if (!r.errors.empty()) return 1;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.image.data()), (std::streamsize)r.image.size());
    // Closing flushes the buffer, so the test below also sees a late write failure.
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
