/*
 * Runs the console emulator on a virtual X server of its own and acts as the player: keys and
 * pointer motion go in through XTest, pictures come out through XGetImage. boot prepares
 * everything in order: a folder for the run, the settings written into it, the X server, the
 * emulator, then the render window and its first picture. The run's folder, display connection,
 * window and two process numbers are what the methods share, so input and capture do nothing until
 * boot has found the window. A process number goes back to -1 once its process has been waited
 * for, and ending relies on that before it reads the log for how the program finished.
 */
#include "emulator.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "card_fixture.h"
#include "on_path.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The rectangle capture reads from the window's top left corner. XGetImage fails where it does not
// fit inside the window, and capture then gives an empty picture.
const int WIDTH = 640, HEIGHT = 480;

// Looks in fixed folders, not in PATH, and takes the first program that may be executed. The empty
// string means none, which unavailable turns into its reason.
std::string emulatorProgram() {
    for (const char* dir : {"/usr/games", "/usr/bin", "/usr/local/bin"}) {
        std::string p = std::string(dir) + "/dolphin-emu";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, as an empty string is found at every place and the loop would
// not end.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

// Starts a program in a process group of its own, output to `log`; when
// `fd3` is given, the program has it as its descriptor 3.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
            int fd3 = -1) {
    // The child carries these actions out in the order they are added: descriptor 2 is copied from
    // 1 after 1 has become the log, so both write to the same file.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (fd3 >= 0) {
        // startDisplay's pipe is close-on-exec, but the copy dup2 makes is not, so descriptor 3
        // stays open in the new program. The original is closed unless it is 3 itself, which would
        // take away the descriptor just given.
        posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        if (fd3 != 3) posix_spawn_file_actions_addclose(&actions, fd3);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 asks for a new group numbered like the child's own pid. That is why stop and end can
    // reach the program and its children with kill on -pid.
    posix_spawnattr_setpgroup(&attr, 0);
    // Both lists hold pointers into the caller's strings and into environ, not copies, so the
    // strings have to live until posix_spawn has returned.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The given variables replace the inherited ones of the same name.
    auto given = [&](const char* e) {
        for (const std::string& g : env) {
            size_t eq = g.find('=');
            // The '=' is compared too: for "HOME=/x" eq is 4 and five characters must agree, so a
            // variable named HOMEPAGE is kept. Each given entry needs its '=', since without one
            // eq + 1 is 0 and every inherited variable would match.
            if (strncmp(e, g.c_str(), eq + 1) == 0) return true;
        }
        return false;
    };
    for (char** e = environ; *e; e++)
        if (!given(*e)) envp.push_back(*e);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument has to be a path. It reports failure
    // by its return value and may leave pid unset, hence the -1 that callers test for.
    if (posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Ends a program started by spawn and what is left of its group. The group
// is signalled only while its leader, ended or not, is not yet waited for:
// until then no other process or group can take its number.
void end(pid_t& pid) {
    // Also keeps kill from a wrong target: -0 would mean the caller's own group, and -(-1) process
    // 1.
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 40; i++) {
        siginfo_t info = {};
        // WNOWAIT looks at the ended child without reaping it. With WNOHANG waitid also returns 0
        // when nothing has ended, and si_pid, zeroed beforehand, tells the two apart. Forty looks
        // 0.05 s apart give the program about two seconds to end by itself.
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        sleepSeconds(0.05);
    }
    // Sent even when the leader has ended, for members of the group that outlived SIGTERM. The
    // waitpid must come after it, because it gives the number free.
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// These keys act as the remote's buttons through the emulator's settings, so a change here needs
// the same change there. A Button without a case of its own ends at the space key.
KeySym keyOf(Button b) {
    switch (b) {
    case Button::A: return XK_x;
    case Button::B: return XK_z;
    case Button::One: return XK_1;
    case Button::Two: return XK_2;
    case Button::Minus: return XK_q;
    case Button::Plus: return XK_e;
    case Button::Home: return XK_Return;
    case Button::Up: return XK_Up;
    case Button::Down: return XK_Down;
    case Button::Left: return XK_Left;
    case Button::Right: return XK_Right;
    }
    return XK_space;
}

// XFetchName allocates the title, so it is freed whether or not it holds the part. A window
// without a title counts as not having it.
bool nameHas(Display* d, Window w, const char* part) {
    char* name = nullptr;
    bool has = XFetchName(d, w, &name) && name && strstr(name, part);
    if (name) XFree(name);
    return has;
}

// The viewable window whose title carries the frame rate: the render window.
Window renderWindow(Display* d, Window w) {
    // Goes depth first, a window before its children, and stops at the first match; 0 means none.
    // A window may vanish between being listed and being asked about, and the calls then return 0
    // because ignoreErrors swallows the X error.
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && nameHas(d, w, "FPS")) return w;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; i++) found = renderWindow(d, children[i]);
        if (children) XFree(children);
    }
    return found;
}

