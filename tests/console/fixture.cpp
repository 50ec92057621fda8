/*
 * Boots the console program in the emulator and judges it by reading its captured pictures back as
 * text, lit key squares and a frame counter. The expected text or picture comes from a host run on
 * the same card with the same presses. SetUp loads the font and glyphs that the readers use, boot
 * must precede the captures, and TearDown powers the console off. A wait yields its last picture
 * even on timeout, so its result is tested again afterwards.
 */
#include "fixture.h"

#include <math.h>

const fs::path SUITE = fs::path(POINTCHIP_ROMS_DIR) / "test-suite";
const fs::path PICTURES = fs::path(POINTCHIP_SOURCE_DIR) / "tests" / "system" / "conformance";
const fs::path DEMO = POINTCHIP_DEMO_CARD;

void squareOf(int key, int& x, int& y) {
    // Indexed by key, giving the cell in a grid four wide: key 0 is cell 13, column 1 of row 3, so
    // its corner is (524, 402).
    const int GRID[16] = {13, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 14, 3, 7, 11, 15};
    x = 500 + 24 * (GRID[key] % 4);
    y = 330 + 24 * (GRID[key] / 4);
}

int screenX(double x, bool wide) {
    // On a wide television the 640 columns fill only 80 to 560, so x = 504 lands on 458.
    return wide ? (int)floor(80 + 0.75 * x) : (int)floor(x);
}

std::string keysLit(const Picture& p, bool wide) {
    std::string s;
    for (int key = 0; key < 16; key++) {
        int x, y;
        squareOf(key, x, y);
        long v = p.pixel(screenX(x + 4, wide), y + 4);
        if (v == 0xFF7777) s += "0123456789ABCDEF"[key];
        else if (v != 0x777777) return "?";
    }
    return s;
}

Picture pictureOf(const AppRun& run) {
    Picture p;
    p.width = run.width;
    p.height = run.height;
    p.rgb = run.rgb;
    return p;
}

void Wii::SetUp() {
    std::string why = Emulator::unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    font = consoleFont(POINTCHIP_WII_ELF);
    ASSERT_FALSE(font.empty()) << "no console font in " << POINTCHIP_WII_ELF;
    glyphs = stripGlyphs(POINTCHIP_SOURCE_DIR "/platform/font/font1.png");
    ASSERT_FALSE(glyphs.empty());
}

void Wii::TearDown() {
    EXPECT_EQ(emu.powerOff(), "") << setup;
}

void Wii::boot(const ::Setup& s) {
    // Set before booting, so TearDown can name the set-up even when the boot fails.
    setup = s.describe();
    ASSERT_TRUE(emu.boot(card.root, s)) << emu.error << " (" << setup << ")";
}

std::string Wii::text() {
    return screenText(emu.capture(), font);
}

bool Wii::waitForTextHolding(const std::string& part, double seconds) {
    Picture p = emu.waitFor([&](const Picture& pic) { return screenText(pic, font).find(part) != std::string::npos; },
                            seconds);
    return screenText(p, font).find(part) != std::string::npos;
}

std::string Wii::waitForText(const std::string& want, double seconds) {
    Picture p = emu.waitFor([&](const Picture& pic) { return screenText(pic, font) == want; }, seconds);
    return screenText(p, font);
}

Picture Wii::waitForDisplay(const std::string& want, bool high, double seconds) {
    return emu.waitFor([&](const Picture& p) { return displayShown(p, high) == want; }, seconds);
}

bool Wii::select(const std::string& game) {
    for (int i = 0; i < 90; i++) {
        std::string t = text();
        if (t.find("'" + game + "'") != std::string::npos) return true;
        emu.press(B::Right);
    }
    return false;
}

void Wii::expectTextOfHost(const std::vector<std::string>& done) {
    // The host gets two frames per press plus three: 5 presses run 13 frames.
    AppRun host = runApp({"--card", card.root}, presses(1, done), 2 * (long)done.size() + 3);
    ASSERT_EQ(host.status, 0) << host.err;
    EXPECT_EQ(waitForText(host.text), host.text) << "after " << done.size() << " presses";
}

Picture Wii::keysShown(const std::string& keys) {
    Picture p = emu.waitFor([&](const Picture& pic) {
        return keysLit(pic) == keys && counterShown(pic, glyphs) == "60 FPS" &&
               displayShown(pic, false).find('#') != std::string::npos;
    }, 10);
    EXPECT_EQ(keysLit(p), keys);
    EXPECT_EQ(counterShown(p, glyphs), "60 FPS");
    return p;
}

bool Wii::hostPicture(const Picture& shown, const std::string& cardRoot, const std::string& lines, long frames,
                      Picture& host) {
    // The pointer is read from the console's picture and given to the host, so both draw it in the
    // same place.
    int x = -1, y = -1;
    if (!pointerAt(shown, x, y) && !crosshairAt(shown, x, y)) return false;
    AppRun run = runApp({"--card", cardRoot}, "1 - " + std::to_string(x) + " " + std::to_string(y) + "\n" + lines,
                        frames);
    EXPECT_EQ(run.status, 0) << run.err;
    host = pictureOf(run);
    return run.status == 0;
}

void Wii::expectPictureOfHost(const Picture& shown, const std::string& cardRoot, const std::string& lines,
                              long frames) {
    Picture host;
    ASSERT_TRUE(hostPicture(shown, cardRoot, lines, frames, host)) << "no pointer in sight";
    std::string where;
    EXPECT_EQ(differences(shown, host, where), 0) << where;
}

bool Wii::steadyPointer(int& x, int& y) {
    int lastX = -1, lastY = -1;
    // Needs the same position on two passes, so a pointer still moving is not accepted; gives up
    // after 40 passes, at least 6 seconds.
    for (int i = 0; i < 40; i++) {
        sleepSeconds(0.15);
        if (pointerAt(emu.capture(), x, y) && x == lastX && y == lastY) return true;
        lastX = x;
        lastY = y;
    }
    return false;
}
