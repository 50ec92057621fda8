// Host-side settings and hooks of the platform layer. The system never sees
// this header; the Linux program and the tests set the platform up through it.
#ifndef POINTCHIP_PLATFORM_HOST_H
#define POINTCHIP_PLATFORM_HOST_H

#include <string>
#include <vector>

#include <gccore.h>

namespace host {

// The largest window scale: the picture in a window is at most this many
// times the frame's 640 by 480.
const int MAX_SCALE = 16;

// One line of a remote script: from the scan-th scan after retrace `frame`
// on, the remote reports `buttons` held and the pointer at (x, y).
struct ScriptLine {
    long long frame = 0;
    int scan = 1;
    u32 buttons = 0;
    float x = 0, y = 0;
    int line = 0;  // line number in the script file
};

struct Config {
    bool headless = true;        // false: a real window
    std::string card;            // host folder holding CHIP8/ and SCHIP/
    // Or a card of one program: the host file `program`, the only entry of
    // CHIP8/, or of SCHIP/ with `programSchip`, under `programName`.
    std::string program;
    std::string programName;
    bool programSchip = false;
    long long frames = -1;       // end the run after this retrace; -1 never
    long long clockStart = 0;    // headless clock at retrace 0, in seconds
    int scale = 0;               // window scale, 1 to MAX_SCALE; 0 fits the display
    bool fullscreen = false;
    bool scripted = false;       // the remote is driven by `script`
    std::vector<ScriptLine> script;
};

Config& config();

// Observers of the platform's calls, for host tools such as the trace.
// Called at the start of every WPAD_ScanPads and at every GRRLIB_FillScreen.
extern void (*onScan)();
extern void (*onFill)();

// Retraces since start.
long long retraces();
// The periods between two retraces in which something was written into the
// frame buffer on screen: the television scanned it half written.
long long fieldsWrittenOnScreen();
// The picture on screen, 640 by 480, as R, G, B bytes.
std::vector<u8> screenPicture();
// The text of the console, one line per text row, trailing blanks cut, in
// UTF-8 (the characters the console's font shows); empty when the console's
// frame buffer is not the one on screen.
std::string screenText();
// The text of the console whatever is on screen.
std::string consoleText();

// Opens `path` of the card folder open as `cardFd` as the card resolves
// it when mounted: inside that folder only, whatever links it meets. -1
// with errno when it cannot.
int openInCard(int cardFd, const std::string& path, int flags);

// Restores the platform's state to that of a new process (for tests).
void resetPlatform();

}  // namespace host

#endif
