#include "run_tool.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>

#include "card_fixture.h"
#include "exec_program.h"

namespace fs = std::filesystem;

StartedTool startTool(const std::vector<std::string>& args, const std::vector<std::string>& env, bool unprivileged) {
    static int counter = 0;
    std::string base = std::string(POINTCHIP_TEST_TMP) + "/tool-" + std::to_string(getpid()) + "-" +
                       std::to_string(counter++);
    StartedTool started;
    started.outPath = base + "-stdout";
    started.errPath = base + "-stderr";
    const ChildProgram program(POINTCHIP_CARD_BINARY, args, unprivileged, {}, env);
    started.process = std::make_unique<ChildProcess>(program, [&] {
        int out = open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
    });
    return started;
}

ToolRun finishTool(StartedTool& started) {
    ToolRun run;
    run.status = started.process->finish();
    run.out = readText(started.outPath);
    run.err = readText(started.errPath);
    fs::remove(started.outPath);
    fs::remove(started.errPath);
    started.process.reset();
    return run;
}

std::string toolErrors(const StartedTool& started) { return readText(started.errPath); }

ToolRun runTool(const std::vector<std::string>& args, const std::vector<std::string>& env, bool unprivileged) {
    StartedTool started = startTool(args, env, unprivileged);
    return finishTool(started);
}

std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string path = fs::relative(it->path(), root, ec).string();
        fs::file_status st = it->symlink_status(ec);
        if (fs::is_symlink(st)) {
            entries[path] = "<link>";
        } else if (fs::is_directory(st)) {
            entries[path] = "<folder>";
        } else if (fs::is_regular_file(st)) {
            entries[path] = readText(it->path().string());
        } else {
            entries[path] = "<other>";
        }
    }
    return entries;
}

bool printable(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
    return true;
}
