// pointchip-card: the card tool's entry.
#include <iostream>
#include <string>
#include <vector>

#include "stop.h"
#include "tool.h"

// Has stop signals noted before the tool starts, and exits with the tool's result.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    card::noteStopSignals();
    return card::cardTool(args, std::cout, std::cerr);
}
