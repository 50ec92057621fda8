// The files a run writes: the screenshot, the text and the trace. Each is
// checked before the run starts, and every write and close is checked.
#ifndef POINTCHIP_HOST_OUTPUT_H
#define POINTCHIP_HOST_OUTPUT_H

#include <stdio.h>

#include <string>

class Output {
public:
    explicit Output(const char* what) : what_(what) {}
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Checks, before the run, that `path` can be written, without creating
    // or truncating it. A FIFO or a device is opened now and held for the
    // run: a FIFO with no reader is refused, so that no write can wait for
    // one. False with a message naming the file.
    bool prepare(const std::string& path, std::string& error);
    bool wanted() const { return !path_.empty(); }
    // A FIFO, pipe or device, whose writes may wait for its reader.
    bool mayWait() const { return heldFd_ >= 0; }
    // From now on writes do not wait: what the reader does not take at once
    // is dropped (when the run ends on a stop signal).
    void stopWaiting();
    // A write that failed with `err` was dropped as stopWaiting asks.
    bool dropped(int err) const;
    const std::string& path() const { return path_; }

    // A stream that writes the file from its start (a regular file is
    // truncated), or null with a message.
    FILE* open(std::string& error);
    // Flushes and closes a stream of open(); false with a message when any
    // write or the close failed.
    bool close(FILE* file, std::string& error);
    // The message for a failed write of this file, for errno `err` or for
    // the reason `why`.
    std::string failure(int err) const;
    std::string failure(const std::string& why) const;

private:
    const char* what_;
    std::string path_;
    int heldFd_ = -1;  // a FIFO or device, held from prepare()
    bool waits_ = true;
};

#endif
