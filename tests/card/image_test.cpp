// The card tool end to end on real FAT file systems: images made with
// mkfs.fat and written through mtools, whose folders must hold their
// entries in the promised order; a full and a read-only image; runs
// stopped after each change, where the image's two renames leave a moment
// with no game folder; and a FAT image mounted, where the machine allows.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "command.h"
#include "fat_fixture.h"
#include "run_tool.h"
#include "small_disk.h"

namespace {

namespace fs = std::filesystem;

const std::vector<unsigned char> JUMP = {0x12, 0x00};

TEST_F(FatImage, FoldersHoldTheirEntriesInNameOrder) {
    dir.add("in/zebra.ch8", {1});
    dir.add("in/Mango.ch8", {2});
    dir.add("in/alpha.ch8", {3});
    dir.add("in/a very long name of a program indeed.ch8", {4});
    dir.add("in/a very long name of a program, too.ch8", {8});  // shortened alike: made unique
    dir.add("in/rocket.sc8", {5});
    dir.add("more/beta.ch8", {6});
    std::string img = dir.path("sd.raw");  // made by the tool: 64 MiB, FAT32
    std::string error;
    ASSERT_TRUE(makeCardImage(img, {dir.path("in")}, error)) << error;
    EXPECT_EQ(fs::file_size(img), 64u << 20);
    EXPECT_EQ(imageFolder(img, "CHIP8"), (std::vector<std::string>{"Mango.ch8", "a very long name of a pr~.ch8",
                                                                   "a very long name of a p~2.ch8", "alpha.ch8",
                                                                   "zebra.ch8"}));
    EXPECT_EQ(imageFile(img, "CHIP8/a very long name of a p~2.ch8"), "\x08");
    EXPECT_EQ(imageFolder(img, "SCHIP"), std::vector<std::string>{"rocket.sc8"});
    EXPECT_EQ(imageFile(img, "CHIP8/zebra.ch8"), "\x01");

    // An entry added later goes in its place, and nothing is lost.
    ASSERT_TRUE(makeCardImage(img, {dir.path("more")}, error)) << error;
    EXPECT_EQ(held(img, "CHIP8"), (std::vector<std::pair<std::string, std::string>>{
                                      {"Mango.ch8", "\x02"},
                                      {"a very long name of a pr~.ch8", "\x04"},
                                      {"a very long name of a p~2.ch8", "\x08"},
                                      {"alpha.ch8", "\x03"},
                                      {"beta.ch8", "\x06"},
                                      {"zebra.ch8", "\x01"}}));
    EXPECT_EQ(imageFolder(img, ""), (std::vector<std::string>{"CHIP8/", "SCHIP/"}));

    // The check tells the same, in the image's order.
    ProgramRun check = runTool({"--check", "--image", img});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out,
              "CHIP8/, in the order the console lists it:\n"
              "     1  \"Mango.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     2  \"a very long name of a pr~.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     3  \"a very long name of a p~2.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     4  \"alpha.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     5  \"beta.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     6  \"zebra.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "SCHIP/, in the order the console lists it:\n"
              "     1  \"rocket.sc8\"\n"
              "        unknown: not a program of the CHIP-8 database\n");
}

