/*
 * Turns the command line into an Options value in two stages, each returning false with a message
 * in `error` at the first problem. parseOptions reads argv alone and opens no file, so main can
 * answer --help and --version before anything on disk is looked at. checkOptions then takes what
 * was parsed, settles whether the run uses a program or a card, loads the script and compares the
 * outputs with the inputs. It fills in further fields of the same Options, so it must come second,
 * and main copies the config to the host after both have passed.
 */
#include "options.h"

#include "card_folder.h"
#include "card_name.h"
#include "demo_card.h"
#include "numbers.h"
#include "overwrites.h"
#include "program_file.h"
#include "quote.h"
#include "script.h"

namespace {

// The last second the system's clock holds: it keeps the second in an int.
const long long LATEST_SECOND = 2147483647LL;

// A program given on the command line is the only game of a card of its
// own, listed in SCHIP/ for --schip or a .sc8 file, else in CHIP8/.
bool checkProgram(Options& o, std::string& error) {
    const std::string& path = o.config.program;
    // parseOptions accepts both in either order; the clash is found here, after main has answered
    // --help and --version.
    if (!o.config.card.empty()) {
        error = "a program or --card, not both";
        return false;
    }
    if (!checkProgramFile(path, error)) return false;
    // --schip can only add to what the name says: with a .sc8 file the program goes to SCHIP/ with
    // or without it, and no option forces CHIP8/.
    o.config.programSchip = o.schip || superChipFileName(path);
    o.config.programName = programCardName(path);
    return true;
}

}  // namespace

// The ranges in this text are written by hand: the top of --clock repeats LATEST_SECOND, so the
// two must change together.
const char* usageText() {
    return
        "usage: pointchip [options] [PROGRAM]\n"
        "\n"
        "Runs CHIP-8 and SUPER-CHIP programs from a card folder holding CHIP8/ and SCHIP/,\n"
        "or the one PROGRAM file given, as the only game of a card of its own.\n"
        "\n"
        "options:\n"
        "  --card DIR         the card folder (default: the demo card)\n"
        "  --schip            list PROGRAM in SCHIP/ (also for a .sc8 file); else in CHIP8/\n"
        "  --headless         no window: virtual retraces, 60 per second\n"
        "  --frames N         end the run with status 0 after the N-th retrace\n"
        "  --input FILE       drive the remote with a script (lines FRAME[:SCAN] BUTTONS [X Y])\n"
        "  --screenshot FILE  when the run ends, write the picture on screen (640x480 PNG)\n"
        "  --text FILE        when the run ends, write the text screen's text (UTF-8)\n"
        "  --trace FILE       write one line per game pass: pass, pc, word, V0-VF, I, sp, timers\n"
        "  --clock S          the headless clock's start in seconds, 0 to 2147483647 (default 0)\n"
        "  --scale N          window scale by whole factors, N at the start, at most what fits\n"
        "                     the screen (default: the picture fills the window as far as 4:3\n"
        "                     allows)\n"
        "  --fullscreen       start in fullscreen\n"
        "  --help             show this text\n"
        "  --version          show the version\n"
        "  --                 end of the options: PROGRAM may start with '-'\n"
        "\n"
        "controls (window):\n"
        "  mouse              the pointer; left button or Enter is A, right button or\n"
        "                     Backspace B\n"
        "  1 2 3 4 / Q W E R  the keypad's squares in its layout (1 2 3 C / 4 5 6 D /\n"
        "  A S D F / Z X C V  7 8 9 E / A 0 B F): point at the square with A held, in a game\n"
        "  arrow keys         the D-pad\n"
        "  Escape             HOME (menu)\n"
        "  N M + -            the buttons 1, 2, + and -\n"
        "  F11, Alt+Enter     fullscreen on and off\n"
        "  game controller    D-pad, A, B, X = 1, Y = 2, Start = +, Back = -, Guide = HOME;\n"
        "                     a stick moves the pointer\n";
}

