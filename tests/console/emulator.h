// The console program in the console emulator: a virtual X server of its
// own, the emulator booting the program with a card folder as its SD card,
// the emulated Wii Remote driven from the keyboard and the pointer, and the
// picture of the render window.
#ifndef POINTCHIP_TESTS_CONSOLE_EMULATOR_H
#define POINTCHIP_TESTS_CONSOLE_EMULATOR_H

#include <sys/types.h>

#include <functional>
#include <string>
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

class Emulator {
public:
    // Why the console tests cannot run here, or empty when they can.
    static std::string unavailable();

    Emulator();
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Boots the program with a copy of the card folder as the SD card and
    // waits for its first picture. False, with `error`, when it cannot.
    bool boot(const std::string& card);

    Picture capture();
    // Captures until `done` holds for the picture or `seconds` pass; the
    // last picture captured.
    Picture waitFor(const std::function<bool(const Picture&)>& done, double seconds);

    void hold(Button b);
    void release(Button b);
    // Held for a tenth of a second, then released for as long.
    void press(Button b);
    void press(const std::vector<Button>& buttons);
    // The mouse at (x, y) of the render window, moved as a pointer device.
    void movePointer(int x, int y);
    // The render window's title, where the emulator shows its own speed.
    std::string title();
    // Whether the emulator ended within `seconds`, and its exit status.
    bool ended(double seconds, int& status);

    std::string error;

private:
    bool startDisplay();
    bool findWindow(double seconds);
    void stop();

    std::string dir;
    pid_t xvfb = -1, emulator = -1;
    void* display = nullptr;
    unsigned long window = 0;
    int displayNumber = -1;
};

void sleepSeconds(double s);

#endif