TEST_F(FatImage, ACopiedCardIsPutInOrderAndCheckedInItsOwnOrder) {
    std::string img = image("copied.raw");
    std::string out, err;
    // Copied by hand in this order, as a file manager would.
    ASSERT_EQ(card::runCommand({"mmd", "-i", img, "::/CHIP8"}, out, err), 0) << err;
    for (const char* name : {"zebra.ch8", "._zebra.ch8", "alpha.ch8", "mango.ch8"}) {
        dir.add(name, JUMP);
        ASSERT_EQ(card::runCommand({"mcopy", "-i", img, dir.path(name), std::string("::/CHIP8/") + name}, out, err), 0) << err;
    }
    dir.add("slot1", {9});
    ASSERT_EQ(card::runCommand({"mmd", "-i", img, "::/CHIP8/Saves"}, out, err), 0) << err;
    ASSERT_EQ(card::runCommand({"mcopy", "-i", img, dir.path("slot1"), "::/CHIP8/Saves/slot1"}, out, err), 0) << err;
    ProgramRun check = runTool({"--check", "--image", img});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out,
              "CHIP8/, in the order the console lists it:\n"
              "     1  \"zebra.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     2  \"._zebra.ch8\": a hidden file of another system: listed as a game, but it is none\n"
              "     3  \"alpha.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     4  \"mango.ch8\"\n"
              "        unknown: not a program of the CHIP-8 database\n"
              "     5  \"Saves\": a folder: listed, but it cannot be played\n"
              "SCHIP/: not on the card; the console lists no SUPER-CHIP games from it\n");
    ProgramRun sorted = runTool({"--image", img});
    EXPECT_EQ(sorted.status, 0) << sorted.err;
    EXPECT_NE(sorted.out.find("CHIP8/: puts CHIP8/ in order"), std::string::npos) << sorted.out;
    EXPECT_EQ(imageFolder(img, "CHIP8"),
              (std::vector<std::string>{"alpha.ch8", "mango.ch8", "zebra.ch8", "._zebra.ch8", "Saves/"}));
    EXPECT_EQ(imageFile(img, "CHIP8/Saves/slot1"), "\x09");
    ProgramRun again = runTool({"--image", img});
    EXPECT_NE(again.out.find("CHIP8/: nothing to change"), std::string::npos) << again.out;
    ProgramRun tidy = runTool({"--tidy", "--image", img});
    EXPECT_EQ(tidy.status, 0) << tidy.err;
    EXPECT_NE(tidy.out.find("removes \"CHIP8/._zebra.ch8\", a hidden file of another system"), std::string::npos);
    EXPECT_EQ(imageFolder(img, "CHIP8"), (std::vector<std::string>{"alpha.ch8", "mango.ch8", "zebra.ch8", "Saves/"}));
}

TEST_F(FatImage, AFullOrReadOnlyImageKeepsItsFolders) {
    std::string img = image("tiny.raw", 200);  // FAT12, 186 KiB free
    dir.add("in/pong.ch8", JUMP);
    std::string error;
    ASSERT_TRUE(makeCardImage(img, {dir.path("in/pong.ch8")}, error)) << error;
    // Filled to 6 KiB under full: CHIP8/ written anew beside itself would
    // need 4 KiB for the pong and 4 for the big one (clusters of 2 KiB).
    std::string out, err;
    ASSERT_EQ(card::runCommand({"mdir", "-i", img, "::/"}, out, err), 0);
    long long free = 0;
    for (char c : out.substr(0, out.find(" bytes free")).substr(out.rfind('\n', out.find(" bytes free")) + 1))
        if (c >= '0' && c <= '9') free = free * 10 + (c - '0');
    ASSERT_GT(free, 20000);
    dir.add("filler", std::vector<unsigned char>(free - 6 * 1024, 0));
    ASSERT_EQ(card::runCommand({"mcopy", "-i", img, dir.path("filler"), "::/filler"}, out, err), 0) << err;
    dir.add("in/big.ch8", std::vector<unsigned char>(3584, 1));
    auto before = held(img, "CHIP8");

    ProgramRun full = runTool({"--image", img, dir.path("in/big.ch8")});
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("the card is full"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("Nothing was changed"), std::string::npos) << full.err;
    EXPECT_EQ(held(img, "CHIP8"), before);
    EXPECT_EQ(imageFolder(img, ""), (std::vector<std::string>{"CHIP8/", "filler"}));

    ASSERT_EQ(card::runCommand({"mdel", "-i", img, "::/filler"}, out, err), 0) << err;
    ASSERT_EQ(chmod(img.c_str(), 0444), 0);
    ProgramRun readOnly = runTool({"--image", img, dir.path("in/big.ch8")}, {}, true);
    EXPECT_EQ(readOnly.status, 2);
    EXPECT_NE(readOnly.err.find("cannot make the folder"), std::string::npos) << readOnly.err;
    EXPECT_NE(readOnly.err.find("CHIP8/ is as it was"), std::string::npos) << readOnly.err;
    chmod(img.c_str(), 0644);
    EXPECT_EQ(held(img, "CHIP8"), before);
}

