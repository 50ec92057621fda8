// A program given on the command line: a regular file that can be read, is
// not empty and fits the program area, 0x200 to 0xFFF.
#ifndef POINTCHIP_LINUX_PROGRAM_FILE_H
#define POINTCHIP_LINUX_PROGRAM_FILE_H

#include <string>

const long long PROGRAM_BYTES = 3584;

// False with a message saying why when the file cannot be played.
bool checkProgramFile(const std::string& path, std::string& error);

#endif