// Xlib's default handler ends the whole process on an error. With this one in place a failed
// request shows up as a zero or null result, which the callers test.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Replaces the value of `key` in the [section] of an ini text, adding the
// key (and the section) where missing.
void setIni(std::string& text, const std::string& section, const std::string& key, const std::string& value) {
    std::string header = "[" + section + "]";
    size_t at = text.find(header);
    if (at == std::string::npos) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += header + "\n" + key + " = " + value + "\n";
        return;
    }
    size_t start = text.find('\n', at);
    start = start == std::string::npos ? text.size() : start + 1;
    // The section ends where a line starts with '[', or with the text. The + 1 keeps the last
    // line's newline inside the section.
    size_t end = text.find("\n[", start);
    end = end == std::string::npos ? text.size() : end + 1;
    for (size_t line = start; line < end;) {
        size_t next = text.find('\n', line);
        next = next == std::string::npos ? text.size() : next + 1;
        std::string l = text.substr(line, next - line);
        // The key must stand at the start of the line and be followed by '=', with or without a
        // space. So setting "Extension" leaves a line "Extension/Attach MotionPlus = False" alone.
        if (l.rfind(key + " =", 0) == 0 || l.rfind(key + "=", 0) == 0) {
            text.replace(line, next - line, key + " = " + value + "\n");
            return;
        }
        line = next;
    }
    // A new key goes directly below the header, so keys added one after another end up in reverse
    // order.
    text.insert(start, key + " = " + value + "\n");
}

// The GameCube controller's buttons: the control each is in the emulator's
// settings, bound to a key the remote's mapping leaves free.
struct PadKey {
    // `key` goes into the settings file and `sym` into the X event, so both must name the same key
    // of the keyboard.
    Pad pad;
    const char* control;
    const char* key;  // the key, as the emulator's settings name it
    KeySym sym;
};
// No key here is used again in keyOf, EXT_KEYS or PLUG_KEY; a shared one would work two controls
// with a single press.
const PadKey PAD_KEYS[] = {
    {Pad::A, "Buttons/A", "F", XK_f},
    {Pad::B, "Buttons/B", "G", XK_g},
    {Pad::X, "Buttons/X", "H", XK_h},
    {Pad::Y, "Buttons/Y", "J", XK_j},
    {Pad::Z, "Buttons/Z", "L", XK_l},
    {Pad::L, "Triggers/L", "V", XK_v},
    {Pad::R, "Triggers/R", "B", XK_b},
    {Pad::Start, "Buttons/Start", "U", XK_u},
    {Pad::Up, "D-Pad/Up", "I", XK_i},
    {Pad::Down, "D-Pad/Down", "O", XK_o},
    {Pad::Left, "D-Pad/Left", "P", XK_p},
    {Pad::Right, "D-Pad/Right", "R", XK_r},
    {Pad::StickUp, "Main Stick/Up", "W", XK_w},
    {Pad::StickDown, "Main Stick/Down", "S", XK_s},
    {Pad::StickLeft, "Main Stick/Left", "A", XK_a},
    {Pad::StickRight, "Main Stick/Right", "C", XK_c},
    {Pad::Half, "Main Stick/Modifier", "Shift_L", XK_Shift_L},
};

// A Pad missing from the table gets the first entry, which is A, so a new Pad value needs a row of
// its own.
const PadKey& padKey(Pad p) {
    for (const PadKey& k : PAD_KEYS)
        if (k.pad == p) return k;
    return PAD_KEYS[0];
}

