// Outputs that would destroy what a run reads, or each other. Checked before
// anything is opened for writing.
#ifndef POINTCHIP_LINUX_OVERWRITES_H
#define POINTCHIP_LINUX_OVERWRITES_H

#include <string>
#include <vector>

#include "card_folder.h"

struct OutputFile {
    const char* what;  // "screenshot", "text", "trace"
    std::string path;
};

struct RunInputs {
    std::string program;      // or empty
    std::string script;       // or empty
    std::string card;         // the card folder, or empty for a program
    const CardContents* contents = nullptr;
};

// False with a message naming both files when an output is the program,
// the script, a file of the card's game folders, or another output's file;
// when it would be made inside a game folder, and so become a game, or in
// the place of a game folder not there yet; or when it is an existing
// program file (.ch8, .sc8). An output that is a FIFO,
// pipe or device is a stream that nothing overwrites: outputs may share
// one, and so may outputs named by the descriptor they are written to
// (/dev/stdout, /dev/fd/N) where it is a file.
bool checkOverwrites(const std::vector<OutputFile>& outputs, const RunInputs& inputs, std::string& error);

#endif