// A full disk under the image, a small file system of the test's own: the
// image is a sparse file, and every part of it a run writes that is not
// stored yet takes room there. A run without the room for all it may write
// changes nothing, byte for byte, and says how much it needs; given just
// that much, it writes the card whole within it. FAT32 as the tool makes
// it, FAT16 and FAT12 as mkfs.fat does.
TEST_F(FatImage, AFullDiskUnderTheImageChangesNothing) {
    std::string why;
    SmallDisk disk(dir.path("disk"), 8 << 20, why);
    if (!disk.mounted) GTEST_SKIP() << why;
    for (const char* name : {"pong.ch8", "beta.ch8", "gamma.ch8", "delta.ch8"})
        dir.add(std::string("in/") + name, std::vector<unsigned char>(3000, (unsigned char)name[0]));
    dir.add("old/alpha.ch8", JUMP);
    dir.add("old/Saves/slot1", {9});
    struct Case {
        const char* what;
        std::vector<std::string> mkfs;  // none: made by the tool
    } cases[] = {
        {"FAT32", {}},
        {"FAT16", {"-F", "16", "-C", "32768"}},
        {"FAT12", {"-F", "12", "-C", "4096"}},
    };
    for (const Case& c : cases) {
        std::string img = disk.folder + "/" + c.what + ".raw", out, err;
        if (!c.mkfs.empty()) {
            std::vector<std::string> argv = {card::findProgram("mkfs.fat")};
            argv.insert(argv.end(), c.mkfs.begin(), c.mkfs.end());
            argv.insert(argv.end() - 1, img);
            ASSERT_EQ(card::runCommand(argv, out, err), 0) << err;
        }
        std::string error;
        ASSERT_TRUE(makeCardImage(img, {dir.path("old/alpha.ch8")}, error)) << c.what << ": " << error;
        mtools({"mmd", "-i", img, "::/CHIP8/Saves"});
        mtools({"mcopy", "-i", img, dir.path("old/Saves/slot1"), "::/CHIP8/Saves/slot1"});
        std::vector<std::string> run = {"--image", img, dir.path("in")};

        ASSERT_TRUE(disk.leave(0)) << c.what;
        std::vector<unsigned char> before = readFile(img);
        ProgramRun full = runTool(run);
        EXPECT_EQ(full.status, 2) << c.what << "\n" << full.out;
        EXPECT_NE(full.err.find("the disk that holds \"" + img + "\" is full"), std::string::npos) << full.err;
        EXPECT_NE(full.err.find("and the disk has 0 bytes free"), std::string::npos) << full.err;
        EXPECT_NE(full.err.find("Nothing was changed"), std::string::npos) << full.err;
        EXPECT_TRUE(readFile(img) == before) << c.what << ": the image changed";
        std::string report;
        EXPECT_TRUE(fsckClean(img, report)) << c.what << ": " << report;

        // Just the room it said: every block it writes was made sure of.
        size_t at = full.err.find("may write ");
        ASSERT_NE(at, std::string::npos) << full.err;
        long long needed = std::stoll(full.err.substr(at + 10));
        ASSERT_TRUE(disk.leave(needed)) << c.what;
        ProgramRun done = runTool(run);
        EXPECT_EQ(done.status, 0) << c.what << "\n" << done.err;
        EXPECT_EQ(imageFolder(img, "CHIP8"), (std::vector<std::string>{"alpha.ch8", "beta.ch8", "delta.ch8", "gamma.ch8",
                                                                       "pong.ch8", "Saves/"}))
            << c.what;
        EXPECT_EQ(imageFile(img, "CHIP8/Saves/slot1"), "\x09") << c.what;
        EXPECT_TRUE(fsckClean(img, report)) << c.what << ": " << report;
        std::filesystem::remove(img);
    }
}

