/*
 * Starts the pointchip binary as a child process and gathers its status and outputs in an AppRun.
 * The run functions all go through runAs, differing in environment, user and file limit. runApp
 * adds the arguments that make the program leave a screenshot and a text file, then reads both
 * back and deletes them once the process has ended. The other functions build strings: input
 * script lines and the expected menu.
 */
#include "run_app.h"

#include <unistd.h>

#include <filesystem>

#include "card_fixture.h"
#include "exec_program.h"
#include "png_file.h"

namespace {

// The process id keeps parallel test processes apart and the counter keeps calls within one apart,
// as in run-812-0-shot.png and run-812-1-text.txt. No file is created here.
std::string tempPath(const std::string& what) {
    static int counter = 0;
    return std::string(POINTCHIP_TEST_TMP) + "/run-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + "-" + what;
}

// As runWhile; as nobody when `unprivileged` and the tests run as root;
// with the files it writes limited to `fileBytes` bytes, when not -1.
AppRun runAs(const std::vector<std::string>& args, const std::function<void(pid_t)>& during, bool noDisplay,
             bool unprivileged, long fileBytes = -1) {
    std::vector<std::string> unset;
    // XDG_RUNTIME_DIR goes too, because a Wayland client without WAYLAND_DISPLAY falls back to the
    // socket wayland-0 in it.
    if (noDisplay) unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
    StartedProgram started = startProgram(ChildProgram(POINTCHIP_BINARY, args, unprivileged, unset), fileBytes);
    // A nullptr callback arrives as an empty function and is skipped. The call blocks, so finish()
    // is reached when `during` returns.
    if (during && started.process->pid() > 0) during(started.process->pid());
    AppRun run;
    // Fills the ProgramRun part alone; the text and the picture stay empty until runApp reads
    // them.
    static_cast<ProgramRun&>(run) = started.finish();
    return run;
}

}  // namespace

long AppRun::pixel(int x, int y) const {
    // Without a screenshot width and height are 0, so any x and y return here and rgb is not
    // indexed.
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    // Rows lie top to bottom, three bytes a pixel: (2, 1) at width 640 starts at byte (640 + 2) *
    // 3 = 1926.
    const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

AppRun runRaw(const std::vector<std::string>& args, bool noDisplay) {
    return runWhile(args, nullptr, noDisplay);
}

AppRun runUnprivileged(const std::vector<std::string>& args) { return runAs(args, nullptr, false, true); }

AppRun runWithFileLimit(const std::vector<std::string>& args, long bytes) {
    return runAs(args, nullptr, false, false, bytes);
}

AppRun runWhile(const std::vector<std::string>& args, const std::function<void(pid_t)>& during, bool noDisplay) {
    return runAs(args, during, noDisplay, false);
}

AppRun runApp(const std::vector<std::string>& args, const std::string& script, long frames) {
    std::vector<std::string> all = {"--headless", "--frames", std::to_string(frames)};
    std::string shot = tempPath("shot.png"), text = tempPath("text.txt"), input = tempPath("input.txt");
    all.insert(all.end(), {"--screenshot", shot, "--text", text});
    if (!script.empty()) {
        writeFile(input, script);
        all.insert(all.end(), {"--input", input});
    }
    all.insert(all.end(), args.begin(), args.end());
    AppRun run = runRaw(all);
    std::vector<unsigned char> t = readFile(text);
    run.text.assign(t.begin(), t.end());
    readPngFile(shot, run.rgb, run.width, run.height);
    // Removing a path that does not exist is no error, so the input path may be listed even when
    // there was no script.
    for (const std::string& p : {shot, text, input}) std::filesystem::remove(p);
    return run;
}

std::string menuText(int cursor, const std::string& game, int speed) {
    const std::string lines[5] = {"Load Game <- '" + game + "' ->", "Speed: " + std::to_string(speed) + "x",
                                  "Map Buttons", "Return to Game", "Quit"};
    std::string out = "\n\n\n       -- Menu --\n";
    // A cursor outside 0 to 4 marks no line.
    for (int i = 0; i < 5; i++) out += (i == cursor ? " -> " : "    ") + lines[i] + "\n";
    return out;
}

std::string press(long frame, const std::string& buttons) {
    return std::to_string(frame) + " " + buttons + "\n" + std::to_string(frame + 1) + " -\n";
}

std::string presses(long first, const std::vector<std::string>& buttons) {
    std::string s;
    // Each press takes two frames, so with first 10 the second button goes down at 12, just after
    // the release at 11.
    for (size_t i = 0; i < buttons.size(); i++) s += press(first + 2 * (long)i, buttons[i]);
    return s;
}
