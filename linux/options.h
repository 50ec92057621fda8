// Command-line options of the Linux program.
#ifndef POINTCHIP_LINUX_OPTIONS_H
#define POINTCHIP_LINUX_OPTIONS_H

#include <string>
#include <vector>

#include "host.h"

struct Options {
    host::Config config;
    std::string input;       // remote script
    std::string screenshot;  // PNG written when the run ends
    std::string text;        // console text written when the run ends
    std::string trace;       // one line per game pass
    bool schip = false;      // the program given is a SUPER-CHIP program
    bool help = false;
    bool version = false;
    std::vector<std::string> warnings;  // what the run will not list, and why
};

// Parses argv into options. On a bad option returns false with a message
// in `error`. Files and folders are checked by checkOptions.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
// Checks that the card folder, or the program, and the script can be read,
// loads the script, and checks that no output would overwrite an input or
// another output; what the run will not list is kept in `warnings`.
bool checkOptions(Options& options, std::string& error);
const char* usageText();
// "pointchip VERSION", the project's version, and a newline.
const char* versionText();

#endif