// The version is joined by the compiler as adjacent literals, so POINTCHIP_VERSION must be defined
// as a quoted string.
const char* versionText() { return "pointchip " POINTCHIP_VERSION "\n"; }

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    o.config.headless = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Before "--", an empty argument or a lone "-" is no program and falls through to the
        // unknown option message. After it, everything is a program name, even a second "--".
        if (optionsEnded || (!arg.empty() && arg[0] != '-')) {
            if (!o.config.program.empty()) {
                error = "one program at a time, not " + quotedName(o.config.program) + " and " + quotedName(arg);
                return false;
            }
            o.config.program = arg;
            continue;
        }
        // Takes the next argument whatever it looks like, so "--card --schip" names a folder
        // "--schip". Moving `i` makes the loop skip the value; `arg` is a copy and still names the
        // option in messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // A file's name, which an empty one is not.
        auto fileName = [&](std::string& out) {
            if (!value(out)) return false;
            if (out.empty()) error = arg + " needs a file name";
            return !out.empty();
        };
        std::string v;
        long long n = 0;
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later in the line still fails instead of
            // showing the help.
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.config.headless = true;
        } else if (arg == "--fullscreen") {
            o.config.fullscreen = true;
        } else if (arg == "--schip") {
            o.schip = true;
        } else if (arg == "--card") {
            // Stored straight into the field, so when an option is repeated the last value wins.
            if (!value(o.config.card)) return false;
            if (o.config.card.empty()) {
                error = "--card needs a folder";
                return false;
            }
        } else if (arg == "--input") {
            if (!fileName(o.input)) return false;
        } else if (arg == "--screenshot") {
            if (!fileName(o.screenshot)) return false;
        } else if (arg == "--text") {
            if (!fileName(o.text)) return false;
        } else if (arg == "--trace") {
            if (!fileName(o.trace)) return false;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            if (!parseWhole(v, 1, MOST_FRAMES, n)) {
                error = "--frames needs a whole number " + rangeWords(1, MOST_FRAMES) + ", not " + quoted(v);
                return false;
            }
            o.config.frames = n;
        } else if (arg == "--clock") {
            if (!value(v)) return false;
            // A number too large is refused before it can overflow: for 2147483648, at the last
            // digit 214748364 is more than (2147483647 - 8) / 10 = 214748363, so parseWhole stops
            // there.
            if (!parseWhole(v, 0, LATEST_SECOND, n)) {
                error = "--clock needs a whole number of seconds " + rangeWords(0, LATEST_SECOND) +
                        " (the system keeps the second in 32 bits), not " + quoted(v);
                return false;
            }
            o.config.clockStart = n;
        } else if (arg == "--scale") {
            if (!value(v)) return false;
            if (!parseWhole(v, 1, host::MAX_SCALE, n)) {
                error = "--scale needs a whole number " + rangeWords(1, host::MAX_SCALE) + ", not " + quoted(v);
                return false;
            }
            o.config.scale = (int)n;
        } else {
            error = "unknown option " + quotedName(arg);
            return false;
        }
    }
    // Checked after the loop, since the options may come in any order. Sixty virtual retraces make
    // a second, rounded down: from 2147483640, 479 frames add 7 and end on the last second, while
    // 480 add 8 and are refused. A run in a window is not checked.
    if (o.config.headless && o.config.frames > 0 && o.config.clockStart + o.config.frames / 60 > LATEST_SECOND) {
        error = "--clock " + std::to_string(o.config.clockStart) + " with --frames " +
                std::to_string(o.config.frames) + " takes the clock past " + std::to_string(LATEST_SECOND) +
                " (the system keeps the second in 32 bits)";
        return false;
    }
    return true;
}

bool checkOptions(Options& o, std::string& error) {
    if (!o.config.program.empty()) {
        if (!checkProgram(o, error)) return false;
    } else if (o.schip) {
        // Without a program there is nothing for --schip to place, so it is refused rather than
        // ignored.
        error = "--schip is for a program given on the command line";
        return false;
    } else {
        // The demo card's path is stored as if --card had named it, so the checks and warnings
        // below treat both alike.
        if (o.config.card.empty() && !findDemoCard(o.config.card, error)) return false;
        if (!checkCardFolder(o.config.card, error)) return false;
    }
    if (!o.input.empty()) {
        if (!readScript(o.input, o.config.script, error)) return false;
        // Set apart from the lines, so that a script being given does not have to be judged from
        // how many lines it holds.
        o.config.scripted = true;
    }
    std::vector<OutputFile> outputs;
    for (OutputFile out : {OutputFile{"screenshot", o.screenshot}, OutputFile{"text", o.text},
                           OutputFile{"trace", o.trace}})
        if (!out.path.empty()) outputs.push_back(out);
    // Declared out here because `inputs` keeps a pointer to it, which is used after the block that
    // fills it.
    CardContents card;
    RunInputs inputs;
    inputs.program = o.config.program;
    inputs.script = o.input;
    if (o.config.program.empty()) {
        // The files in the game folders matter only for comparing them with outputs, so they are
        // not listed when no output is asked for. The folders themselves are read either way, for
        // the warnings.
        card = readCard(o.config.card, !outputs.empty());
        inputs.card = o.config.card;
        inputs.contents = &card;
    }
    // main prepares the outputs and opens the trace only after this has passed, so a clash ends
    // the run before any output is opened.
    if (!checkOverwrites(outputs, inputs, error)) return false;
    if (inputs.contents) o.warnings = cardWarnings(o.config.card, card);
    return true;
}
