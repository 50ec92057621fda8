/*
 * Decodes a FAT volume through a callback that reads bytes of the image. open must succeed first,
 * since it fills volume_, whose sizes the later reads calculate with. FAT and folder reads go
 * through a cache of sectors, which has to be dropped once the image changes; file contents go
 * straight to the callback. A path is walked from the root one folder at a time: the folder's
 * cluster chain is followed in the FAT, its sectors are joined, and the 32-byte records in them
 * become entries.
 */
#include "fat_reader.h"

#include <string.h>

#include <unordered_set>

#include "quote.h"
#include "rules.h"

namespace card {
namespace {

// FAT stores its numbers low byte first; putting them together from bytes works at any alignment
// and on any host.
unsigned get16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// The first byte tells the length and each later one carries six bits: E9 becomes C3 A9.
void putUtf8(unsigned long c, std::string& out) {
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | c >> 6);
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | c >> 12);
        out += (char)(0x80 | (c >> 6 & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | c >> 18);
        out += (char)(0x80 | (c >> 12 & 0x3F));
        out += (char)(0x80 | (c >> 6 & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

// A long name's UTF-16 units, up to the first 0, in UTF-8; `beyond` tells
// whether it held characters past the basic plane (or halves of them).
std::string fromUtf16(const std::vector<unsigned>& units, bool& beyond) {
    std::string out;
    for (size_t i = 0; i < units.size() && units[i] != 0; i++) {
        unsigned long c = units[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            beyond = true;
            // A high and a low half make one character: D83D DE00 gives 10000 + (3D << 10) + 200 =
            // 1F600, all in hex. A half on its own becomes FFFD, the replacement character.
            if (c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            else
                c = 0xFFFD;
        }
        putUtf8(c, out);
    }
    return out;
}

// Rotates the sum right by one bit and adds the next byte, within 8 bits. It takes the 11 raw
// bytes as stored, padding spaces included, because each part of a long name carries this sum of
// its short name.
unsigned char shortChecksum(const unsigned char* name) {
    unsigned char sum = 0;
    for (int i = 0; i < 11; i++) sum = (unsigned char)(((sum & 1) ? 0x80 : 0) + (sum >> 1) + name[i]);
    return sum;
}

// "PONG    CH8" as "PONG.CH8", in lower case where the entry's flags say
// so (the flags Windows sets for a name in lower case, ASCII letters only).
std::string shortName(const unsigned char* e, bool& codePage) {
    auto part = [&](size_t from, size_t size, bool lower) {
        std::string s;
        for (size_t i = from; i < from + size; i++) {
            // A first byte of E5 marks a deleted entry, so a name that really begins with E5 is
            // stored with 05 instead.
            unsigned char c = i == 0 && e[0] == 0x05 ? 0xE5 : e[i];
            if (c >= 0x80) codePage = true;
            s += (char)(lower && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    // The two flags are separate, so a name can have a lower-case base and an upper-case
    // extension.
    std::string base = part(0, 8, e[12] & 0x08), ext = part(8, 3, e[12] & 0x10);
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace

// Fills `v` step by step and returns at the first thing that does not fit, so `v` is complete only
// when the result is "". An image under 512 bytes is turned away before `b` is looked at.
std::string readBootSector(const unsigned char* b, uint64_t imageBytes, FatVolume& v) {
    v = FatVolume();
    if (imageBytes < 512) return "it is " + std::to_string(imageBytes) + " bytes long, shorter than a boot sector";
    if (b[510] != 0x55 || b[511] != 0xAA) return "its first sector is no boot sector (it does not end in 55 AA)";
    v.sectorBytes = get16(b + 11);
    v.clusterSectors = b[13];
    v.reservedSectors = get16(b + 14);
    v.fats = b[16];
    v.rootEntries = get16(b + 17);
    // The 16-bit count is used unless it is 0, which sends the reader to the 32-bit field; the
    // FAT's size works the same way.
    v.sectors = get16(b + 19) ? get16(b + 19) : get32(b + 32);
    v.fatSectors = get16(b + 22) ? get16(b + 22) : get32(b + 36);
    // x & (x - 1) is 0 only for powers of two (and 0, tested before it): 8 & 7 is 0, 6 & 5 is 4.
    bool sizes = (v.sectorBytes == 512 || v.sectorBytes == 1024 || v.sectorBytes == 2048 || v.sectorBytes == 4096) &&
                 v.clusterSectors && !(v.clusterSectors & (v.clusterSectors - 1));
    if ((b[0] != 0xEB && b[0] != 0xE9) || !sizes || !v.reservedSectors || !v.fats || !v.sectors || !v.fatSectors) {
        bool partitions = false;
        // A disk's first sector ends in 55 AA as well. Its four partition records of 16 bytes
        // start at 446; one counts as used when its type byte and its sector count are not 0.
        for (int i = 0; i < 4; i++) partitions = partitions || (b[446 + 16 * i + 4] != 0 && get32(b + 446 + 16 * i + 12));
        return partitions ? "it holds a partition table: give the image of one FAT file system, not of a whole disk"
                          : "its first sector holds no FAT file system";
    }
    // Rounded up to whole sectors: 512 entries of 32 bytes fill 32 sectors of 512. On FAT32 the
    // count is 0, as its root is an ordinary cluster chain.
    uint64_t rootSectors = ((uint64_t)v.rootEntries * 32 + v.sectorBytes - 1) / v.sectorBytes;
    v.firstDataSector = v.reservedSectors + (uint64_t)v.fats * v.fatSectors + rootSectors;
    // Also keeps the unsigned subtraction below from wrapping.
    if (v.firstDataSector >= v.sectors) return "its boot sector leaves no room for files";
    v.clusters = (v.sectors - v.firstDataSector) / v.clusterSectors;
    // The number of clusters alone decides the FAT's width: 4084 clusters make FAT12, 4085 make
    // FAT16.
    v.bits = v.clusters < 4085 ? 12 : v.clusters < 65525 ? 16 : 32;
    if ((v.bits == 32) != (v.rootEntries == 0) || (v.bits == 32 && get16(b + 22)))
        return "its boot sector does not describe a FAT file system of its size";
    // The FAT has two entries before that of cluster 2, the first one. 10000 clusters of FAT16
    // need 10002 * 16 = 160032 bits, so 39 sectors of 512 bytes (159744 bits) are too few and 40
    // will do.
    if (v.fatSectors * v.sectorBytes * 8 < (v.clusters + 2) * v.bits)
        return "its FAT is too small for its clusters";
    // 0 stands for the fixed root area of FAT12 and FAT16, which folderBytes reads without the
    // FAT.
    v.rootCluster = v.bits == 32 ? get32(b + 44) : 0;
    if (v.bits == 32 && (v.rootCluster < 2 || v.rootCluster >= v.clusters + 2))
        return "its boot sector gives no root folder";
    // The flag the FAT's drivers set while it is mounted (fsck.fat's "dirty bit").
    v.dirty = b[v.bits == 32 ? 0x41 : 0x25] & 0x01;
    if (v.bytes() > imageBytes)
        return "it is cut short: its file system is " + std::to_string(v.bytes()) + " bytes long, and the file holds " +
               std::to_string(imageBytes);
    return "";
}

bool FatReader::open(uint64_t imageBytes, std::string& error) {
    unsigned char boot[512] = {0};
    if (imageBytes < sizeof boot) {
        // Called only for its message: the length is refused before the zeroed buffer matters.
        error = readBootSector(boot, imageBytes, volume_);
        return false;
    }
    if (!read_(0, boot, sizeof boot)) {
        error = "its first sector cannot be read";
        return false;
    }
    error = readBootSector(boot, imageBytes, volume_);
    if (!error.empty()) return false;
    // Sectors kept from an earlier open may belong to another image or sector size.
    refresh();
    // The FAT's second entry also keeps a "cleanly unmounted" bit.
    uint32_t second = 0;
    std::string ignored;
    // Here a cleared bit means not cleanly unmounted, the reverse of the boot sector's flag. FAT12
    // has no such bit, and if the entry cannot be read the boot sector's answer stands.
    if (volume_.bits != 12 && next(1, second, ignored))
        volume_.dirty = volume_.dirty || !(second & (volume_.bits == 32 ? 0x08000000u : 0x8000u));
    return true;
}

// Reads a sector once and keeps it. `bytes` points into the cache and holds until refresh, since
// adding to an unordered_map does not move its elements. A failed read is not kept, so it is tried
// again the next time.
bool FatReader::sector(uint64_t number, const unsigned char*& bytes, std::string& error) {
    auto at = sectors_.find(number);
    if (at == sectors_.end()) {
        std::vector<unsigned char> s(volume_.sectorBytes);
        if (number >= volume_.sectors || !read_(number * volume_.sectorBytes, s.data(), s.size())) {
            error = "sector " + std::to_string(number) + " cannot be read";
            return false;
        }
        at = sectors_.emplace(number, std::move(s)).first;
    }
    bytes = at->second.data();
    return true;
}

// The FAT's entry for `cluster` (entry 1 too, for its flags).
bool FatReader::next(uint32_t cluster, uint32_t& following, std::string& error) {
    // A FAT12 entry takes a byte and a half: cluster 341 starts at byte 341 + 170 = 511, so with
    // 512-byte sectors its second byte lies in the next one. The first copy of the FAT is the one
    // read.
    uint64_t offset = volume_.bits == 12 ? cluster + cluster / 2 : (uint64_t)cluster * (volume_.bits / 8);
    unsigned width = volume_.bits == 32 ? 4 : 2;
    unsigned char raw[4] = {0, 0, 0, 0};
    const unsigned char* s;
    if (offset % volume_.sectorBytes + width <= volume_.sectorBytes) {
        if (!sector(volume_.reservedSectors + offset / volume_.sectorBytes, s, error)) return false;
        memcpy(raw, s + offset % volume_.sectorBytes, width);
    } else {
        // A FAT12 entry across two sectors.
        for (unsigned i = 0; i < width; i++) {
            if (!sector(volume_.reservedSectors + (offset + i) / volume_.sectorBytes, s, error)) return false;
            raw[i] = s[(offset + i) % volume_.sectorBytes];
        }
    }
    uint32_t value = get32(raw);
    // The top 4 bits of a FAT32 entry are reserved and masked off. In FAT12 two entries share the
    // middle byte: an odd cluster has the upper 12 of the 16 bits, an even one the lower 12.
    following = volume_.bits == 32 ? value & 0x0FFFFFFF : volume_.bits == 16 ? value & 0xFFFF
                                   : (cluster & 1 ? value >> 4 : value) & 0xFFF;
    return true;
}

// Follows the FAT until an end mark or until `most` clusters are held. Stopping at `most`, or
// ending before it, is no error, so a caller that needs an exact number must count them.
bool FatReader::chain(uint32_t first, uint64_t most, std::vector<uint32_t>& clusters, std::string& error) {
    clusters.clear();
    std::unordered_set<uint32_t> seen;
    uint32_t end = volume_.bits == 32 ? 0x0FFFFFF8 : volume_.bits == 16 ? 0xFFF8 : 0xFF8;
    for (uint32_t c = first; c < end && clusters.size() < most;) {
        // Turns away free entries (0), the reserved 1, bad-cluster marks and numbers past the
        // volume; `seen` stops a chain that comes back on itself.
        if (c < 2 || c >= volume_.clusters + 2 || !seen.insert(c).second) {
            error = "its FAT is damaged (cluster " + std::to_string(first) +
                    "'s chain leads off the clusters or round in a loop): check it with fsck.fat";
            return false;
        }
        clusters.push_back(c);
        if (!next(c, c, error)) return false;
    }
    return true;
}

bool FatReader::folderBytes(uint32_t cluster, std::vector<unsigned char>& bytes, std::string& error) {
    bytes.clear();
    // The root of FAT12 and FAT16 lies between the FATs and the first data sector, in no cluster.
    if (cluster == 0 && volume_.bits != 32) {
        uint64_t first = volume_.reservedSectors + (uint64_t)volume_.fats * volume_.fatSectors;
        for (uint64_t s = first; s < volume_.firstDataSector; s++) {
            const unsigned char* b;
            if (!sector(s, b, error)) return false;
            bytes.insert(bytes.end(), b, b + volume_.sectorBytes);
        }
        return true;
    }
    // A folder holds at most 65536 entries of 32 bytes.
    std::vector<uint32_t> clusters;
    // Cluster 0 means the root here too. With 4096-byte clusters the bound is 2097152 / 4096 + 1 =
    // 513 clusters, which keeps a damaged folder from being read on without end.
    if (!chain(cluster ? cluster : (uint32_t)volume_.rootCluster, (2u << 20) / volume_.clusterBytes() + 1, clusters, error))
        return false;
    for (uint32_t c : clusters)
        for (unsigned i = 0; i < volume_.clusterSectors; i++) {
            const unsigned char* b;
            // Clusters are numbered from 2, so cluster 2 begins at the first data sector.
            if (!sector(volume_.firstDataSector + (uint64_t)(c - 2) * volume_.clusterSectors + i, b, error)) return false;
            bytes.insert(bytes.end(), b, b + volume_.sectorBytes);
        }
    return true;
}

std::vector<FatEntry> folderEntries(const std::vector<unsigned char>& bytes) {
    std::vector<FatEntry> entries;
    std::vector<unsigned> units;
    unsigned expected = 0;  // the next part of a long name, counting down to 1
    bool whole = false;     // a long name was read to its first part
    unsigned char sum = 0;
    // Where the 13 UTF-16 units of a part lie in its 32 bytes; they go around the attribute,
    // checksum and cluster fields.
    static const int SLOTS[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
        const unsigned char* e = bytes.data() + at;
        // A first byte of 0 ends the folder: what follows was never used.
        if (e[0] == 0) break;
        if (e[0] == 0xE5) {
            expected = 0, whole = false;
            continue;
        }
        if ((e[11] & 0x3F) == 0x0F) {
            // Parts stand last first, before their short entry. A name of 14 units has 42 (part 2,
            // with the bit 40 of the last) and then 01, and the part marked last sets the length
            // of `units`.
            unsigned part = e[0] & 0x1F;
            if (e[0] & 0x40) {
                units.assign(part * 13, 0xFFFF);
                expected = part, sum = e[13];
            }
            // A part out of turn or with another checksum drops the whole name, and the entry
            // falls back to its short one. This also keeps the index into `units` below within
            // range.
            if (part == 0 || part != expected || e[13] != sum) {
                expected = 0, whole = false;
                continue;
            }
            for (int i = 0; i < 13; i++) units[(part - 1) * 13 + i] = get16(e + SLOTS[i]);
            expected = part - 1;
            whole = part == 1;
            continue;
        }
        // The checksum ties the long name to this entry; parts left behind by another entry do not
        // match and are ignored.
        bool named = whole && shortChecksum(e) == sum;
        expected = 0, whole = false;
        // Parts of long names carry the label bit as well, so this test has to come after theirs.
        if (e[11] & FAT_LABEL) continue;
        FatEntry f;
        f.name = shortName(e, f.codePage);
        if (f.name == "." || f.name == "..") continue;
        if (named) {
            bool beyond = false;
            std::string name = fromUtf16(units, beyond);
            // An empty long name is not taken, so the short name stays.
            if (!name.empty()) {
                f.name = name, f.longName = true, f.codePage = false, f.beyondPlane = beyond;
            }
        }
        f.attributes = e[11];
        // The cluster number is stored in two halves, the high one at 20 and the low one at 26.
        f.cluster = get16(e + 26) | (uint32_t)get16(e + 20) << 16;
        f.size = get32(e + 28);
        f.time = get16(e + 22);
        f.date = get16(e + 24);
        entries.push_back(f);
    }
    return entries;
}

// Starts at the root and goes down one name at a time. "CHIP8/Saves" reads the root, then CHIP8,
// then Saves, and returns once no path is left, with `entries` holding the last folder read. An
// empty path gives the root.
bool FatReader::list(const std::string& path, std::vector<FatEntry>& entries, std::string& error) {
    entries.clear();
    uint32_t cluster = 0;
    std::vector<unsigned char> bytes;
    std::string walked;
    size_t at = 0;
    for (;;) {
        if (!folderBytes(cluster, bytes, error)) return false;
        entries = folderEntries(bytes);
        if (at >= path.size()) return true;
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string name = path.substr(at, slash - at);
        walked += (walked.empty() ? "" : "/") + name;
        const FatEntry* found = nullptr;
        for (const FatEntry& e : entries)
            if (sameCardName(e.name, name)) found = &e;
        if (!found || !found->folder()) {
            error = quotedName(walked) + (found ? " is not a folder" : " is not on it");
            entries.clear();
            return false;
        }
        // A folder's entry giving cluster 0 (or the root's own) would be the root again.
        if (found->cluster == 0 || found->cluster == volume_.rootCluster) {
            error = "its folder " + quotedName(walked) + " leads back to the root: check it with fsck.fat";
            entries.clear();
            return false;
        }
        // Copied out before the next round refills `entries`, which `found` points into.
        cluster = found->cluster;
        at = slash + 1;
    }
}

// Lists the parent folder and looks for the last part in it: "CHIP8/PONG.CH8" is sought in
// "CHIP8", a name without a slash in the root.
bool FatReader::find(const std::string& path, FatEntry& entry, std::string& error) {
    size_t slash = path.rfind('/');
    std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<FatEntry> entries;
    if (!list(parent, entries, error)) return false;
    for (const FatEntry& e : entries)
        if (sameCardName(e.name, name)) {
            entry = e;
            return true;
        }
    error = quotedName(path) + " is not on it";
    return false;
}

// The buffer is used again for each cluster, so `sink` must take what it needs before it returns.
// A failure can come after some clusters were handed over; what `sink` got is whole only when the
// result is true.
bool FatReader::readFile(const FatEntry& file, const std::function<void(const unsigned char*, size_t)>& sink,
                         std::string& error) {
    if (file.size == 0) return true;
    uint64_t clusterBytes = volume_.clusterBytes(), left = file.size;
    std::vector<uint32_t> clusters;
    // 10000 bytes in 4096-byte clusters need 3, and the last gives 10000 - 8192 = 1808 bytes. A
    // longer chain is followed no further than that.
    if (!chain(file.cluster, (left + clusterBytes - 1) / clusterBytes, clusters, error)) return false;
    if (clusters.size() < (left + clusterBytes - 1) / clusterBytes) {
        error = "its FAT holds fewer clusters than the file's size needs: check it with fsck.fat";
        return false;
    }
    std::vector<unsigned char> buffer(clusterBytes);
    for (uint32_t c : clusters) {
        if (left == 0) break;
        size_t n = (size_t)std::min<uint64_t>(left, clusterBytes);
        uint64_t offset = (volume_.firstDataSector + (uint64_t)(c - 2) * volume_.clusterSectors) * volume_.sectorBytes;
        // Goes past the sector cache, so file contents do not pile up in memory.
        if (!read_(offset, buffer.data(), n)) {
            error = "cluster " + std::to_string(c) + " cannot be read";
            return false;
        }
        sink(buffer.data(), n);
        left -= n;
    }
    return true;
}

// An entry of 0 marks a free cluster. Every entry from cluster 2 on is looked up, so afterwards
// the part of the FAT that covers them is in the cache.
bool FatReader::freeClusters(uint64_t& count, std::string& error) {
    count = 0;
    for (uint64_t c = 2; c < volume_.clusters + 2; c++) {
        uint32_t value;
        if (!next((uint32_t)c, value, error)) return false;
        if (value == 0) count++;
    }
    return true;
}

}  // namespace card
