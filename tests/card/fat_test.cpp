// The card tool's reading of FAT, in process: boot sectors that hold a FAT
// file system or do not (cut short, a partition table, nothing), folder
// entries assembled by hand (long names and their checksums, short names
// and their case flags, deleted entries, the volume's label), and a FAT
// whose chain goes round in a loop.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "command.h"
#include "fat_reader.h"

namespace {

using card::FatEntry;

// A boot sector of a FAT16 file system of `sectors` sectors of 512 bytes.
std::vector<unsigned char> fat16Boot(uint32_t sectors) {
    std::vector<unsigned char> b(512, 0);
    b[0] = 0xEB, b[1] = 0x3C, b[2] = 0x90;
    b[11] = 0x00, b[12] = 0x02;  // 512 bytes a sector
    b[13] = 2;                   // a cluster of 2
    b[14] = 4;                   // reserved sectors
    b[16] = 2;                   // FATs
    b[17] = 0x00, b[18] = 0x02;  // 512 root entries
    b[32] = sectors & 0xFF, b[33] = sectors >> 8 & 0xFF, b[34] = sectors >> 16 & 0xFF, b[35] = sectors >> 24;
    b[22] = 32;                  // sectors a FAT
    memcpy(&b[54], "FAT16   ", 8);
    b[510] = 0x55, b[511] = 0xAA;
    return b;
}

// Little-endian bytes of a value, for a boot sector's fields.
std::string le(uint64_t value, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; i++) s += (char)(value >> 8 * i & 0xFF);
    return s;
}

TEST(FatBoot, WhatTheFirstSectorHolds) {
    const uint32_t SECTORS = 16384;  // 8 MiB: 2 sectors a cluster give FAT16
    card::FatVolume v;
    std::vector<unsigned char> good = fat16Boot(SECTORS);
    EXPECT_EQ(card::readBootSector(good.data(), SECTORS * 512ULL, v), "");
    EXPECT_EQ(v.bits, 16);
    EXPECT_EQ(v.bytes(), SECTORS * 512ULL);
    EXPECT_EQ(v.clusterBytes(), 1024u);
    EXPECT_FALSE(v.dirty);

    // Each case writes its bytes at their places over the good sector.
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, std::string>> bytes;
        uint64_t imageBytes;
        std::string says;
    } cases[] = {
        {"cut short", {}, 1 << 20, "it is cut short: its file system is 8388608 bytes long, and the file holds 1048576"},
        {"no signature", {{511, le(0, 1)}}, SECTORS * 512ULL, "it does not end in 55 AA"},
        {"no jump", {{0, le(0, 1)}}, SECTORS * 512ULL, "its first sector holds no FAT file system"},
        {"sectors of 500 bytes", {{11, le(500, 2)}}, SECTORS * 512ULL, "its first sector holds no FAT file system"},
        {"clusters of 3", {{13, le(3, 1)}}, SECTORS * 512ULL, "its first sector holds no FAT file system"},
        {"no FAT", {{16, le(0, 1)}}, SECTORS * 512ULL, "its first sector holds no FAT file system"},
        {"FAT32 with a FAT16 root", {{13, le(1, 1)}}, SECTORS * 512ULL, "its FAT is too small"},
        {"shorter than a sector", {}, 100, "shorter than a boot sector"},
        {"exFAT", {{3, "EXFAT   "}, {11, std::string(53, '\0')}}, SECTORS * 512ULL,
         "it holds an exFAT file system, which the console does not read: it reads FAT16 and FAT32"},
        {"its file system not named", {{54, "XYZ16   "}}, SECTORS * 512ULL, "does not name its file system"},
        {"a root folder of no whole sectors", {{17, le(520, 2)}}, SECTORS * 512ULL, "does not fill whole sectors"},
        // FAT32's fields, as mkfs.fat -F 32 -s 4 writes them on 8 MiB: the
        // console's driver goes by the 4079 clusters, FAT12's count.
        {"FAT32 of few clusters",
         {{17, le(0, 2)}, {22, le(0, 2)}, {36, le(32, 4)}, {44, le(2, 4)}, {13, le(4, 1)}, {54, "        "},
          {82, "FAT32   "}},
         SECTORS * 512ULL, "it is formatted FAT32 with 4079 clusters, too few for FAT32 (65525 at least)"},
        {"FAT16 of too many clusters", {{13, le(1, 1)}, {22, le(280, 2)}, {32, le(4 + 560 + 32 + 70000, 4)}},
         (4 + 560 + 32 + 70000) * 512ULL, "it is formatted FAT16 with 70000 clusters, too many for FAT16"},
        // No FAT has more than 0x0FFFFFF5 clusters: a boot sector giving
        // more, as 2^32 sectors of one each, is refused before its FAT is read.
        {"more clusters than a FAT can have",
         {{17, le(0, 2)}, {22, le(0, 2)}, {32, le(0xFFFFFFFF, 4)}, {36, le(1 << 25, 4)}, {44, le(2, 4)}, {13, le(1, 1)},
          {82, "FAT32   "}},
         0xFFFFFFFFULL * 512, "clusters, more than any FAT can have (268435445)"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = good;
        for (const auto& [at, bytes] : c.bytes) memcpy(&b[at], bytes.data(), bytes.size());
        EXPECT_NE(card::readBootSector(b.data(), c.imageBytes, v).find(c.says), std::string::npos)
            << c.what << ": " << card::readBootSector(b.data(), c.imageBytes, v);
    }
    // A disk's first sector: a partition table, and no BPB.
    std::vector<unsigned char> mbr(512, 0);
    mbr[446 + 4] = 0x0C, mbr[446 + 12] = 0x00, mbr[446 + 13] = 0x10;
    mbr[510] = 0x55, mbr[511] = 0xAA;
    EXPECT_NE(card::readBootSector(mbr.data(), 1 << 20, v).find("it holds a partition table"), std::string::npos);
    // The flag a FAT driver sets while it is mounted.
    good[0x25] |= 1;
    EXPECT_EQ(card::readBootSector(good.data(), SECTORS * 512ULL, v), "");
    EXPECT_TRUE(v.dirty);
}

