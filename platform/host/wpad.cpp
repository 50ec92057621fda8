// Wii Remote driver. Reports arrive between scans; each scan takes them in.
// Per button, the state after the previous scan flips when any report since
// then shows the other state, so a button changes at most once per scan. The
// remote reports its state continuously, so the state it is in now is always
// among the reports a scan sees.
//
// Window side: keyboard, mouse and game controller make the reports. The
// sixteen keys 1 2 3 4 / Q W E R / A S D F / Z X C V (by their place on the
// keyboard) stand for the on-screen keypad in its layout: while the game
// screen is shown, holding one points the remote at the centre of that key's
// square and holds A, as a player with the pointer would; on a text screen
// they do nothing. Once the key is let go the pointer is back where the
// mouse (or the stick) put it, and A is the mouse's again. A key let go
// before any scan saw it keeps the pointer on its square until the next
// scan, so that a tap is seen once.
// Headless side: a script gives the state from a retrace and scan on.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include <wiiuse/wpad.h>

#include "devices.h"
#include "host.h"

namespace {

struct Report {
    u32 buttons;
    float x, y;
};

bool started = false;
u32 held = 0;
u32 down = 0;
ir_t pointer = {0, 0};
Report current = {0, 0, 0};      // the state the remote is in now
std::vector<Report> pending;     // reports since the last scan

// Headless side: the script.
size_t nextLine = 0;
long long scanRetrace = -1;
int scanInRetrace = 0;

// Window side.
u32 keyButtons = 0, mouseButtons = 0, padButtons = 0;
float mouseX = 0, mouseY = 0;
std::vector<int> heldSquares;   // keypad squares held from the keyboard, last pressed last
bool squareSeen = false;        // a scan has seen the pointer on the last square pressed
int unseenSquare = -1;          // a square let go before any scan saw it, until the next scan
SDL_GameController* controller = nullptr;
float stickX = 0, stickY = 0;
Uint32 lastStickTicks = 0;

void report() { pending.push_back(current); }

void takeScript() {
    const host::Config& cfg = host::config();
    long long now = host::retraces();
    if (now != scanRetrace) {
        scanRetrace = now;
        scanInRetrace = 0;
    }
    scanInRetrace++;
    while (nextLine < cfg.script.size()) {
        const host::ScriptLine& l = cfg.script[nextLine];
        bool due = l.frame < now || (l.frame == now && l.scan <= scanInRetrace);
        if (!due) break;
        current.buttons = l.buttons;
        current.x = l.x;
        current.y = l.y;
        report();
        nextLine++;
    }
}

u32 keyButton(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return WPAD_BUTTON_A;
    case SDLK_BACKSPACE: return WPAD_BUTTON_B;
    case SDLK_UP: return WPAD_BUTTON_UP;
    case SDLK_DOWN: return WPAD_BUTTON_DOWN;
    case SDLK_LEFT: return WPAD_BUTTON_LEFT;
    case SDLK_RIGHT: return WPAD_BUTTON_RIGHT;
    case SDLK_ESCAPE: return WPAD_BUTTON_HOME;
    case SDLK_n: return WPAD_BUTTON_1;
    case SDLK_m: return WPAD_BUTTON_2;
    case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS: return WPAD_BUTTON_PLUS;
    case SDLK_MINUS: case SDLK_KP_MINUS: return WPAD_BUTTON_MINUS;
    default: return 0;
    }
}

// The keypad square (grid index: row * 4 + column) a key stands for, or -1.
int keypadSquare(SDL_Scancode key) {
    static const SDL_Scancode GRID[16] = {
        SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
        SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
        SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
        SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
    };
    for (int i = 0; i < 16; i++)
        if (GRID[i] == key) return i;
    return -1;
}

// The game screen is shown: the frame buffer on screen is not one of the
// text console's.
bool gameShown() {
    const video::Framebuffer* fb = video::shown();
    return fb && !console::drawsOn(fb->data);
}

u32 padButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return WPAD_BUTTON_A;
    case SDL_CONTROLLER_BUTTON_B: return WPAD_BUTTON_B;
    case SDL_CONTROLLER_BUTTON_X: return WPAD_BUTTON_1;
    case SDL_CONTROLLER_BUTTON_Y: return WPAD_BUTTON_2;
    case SDL_CONTROLLER_BUTTON_START: return WPAD_BUTTON_PLUS;
    case SDL_CONTROLLER_BUTTON_BACK: return WPAD_BUTTON_MINUS;
    case SDL_CONTROLLER_BUTTON_GUIDE: return WPAD_BUTTON_HOME;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return WPAD_BUTTON_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return WPAD_BUTTON_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return WPAD_BUTTON_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return WPAD_BUTTON_RIGHT;
    default: return 0;
    }
}

// The keypad square the keyboard points at, or -1.
int pointedSquare() {
    if (!gameShown()) return -1;
    if (unseenSquare >= 0) return unseenSquare;
    return heldSquares.empty() ? -1 : heldSquares.back();
}