// The GameCube controller's settings, its buttons bound to their keys.
std::string gamecubePad() {
    // The modifier's range of 50 makes the stick go half its way when a direction is pressed while
    // Pad::Half is held.
    std::string pad = "[GCPad1]\nDevice = XInput2/0/Virtual core pointer\nMain Stick/Modifier/Range = 50.0\n";
    for (const PadKey& k : PAD_KEYS) pad += std::string(k.control) + " = " + k.key + "\n";
    return pad;
}

// The extension's buttons, bound to keys free of the others: the control
// each is on the Classic Controller and on the Nunchuk (null where it has
// none).
struct ExtKey {
    Ext ext;
    const char* classic;
    const char* nunchuk;
    const char* key;
    KeySym sym;
};
// A null marks a control the extension does not have; the stick and its modifier are on both.
// Digit keys stand in backquotes so that the emulator's expression reader takes them for key names
// and not for numbers.
const ExtKey EXT_KEYS[] = {
    {Ext::A, "Classic/Buttons/A", nullptr, "K", XK_k},
    {Ext::B, "Classic/Buttons/B", nullptr, "M", XK_m},
    {Ext::X, "Classic/Buttons/X", nullptr, "N", XK_n},
    {Ext::Y, "Classic/Buttons/Y", nullptr, "Y", XK_y},
    {Ext::Plus, "Classic/Buttons/+", nullptr, "`3`", XK_3},
    {Ext::Minus, "Classic/Buttons/-", nullptr, "`4`", XK_4},
    {Ext::Home, "Classic/Buttons/Home", nullptr, "`5`", XK_5},
    {Ext::Up, "Classic/D-Pad/Up", nullptr, "`6`", XK_6},
    {Ext::Down, "Classic/D-Pad/Down", nullptr, "`7`", XK_7},
    {Ext::Left, "Classic/D-Pad/Left", nullptr, "`8`", XK_8},
    {Ext::Right, "Classic/D-Pad/Right", nullptr, "`9`", XK_9},
    {Ext::StickUp, "Classic/Left Stick/Up", "Nunchuk/Stick/Up", "`bracketleft`", XK_bracketleft},
    {Ext::StickDown, "Classic/Left Stick/Down", "Nunchuk/Stick/Down", "`slash`", XK_slash},
    {Ext::StickLeft, "Classic/Left Stick/Left", "Nunchuk/Stick/Left", "`semicolon`", XK_semicolon},
    {Ext::StickRight, "Classic/Left Stick/Right", "Nunchuk/Stick/Right", "`apostrophe`", XK_apostrophe},
    {Ext::Half, "Classic/Left Stick/Modifier", "Nunchuk/Stick/Modifier", "Tab", XK_Tab},
    {Ext::C, nullptr, "Nunchuk/Buttons/C", "`comma`", XK_comma},
    {Ext::Z, nullptr, "Nunchuk/Buttons/Z", "`period`", XK_period},
};

// Falls back to the first row like padKey. It does not know which extension is attached: Ext::C
// with a Classic Controller still sends its key, but nothing is bound to it.
const ExtKey& extKey(Ext e) {
    for (const ExtKey& k : EXT_KEYS)
        if (k.ext == e) return k;
    return EXT_KEYS[0];
}

// The key that plugs the extension in, where it is not attached at start.
const char* PLUG_KEY = "T";
// Must be the same key as PLUG_KEY, which goes into the settings while this one is sent by plugIn.
const KeySym PLUG_SYM = XK_t;

