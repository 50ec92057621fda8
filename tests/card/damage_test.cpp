// The card tool on damaged FAT images, end to end: images made with
// mkfs.fat and the tool, then damaged where a run relies on them (a chain
// in a loop, two entries on one cluster, a chain crossing another, FAT
// entry 0, the FAT's copies disagreeing, the FSInfo sector), as a write cut
// off or a faulty driver leaves them. The check says what is damaged and
// how to repair it (status 1); a run refuses it, changing nothing (status
// 2); and once fsck.fat -a has repaired it, a run writes it.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "command.h"
#include "fat_fixture.h"
#include "fat_reader.h"
#include "run_tool.h"

namespace {

// An image's bytes, to damage where the tool's own reader finds its parts.
struct Bytes {
    explicit Bytes(const std::string& path)
        : path(path), bytes(readFile(path)), fat([this](uint64_t offset, unsigned char* buffer, size_t size) {
              if (offset + size > bytes.size()) return false;
              memcpy(buffer, bytes.data() + offset, size);
              return true;
          }) {
        std::string why;
        EXPECT_TRUE(fat.open(bytes.size(), why)) << why;
    }
    Bytes(const Bytes&) = delete;
    const card::FatVolume& v() const { return fat.volume(); }
    void put(uint64_t at, uint64_t value, unsigned width) {
        for (unsigned i = 0; i < width; i++) bytes[at + i] = (unsigned char)(value >> 8 * i);
    }
    // A FAT entry, in each copy of the FAT or in the second alone.
    void entry(uint32_t cluster, uint32_t value, bool second = false) {
        for (unsigned copy = second ? 1 : 0; copy < (second ? 2 : v().fats); copy++)
            put(v().entryOffset(cluster, copy), value, v().entryBytes());
    }
    uint32_t next(uint32_t cluster) {
        uint32_t value = 0;
        std::string why;
        EXPECT_TRUE(fat.entry(cluster, value, why)) << why;
        return value;
    }
    uint32_t cluster(const std::string& entry) {
        card::FatEntry e;
        std::string why;
        EXPECT_TRUE(fat.find(entry, e, why)) << why;
        return e.cluster;
    }
    // Where the short entry of `name11` ("SCHIP      ") is, in the folder
    // at `folder` ("" the root), in its first cluster.
    uint64_t at(const std::string& folder, const char* name11) {
        uint64_t from = v().bits == 32 || !folder.empty()
                            ? v().clusterOffset(folder.empty() ? v().rootCluster : cluster(folder))
                            : v().fatStart(v().fats) * v().sectorBytes;
        for (uint64_t e = from; e < from + v().clusterBytes(); e += 32)
            if (memcmp(&bytes[e], name11, 11) == 0) return e;
        ADD_FAILURE() << name11 << " not in " << folder;
        return 0;
    }
    uint32_t firstFree() {
        for (uint32_t c = 2;; c++)
            if (next(c) == 0) return c;
    }
    void save() { std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size()); }
    std::string path;
    std::vector<unsigned char> bytes;
    card::FatReader fat;
};

