// The console program in the console emulator: a virtual X server of its
// own, the emulator booting the program with a card folder as its SD card,
// the emulated Wii Remote driven from the keyboard and the pointer, and the
// picture of the render window.
#ifndef POINTCHIP_TESTS_CONSOLE_EMULATOR_H
#define POINTCHIP_TESTS_CONSOLE_EMULATOR_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A 640 by 480 picture as R, G, B bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // 0xRRGGBB at (x, y); -1 outside.
    long pixel(int x, int y) const;
    bool empty() const { return rgb.empty(); }
};

// Wii Remote buttons as the emulator's keyboard mapping has them.
enum class Button { A, B, One, Two, Minus, Plus, Home, Up, Down, Left, Right };

// A button of the GameCube controller in port 1, where the set-up has one
// (a direction of the control stick pushed all the way; Half, while held,
// pushes the stick only half as far).
enum class Pad { A, B, X, Y, Z, L, R, Start, Up, Down, Left, Right, StickUp, StickDown, StickLeft, StickRight, Half };

// A button of the extension on the first remote, where the set-up has one:
// the Classic Controller's a, b, x, y, +, -, HOME, D-pad and left stick,
// or the Nunchuk's C, Z and stick (on the keys of the Classic's left stick);
// a direction of a stick pushed all the way, and Half, while held, pushes it
// only half as far.
enum class Ext { A, B, X, Y, Plus, Minus, Home, Up, Down, Left, Right, StickUp, StickDown, StickLeft, StickRight, Half,
                 C, Z };

// What is plugged into the first remote.
enum class Extension { NoExtension, Classic, Nunchuk };

// The console and television a boot is made with, every setting stated (on
// the emulator's command line, the copy filter in its video settings):
// nothing is left to the emulator's default system settings or to the
// machine's locale, and the emulator draws no messages of its own over the
// picture.
struct Setup {
    enum class Region { Ntsc, Pal };
    Region region;
    bool progressive;  // progressive scan (480p), with the component cable
    bool euRgb60;      // EuRGB60 (PAL60) on a European console
    bool wide;         // a 16:9 television
    // The emulator shows the console's vertical copy filter as a television
    // is sent it (else it leaves the filter out).
    bool copyFilter;
    // "OGL", or "Software Renderer" (the frame as the console's memory
    // holds it).
    std::string renderer;
    // A raw FAT image as the SD card, used in place of a copy of the card
    // folder; empty for the folder.
    std::string sdImage = "";
    // The program to boot; empty for the console build.
    std::string program = "";
    // The emulated processor's clock, as a share of the console's own: at
    // 0.1 a frame's work takes ten times as long, while the retraces keep
    // their pace.
    double clock = 1;
    // A GameCube controller in port 1, its buttons bound to keys of their
    // own; else none.
    bool gamecube = false;
    // An extension on the first remote (never with MotionPlus), its buttons
    // bound to keys of their own: attached before start-up, or plugged in
    // only by Emulator::plugIn.
    Extension extension = Extension::NoExtension;
    bool attachedAtStart = false;

    // For messages: "NTSC interlaced, 4:3, copy filter shown, OGL".
    std::string describe() const;
    // The emulator's options that state the set-up.
    std::vector<std::string> options() const;
};

// The set-ups the tests use.
extern const Setup NTSC_480I, NTSC_480P, EURGB60_480I, PAL_50, NTSC_480P_WIDE, SOFTWARE_480P;
// One of them by its name (ntsc-480i, ntsc-480p, eurgb60-480i, pal-50,
// ntsc-480p-wide, software-480p), or null.
const Setup* setupNamed(const std::string& name);

// How the program ended the run, as the emulator's log tells it.
enum class Ending { PowerOff, Return, Unknown };

class Emulator {
public:
    // Why the console tests cannot run here, or empty when they can.
    static std::string unavailable();

    Emulator();
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Boots the program in the set-up, with a copy of the card folder (or
    // of the set-up's image) as the SD card, and waits for its first
    // picture. False, with `error`, when it cannot.
    bool boot(const std::string& card, const Setup& setup);
    // The copy of the SD image the emulator uses, for reading back.
    std::string sdImage() const { return image; }

    Picture capture();
    // Captures until `done` holds for the picture or `seconds` pass; the
    // last picture captured.
    Picture waitFor(const std::function<bool(const Picture&)>& done, double seconds);

    void hold(Button b);
    void release(Button b);
    // Held for a tenth of a second, then released for as long.
    void press(Button b);
    void press(const std::vector<Button>& buttons);
    // The same for the GameCube controller's.
    void hold(Pad p);
    void release(Pad p);
    void press(Pad p);
    void press(const std::vector<Pad>& pads);
    // The same for the extension's.
    void hold(Ext e);
    void release(Ext e);
    void press(Ext e);
    void press(const std::vector<Ext>& buttons);
    // Plugs the set-up's extension into the first remote (a set-up with one
    // that is not attached at start).
    void plugIn();
    // The mouse at (x, y) of the render window, moved as a pointer device.
    void movePointer(int x, int y);
    // The render window's title, where the emulator shows its own speed.
    std::string title();
    // Whether the emulator ended within `seconds`, and its exit status.
    bool ended(double seconds, int& status);
    // Once it has ended: whether the program turned the console off or
    // returned to the loader (the emulator's log of the console's system
    // calls).
    Ending ending();
    // The emulator's stop requests: a signal (SIGTERM or SIGINT), or the
    // render window closed. Each presses the console's power button.
    void signalStop(int signal);
    void closeWindow();
    // Ends the run as a player would: the power button, then the console
    // turned off and the emulator's exit, status 0, within `seconds` (a
    // bound only a hang exceeds). Empty when it did; else why not, and the
    // emulator is killed. Nothing to do when it has ended already.
    std::string powerOff(double seconds = 15);

    std::string error;

private:
    bool startDisplay();
    bool findWindow(double seconds);
    void stop();
    // A key of the keyboard (an X key symbol) pressed or let go; tapped:
    // held a tenth of a second, then released for as long.
    void key(unsigned long sym, bool down);
    void tap(unsigned long sym);

    std::string dir, image;
    pid_t xvfb = -1, emulator = -1;
    void* display = nullptr;
    unsigned long window = 0;
    int displayNumber = -1;
};

void sleepSeconds(double s);

#endif
