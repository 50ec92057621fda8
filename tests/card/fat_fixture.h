// The fixture of the card tool's tests on FAT images: a folder of the
// test's own, images made in it with mkfs.fat, and mtools to read them
// with; skipped where those tools are not here.
#ifndef POINTCHIP_TESTS_FAT_FIXTURE_H
#define POINTCHIP_TESTS_FAT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "command.h"

struct FatImage : ::testing::Test {
    Card dir{"fat"};
    void SetUp() override {
        std::string why;
        if (!fatToolsFound(why)) GTEST_SKIP() << why;
    }
    // A new, small FAT image (kilobytes).
    std::string image(const std::string& name, int kilobytes = 8192) {
        std::string path = dir.path(name), out, err;
        EXPECT_EQ(card::runCommand({card::findProgram("mkfs.fat"), "-C", path, std::to_string(kilobytes)}, out, err), 0)
            << err;
        return path;
    }
    // Runs an mtools command on an image, expecting it to succeed.
    static void mtools(const std::vector<std::string>& argv) {
        std::string out, err;
        EXPECT_EQ(card::runCommand(argv, out, err), 0) << argv[0] << ": " << err;
    }
    // A folder's names with their bytes, in the image's order.
    static std::vector<std::pair<std::string, std::string>> held(const std::string& img, const std::string& folder) {
        std::vector<std::pair<std::string, std::string>> all;
        for (const std::string& name : imageFolder(img, folder))
            all.push_back({name, name.back() == '/' ? "" : imageFile(img, folder + "/" + name)});
        return all;
    }
};

#endif