TEST_F(FatImage, ADamagedImageIsReportedAndLeftAsItIs) {
    dir.add("in/CHIP8/big.ch8", std::vector<unsigned char>(3000, 7));
    dir.add("in/CHIP8/Saves/slot1", {9});
    dir.add("in/SCHIP/rocket.sc8", {0x00, 0xFF});
    dir.add("notes.txt", {'n'});
    dir.add("new/pong.ch8", {0x12, 0x00});
    // FAT16 as mkfs.fat makes it (clusters of 2 KiB), FAT32 as the tool does
    // (of 512 bytes), both holding the same.
    std::string fat16 = dir.path("base16.raw"), fat32 = dir.path("base32.raw"), out, err, error;
    ASSERT_EQ(card::runCommand({card::findProgram("mkfs.fat"), "-F", "16", "-C", fat16, "20480"}, out, err), 0) << err;
    for (const std::string& img : {fat16, fat32}) {
        ASSERT_TRUE(makeCardImage(img, {dir.path("in/CHIP8/big.ch8"), dir.path("in/SCHIP/rocket.sc8")}, error)) << error;
        mtools({"mmd", "-i", img, "::/CHIP8/Saves"});
        mtools({"mcopy", "-i", img, dir.path("in/CHIP8/Saves/slot1"), "::/CHIP8/Saves/slot1"});
        mtools({"mcopy", "-i", img, dir.path("notes.txt"), "::/notes.txt"});
    }

    struct Case {
        const char* what;
        bool fat32;
        std::function<void(Bytes&)> damage;
        std::string says;
    } cases[] = {
        {"a chain in a loop", false, [](Bytes& b) { b.entry(b.next(b.cluster("CHIP8/big.ch8")), b.cluster("CHIP8/big.ch8")); },
         "the chain of \"CHIP8/big.ch8\" goes round in a loop"},
        {"two folders on one cluster", false, [](Bytes& b) { b.put(b.at("", "SCHIP      ") + 26, b.cluster("CHIP8"), 2); },
         "\"SCHIP\" and \"CHIP8\" share cluster"},
        {"a file of the root on a program's cluster", true,
         [](Bytes& b) {
             uint32_t c = b.cluster("SCHIP/rocket.sc8");
             uint64_t e = b.at("", "NOTES   TXT");
             b.put(e + 26, c & 0xFFFF, 2), b.put(e + 20, c >> 16, 2);
         },
         "\"notes.txt\" and \"SCHIP/rocket.sc8\" share cluster"},
        {"another chain leading into a program's", true,
         [](Bytes& b) { b.entry(b.firstFree(), b.next(b.cluster("CHIP8/big.ch8"))); },
         "another chain crosses that of \"CHIP8/big.ch8\""},
        {"a chain cut short", false, [](Bytes& b) { b.entry(b.cluster("CHIP8/big.ch8"), 0xFFFF); },
         "the chain of \"CHIP8/big.ch8\" holds 1 cluster, and its size (3000 bytes) needs 2 clusters"},
        {"a free cluster in a chain", true,
         [](Bytes& b) { b.entry(b.cluster("CHIP8/big.ch8"), 0); },
         "cluster " + std::to_string(Bytes(fat32).cluster("CHIP8/big.ch8")) +
             " of the chain of \"CHIP8/big.ch8\" is marked free in the FAT"},
        {"a folder off the clusters", false, [](Bytes& b) { b.put(b.at("CHIP8", "SAVES      ") + 26, 0xFFF0, 2); },
         "the entry of \"CHIP8/Saves\" gives it cluster 65520, which the card has not"},
        {"a folder's entry with a size", false, [](Bytes& b) { b.put(b.at("", "CHIP8      ") + 28, 4096, 4); },
         "the entry of the folder \"CHIP8\" gives it a size (4096 bytes)"},
        {"the root folder in a loop", true, [](Bytes& b) { b.entry(b.v().rootCluster, b.v().rootCluster); },
         "the chain of the root folder goes round in a loop"},
        {"FAT entry 0 cleared", false, [](Bytes& b) { b.entry(0, 0); }, "its FAT's first entry (entry 0) is 0x0000"},
        {"the FAT's copies differing", true, [](Bytes& b) { b.entry(b.firstFree(), 0x0FFFFFFF, true); },
         "the copies of its FAT differ"},
        {"the FSInfo sector's count wrong", true,
         [](Bytes& b) { b.put((uint64_t)b.v().infoSector * b.v().sectorBytes + 488, 16, 4); },
         "its FSInfo sector counts 16 free clusters, and its FAT has"},
        {"the FSInfo sector's marks lost", true,
         [](Bytes& b) { b.put((uint64_t)b.v().infoSector * b.v().sectorBytes, 0, 4); },
         "its FSInfo sector (sector 1) has lost its marks"},
    };
    for (const Case& c : cases) {
        std::string img = dir.path("damaged.raw");
        std::filesystem::copy_file(c.fat32 ? fat32 : fat16, img, std::filesystem::copy_options::overwrite_existing);
        {
            Bytes b(img);
            c.damage(b);
            b.save();
        }
        std::vector<unsigned char> before = readFile(img);
        std::string repair = "Repair it with fsck.fat -a \"" + img + "\"";
        ProgramRun check = runTool({"--check", "--image", img});
        EXPECT_EQ(check.status, 1) << c.what << "\n" << check.out << check.err;
        EXPECT_NE(check.out.find("is damaged: " + c.says), std::string::npos) << c.what << "\n" << check.out;
        EXPECT_NE(check.out.find(repair), std::string::npos) << c.what << "\n" << check.out;
        ProgramRun run = runTool({"--image", img, dir.path("new/pong.ch8")});
        EXPECT_EQ(run.status, 2) << c.what << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find("is damaged: " + c.says), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find("Nothing was changed"), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_TRUE(readFile(img) == before) << c.what << ": the image changed";

        // Repaired as the tool says, it is written: fsck.fat -a, as often as
        // it finds more to repair (a folder cross-linked is cut off at the
        // first pass, and removed at the second), given -F 1 where it asks.
        std::string report;
        for (int pass = 0; pass < 3 && !fsckClean(img, report); pass++) {
            std::vector<std::string> fsck = {card::findProgram("fsck.fat"), "-a", img};
            if (report.find("-F option") != std::string::npos) fsck.insert(fsck.begin() + 2, {"-F", "1"});
            card::runCommand(fsck, out, err);
        }
        ASSERT_TRUE(fsckClean(img, report)) << c.what << ": " << report;
        ProgramRun repaired = runTool({"--image", img, dir.path("new/pong.ch8")});
        EXPECT_EQ(repaired.status, 0) << c.what << " repaired\n" << repaired.out << repaired.err;
        EXPECT_TRUE(fsckClean(img, report)) << c.what << " repaired: " << report;
    }
}

}  // namespace