// The first remote's extension in its settings: what is attached, as a
// number of the emulator's list (1 the Nunchuk, 2 the Classic Controller)
// or, plugged in later, a toggle of the plug key times that number; and its
// buttons bound to their keys.
void setExtension(std::string& ini, const Setup& setup) {
    // A Nunchuk to be plugged in later becomes "toggle(`T`)*1": 0, nothing attached, until T is
    // tapped, and 1 after it. For a Classic Controller the factor is 2, so the same tap gives 2.
    std::string number = setup.extension == Extension::Classic ? "2" : "1";
    std::string attached = setup.extension == Extension::NoExtension ? "None"
                           : setup.attachedAtStart          ? (setup.extension == Extension::Classic ? "Classic" : "Nunchuk")
                                                            : std::string("toggle(`") + PLUG_KEY + "`)*" + number;
    setIni(ini, "Wiimote1", "Extension", attached);
    setIni(ini, "Wiimote1", "Extension/Attach MotionPlus", "False");
    if (setup.extension == Extension::NoExtension) return;
    for (const ExtKey& k : EXT_KEYS) {
        const char* control = setup.extension == Extension::Classic ? k.classic : k.nunchuk;
        if (control) setIni(ini, "Wiimote1", control, k.key);
    }
}

const char* truth(bool b) { return b ? "True" : "False"; }

// A setting's number as the emulator reads it: "0.1", "1".
std::string number(double v) {
    // %g drops trailing zeros, where std::to_string would turn 0.1 into "0.100000". It keeps six
    // significant digits.
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

// The emulator's log of the console's system calls, to its standard output:
// the power-off request (IOS_STM) and the loader's return (IOS_ES).
const char* LOGGER =
    "[Options]\nVerbosity = 4\nWriteToFile = False\nWriteToConsole = True\n"
    "[Logs]\nIOS_STM = True\nIOS_ES = True\n";
// What the emulator logs when the program turns the console off, and when
// it returns to the loader (the console's system library closes its
// connection to the system's title manager).
const char* POWERED_OFF = "IOCTL_STM_IDLE or IOCTL_STM_SHUTDOWN received";
// ending looks for this text after POWERED_OFF, so a log holding both counts as a power-off.
const char* RETURNED = "ES: Close";

}  // namespace

// The values fill Setup's fields in the order of their declaration, so a field inserted among the
// first six would shift them in all of these constants.
const Setup NTSC_480I = {Setup::Region::Ntsc, false, false, false, true, "OGL"};
const Setup NTSC_480P = {Setup::Region::Ntsc, true, false, false, true, "OGL"};
const Setup EURGB60_480I = {Setup::Region::Pal, false, true, false, true, "OGL"};
const Setup PAL_50 = {Setup::Region::Pal, false, false, false, true, "OGL"};
const Setup NTSC_480P_WIDE = {Setup::Region::Ntsc, true, false, true, true, "OGL"};
const Setup SOFTWARE_480P = {Setup::Region::Ntsc, true, false, false, true, "Software Renderer"};

// The result points at one of the constants above, which live as long as the program, and is null
// for an unknown name.
const Setup* setupNamed(const std::string& name) {
    const std::pair<const char*, const Setup*> named[] = {
        {"ntsc-480i", &NTSC_480I},   {"ntsc-480p", &NTSC_480P},           {"eurgb60-480i", &EURGB60_480I},
        {"pal-50", &PAL_50},         {"ntsc-480p-wide", &NTSC_480P_WIDE}, {"software-480p", &SOFTWARE_480P}};
    for (const auto& n : named)
        if (name == n.first) return n.second;
    return nullptr;
}

// NTSC_480I begins "NTSC interlaced, 4:3". euRgb60 is looked at for a PAL region alone, and clock,
// controllers and SD image are named when they differ from the plain set-up.
std::string Setup::describe() const {
    std::string s = region == Region::Ntsc ? "NTSC" : euRgb60 ? "PAL, EuRGB60" : "PAL 50 Hz";
    s += progressive ? " progressive" : " interlaced";
    s += wide ? ", 16:9" : ", 4:3";
    s += copyFilter ? ", copy filter shown" : ", copy filter hidden";
    s += ", " + renderer + ", no on-screen messages";
    if (clock != 1) s += ", processor at " + number(clock) + " of its clock";
    if (gamecube) s += ", a GameCube controller in port 1";
    if (extension != Extension::NoExtension)
        s += std::string(extension == Extension::Classic ? ", a Classic Controller" : ", a Nunchuk") +
             (attachedAtStart ? " on the remote from the start" : " plugged into the remote later");
    if (!sdImage.empty()) s += ", SD image " + sdImage;
    return s;
}

