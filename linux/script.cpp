/*
 * Turns a script's text into host::ScriptLine entries in order of frame and scan. readScript
 * passes a file in blocks, and parseScript a whole string, to the same Reader, which gathers bytes
 * until a newline and then parses the line. finish() must follow the last successful feed(), for a
 * last line without a newline. Entries go straight into the caller's vector, so after an error it
 * still holds the lines before the bad one.
 */
#include "script.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <sstream>

#include <wiiuse/wpad.h>

#include "numbers.h"
#include "quote.h"

// The name the linker's --wrap=fopen option gives to the C library's own fopen; calling it keeps
// script paths away from a wrapper put in fopen's place.
extern "C" FILE* __real_fopen(const char* path, const char* mode);

namespace {

struct Name {
    const char* name;
    u32 button;
};

// Names match exactly, capitals included. The message for an unknown button in Reader::line
// repeats this list and has to change with it.
const Name NAMES[] = {
    {"A", WPAD_BUTTON_A},         {"B", WPAD_BUTTON_B},         {"1", WPAD_BUTTON_1},
    {"2", WPAD_BUTTON_2},         {"PLUS", WPAD_BUTTON_PLUS},   {"MINUS", WPAD_BUTTON_MINUS},
    {"HOME", WPAD_BUTTON_HOME},   {"UP", WPAD_BUTTON_UP},       {"DOWN", WPAD_BUTTON_DOWN},
    {"LEFT", WPAD_BUTTON_LEFT},   {"RIGHT", WPAD_BUTTON_RIGHT},
};

// "A+UP" is cut at the plus into "A" and "UP" and their bits are joined; "-" means no button. A
// repeated name changes nothing, and "A+" fails with an empty name in `bad`.
bool parseButtons(const std::string& s, u32& out, std::string& bad) {
    out = 0;
    if (s == "-") return true;
    size_t at = 0;
    while (true) {
        size_t plus = s.find('+', at);
        std::string name = s.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
        bool found = false;
        for (const Name& n : NAMES) {
            if (name == n.name) {
                out |= n.button;
                found = true;
            }
        }
        if (!found) {
            bad = name;
            return false;
        }
        if (plus == std::string::npos) return true;
        at = plus + 1;
    }
}

// The farthest a pointer coordinate may lie from the frame's origin.
const double FARTHEST = 100000;
// The most scans a line may count after its retrace.
const long long MOST_SCANS = 1000000;

bool parseCoordinate(const std::string& s, float& out) {
    errno = 0;
    char* end = nullptr;
    double v = strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so *end shows trailing text as in "12x".
    // An empty string leaves *end at 0 too and needs its own test, and NaN would pass both range
    // comparisons.
    if (s.empty() || *end != 0 || errno != 0 || !isfinite(v) || v < -FARTHEST || v > FARTHEST) return false;
    out = (float)v;
    return true;
}

// Takes a script in pieces of any size, line by line.
class Reader {
public:
    Reader(std::vector<host::ScriptLine>& lines, std::string& error) : lines_(lines), error_(error) {
        lines_.clear();
    }

    bool feed(const char* data, size_t size) {
        for (size_t i = 0; i < size; i++) {
            // Counts bytes over all calls of feed, newlines included. number_ counts finished
            // lines, so the line being gathered is number_ + 1.
            if (++total_ > MAX_SCRIPT_BYTES)
                return fail(number_ + 1, "the script goes past " + std::to_string(MAX_SCRIPT_BYTES >> 20) + " MiB",
                            raw_);
            char c = data[i];
            if (c == '\n') {
                if (!line()) return false;
            } else if (c == 0) {
                // Refused because strtod and the comparisons with C strings stop at a NUL and
                // would miss what follows it.
                return fail(number_ + 1, "a NUL byte in the line", raw_);
            } else if (raw_.size() >= MAX_LINE_BYTES) {
                return fail(number_ + 1, "the line is longer than " + std::to_string(MAX_LINE_BYTES) + " bytes", raw_);
            } else {
                raw_ += c;
            }
        }
        return true;
    }

    // A script ending in a newline leaves raw_ empty, so no extra line is counted.
    bool finish() { return raw_.empty() || line(); }

private:
    bool fail(int number, const std::string& why, const std::string& raw) {
        error_ = "line " + std::to_string(number) + ": " + why + ": " + quoted(raw);
        return false;
    }