// Folder entries of 32 bytes, as FAT keeps them.
struct Folder {
    std::vector<unsigned char> bytes;
    // A short entry: "NAME    EXT", attributes, case flags, first cluster, size.
    unsigned char* shortEntry(const char* name11, unsigned char attributes = 0x20, unsigned char flags = 0,
                              uint32_t cluster = 5, uint32_t size = 2) {
        bytes.resize(bytes.size() + 32, 0);
        unsigned char* e = &bytes[bytes.size() - 32];
        memcpy(e, name11, 11);
        e[11] = attributes, e[12] = flags;
        e[20] = cluster >> 16 & 0xFF, e[21] = cluster >> 24, e[26] = cluster & 0xFF, e[27] = cluster >> 8 & 0xFF;
        e[28] = size & 0xFF, e[29] = size >> 8 & 0xFF;
        return e;
    }
    static unsigned char checksum(const char* name11) {
        unsigned char sum = 0;
        for (int i = 0; i < 11; i++) sum = (unsigned char)(((sum & 1) ? 0x80 : 0) + (sum >> 1) + (unsigned char)name11[i]);
        return sum;
    }
    // The long name's entries for `units` (UTF-16), last part first, as FAT
    // keeps them before the short entry.
    void longName(const std::vector<uint16_t>& units, unsigned char sum) {
        static const int SLOTS[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        size_t parts = (units.size() + 1 + 12) / 13;
        for (size_t part = parts; part >= 1; part--) {
            bytes.resize(bytes.size() + 32, 0);
            unsigned char* e = &bytes[bytes.size() - 32];
            e[0] = (unsigned char)(part | (part == parts ? 0x40 : 0));
            e[11] = 0x0F, e[13] = sum;
            for (int i = 0; i < 13; i++) {
                size_t at = (part - 1) * 13 + i;
                uint16_t u = at < units.size() ? units[at] : at == units.size() ? 0 : 0xFFFF;
                e[SLOTS[i]] = u & 0xFF, e[SLOTS[i] + 1] = u >> 8;
            }
        }
    }
};

std::vector<uint16_t> utf16(const std::u16string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

TEST(FatFolder, EntriesAsFatKeepsThem) {
    Folder f;
    f.shortEntry(".          ", 0x10);
    f.shortEntry("..         ", 0x10);
    f.shortEntry("POINTCHIP  ", 0x08);                         // the volume's label
    f.longName(utf16(u"\u00e9mile.ch8"), Folder::checksum("EMILE   CH8"));
    f.shortEntry("EMILE   CH8");
    f.longName(utf16(u"a very long name of a program indeed.ch8"), Folder::checksum("AVERYL~1CH8"));
    f.shortEntry("AVERYL~1CH8", 0x21);                          // read-only
    f.shortEntry("ALPHA   CH8", 0x20, 0x18);                   // lower case, base and extension
    f.shortEntry("\x05" "BER    CH8");                          // 0xE5 as its first byte, a code page's
    f.longName(utf16(u"orphan.ch8"), 0x12);                     // a checksum of no entry: the short name counts
    f.shortEntry("MANGO   CH8", 0x22, 0x08);
    f.shortEntry("\xE5GONE    CH8");                            // deleted
    f.longName(utf16(u"game \U0001F3AE.ch8"), Folder::checksum("GAME~1  CH8"));
    f.shortEntry("GAME~1  CH8");
    f.shortEntry("SAVES      ", 0x10, 0, 9, 0);
    f.bytes.resize(f.bytes.size() + 32, 0);                     // the end
    f.shortEntry("AFTER   END");

    std::vector<FatEntry> e = card::folderEntries(f.bytes);
    struct Expect {
        std::string name;
        bool longName, codePage, beyondPlane;
        unsigned attributes;
    } expected[] = {
        {"\xC3\xA9mile.ch8", true, false, false, 0x20},
        {"a very long name of a program indeed.ch8", true, false, false, 0x21},
        {"alpha.ch8", false, false, false, 0x20},
        {"\xE5" "BER.CH8", false, true, false, 0x20},
        {"mango.CH8", false, false, false, 0x22},
        {"game \xF0\x9F\x8E\xAE.ch8", true, false, true, 0x20},
        {"SAVES", false, false, false, 0x10},
    };
    ASSERT_EQ(e.size(), std::size(expected));
    for (size_t i = 0; i < e.size(); i++) {
        EXPECT_EQ(e[i].name, expected[i].name) << i;
        EXPECT_EQ(e[i].longName, expected[i].longName) << e[i].name;
        EXPECT_EQ(e[i].codePage, expected[i].codePage) << e[i].name;
        EXPECT_EQ(e[i].beyondPlane, expected[i].beyondPlane) << e[i].name;
        EXPECT_EQ(e[i].attributes, expected[i].attributes) << e[i].name;
    }
    EXPECT_EQ(e[0].cluster, 5u);
    EXPECT_EQ(e[0].size, 2u);
    EXPECT_TRUE(e[6].folder());
    EXPECT_EQ(e[6].cluster, 9u);
}

// An image made by mkfs.fat and mtools, read whole; then its FAT made to go
// round in a loop, which is an error, not a hang.
TEST(FatImageRead, FoldersAndFilesAndALoop) {
    std::string why;
    if (!fatToolsFound(why)) GTEST_SKIP() << why;
    Card dir("fatread");
    std::string img = dir.path("small.raw"), out, err;
    ASSERT_EQ(card::runCommand({card::findProgram("mkfs.fat"), "-C", img, "2048"}, out, err), 0) << err;
    std::vector<unsigned char> big(5000);
    for (size_t i = 0; i < big.size(); i++) big[i] = (unsigned char)(i * 7);
    dir.add("big", big);
    ASSERT_EQ(card::runCommand({"mmd", "-i", img, "::/CHIP8", "::/CHIP8/Saves"}, out, err), 0) << err;
    ASSERT_EQ(card::runCommand({"mcopy", "-i", img, dir.path("big"), "::/CHIP8/Saves/Big File.bin"}, out, err), 0) << err;

    std::vector<unsigned char> bytes = readFile(img);
    auto reader = [&](uint64_t offset, unsigned char* buffer, size_t size) {
        if (offset + size > bytes.size()) return false;
        memcpy(buffer, bytes.data() + offset, size);
        return true;
    };
    card::FatReader fat(reader);
    ASSERT_TRUE(fat.open(bytes.size(), why)) << why;
    EXPECT_EQ(fat.volume().bits, 12);
    std::vector<FatEntry> entries;
    ASSERT_TRUE(fat.list("chip8/SAVES", entries, why)) << why;  // names as FAT compares them
    ASSERT_EQ(entries.size(), 1u);
    FatEntry file = entries[0];
    EXPECT_EQ(file.name, "Big File.bin");
    std::vector<unsigned char> read;
    ASSERT_TRUE(fat.readFile(file, [&](const unsigned char* b, size_t n) { read.insert(read.end(), b, b + n); }, why))
        << why;
    EXPECT_EQ(read, big);
    uint64_t free = 0;
    ASSERT_TRUE(fat.freeClusters(free, why));
    EXPECT_GT(free, 0u);
    EXPECT_FALSE(fat.list("CHIP8/nothing", entries, why));
    EXPECT_NE(why.find("\"CHIP8/nothing\" is not on it"), std::string::npos) << why;

    // The file's chain made to lead back to its own first cluster (FAT12:
    // the entry of cluster c is 12 bits at c * 1.5 in the FAT).
    uint32_t c = file.cluster;
    size_t at = fat.volume().reservedSectors * 512 + c + c / 2;
    if (c & 1)
        bytes[at] = (unsigned char)((bytes[at] & 0x0F) | (c << 4 & 0xF0)), bytes[at + 1] = (unsigned char)(c >> 4);
    else
        bytes[at] = (unsigned char)c, bytes[at + 1] = (unsigned char)((bytes[at + 1] & 0xF0) | (c >> 8 & 0x0F));
    fat.refresh();
    EXPECT_FALSE(fat.readFile(file, [](const unsigned char*, size_t) {}, why));
    EXPECT_NE(why.find("round in a loop"), std::string::npos) << why;
}

}  // namespace
