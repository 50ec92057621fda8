// A game pass fills the frame and then polls the remote a second time
// before its instruction runs, so a scan that follows a fill is the second
// poll of a pass: pCounter and the word at it are those of the pass. The
// registers are written at the next scan (or at the end of the run), when
// the pass's instruction and timer step are done.
#include "trace.h"

#include <errno.h>
#include <stdio.h>

#include "cpu.h"
#include "host.h"
#include "machine.h"
#include "signals.h"

namespace {

Output* output = nullptr;
FILE* file = nullptr;
bool failed = false;
bool filled = false;
bool pending = false;
unsigned passNumber = 0;
u32 passCounter = 0, passWord = 0;

// A failed write ends the trace, whose file is left as it was; the run
// goes on.
void fail(int err) {
    output->discard(file);
    file = nullptr;
    if (output->dropped(err)) return;
    fprintf(stderr, "pointchip: %s\n", output->failure(err).c_str());
    failed = true;
}

void writePending() {
    if (!pending || !file) return;
    pending = false;
    char line[128];
    int n = snprintf(line, sizeof line, "%u %04X %04X", passNumber, passCounter, passWord);
    for (int i = 0; i < 16; i++) n += snprintf(line + n, sizeof line - n, " %02X", V[i]);
    n += snprintf(line + n, sizeof line - n, " %04X %u %02X %02X\n", I, stackPtr, delayTimer, soundTimer);
    PipeWrite guard(output->mayWait());
    if (fwrite(line, 1, (size_t)n, file) != (size_t)n) fail(errno);
}

}  // namespace

void traceScan() {
    if (!file) return;
    writePending();
    if (!filled || !file) return;
    filled = false;
    passNumber++;
    passCounter = pCounter;
    passWord = fetchOpcode();
    pending = true;
}

void traceFill() {
    if (file) filled = true;
}

bool startTrace(Output& out, std::string& error) {
    output = &out;
    file = out.open(error);
    if (!file) return false;
    static char buffer[1 << 16];
    setvbuf(file, buffer, _IOFBF, sizeof buffer);
    return true;
}

bool endTrace() {
    writePending();
    if (file) {
        std::string error;
        if (!output->close(file, error)) {
            fprintf(stderr, "pointchip: %s\n", error.c_str());
            failed = true;
        }
        file = nullptr;
    }
    return !failed;
}