// Each setting becomes two arguments, "-C" and "name=value". The copy filter and the remote's
// extension are not among them: boot writes those into the settings files.
std::vector<std::string> Setup::options() const {
    std::vector<std::string> o;
    auto set = [&](const std::string& setting, const std::string& value) {
        o.push_back("-C");
        o.push_back(setting + "=" + value);
    };
    set("Dolphin.Core.FallbackRegion", region == Region::Ntsc ? "1" : "2");
    set("SYSCONF.IPL.PGS", truth(progressive));
    set("SYSCONF.IPL.E60", truth(euRgb60));
    set("SYSCONF.IPL.AR", truth(wide));
    set("Dolphin.Interface.OnScreenDisplayMessages", "False");
    set("Dolphin.Core.OverclockEnable", truth(clock != 1));
    set("Dolphin.Core.Overclock", number(clock));
    // A GameCube controller in port 1 only when the set-up has one (6 is the
    // emulator's standard controller, 0 none).
    set("Dolphin.Core.SIDevice0", gamecube ? "6" : "0");
    o.push_back("-v");
    o.push_back(renderer);
    return o;
}

// Gives 0xRRGGBB, or -1 outside the picture, which equals no colour, so a comparison there, or on
// an empty picture, just fails. In a picture 640 wide, (64, 64) starts at byte (64 * 640 + 64) * 3
// = 123072.
long Picture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

// 2.5 becomes 2 s and 500000000 ns. When a signal interrupts the sleep, nanosleep leaves the
// remaining time in t and the loop sleeps that too. `s` must not be negative, as nanosleep would
// refuse the same value again and again.
void sleepSeconds(double s) {
    struct timespec t = {(time_t)s, (long)((s - (time_t)s) * 1e9)};
    while (nanosleep(&t, &t) != 0) {
    }
}

// Names the first thing missing, and gives the empty string when a run can start.
std::string Emulator::unavailable() {
    if (!fs::exists(POINTCHIP_WII_DOL))
        return std::string("no console build at ") + POINTCHIP_WII_DOL + " (make it with scripts/wii.sh)";
    if (emulatorProgram().empty()) return "no console emulator (the Debian package dolphin-emu)";
    if (onPath("Xvfb").empty()) return "no Xvfb (the Debian package xvfb)";
    if (!fs::is_directory(POINTCHIP_EMULATOR_CONFIG))
        return std::string("no emulator settings at ") + POINTCHIP_EMULATOR_CONFIG;
    return "";
}

// The handler belongs to the whole process, not to this object or its display.
Emulator::Emulator() {
    XSetErrorHandler(ignoreErrors);
}

