// How signals reach the run.
//
// SIGINT, SIGTERM and SIGHUP end the program with status 128 + the signal.
// While the run goes on they end it at the next poll of the remote, through
// exit(), so that the outputs asked for are still written; before the run,
// while the run ends, while an output is written to a pipe or device (which
// may wait for its reader), and the second time, they end it at once, and
// the files being written beside the outputs they are to replace are
// removed.
// SIGUSR1 asks for the screenshot. SIGPIPE is ignored: a write to a pipe
// that lost its reader fails, and the failure is reported.
#ifndef POINTCHIP_LINUX_SIGNALS_H
#define POINTCHIP_LINUX_SIGNALS_H

// The first thing the program does.
void installSignals();
// The run starts: from now on a stop waits for the next poll.
void runStarts();
// The run ends: a stop now ends the program at once.
void runEnds();
// The signal that asked the run to stop, or 0.
int stopAsked();
// True once after each SIGUSR1.
bool snapshotAsked();

// A file being written, not yet in its place: removed should a signal end
// the program at once. Returns a slot for forgetTemporary, or -1 when
// MOST_TEMPORARIES are kept already (or the path is too long to keep).
const int MOST_TEMPORARIES = 4;
int keepTemporary(const char* path);
// The file is in its place, or removed: it is no longer the signals' to remove.
void forgetTemporary(int slot);

// While one lives, a write may wait for a reader: a stop ends the program at
// once. Does nothing when `mayWait` is false.
class PipeWrite {
public:
    explicit PipeWrite(bool mayWait);
    ~PipeWrite();
    PipeWrite(const PipeWrite&) = delete;
    PipeWrite& operator=(const PipeWrite&) = delete;

private:
    bool counted_;
};

#endif
