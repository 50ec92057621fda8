#include "exec_program.h"

#include <grp.h>
#include <unistd.h>

void execProgram(const std::string& binary, const std::vector<std::string>& args, bool unprivileged) {
    const uid_t NOBODY = 65534;
    if (unprivileged && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
        _exit(126);
    std::vector<std::string> copy = args;
    copy.insert(copy.begin(), binary);
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}
