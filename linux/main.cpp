// The Linux program: reads the options, sets the platform up and starts the
// system, which owns the process from then on and ends it with exit().
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "host.h"
#include "options.h"
#include "output.h"
#include "png_writer.h"
#include "signals.h"
#include "trace.h"

int systemMain();

namespace {

Options options;
Output screenshot("screenshot");
Output text("text");
Output trace("trace");
bool outputFailed = false;

void report(const std::string& error) {
    fprintf(stderr, "pointchip: %s\n", error.c_str());
    outputFailed = true;
}

// Writes one output whole with `put`, which puts its contents into the
// stream: false, with why, when they could not be made (a failed write of
// the stream says why by errno). A write a stop dropped is no failure.
void writeOutput(Output& output, bool (*put)(FILE* file, std::string& why)) {
    if (!output.wanted()) return;
    std::string error;
    PipeWrite guard(output.mayWait());
    FILE* file = output.open(error);
    if (!file) return report(error);
    std::string why;
    if (!put(file, why)) {
        int err = errno;
        bool failedWrite = ferror(file);
        output.discard(file);
        if (failedWrite && output.dropped(err)) return;
        return report(failedWrite ? output.failure(err) : output.failure(why));
    }
    if (!output.close(file, error)) report(error);
}

// The picture on screen, as of the last retrace.
bool putScreenshot(FILE* file, std::string& why) { return writePng(file, host::screenPicture(), 640, 480, why); }

// The text of the text screen on screen, as of the last retrace.
bool putText(FILE* file, std::string&) {
    std::string shown = host::screenText();
    return fwrite(shown.data(), 1, shown.size(), file) == shown.size();
}

// At every poll of the remote: the trace, a screenshot asked for with
// SIGUSR1, and a stop asked for with SIGINT or SIGTERM.
void scanSeen() {
    traceScan();
    if (snapshotAsked()) writeOutput(screenshot, putScreenshot);
    if (int sig = stopAsked()) exit(128 + sig);
}

// When the run ends, however it ends. Ended by a stop signal, it writes
// into pipes only what their readers take at once.
void endOfRun() {
    runEnds();
    if (stopAsked()) {
        for (Output* output : {&trace, &screenshot, &text}) output->stopWaiting();
    }
    if (!endTrace()) outputFailed = true;
    writeOutput(screenshot, putScreenshot);
    writeOutput(text, putText);
    fflush(stderr);
    if (outputFailed) _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    installSignals();
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        fprintf(stderr, "pointchip: %s\nTry 'pointchip --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        fputs(usageText(), stdout);
        return 0;
    }
    if (options.version) {
        fputs(versionText(), stdout);
        return 0;
    }
    // Named before the program opens a file of its own, so that a
    // descriptor named is known to be one the run was given.
    screenshot.name(options.screenshot);
    text.name(options.text);
    trace.name(options.trace);
    if (!checkOptions(options, error) || !screenshot.prepare(error) || !text.prepare(error) || !trace.prepare(error) ||
        (trace.wanted() && !startTrace(trace, error))) {
        fprintf(stderr, "pointchip: %s\n", error.c_str());
        return 2;
    }
    for (const std::string& warning : options.warnings) fprintf(stderr, "pointchip: %s\n", warning.c_str());
    host::config() = options.config;
    host::onScan = scanSeen;
    host::onFill = traceFill;
    atexit(endOfRun);
    runStarts();
    return systemMain();
}
