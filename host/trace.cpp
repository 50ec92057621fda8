// A game pass fills the frame and then polls the remote a second time
// before its instruction runs, so a scan that follows a fill is the second
// poll of a pass: pCounter and the word at it are those of the pass. The
// registers are written at the next scan (or at the end of the run), when
// the pass's instruction and timer step are done.
#include "trace.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "cpu.h"
#include "host.h"
#include "machine.h"

extern "C" FILE* __real_fopen(const char* path, const char* mode);

namespace {

FILE* file = nullptr;
bool filled = false;
bool pending = false;
unsigned passNumber = 0;
u32 passCounter = 0, passWord = 0;

void writePending() {
    if (!pending || !file) return;
    pending = false;
    fprintf(file, "%u %04X %04X", passNumber, passCounter, passWord);
    for (int i = 0; i < 16; i++) fprintf(file, " %02X", V[i]);
    fprintf(file, " %04X %u %02X %02X\n", I, stackPtr, delayTimer, soundTimer);
}

}  // namespace

void traceScan() {
    if (!file) return;
    writePending();
    if (!filled) return;
    filled = false;
    passNumber++;
    passCounter = pCounter;
    passWord = fetchOpcode();
    pending = true;
}

void traceFill() {
    if (file) filled = true;
}

bool startTrace(const std::string& path, std::string& error) {
    file = __real_fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the trace \"" + path + "\": " + strerror(errno);
        return false;
    }
    static char buffer[1 << 16];
    setvbuf(file, buffer, _IOFBF, sizeof buffer);
    return true;
}

void endTrace() {
    writePending();
    if (file) fclose(file);
    file = nullptr;
}
