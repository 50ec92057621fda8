// Where a program the tests start is installed.
#ifndef POINTCHIP_TESTS_ON_PATH_H
#define POINTCHIP_TESTS_ON_PATH_H

#include <string>

// The program `name` as the shell would find it on PATH (/usr/bin:/bin
// where PATH is not set), or empty where no folder of it has one.
std::string onPath(const std::string& name);

#endif