void updateCurrent() {
    Report r = {keyButtons | mouseButtons | padButtons, mouseX, mouseY};
    int square = pointedSquare();
    if (square >= 0) {
        // The centre of the square of the keypad drawn at (500, 330) in
        // squares of 24.
        r.x = 500 + 24 * (square % 4) + 12;
        r.y = 330 + 24 * (square / 4) + 12;
        if (!heldSquares.empty()) r.buttons |= WPAD_BUTTON_A;
    }
    if (r.buttons != current.buttons || r.x != current.x || r.y != current.y) {
        current = r;
        report();
    }
}

// The left stick moves the pointer, up to 600 frame pixels a second.
void moveByStick() {
    Uint32 now = SDL_GetTicks();
    float dt = (now - lastStickTicks) / 1000.0f;
    lastStickTicks = now;
    if (!controller || dt <= 0 || dt > 0.25f) return;
    if (stickX == 0 && stickY == 0) return;
    mouseX += stickX * 600 * dt;
    mouseY += stickY * 600 * dt;
    if (mouseX < 0) mouseX = 0;
    if (mouseY < 0) mouseY = 0;
    if (mouseX > 639) mouseX = 639;
    if (mouseY > 479) mouseY = 479;
    updateCurrent();
}

float stickValue(Sint16 v) {
    const int deadZone = 8000;
    if (v > -deadZone && v < deadZone) return 0;
    return v / 32767.0f;
}

}  // namespace

namespace wpad {

void windowEvent(const SDL_Event& e) {
    if (host::config().scripted) return;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int square = keypadSquare(e.key.keysym.scancode);
        if (square >= 0) {
            if (e.type == SDL_KEYDOWN && e.key.repeat) return;
            bool pointed = pointedSquare() == square && unseenSquare < 0;
            heldSquares.erase(std::remove(heldSquares.begin(), heldSquares.end(), square), heldSquares.end());
            if (e.type == SDL_KEYDOWN) {
                heldSquares.push_back(square);
                squareSeen = false;
                unseenSquare = -1;
            } else if (pointed && !squareSeen) {
                unseenSquare = square;
            }
            break;
        }
        u32 b = keyButton(e.key.keysym.sym);
        if (!b) return;
        if (e.type == SDL_KEYDOWN) keyButtons |= b; else keyButtons &= ~b;
        break;
    }
    case SDL_MOUSEMOTION:
        window::toFrame(e.motion.x, e.motion.y, &mouseX, &mouseY);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        window::toFrame(e.button.x, e.button.y, &mouseX, &mouseY);
        u32 b = e.button.button == SDL_BUTTON_LEFT ? WPAD_BUTTON_A
              : e.button.button == SDL_BUTTON_RIGHT ? WPAD_BUTTON_B : 0;
        if (e.type == SDL_MOUSEBUTTONDOWN) mouseButtons |= b; else mouseButtons &= ~b;
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (!controller) controller = SDL_GameControllerOpen(e.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (controller && SDL_GameControllerFromInstanceID(e.cdevice.which) == controller) {
            SDL_GameControllerClose(controller);
            controller = nullptr;
            padButtons = 0;
            stickX = stickY = 0;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        u32 b = padButton(e.cbutton.button);
        if (e.type == SDL_CONTROLLERBUTTONDOWN) padButtons |= b; else padButtons &= ~b;
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX)
            stickX = stickValue(e.caxis.value);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY)
            stickY = stickValue(e.caxis.value);
        return;
    default:
        return;
    }
    updateCurrent();
}

void reset() {
    started = false;
    held = down = 0;
    pointer = {0, 0};
    current = {0, 0, 0};
    pending.clear();
    nextLine = 0;
    scanRetrace = -1;
    scanInRetrace = 0;
    keyButtons = mouseButtons = padButtons = 0;
    mouseX = mouseY = 0;
    heldSquares.clear();
    squareSeen = false;
    unseenSquare = -1;
}

}  // namespace wpad

extern "C" {

s32 WPAD_Init(void) {
    started = true;
    return 0;
}

s32 WPAD_SetDataFormat(s32, s32) { return 0; }

s32 WPAD_ScanPads(void) {
    if (host::onScan) host::onScan();
    if (!started) return 0;
    if (host::config().scripted) {
        takeScript();
    } else {
        window::pumpEvents();
        moveByStick();
        updateCurrent();  // the screen shown may have changed
    }
    u32 flips = 0;
    for (const Report& r : pending) flips |= r.buttons ^ held;
    flips |= current.buttons ^ held;
    pending.clear();
    u32 now = held ^ flips;
    down = now & ~held;
    held = now;
    pointer.sx = current.x;
    pointer.sy = current.y;
    if (!host::config().scripted) {
        // This scan saw the keyboard's square; a square let go before it
        // has been seen now, and the pointer goes back to the mouse.
        if (pointedSquare() >= 0 && unseenSquare < 0) squareSeen = true;
        if (unseenSquare >= 0) {
            unseenSquare = -1;
            updateCurrent();
        }
    }
    return 1;
}

u32 WPAD_ButtonsHeld(int chan) { return chan == 0 ? held : 0; }

u32 WPAD_ButtonsDown(int chan) { return chan == 0 ? down : 0; }

void WPAD_IR(int chan, ir_t* ir) {
    if (!ir) return;
    if (chan == 0) {
        *ir = pointer;
    } else {
        ir->sx = ir->sy = 0;
    }
}

}  // extern "C"
