/*
 * The constructor builds the null-ended argument and environment arrays; exec, called after the
 * fork, drops root if asked and hands them to execve.
 */
#include "exec_program.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace {

std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

}  // namespace

ChildProgram::ChildProgram(const std::string& binary, const std::vector<std::string>& args, bool unprivileged,
                           const std::vector<std::string>& unset, const std::vector<std::string>& set)
    : args_(args), unprivileged_(unprivileged) {
    args_.insert(args_.begin(), binary);
    std::vector<std::string> left = unset;
    // With "A=2" in set, an inherited "A=1" is not copied, so A appears once.
    for (const std::string& s : set) left.push_back(nameOf(s));
    for (char** e = environ; *e; e++) {
        std::string variable = *e;
        if (std::find(left.begin(), left.end(), nameOf(variable)) == left.end()) env_.push_back(variable);
    }
    env_.insert(env_.end(), set.begin(), set.end());
    // The pointers lead into the strings themselves, so args_ and env_ must not change from here
    // on.
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

void ChildProgram::exec() const {
    const uid_t NOBODY = 65534;
    // The user goes last: without root the groups could no longer be changed.
    if (unprivileged_ && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
        _exit(126);
    execve(argv_[0], argv_.data(), envp_.data());
    _exit(127);
}