// The processes have to be gone before the folder, since they write their logs and settings there.
// The error_code form keeps a failed removal from throwing out of the destructor.
Emulator::~Emulator() {
    stop();
    if (!dir.empty()) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

// The connection is closed before the server ends, because Xlib ends the process when it finds a
// connection broken. With display null, the input and capture methods return at once, and a second
// stop finds nothing left to do.
void Emulator::stop() {
    if (display) XCloseDisplay((Display*)display);
    display = nullptr;
    // Killed where it is still running: a run ends cleanly with powerOff.
    if (emulator > 0) {
        kill(-emulator, SIGKILL);
        waitpid(emulator, nullptr, 0);
        emulator = -1;
    }
    end(xvfb);
}

bool Emulator::startDisplay() {
    int fds[2];
    // Close-on-exec keeps the pipe out of other programs started meanwhile; one holding the write
    // end would delay the end of file the read below depends on.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    std::string log = dir + "/xvfb.log";
    // The server writes its display number to its descriptor 3.
    xvfb = spawn({onPath("Xvfb"), "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, log,
                 fds[1]);
    // The parent's write end must be closed before reading: if the server dies without writing,
    // read then returns 0 instead of waiting forever.
    close(fds[1]);
    char number[16] = {};
    size_t got = 0;
    // Reads a byte at a time up to the newline, at most 15 characters so that the zeroed array
    // stays terminated. The server writes the number once it is ready for connections, so this
    // also waits for its start.
    while (xvfb > 0 && got < sizeof number - 1) {
        ssize_t n = read(fds[0], number + got, 1);
        if (n <= 0 || number[got] == '\n') break;
        got++;
    }
    close(fds[0]);
    if (xvfb <= 0 || got == 0) {
        error = "the virtual X server did not start (" + log + ")";
        return false;
    }
    displayNumber = atoi(number);
    display = XOpenDisplay(std::string(":").append(std::to_string(displayNumber)).c_str());
    if (!display) error = "cannot open the virtual display :" + std::to_string(displayNumber);
    return display != nullptr;
}

bool Emulator::findWindow(double seconds) {
    Display* d = (Display*)display;
    // The time is counted in sleeps, so the X requests between them come on top of `seconds`.
    for (double t = 0; t < seconds; t += 0.05) {
        window = renderWindow(d, DefaultRootWindow(d));
        if (window) return true;
        // This check reaps an emulator that has ended. Its number may then go to another process,
        // so it is dropped before stop could signal it.
        if (waitpid(emulator, nullptr, WNOHANG) == emulator) {
            emulator = -1;
            error = "the emulator ended before it showed a picture (" + dir + "/emulator.log)";
            return false;
        }
        sleepSeconds(0.05);
    }
    error = "the emulator showed no render window within " + std::to_string((int)seconds) + " s";
    return false;
}

// Returns false at the first step that fails. dir is set as soon as the folder exists, so the
// destructor removes it after a failed boot too.
bool Emulator::boot(const std::string& card, const Setup& setup) {
    char pattern[] = POINTCHIP_TEST_TMP "/console-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "cannot make a folder for the run";
        return false;
    }
    dir = pattern;
    std::string user = dir + "/user", sd = dir + "/sd";
    fs::create_directories(user + "/Config");
    fs::create_directories(dir + "/home");
    fs::create_directories(dir + "/xdg");
    // XDG_RUNTIME_DIR is expected to be open to its owner alone, so the permissions are replaced,
    // not added to.
    fs::permissions(dir + "/xdg", fs::perms::owner_all);
    if (setup.sdImage.empty()) {
        // The emulator works on a copy, so what the program writes to its card does not reach the
        // caller's folder. The image below is copied for the same reason.
        fs::copy(card, sd, fs::copy_options::recursive);
    } else {
        image = dir + "/sd.raw";
        std::error_code ec;
        fs::copy_file(setup.sdImage, image, ec);
        if (ec) {
            error = "cannot copy the SD image " + setup.sdImage;
            return false;
        }
    }
    for (const auto& entry : fs::directory_iterator(POINTCHIP_EMULATOR_CONFIG)) {
        std::string name = entry.path().filename().string();
        std::string text = readText(entry.path());
        // The settings files are templates: the marks become this run's paths before setIni edits
        // single keys.
        replaceAll(text, "@USERDIR@", user);
        replaceAll(text, "@SDCARD@", sd);
        if (name == "Dolphin.ini") {
            // `image` is empty when the card is a folder, which the emulator then syncs; otherwise
            // syncing is off and the path names the copied image.
            setIni(text, "Core", "WiiSDCardEnableFolderSync", truth(image.empty()));
            if (!image.empty()) setIni(text, "General", "WiiSDCardPath", image);
        }
        // The emulator takes its video settings from this file only, not
        // from its command line.
        if (name == "GFX.ini") setIni(text, "Enhancements", "DisableCopyFilter", truth(!setup.copyFilter));
        // The set-up's extension on the remote, if any, and no MotionPlus.
        if (name == "WiimoteNew.ini") setExtension(text, setup);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the emulator starts.
        std::ofstream(user + "/Config/" + name) << text;
    }
    // Written after the loop, so it replaces a Logger.ini from the settings folder. Without these
    // log types ending would find neither of its texts.
    std::ofstream(user + "/Config/Logger.ini") << LOGGER;
    if (setup.gamecube) std::ofstream(user + "/Config/GCPadNew.ini") << gamecubePad();
    if (!startDisplay()) return false;
    // The set-up, every setting of it, for this run.
    std::vector<std::string> args = {emulatorProgram(), "-u", user, "-b"};
    for (const std::string& o : setup.options()) args.push_back(o);
    args.push_back("-e");
    args.push_back(setup.program.empty() ? POINTCHIP_WII_DOL : setup.program);
    // The emulator gets the virtual display and a home inside the run's folder, so the settings
    // and runtime files of the user running the tests play no part.
    emulator = spawn(args,
                     {"DISPLAY=:" + std::to_string(displayNumber), "HOME=" + dir + "/home",
                      "XDG_RUNTIME_DIR=" + dir + "/xdg", "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                      "LANGUAGE="},
                     dir + "/emulator.log");
    if (emulator <= 0) {
        error = "cannot start the emulator";
        return false;
    }
    if (!findWindow(30)) return false;
    // The program's first picture: the main menu's text.
    Picture first = waitFor([](const Picture& p) {
        for (size_t i = 0; i < p.rgb.size(); i++)
            if (p.rgb[i] > 128) return true;
        return false;
    }, 30);
    // waitFor returns its last picture when time runs out, so this fails for a window that could
    // not be read, not for one that stayed dark.
    if (first.empty()) {
        error = "no picture from the render window";
        return false;
    }
    return true;
}

// An empty picture stands for every failure: no display, no window, or a window that cannot be
// read just now.
Picture Emulator::capture() {
    Picture pic;
    Display* d = (Display*)display;
    if (!d || !window) return pic;
    XImage* image = XGetImage(d, window, 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
    if (!image) return pic;
    pic.width = WIDTH;
    pic.height = HEIGHT;
    pic.rgb.resize((size_t)WIDTH * HEIGHT * 3);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            unsigned long v = XGetPixel(image, x, y);
            unsigned char* o = &pic.rgb[((size_t)y * WIDTH + x) * 3];
            // Shifting by the mask's trailing zeros brings the channel down to a byte. With a red
            // mask of 0xFF0000 the shift is 16, and 0xFF4444 gives 0xFF; green, with 0xFF00,
            // shifts by 8 and gives 0x44.
            o[0] = (v & image->red_mask) >> __builtin_ctzl(image->red_mask);
            o[1] = (v & image->green_mask) >> __builtin_ctzl(image->green_mask);
            o[2] = (v & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
        }
    XDestroyImage(image);
    return pic;
}

// Tests at least one picture, even with `seconds` at 0. On a timeout it returns the last one,
// which may be empty or not satisfy `done`, so the caller has to check the result.
Picture Emulator::waitFor(const std::function<bool(const Picture&)>& done, double seconds) {
    Picture p;
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        p = capture();
        if (!p.empty() && done(p)) return p;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond difference may be negative and still adds up: from 5.9 s to 7.1 s it is 2
        // + (-0.8) = 1.2.
        if (now.tv_sec - start.tv_sec + (now.tv_nsec - start.tv_nsec) / 1e9 > seconds) return p;
        sleepSeconds(0.1);
    }
}

// No answer is awaited from the server, so without XFlush the event could stay in Xlib's buffer. A
// key sent down stays down until it is sent up.
void Emulator::key(unsigned long sym, bool down) {
    Display* d = (Display*)display;
    if (!d) return;
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, 0);
    XFlush(d);
}

// The emulator polls the keyboard, so the key stays down for 0.1 s to be noticed, and up for as
// long so that a second tap of the same key counts as a new press.
void Emulator::tap(unsigned long sym) {
    key(sym, true);
    sleepSeconds(0.1);
    key(sym, false);
    sleepSeconds(0.1);
}

void Emulator::hold(Button b) {
    key(keyOf(b), true);
}

void Emulator::release(Button b) {
    key(keyOf(b), false);
}

void Emulator::press(Button b) {
    tap(keyOf(b));
}

// Presses one after another, not together: six buttons take about 1.2 s.
void Emulator::press(const std::vector<Button>& buttons) {
    for (Button b : buttons) press(b);
}

void Emulator::hold(Pad p) {
    key(padKey(p).sym, true);
}

void Emulator::release(Pad p) {
    key(padKey(p).sym, false);
}

void Emulator::press(Pad p) {
    tap(padKey(p).sym);
}

void Emulator::press(const std::vector<Pad>& pads) {
    for (Pad p : pads) press(p);
}

void Emulator::hold(Ext e) {
    key(extKey(e).sym, true);
}

void Emulator::release(Ext e) {
    key(extKey(e).sym, false);
}

void Emulator::press(Ext e) {
    tap(extKey(e).sym);
}

void Emulator::press(const std::vector<Ext>& buttons) {
    for (Ext e : buttons) press(e);
}

// For a set-up whose extension is not attached at the start. The setting is a toggle, so a second
// call unplugs it again.
void Emulator::plugIn() {
    tap(PLUG_SYM);
}

// x and y count from the render window's top left corner.
void Emulator::movePointer(int x, int y) {
    Display* d = (Display*)display;
    if (!d || !window) return;
    // The emulator follows the pointer device's own motion; a warped
    // pointer (as xdotool's mousemove makes it) goes unseen.
    int rx = 0, ry = 0;
    Window child;
    // XTest takes positions on the root window: with the render window at (100, 50), the point
    // (40, 150) becomes (140, 200). The -1 below means the screen the pointer is on.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, -1, rx, ry, 0);
    XFlush(d);
}

// True once, when the emulator is found ended and is reaped; after that, as on a timeout, it
// returns false and leaves `status` alone. An end by a signal is told as a shell does: SIGTERM,
// 15, gives 143.
bool Emulator::ended(double seconds, int& status) {
    for (double t = 0; t < seconds && emulator > 0; t += 0.05) {
        int st = 0;
        if (waitpid(emulator, &st, WNOHANG) == emulator) {
            emulator = -1;
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return true;
        }
        sleepSeconds(0.05);
    }
    return false;
}

Ending Emulator::ending() {
    // While the emulator runs its log may still grow, so nothing is concluded until ended or
    // another method has reaped it.
    if (emulator > 0) return Ending::Unknown;
    std::string log = readText(dir + "/emulator.log");
    if (log.find(POWERED_OFF) != std::string::npos) return Ending::PowerOff;
    return log.find(RETURNED) != std::string::npos ? Ending::Return : Ending::Unknown;
}

std::string Emulator::title() {
    Display* d = (Display*)display;
    char* name = nullptr;
    std::string t;
    if (d && window && XFetchName(d, window, &name) && name) t = name;
    if (name) XFree(name);
    return t;
}

void Emulator::signalStop(int signal) {
    // Goes to the emulator's process alone and not to its group, unlike the signals of stop and
    // end, so that it can shut down by itself.
    if (emulator > 0) kill(emulator, signal);
}

void Emulator::closeWindow() {
    Display* d = (Display*)display;
    if (!d || !window) return;
    // The window manager's request to close, sent to the top-level window
    // the render window is part of.
    Window top = window, root, parent, *children = nullptr;
    unsigned n = 0;
    // Climbs until the parent is the root window. Each step allocates a list of children that is
    // not needed here and is freed at once.
    while (XQueryTree(d, top, &root, &parent, &children, &n)) {
        if (children) XFree(children);
        children = nullptr;
        if (parent == root || parent == 0) break;
        top = parent;
    }
    // The event carries the WM_DELETE_WINDOW atom under the WM_PROTOCOLS type, which asks the
    // program to close and does not destroy its window. An empty event mask delivers it to the
    // client that created the window.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = top;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, top, False, NoEventMask, &e);
    XFlush(d);
}

// The emulator takes SIGTERM as a press of the console's power button. An empty result means the
// program turned the console off, or that no emulator was running; otherwise the text says what
// went wrong.
std::string Emulator::powerOff(double seconds) {
    if (emulator <= 0) return "";
    signalStop(SIGTERM);
    int status = -1;
    if (ended(seconds, status)) {
        if (status != 0) return "the emulator ended with status " + std::to_string(status) + " (" + dir + "/emulator.log)";
        // A clean exit status is not enough: the log has to show the program's own power-off
        // request.
        if (ending() != Ending::PowerOff) return "the program did not turn the console off (" + dir + "/emulator.log)";
        return "";
    }
    // end sends SIGTERM once more, waits about two seconds, then kills the group and sets emulator
    // to -1, so stop has nothing left to kill.
    end(emulator);
    return "the emulator did not end within " + number(seconds) + " s of the power button, and was killed";
}