// Stopped after each change, a run leaves CHIP8/ as it was or as it is to
// be; between the image's two renames there is none, both folders beside
// it whole, and the check says so. The next run ends with the new folder.
TEST_F(FatImage, AnInterruptedRunOnTwoRenames) {
    dir.add("in/new.ch8", JUMP);
    dir.add("in/beta.ch8", {7});
    std::string base = image("base.raw");
    std::string out, err;
    ASSERT_EQ(card::runCommand({"mmd", "-i", base, "::/CHIP8"}, out, err), 0) << err;
    for (const char* name : {"zebra.ch8", "alpha.ch8"}) {
        dir.add(name, {1});
        ASSERT_EQ(card::runCommand({"mcopy", "-i", base, dir.path(name), std::string("::/CHIP8/") + name}, out, err), 0);
    }
    auto old = held(base, "CHIP8");
    std::string whole = dir.path("whole.raw");
    fs::copy_file(base, whole);
    ASSERT_EQ(runTool({"--image", whole, dir.path("in")}).status, 0);
    auto wanted = held(whole, "CHIP8");
    ASSERT_EQ(wanted.size(), 4u);

    int stops = 0, halfway = 0;
    for (int n = 1; n < 40; n++) {
        std::string img = dir.path("stopped" + std::to_string(n) + ".raw");
        fs::copy_file(base, img);
        // Killed, it leaves nothing in the temporary folder: it puts nothing there.
        Card tmp("tmp");
        ProgramRun run = runTool({"--image", img, dir.path("in")},
                              {"POINTCHIP_CARD_STOP_AFTER=" + std::to_string(n), "TMPDIR=" + tmp.root});
        EXPECT_TRUE(fs::is_empty(tmp.root)) << n;
        if (run.status == 0) break;
        stops++;
        ASSERT_EQ(run.status, 128 + 9) << n << ": " << run.err;
        std::vector<std::string> root = imageFolder(img, "");
        auto chip8 = held(img, "CHIP8");
        if (std::find(root.begin(), root.end(), "CHIP8/") != root.end()) {
            EXPECT_TRUE(chip8 == old || chip8 == wanted) << "stopped after change " << n;
        } else {
            halfway++;
            EXPECT_EQ(held(img, "CHIP8.pointchip-old"), old);
            EXPECT_EQ(held(img, "CHIP8.pointchip-new"), wanted);
            ProgramRun check = runTool({"--check", "--image", img});
            EXPECT_NE(check.out.find("a run was cut off between its two renames"), std::string::npos) << check.out;
        }
        ProgramRun next = runTool({"--image", img, dir.path("in")});
        EXPECT_EQ(next.status, 0) << n << ": " << next.err;
        EXPECT_EQ(held(img, "CHIP8"), wanted) << "after change " << n << " and the next run";
        EXPECT_EQ(imageFolder(img, ""), std::vector<std::string>{"CHIP8/"});
        fs::remove(img);
    }
    // The folder, four entries, two renames and the removal of the old.
    EXPECT_EQ(stops, 8);
    EXPECT_EQ(halfway, 1);
}

