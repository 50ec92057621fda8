// A FAT file system (FAT12, FAT16 or FAT32) read from an image: its boot
// sector, its FAT and its folders' entries with their long names, and the
// bytes of its files. Read only: an image is written through mtools, and
// read here to see what mtools did.
#ifndef POINTCHIP_CARD_FAT_READER_H
#define POINTCHIP_CARD_FAT_READER_H

#include <stdint.h>

#include <functional>
#include <unordered_map>
#include <string>
#include <vector>

namespace card {

// The attribute bits of a FAT entry.
enum : unsigned { FAT_READ_ONLY = 0x01, FAT_HIDDEN = 0x02, FAT_SYSTEM = 0x04, FAT_LABEL = 0x08, FAT_FOLDER = 0x10,
                  FAT_ARCHIVE = 0x20 };

// The most clusters a FAT can have: FAT32's entries are 28 bits, and from
// 0x0FFFFFF7 on they mark bad clusters and the ends of chains.
const uint64_t FAT_MOST_CLUSTERS = 0x0FFFFFF5;
// A folder holds at most 65536 entries of 32 bytes.
const uint64_t FAT_FOLDER_BYTES = 2 << 20;

// What the boot sector tells of the file system.
struct FatVolume {
    int bits = 0;  // 12, 16 or 32, by the count of clusters alone
    unsigned sectorBytes = 0, clusterSectors = 0, reservedSectors = 0, fats = 0, rootEntries = 0;
    uint64_t sectors = 0, fatSectors = 0, rootCluster = 0, firstDataSector = 0, clusters = 0;
    unsigned activeFat = 0;  // the copy of the FAT read and written
    bool mirrored = true;    // every copy of the FAT is written alike (FAT32 may keep one alone)
    unsigned infoSector = 0; // FAT32's FSInfo sector; 0 where it has none
    bool dirty = false;      // marked as not cleanly unmounted (or a write cut off)
    uint64_t bytes() const { return sectors * sectorBytes; }
    uint64_t clusterBytes() const { return (uint64_t)clusterSectors * sectorBytes; }
    // The first sector of a copy of the FAT.
    uint64_t fatStart(unsigned copy) const { return reservedSectors + (uint64_t)copy * fatSectors; }
    // A cluster's first sector, and where its bytes start in the image.
    uint64_t clusterSector(uint64_t cluster) const { return firstDataSector + (cluster - 2) * clusterSectors; }
    uint64_t clusterOffset(uint64_t cluster) const { return clusterSector(cluster) * sectorBytes; }
    // Where a cluster's FAT entry starts in the FAT, and in a copy of it in
    // the image, and its bytes.
    uint64_t entryAt(uint64_t cluster) const { return bits == 12 ? cluster + cluster / 2 : cluster * (bits / 8); }
    uint64_t entryOffset(uint64_t cluster, unsigned copy) const { return fatStart(copy) * sectorBytes + entryAt(cluster); }
    unsigned entryBytes() const { return bits == 32 ? 4 : 2; }
    // The values of FAT entries: a chain ends from `chainEnd()` on; `badMark()`
    // marks a bad cluster.
    uint32_t chainEnd() const { return bits == 32 ? 0x0FFFFFF8 : bits == 16 ? 0xFFF8 : 0xFF8; }
    uint32_t badMark() const { return chainEnd() - 1; }
    bool isCluster(uint64_t value) const { return value >= 2 && value < clusters + 2; }
};

// Reads the boot sector (the image's first 512 bytes): "" when it holds a
// FAT file system that fits in `imageBytes` and that the console reads as
// it is, else why not.
std::string readBootSector(const unsigned char* sector, uint64_t imageBytes, FatVolume& volume);

// What FAT32's FSInfo sector holds.
struct FatInfo {
    bool marked = false;     // it holds its three marks
    uint32_t freeCount = 0;  // the free clusters it counts
    uint32_t nextFree = 0;   // the cluster after which free ones are looked for
};

// An entry of a FAT folder.
struct FatEntry {
    std::string name;           // its long name in UTF-8, else its short name (see below)
    bool longName = false;      // the name is a long name
    bool codePage = false;      // a short name alone, with bytes past ASCII that only a DOS code page tells
    bool beyondPlane = false;   // its long name has characters beyond Unicode's basic plane
    unsigned attributes = 0;
    uint32_t cluster = 0;       // its first cluster; 0 for an empty file
    uint32_t size = 0;
    uint16_t date = 0, time = 0;  // of its last write
    bool folder() const { return attributes & FAT_FOLDER; }
};

class FatReader {
public:
    // `read` reads `size` bytes at `offset` of the image, false where it cannot.
    using Read = std::function<bool(uint64_t offset, unsigned char* buffer, size_t size)>;
    explicit FatReader(Read read) : read_(std::move(read)) {}

