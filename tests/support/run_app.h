// Runs the real pointchip binary headless and reads what it showed.
#ifndef POINTCHIP_TESTS_RUN_APP_H
#define POINTCHIP_TESTS_RUN_APP_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "exec_program.h"

// A run's status and outputs, and what it showed.
struct AppRun : ProgramRun {
    std::string text;      // the text screen at the end (--text)
    std::vector<unsigned char> rgb;  // the screenshot at the end, 640 by 480
    int width = 0, height = 0;

    // The colour at (x, y) as 0xRRGGBB; -1 when there is no screenshot.
    long pixel(int x, int y) const;
};

// Runs pointchip with the arguments, headless, with the script (if not
// empty) as --input, a screenshot and the text, and ends it after `frames`
// retraces.
AppRun runApp(const std::vector<std::string>& args, const std::string& script = "", long frames = 10);
// Runs pointchip with exactly these arguments; without a display when
// `noDisplay` is set.
AppRun runRaw(const std::vector<std::string>& args, bool noDisplay = false);
// The same, calling `during` with the process id while it runs.
AppRun runWhile(const std::vector<std::string>& args, const std::function<void(pid_t)>& during,
                bool noDisplay = false);

// Runs pointchip with exactly these arguments as a user that file
// permissions hold for: as nobody when the tests run as root.
AppRun runUnprivileged(const std::vector<std::string>& args);

// Runs pointchip with exactly these arguments, each file it writes limited
// to `bytes` bytes: a write past them fails as one onto a full disk does.
AppRun runWithFileLimit(const std::vector<std::string>& args, long bytes);

// Script lines: a press of the buttons at `frame`, released at the next
// frame; and presses one after another, two frames apart from `first` on.
std::string press(long frame, const std::string& buttons);
std::string presses(long first, const std::vector<std::string>& buttons);

// The text the main menu shows with the given cursor line and values.
std::string menuText(int cursor, const std::string& game, int speed);

#endif