// An image the tool cannot trust is refused, saying why, and left as it was:
// one cut short (the first MiB of 8), one of no FAT at all, a disk's
// image with a partition table, exFAT, FAT32 the console would not read; a
// file system marked dirty is written, with a warning.
TEST_F(FatImage, ACutShortOrForeignImageIsRefusedAsItIs) {
    std::string whole = image("whole.raw", 8192), error;
    dir.add("in/pong.ch8", JUMP);
    ASSERT_TRUE(makeCardImage(whole, {dir.path("in/pong.ch8")}, error)) << error;
    std::vector<unsigned char> bytes = readFile(whole);
    auto write = [&](const std::string& name, std::vector<unsigned char> content) {
        dir.add(name, content);
        return dir.path(name);
    };
    std::vector<unsigned char> mbr(2 << 20, 0);
    mbr[446 + 4] = 0x0C, mbr[446 + 8 + 1] = 0x08, mbr[446 + 12 + 2] = 0x10;  // FAT32 LBA at 2048, 4096 sectors
    mbr[510] = 0x55, mbr[511] = 0xAA;
    // An exFAT boot sector: its name, the rest of what FAT's holds zeros.
    std::vector<unsigned char> exfat(1 << 20, 0);
    memcpy(&exfat[0], "\xEB\x76\x90" "EXFAT   ", 11);
    exfat[510] = 0x55, exfat[511] = 0xAA;
    // FAT32 of few clusters, which mkfs.fat makes with a warning only: the
    // console's FAT driver tells the kind of FAT by the count of clusters,
    // and would take it for FAT16.
    std::string few = dir.path("few.raw"), out, err;
    std::filesystem::resize_file(write("few.raw", {}), 40 << 20);
    ASSERT_EQ(card::runCommand({card::findProgram("mkfs.fat"), "-F", "32", "-s", "8", few}, out, err), 0) << err;
    struct Case {
        std::string image, says;
    } cases[] = {
        {write("cut.raw", std::vector<unsigned char>(bytes.begin(), bytes.begin() + (1 << 20))),
         "it is cut short: its file system is 8388608 bytes long, and the file holds 1048576"},
        {write("zeros.raw", std::vector<unsigned char>(1 << 20, 0)), "It is not a FAT image"},
        {write("text.raw", std::vector<unsigned char>(600, 'x')), "It is not a FAT image"},
        {write("disk.raw", mbr), "it holds a partition table"},
        {write("exfat.raw", exfat), "it holds an exFAT file system, which the console does not read: it reads FAT16 and "
                                    "FAT32 (FAT32 on cards over 2 GB). Format the card FAT32"},
        {few, "it is formatted FAT32 with 10216 clusters, too few for FAT32 (65525 at least): the console's FAT driver "
              "tells FAT12, FAT16 and FAT32 apart by the count of clusters alone, takes it for FAT16, and cannot read it"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> before = readFile(c.image);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--check", "--image", c.image},
                                                     std::vector<std::string>{"--image", c.image, dir.path("in")}}) {
            ProgramRun run = runTool(args);
            EXPECT_EQ(run.status, 2) << c.image << "\n" << run.out;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
        }
        EXPECT_EQ(readFile(c.image), before) << c.image;
    }

    // The flag a FAT driver sets while the file system is mounted.
    std::string dirty = write("dirty.raw", bytes);
    std::vector<unsigned char> flagged = readFile(dirty);
    flagged[0x25] |= 1;  // FAT16's place of the flag
    dir.add("dirty.raw", flagged);
    dir.add("in2/tetris.ch8", {0x12, 0x02});
    ProgramRun run = runTool({"--image", dirty, dir.path("in2")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: the FAT file system of \"" + dirty + "\" is marked as not cleanly unmounted"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(imageFolder(dirty, "CHIP8"), (std::vector<std::string>{"pong.ch8", "tetris.ch8"}));
}

// A boot sector giving more clusters than any FAT can have (2^32 sectors,
// a cluster each, on a sparse file as long) is refused at once, before its
// FAT of 16 GiB is read, and the file is left as it was.
TEST_F(FatImage, MoreClustersThanAnyFatHasAreRefusedAtOnce) {
    std::vector<unsigned char> boot(512, 0);
    auto put = [&](size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; i++) boot[at + i] = (unsigned char)(value >> 8 * i);
    };
    put(0, 0x9058EB, 3);
    put(11, 512, 2), put(13, 1, 1), put(14, 32, 2), put(16, 2, 1), put(21, 0xF8, 1);
    put(32, 0xFFFFFFFF, 4), put(36, 1 << 25, 4), put(44, 2, 4), put(48, 1, 2);
    memcpy(&boot[82], "FAT32   ", 8);
    put(510, 0xAA55, 2);
    dir.add("huge.raw", boot);
    std::string img = dir.path("huge.raw");
    std::error_code ec;
    std::filesystem::resize_file(img, 0xFFFFFFFFULL * 512, ec);
    if (ec) GTEST_SKIP() << "this file system holds no sparse file of 2 TiB: " << ec.message();
    dir.add("in/pong.ch8", JUMP);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--check", "--image", img}, std::vector<std::string>{"--image", img, dir.path("in")}}) {
        ProgramRun run = runTool(args);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.err.find("its boot sector gives it 4227858399 clusters, more than any FAT can have (268435445)"),
                  std::string::npos)
            << run.err;
    }
    std::vector<unsigned char> first(512);
    std::ifstream(img, std::ios::binary).read((char*)first.data(), 512);
    EXPECT_EQ(first, boot);
    EXPECT_EQ(std::filesystem::file_size(img), 0xFFFFFFFFULL * 512);
}