    // Reads the boot sector; false with `error` when the image is no FAT
    // file system or is cut short.
    bool open(uint64_t imageBytes, std::string& error);
    const FatVolume& volume() const { return volume_; }
    // Forgets what was read of the FAT and the folders: the image changed.
    void refresh() {
        sectors_.clear();
        differ_ = -1;
    }

    // The entries of the root folder, or of the folder at `path` ("CHIP8",
    // "CHIP8/Saves", names compared as FAT compares them), in the order the
    // folder holds them, "." and ".." and the volume's label left out.
    bool list(const std::string& path, std::vector<FatEntry>& entries, std::string& error);
    // The entry at `path`; false with `error` when there is none.
    bool find(const std::string& path, FatEntry& entry, std::string& error);
    // Gives the bytes of a file to `sink`, a cluster at a time.
    bool readFile(const FatEntry& file, const std::function<void(const unsigned char*, size_t)>& sink, std::string& error);
    // The free clusters, counted in the FAT.
    bool freeClusters(uint64_t& count, std::string& error);
    // The value of a cluster's entry in the FAT (entries 0 and 1 too).
    bool entry(uint32_t cluster, uint32_t& value, std::string& error);
    // Each cluster's entry in the FAT in turn, from cluster 2 on, to `each`
    // (which returns false to stop), read a part at a time in bounded memory.
    bool scan(const std::function<bool(uint32_t cluster, uint32_t value)>& each, std::string& error);
    // The entries of the folder whose chain starts at `cluster` (0: the
    // root), as `list` gives them.
    bool folderAt(uint32_t cluster, std::vector<FatEntry>& entries, std::string& error);
    // Reads the FSInfo sector; false where the boot sector gives none within
    // the reserved sectors, or it cannot be read.
    bool readInfo(FatInfo& info);
    // The sector of the FAT, counted from its start, from which its copies
    // were found to differ where they were read; -1 while they agree.
    int64_t copiesDiffer() const { return differ_; }

private:
    bool sector(uint64_t number, const unsigned char*& bytes, std::string& error);
    // Compares `size` bytes of the FAT read, `at` bytes from its start, with
    // the other copies.
    void compareCopies(uint64_t at, const unsigned char* bytes, size_t size);
    // The chain of clusters from `first`, at most `most` of them.
    bool chain(uint32_t first, uint64_t most, std::vector<uint32_t>& clusters, std::string& error);
    bool folderBytes(uint32_t cluster, std::vector<unsigned char>& bytes, std::string& error);

    Read read_;
    FatVolume volume_;
    // The sectors read lately, at most a few MiB of them.
    std::unordered_map<uint64_t, std::vector<unsigned char>> sectors_;
    int64_t differ_ = -1;
};

// What reads the image file open at `fd`, for a FatReader.
FatReader::Read readerOf(int fd);

// The entries of a folder's bytes (32 bytes an entry), as `list` gives them.
std::vector<FatEntry> folderEntries(const std::vector<unsigned char>& bytes);

}  // namespace card

#endif
