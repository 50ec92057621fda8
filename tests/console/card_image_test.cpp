// A raw FAT image as the SD card, as a card made on a computer is: its games
// are listed in the order they were written, and names holding the text
// console's control characters (an escape sequence, DEL) are shown with '?'
// in their place, so that they cannot act on the console.
#include <algorithm>

#include "card_image.h"
#include "fixture.h"

namespace {

// Puts `to` in place of the character `from` that follows `before` in the
// long names of a FAT image (UTF-16, little-endian). False when not found.
bool patchLongName(const std::string& image, const std::string& before, char from, char to) {
    std::vector<unsigned char> bytes = readFile(image);
    std::vector<unsigned char> wanted;
    for (char c : before + from) {
        wanted.push_back((unsigned char)c);
        wanted.push_back(0);
    }
    auto at = std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end());
    if (at == bytes.end()) return false;
    *(at + 2 * before.size()) = (unsigned char)to;
    writeFile(image, std::string(bytes.begin(), bytes.end()));
    return true;
}

TEST_F(Wii, RawCardImageListsItsGamesInOrderWithControlCharactersShownAsQuestionMarks) {
    Card made("console-image");
    const std::string image = made.path("sd.raw");
    std::string error;
    if (!makeFatImage(image, {{"CHIP8/zebra", DIGIT}, {"CHIP8/aE[2Jb.ch8", DIGIT}, {"CHIP8/cDd.ch8", DIGIT},
                              {"CHIP8/alpha", DIGIT}},
                      64, error))
        GTEST_SKIP() << error;
    ASSERT_TRUE(patchLongName(image, "a", 'E', 0x1B));
    ASSERT_TRUE(patchLongName(image, "c", 'D', 0x7F));
    ::Setup s = NTSC_480I;
    s.sdImage = image;
    boot(s);
    for (const char* name : {"zebra", "a?[2Jb.ch8", "c?d.ch8", "alpha"}) {
        std::string want = menuText(0, std::string("CHIP8/") + name, 1);
        EXPECT_EQ(waitForText(want), want);
        emu.press(B::Right);
    }
    EXPECT_EQ(waitForText(menuText(0, "CHIP8/zebra", 1)), menuText(0, "CHIP8/zebra", 1));
}

}  // namespace