// Read-only, hidden, system and archive, on files and on a folder inside,
// are kept when the folder is written anew.
TEST_F(FatImage, FatAttributesAreKept) {
    std::string img = image("attributes.raw");
    dir.add("f", JUMP);
    mtools({"mmd", "-i", img, "::/CHIP8", "::/CHIP8/Saves"});
    for (const char* name : {"ro.ch8", "hidden.ch8", "system.ch8", "plain.ch8", "Saves/slot1"})
        mtools({"mcopy", "-i", img, dir.path("f"), std::string("::/CHIP8/") + name});
    mtools({"mattrib", "-i", img, "+r", "::/CHIP8/ro.ch8"});
    mtools({"mattrib", "-i", img, "+h", "::/CHIP8/hidden.ch8"});
    mtools({"mattrib", "-i", img, "+s", "-a", "::/CHIP8/system.ch8"});
    mtools({"mattrib", "-i", img, "+h", "::/CHIP8/Saves"});
    mtools({"mattrib", "-i", img, "+r", "::/CHIP8/Saves/slot1"});
    std::map<std::string, std::string> attributes;
    for (const char* path : {"CHIP8/ro.ch8", "CHIP8/hidden.ch8", "CHIP8/system.ch8", "CHIP8/plain.ch8", "CHIP8/Saves",
                             "CHIP8/Saves/slot1"})
        attributes[path] = imageAttributes(img, path);
    EXPECT_EQ(attributes["CHIP8/ro.ch8"], "RA");
    EXPECT_EQ(attributes["CHIP8/system.ch8"], "S");
    std::map<std::string, std::string> before = imageSnapshot(img);

    dir.add("in/new.ch8", {0x12, 0x04});
    ProgramRun run = runTool({"--image", img, dir.path("in")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& [path, set] : attributes) EXPECT_EQ(imageAttributes(img, path), set) << path;
    std::map<std::string, std::string> after = imageSnapshot(img);
    after.erase("CHIP8/new.ch8");
    EXPECT_EQ(after, before);
}

// mtools reads "@@" in an image's path as an offset into it: the image is
// given to it so that it takes nothing of the path for its own.
TEST_F(FatImage, AnImagePathIsTakenWhole) {
    dir.add("in/pong.ch8", JUMP);
    dir.folder("images");
    std::string img = dir.path("images/card@@1024.raw"), plain = dir.path("plain.raw");
    ProgramRun made = runTool({"--image", img, dir.path("in")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(snapshot(dir.path("images")).size(), 1u);  // nothing beside it
    fs::copy_file(img, plain);
    EXPECT_EQ(imageFolder(plain, "CHIP8"), std::vector<std::string>{"pong.ch8"});

    dir.add("in2/tetris.ch8", JUMP);
    ProgramRun again = runTool({"--image", img, dir.path("in2")});
    EXPECT_EQ(again.status, 0) << again.err;
    ProgramRun check = runTool({"--check", "--image", img});
    EXPECT_NE(check.out.find("1  \"pong.ch8\"\n        unknown: not a program of the CHIP-8 database\n"
                             "     2  \"tetris.ch8\""),
              std::string::npos)
        << check.out << check.err;
    EXPECT_EQ(snapshot(dir.path("images")).size(), 1u);
}

TEST_F(FatImage, OnAMountedFatFileSystem) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a FAT image needs root";
    std::string img = image("mounted.raw"), mnt = dir.path("mnt"), out, err;
    fs::create_directories(mnt);
    if (card::runCommand({"mount", "-o", "loop", img, mnt}, out, err) != 0)
        GTEST_SKIP() << "cannot mount a FAT image here: " << err.substr(0, err.find('\n'));
    dir.add("in/zebra.ch8", {1});
    dir.add("in/alpha.ch8", {2});
    dir.add("in/Mango.ch8", {3});
    ProgramRun run = runTool({mnt, dir.path("in")});
    ProgramRun check = runTool({"--check", mnt});
    card::runCommand({"umount", mnt}, out, err);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(imageFolder(img, "CHIP8"), (std::vector<std::string>{"Mango.ch8", "alpha.ch8", "zebra.ch8"}));
    // On a FAT mount the check's order, the folder's own, is the same.
    const std::string unknown = "        unknown: not a program of the CHIP-8 database\n";
    EXPECT_NE(check.out.find("1  \"Mango.ch8\"\n" + unknown + "     2  \"alpha.ch8\"\n" + unknown + "     3  \"zebra.ch8\"\n"),
              std::string::npos)
        << check.out;
}

// Through the kernel's FAT calls on a mount, as on an image, the FAT
// attributes are kept.
TEST_F(FatImage, OnAMountedFatFileSystemTheAttributesAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a FAT image needs root";
    std::string img = image("attributes.raw"), mnt = dir.path("mnt"), out, err;
    dir.add("f", JUMP);
    mtools({"mmd", "-i", img, "::/CHIP8", "::/CHIP8/Saves"});
    for (const char* name : {"ro.ch8", "hidden.ch8", "Saves/slot1"})
        mtools({"mcopy", "-i", img, dir.path("f"), std::string("::/CHIP8/") + name});
    mtools({"mattrib", "-i", img, "+r", "::/CHIP8/ro.ch8"});
    mtools({"mattrib", "-i", img, "+h", "::/CHIP8/hidden.ch8"});
    mtools({"mattrib", "-i", img, "+h", "::/CHIP8/Saves"});
    fs::create_directories(mnt);
    if (card::runCommand({"mount", "-o", "loop", img, mnt}, out, err) != 0)
        GTEST_SKIP() << "cannot mount a FAT image here: " << err.substr(0, err.find('\n'));
    dir.add("in/new.ch8", {0x12, 0x02});
    ProgramRun run = runTool({mnt, dir.path("in")});
    card::runCommand({"umount", mnt}, out, err);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(imageAttributes(img, "CHIP8/ro.ch8"), "RA");
    EXPECT_EQ(imageAttributes(img, "CHIP8/hidden.ch8"), "HA");
    EXPECT_EQ(imageAttributes(img, "CHIP8/Saves"), "H");
    EXPECT_EQ(imageFile(img, "CHIP8/new.ch8"), std::string("\x12\x02", 2));
}

}  // namespace
