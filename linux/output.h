// The files a run writes: the screenshot, the text and the trace. Each is
// checked before the run starts, and every write and close is checked.
//
// A regular file (or a file not there yet) is written whole or not at all:
// into a new file beside it, which is flushed to the disk and then renamed
// over it, so that a full disk, an error or a signal leaves the old file as
// it was. The new file has the mode a newly created file gets, or the old
// file's where one is replaced (its owner and group too, where the run may
// give them). Links are followed: the file they end at is replaced, the
// links stay. FIFOs, pipes and devices are written directly. An output named
// /dev/stdout, /dev/stderr or /dev/fd/N (or /proc/self/fd/N) is written to
// that descriptor as it was given: appended where it appends.
#ifndef POINTCHIP_LINUX_OUTPUT_H
#define POINTCHIP_LINUX_OUTPUT_H

#include <stdio.h>
#include <sys/types.h>

#include <string>

// The descriptor an output's name stands for (/dev/stdout, /dev/stderr,
// /dev/stdin, /dev/fd/N, /proc/self/fd/N): its number; NOT_DESCRIPTOR when
// the name is a file's, NO_DESCRIPTOR when it is a descriptor's name with
// no descriptor's number in it (/dev/fd/-1, /dev/fd/1a, /dev/fd/07).
const int NOT_DESCRIPTOR = -1, NO_DESCRIPTOR = -2;
int namedDescriptor(const std::string& path);

class Output {
public:
    explicit Output(const char* what) : what_(what) {}
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // The output's name, taken before the program opens a file of its own:
    // a descriptor it names is one the run was given if it is open now.
    void name(const std::string& path);
    // Checks, before the run, that the output can be written, without
    // creating or truncating anything. A FIFO, a device or a descriptor is
    // opened now and held for the run: a FIFO with no reader is refused, so
    // that no write can wait for one. False with a message naming the file.
    bool prepare(std::string& error);
    bool wanted() const { return !path_.empty(); }
    // A FIFO, pipe or device, whose writes may wait for its reader.
    bool mayWait() const { return kind_ == STREAM; }
    // From now on writes do not wait: what the reader does not take at once
    // is dropped (when the run ends on a stop signal).
    void stopWaiting();
    // A write that failed with `err` was dropped as stopWaiting asks.
    bool dropped(int err) const;
    const std::string& path() const { return path_; }

    // A stream that writes the output from its start (for a regular file, a
    // new file beside it), or null with a message.
    FILE* open(std::string& error);
    // Flushes and closes a stream of open(), and puts a regular file's new
    // contents in its place; false with a message when any write, the
    // close or the renaming failed, and then the old file is as it was.
    bool close(FILE* file, std::string& error);
    // Closes a stream of open() and throws away what was written: the old
    // file is as it was.
    void discard(FILE* file);
    // The message for a failed write of this file, for errno `err` or for
    // the reason `why`.
    std::string failure(int err) const;
    std::string failure(const std::string& why) const;

private:
    enum Kind { NONE, REPLACED, STREAM, DESCRIPTOR };
    bool prepareDescriptor(int fd, std::string& error);
    bool prepareStream(std::string& error);
    bool prepareFile(std::string& error);
    void dropTemporary();

    const char* what_;
    std::string path_;
    bool given_ = false;     // the descriptor it names was open when it was named
    Kind kind_ = NONE;
    int heldFd_ = -1;        // a FIFO, device or descriptor, held from prepare()
    bool waits_ = true;
    std::string target_;     // the regular file replaced, by its real path
    std::string temporary_;  // the new file beside it while it is written
    int slot_ = -1;          // the temporary's slot with the signals
    int counter_ = 0;        // temporaries made, for their names
};

#endif