    // The line in raw_, complete.
    bool line() {
        number_++;
        std::string raw;
        // Empties raw_ for the next line while `raw` keeps this one, comment included, for the
        // messages.
        raw.swap(raw_);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string content = raw.substr(0, raw.find('#'));
        std::istringstream words(content);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Blank and comment lines add no entry but were counted, so line numbers match the file.
        if (w.empty()) return true;
        auto fail = [&](const std::string& why) { return this->fail(number_, why, raw); };
        if (w.size() != 2 && w.size() != 4) return fail("expected FRAME BUTTONS [X Y]");
        host::ScriptLine line;
        line.line = number_;
        // "120:3" is scan 3 of frame 120; a plain "120" means scan 1.
        std::string frame = w[0], scan = "1";
        size_t colon = frame.find(':');
        if (colon != std::string::npos) {
            scan = frame.substr(colon + 1);
            frame = frame.substr(0, colon);
        }
        long long scanNumber = 0;
        if (!parseWhole(frame, 0, MOST_FRAMES, line.frame))
            return fail("FRAME must be a whole number of retraces " + rangeWords(0, MOST_FRAMES));
        if (!parseWhole(scan, 1, MOST_SCANS, scanNumber))
            return fail("SCAN after ':' must be a whole number " + rangeWords(1, MOST_SCANS));
        line.scan = (int)scanNumber;
        std::string bad;
        if (!parseButtons(w[1], line.buttons, bad))
            return fail("unknown button " + quoted(bad) +
                        " (use -, or A B 1 2 PLUS MINUS HOME UP DOWN LEFT RIGHT joined with +)");
        // Without X and Y the pointer stays where the last line put it: after "0 A 100 50", the
        // line "10 -" is still at 100, 50. It starts at 0, 0.
        if (w.size() == 4) {
            if (!parseCoordinate(w[2], x_) || !parseCoordinate(w[3], y_))
                return fail("X and Y must be numbers " + rangeWords((long long)-FARTHEST, (long long)FARTHEST));
        }
        line.x = x_;
        line.y = y_;
        // Equal positions are allowed: 10:2 may follow 10:2, but 10:1 may not.
        if (line.frame < lastFrame_ || (line.frame == lastFrame_ && line.scan < lastScan_))
            return fail("lines must come in order of FRAME and SCAN");
        lastFrame_ = line.frame;
        lastScan_ = line.scan;
        lines_.push_back(line);
        return true;
    }

    // Both belong to the caller and must outlive the Reader.
    std::vector<host::ScriptLine>& lines_;
    std::string& error_;
    std::string raw_;  // the line being read
    size_t total_ = 0;
    int number_ = 0;   // lines read
    float x_ = 0, y_ = 0;
    long long lastFrame_ = 0;
    int lastScan_ = 0;
};

}  // namespace

bool parseScript(const std::string& text, std::vector<host::ScriptLine>& lines, std::string& error) {
    Reader reader(lines, error);
    return reader.feed(text.data(), text.size()) && reader.finish();
}

bool readScript(const std::string& path, std::vector<host::ScriptLine>& lines, std::string& error) {
    struct stat st;
    std::string why;
    FILE* file = nullptr;
    if (stat(path.c_str(), &st) != 0) {
        why = strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder";
    } else if (!(file = __real_fopen(path.c_str(), "re"))) {
        why = strerror(errno);
    }
    if (!file) {
        error = "cannot read the script " + quotedName(path) + ": " + why;
        return false;
    }
    Reader reader(lines, error);
    // Static to keep 64 KiB off the stack, so two threads must not read scripts at once.
    static char buffer[1 << 16];
    bool parsed = true;
    size_t n;
    while (parsed && (n = fread(buffer, 1, sizeof buffer, file)) > 0) parsed = reader.feed(buffer, n);
    // Asked before fclose, which ends the stream and may change errno. After a parse error the
    // Reader's own message stands.
    bool readFailed = parsed && ferror(file);
    int err = errno;
    fclose(file);
    if (readFailed) {
        error = "cannot read the script " + quotedName(path) + ": " + strerror(err);
        return false;
    }
    if (!parsed || !reader.finish()) {
        error = quotedName(path) + ": " + error;
        return false;
    }
    return true;
}
