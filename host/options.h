// Command-line options of the host program.
#ifndef POINTCHIP_HOST_OPTIONS_H
#define POINTCHIP_HOST_OPTIONS_H

#include <string>

#include "host.h"

struct Options {
    host::Config config;
    std::string input;       // remote script
    std::string screenshot;  // PNG written when the run ends
    std::string text;        // console text written when the run ends
    std::string trace;       // one line per game pass
    bool schip = false;      // the program given is a SUPER-CHIP program
    bool help = false;
};

// Parses argv into options. On a bad option returns false with a message
// in `error`. Files and folders are checked by checkOptions.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
// Checks that the card folder, or the program, and the script exist, and
// loads the script.
bool checkOptions(Options& options, std::string& error);
// The folder of the demo card that ships with the program.
std::string defaultCard();
const char* usageText();

#endif
