// How signals reach the run.
//
// SIGINT and SIGTERM end the program with status 128 + the signal. While the
// run goes on they end it at the next poll of the remote, through exit(),
// so that the outputs asked for are still written; before the run, while the
// run ends, while an output is written to a pipe or device (which may wait
// for its reader), and the second time, they end it at once.
// SIGUSR1 asks for the screenshot. SIGPIPE is ignored: a write to a pipe
// that lost its reader fails, and the failure is reported.
#ifndef POINTCHIP_HOST_SIGNALS_H
#define POINTCHIP_HOST_SIGNALS_H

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
