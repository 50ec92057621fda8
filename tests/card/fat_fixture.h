// The fixture of the card tool's tests on FAT images: a folder of the
// test's own, images made in it with mkfs.fat, and mtools to read them
// with; skipped where those tools are not here. And a card of either kind,
// a folder or an image, for the tests that run the tool on both.
#ifndef POINTCHIP_TESTS_FAT_FIXTURE_H
#define POINTCHIP_TESTS_FAT_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "command.h"
#include "run_tool.h"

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

// A card of either kind, made, changed and read as a test needs.
struct TestCard {
    bool image;
    Card dir{"testcard"};
    std::string img = dir.path("card.raw");
    explicit TestCard(bool image, bool made = true) : image(image) {
        if (image && made) FatImage::mtools({card::findProgram("mkfs.fat"), "-C", img, "8192"});
        if (!image) dir.folder("card");
    }
    std::string root() const { return image ? img : dir.path("card"); }
    std::vector<std::string> args(std::vector<std::string> more = {}) const {
        std::vector<std::string> a = image ? std::vector<std::string>{"--image", img} : std::vector<std::string>{root()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    void folder(const std::string& path) {
        if (image)
            FatImage::mtools({"mmd", "-i", img, "::/" + path});
        else
            dir.folder("card/" + path);
    }
    // Writes a file, over one of its name where `over` is set.
    void add(const std::string& path, const std::vector<unsigned char>& bytes, bool over = false) {
        if (!image) return dir.add("card/" + path, bytes);
        dir.add("source", bytes);
        std::vector<std::string> argv = {"mcopy", "-i", img, dir.path("source"), "::/" + path};
        if (over) argv.insert(argv.begin() + 1, "-o");
        FatImage::mtools(argv);
    }
    void remove(const std::string& path) {
        if (image)
            FatImage::mtools({"mdel", "-i", img, "::/" + path});
        else
            std::filesystem::remove(dir.path("card/" + path));
    }
    std::map<std::string, std::string> entries() const { return image ? imageSnapshot(img) : snapshot(root()); }
    // What a run must leave at the root: nothing of its own.
    void expectNoLeftover() const {
        for (const auto& [path, what] : entries())
            EXPECT_EQ(path.find(".pointchip-"), std::string::npos) << path;
        if (image) {
            std::string report;
            EXPECT_TRUE(fsckClean(img, report)) << report;
        }
    }
};

#endif
