// The host program: reads the options, sets the platform up and starts the
// system, which owns the process from then on and ends it with exit().
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "host.h"
#include "options.h"
#include "picture.h"
#include "trace.h"

int systemMain();

namespace {

Options options;
volatile sig_atomic_t snapshotWanted = 0;
volatile sig_atomic_t stopSignal = 0;

void writeScreenshot(int& status) {
    std::string error;
    if (!options.screenshot.empty() &&
        !writePng(options.screenshot, host::screenPicture(), 640, 480, error)) {
        fprintf(stderr, "pointchip: cannot write the screenshot \"%s\": %s\n", options.screenshot.c_str(),
                error.c_str());
        status = 1;
    }
}

// SIGUSR1 asks for the screenshot of the picture on screen now; it is
// written at the next poll of the remote, before anything new is shown.
void askForSnapshot(int) { snapshotWanted = 1; }

// SIGINT and SIGTERM end the run at the next poll, through exit(), so that
// what is asked for at the end of a run is still written.
void askToStop(int sig) { stopSignal = sig; }

void scanSeen() {
    traceScan();
    if (snapshotWanted) {
        snapshotWanted = 0;
        int status = 0;
        writeScreenshot(status);
    }
    if (stopSignal) exit(128 + stopSignal);
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file the run writes must go into an existing folder, and not be one.
bool writable(const std::string& path, const char* what, std::string& error) {
    if (path.empty()) return true;
    std::string dir = folderOf(path);
    struct stat st;
    const char* why = nullptr;
    if (stat(dir.c_str(), &st) != 0) why = strerror(errno);
    else if (!S_ISDIR(st.st_mode)) why = "its folder is a file";
    else if (access(dir.c_str(), W_OK) != 0) why = strerror(errno);
    else if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) why = "it is a folder";
    if (why) {
        error = std::string("cannot write the ") + what + " \"" + path + "\": " + why;
        return false;
    }
    return true;
}

// When the run ends, however it ends.
void endOfRun() {
    endTrace();
    int status = 0;
    writeScreenshot(status);
    if (!options.text.empty()) {
        std::ofstream out(options.text);
        out << host::screenText();
        if (!out) {
            fprintf(stderr, "pointchip: cannot write the text \"%s\"\n", options.text.c_str());
            status = 1;
        }
    }
    fflush(stderr);
    if (status != 0) _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        fprintf(stderr, "pointchip: %s\nTry 'pointchip --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        fputs(usageText(), stdout);
        return 0;
    }
    if (!checkOptions(options, error) || !writable(options.screenshot, "screenshot", error) ||
        !writable(options.text, "text", error) || !writable(options.trace, "trace", error)) {
        fprintf(stderr, "pointchip: %s\n", error.c_str());
        return 2;
    }
    if (!options.trace.empty() && !startTrace(options.trace, error)) {
        fprintf(stderr, "pointchip: %s\n", error.c_str());
        return 2;
    }
    host::config() = options.config;
    host::onScan = scanSeen;
    host::onFill = traceFill;
    signal(SIGUSR1, askForSnapshot);
    signal(SIGINT, askToStop);
    signal(SIGTERM, askToStop);
    atexit(endOfRun);
    return systemMain();
}
