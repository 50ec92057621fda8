#include "fat_reader.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>

#include "encoding.h"
#include "quote.h"
#include "rules.h"

namespace card {
namespace {

// FAT stores its numbers low byte first; putting them together from bytes works at any alignment
// and on any host.
unsigned get16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// A long name's UTF-16 units, up to the first 0, in UTF-8; `beyond` tells
// whether it held characters past the basic plane (or halves of them).
std::string fromUtf16(const std::vector<unsigned>& units, bool& beyond) {
    std::string out;
    for (size_t i = 0; i < units.size() && units[i] != 0; i++) {
        unsigned long c = units[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            beyond = true;
            if (c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            else
                c = 0xFFFD;
        }
        appendUtf8(out, (uint32_t)c);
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

// The value of a cluster's FAT entry, from its bytes (FAT12's two, of
// which it takes a byte and a half).
uint32_t entryValue(const FatVolume& v, uint64_t cluster, const unsigned char* e) {
    if (v.bits == 32) return get32(e) & 0x0FFFFFFF;
    if (v.bits == 16) return get16(e);
    return (cluster & 1 ? get16(e) >> 4 : get16(e)) & 0xFFF;
}

// The sectors kept in memory at most (2 MiB of sectors of 512 bytes, 8 of
// 4096): then they are read anew.
const size_t CACHED_SECTORS = 2048;
// What a scan of the FAT reads at a time, of each copy.
const size_t SCAN_BYTES = 256 << 10;

// What makes a card readable on the console again, for a boot sector that
// the console's FAT driver would not read as it is.
const char* FORMAT_AGAIN = " (copy what it holds elsewhere first; an image FILE that does not exist is made FAT32)";

const char* NOT_FAT =
    ". It is not a FAT image (give an image of one FAT file system, or a FILE that does not exist to have one made)";

// Why the first sector is no boot sector of FAT's kind, or "".
std::string foreignFault(const unsigned char* b) {
    if (b[510] != 0x55 || b[511] != 0xAA)
        return std::string("its first sector is no boot sector (it does not end in 55 AA)") + NOT_FAT;
    if (memcmp(b + 3, "EXFAT   ", 8) == 0)
        return std::string("it holds an exFAT file system, which the console does not read: it reads FAT16 and FAT32 "
                           "(FAT32 on cards over 2 GB). Format the card FAT32: on Linux with mkfs.fat -F 32, on Windows "
                           "or macOS in the disk tool (FAT32, or MS-DOS (FAT))") +
               FORMAT_AGAIN;
    return "";
}

// The sizes the boot sector gives; whether it is laid out as FAT32's,
// which keeps the size of its FAT at byte 36, and none at byte 22.
bool readSizes(const unsigned char* b, FatVolume& v) {
    v.sectorBytes = get16(b + 11);
    v.clusterSectors = b[13];
    v.reservedSectors = get16(b + 14);
    v.fats = b[16];
    v.rootEntries = get16(b + 17);
    v.sectors = get16(b + 19) ? get16(b + 19) : get32(b + 32);
    bool layout32 = get16(b + 22) == 0;
    v.fatSectors = layout32 ? get32(b + 36) : get16(b + 22);
    return layout32;
}

// Why the boot sector with these sizes is none that the console's FAT
// driver reads as it is (or the sector a whole disk's partition table), or "".
std::string sizesFault(const unsigned char* b, const FatVolume& v) {
    bool sizes = (v.sectorBytes == 512 || v.sectorBytes == 1024 || v.sectorBytes == 2048 || v.sectorBytes == 4096) &&
                 v.clusterSectors && !(v.clusterSectors & (v.clusterSectors - 1));
    if ((b[0] != 0xEB && b[0] != 0xE9) || !sizes || !v.reservedSectors || !v.fats || !v.sectors || !v.fatSectors) {
        bool partitions = false;
        for (int i = 0; i < 4; i++) partitions = partitions || (b[446 + 16 * i + 4] != 0 && get32(b + 446 + 16 * i + 12));
        return partitions ? "it holds a partition table: give the image of one FAT file system, not of a whole disk"
                          : std::string("its first sector holds no FAT file system") + NOT_FAT;
    }
    // The console's FAT driver takes a boot sector only where it names its
    // file system, at byte 54 (FAT12, FAT16) or 82 (FAT32).
    if (memcmp(b + 54, "FAT", 3) != 0 && memcmp(b + 82, "FAT", 3) != 0)
        return std::string("its boot sector does not name its file system (\"FAT\" at byte 54 or 82), without which the "
                           "console does not read it: format the card again") +
               FORMAT_AGAIN;
    // The driver finds the first cluster this many sectors on, whole or not.
    if (v.rootEntries * 32 % v.sectorBytes)
        return "its root folder of " + std::to_string(v.rootEntries) +
               " entries does not fill whole sectors, and the console would look for its files in the wrong place: "
               "format the card again" + FORMAT_AGAIN;
    return "";
}

// The clusters, and the FAT's kind by their count; why they make no FAT
// file system that the console's FAT driver reads as it is, or "".
std::string clustersFault(FatVolume& v, bool layout32) {
    uint64_t rootSectors = (uint64_t)v.rootEntries * 32 / v.sectorBytes;
    v.firstDataSector = v.reservedSectors + (uint64_t)v.fats * v.fatSectors + rootSectors;
    if (v.firstDataSector >= v.sectors) return "its boot sector leaves no room for files";
    v.clusters = (v.sectors - v.firstDataSector) / v.clusterSectors;
    if (v.clusters > FAT_MOST_CLUSTERS)
        return "its boot sector gives it " + std::to_string(v.clusters) + " clusters, more than any FAT can have (" +
               std::to_string(FAT_MOST_CLUSTERS) + "): it is damaged, or no FAT file system";
    // FAT12, FAT16 and FAT32 are told apart by the count of clusters alone,
    // as the console's FAT driver tells them.
    v.bits = v.clusters < 4085 ? 12 : v.clusters < 65525 ? 16 : 32;
    bool rootRegion = v.rootEntries != 0;
    if (layout32 != (v.bits == 32) && layout32 != rootRegion)
        return layout32 ? "it is formatted FAT32 with " + std::to_string(v.clusters) +
                              " clusters, too few for FAT32 (65525 at least): the console's FAT driver tells FAT12, "
                              "FAT16 and FAT32 apart by the count of clusters alone, takes it for FAT" +
                              std::to_string(v.bits) +
                              ", and cannot read it. Format it FAT32 with smaller clusters (mkfs.fat -F 32 without "
                              "-s), or FAT16 (mkfs.fat -F 16)" + FORMAT_AGAIN
                        : "it is formatted FAT16 with " + std::to_string(v.clusters) +
                              " clusters, too many for FAT16 (65524 at most): the console's FAT driver tells FAT12, "
                              "FAT16 and FAT32 apart by the count of clusters alone, takes it for FAT32, and cannot "
                              "read it. Format it FAT32 (mkfs.fat -F 32)" + FORMAT_AGAIN;
    if (layout32 != (v.bits == 32) || layout32 == rootRegion)
        return "its boot sector does not describe a FAT file system of its size";
    if (v.fatSectors * v.sectorBytes * 8 < (v.clusters + 2) * v.bits) return "its FAT is too small for its clusters";
    return "";
}

// FAT32's own fields: its root folder's cluster, the copies of its FAT
// kept, its FSInfo sector; why they do not fit, or "".
std::string fat32Fault(const unsigned char* b, FatVolume& v) {
    v.rootCluster = get32(b + 44);
    if (!v.isCluster(v.rootCluster)) return "its boot sector gives no root folder";
    // One copy of the FAT alone is kept where bit 7 of the flags is set.
    v.mirrored = !(b[40] & 0x80);
    v.activeFat = v.mirrored ? 0 : b[40] & 0x0F;
    if (v.activeFat >= v.fats) return "its boot sector names a copy of the FAT that it does not have";
    unsigned info = get16(b + 48);
    v.infoSector = info == 0xFFFF ? 0 : info;
    return "";
}

}  // namespace

std::string readBootSector(const unsigned char* b, uint64_t imageBytes, FatVolume& v) {
    v = FatVolume();
    if (imageBytes < 512) return "it is " + std::to_string(imageBytes) + " bytes long, shorter than a boot sector";
    std::string why = foreignFault(b);
    if (!why.empty()) return why;
    bool layout32 = readSizes(b, v);
    why = sizesFault(b, v);
    if (why.empty()) why = clustersFault(v, layout32);
    if (why.empty() && v.bits == 32) why = fat32Fault(b, v);
    if (!why.empty()) return why;
    // The flag the FAT's drivers set while it is mounted (fsck.fat's "dirty bit").
    v.dirty = b[v.bits == 32 ? 0x41 : 0x25] & 0x01;
    if (v.bytes() > imageBytes)
        return "it is cut short: its file system is " + std::to_string(v.bytes()) + " bytes long, and the file holds " +
               std::to_string(imageBytes);
    return "";
}

FatReader::Read readerOf(int fd) {
    return [fd](uint64_t offset, unsigned char* buffer, size_t size) {
        size_t done = 0;
        while (done < size) {
            ssize_t n = pread(fd, buffer + done, size - done, (off_t)(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += (size_t)n;
        }
        return true;
    };
}

bool FatReader::open(uint64_t imageBytes, std::string& error) {
    unsigned char boot[512] = {0};
    if (imageBytes < sizeof boot) {
        error = readBootSector(boot, imageBytes, volume_);
        return false;
    }
    if (!read_(0, boot, sizeof boot)) {
        error = "its first sector cannot be read";
        return false;
    }
    error = readBootSector(boot, imageBytes, volume_);
    if (!error.empty()) return false;
    refresh();
    // The FAT's second entry also keeps a "cleanly unmounted" bit.
    uint32_t second = 0;
    std::string ignored;
    if (volume_.bits != 12 && entry(1, second, ignored))
        volume_.dirty = volume_.dirty || !(second & (volume_.bits == 32 ? 0x08000000u : 0x8000u));
    return true;
}

bool FatReader::sector(uint64_t number, const unsigned char*& bytes, std::string& error) {
    auto at = sectors_.find(number);
    if (at == sectors_.end()) {
        std::vector<unsigned char> s(volume_.sectorBytes);
        if (number >= volume_.sectors || !read_(number * volume_.sectorBytes, s.data(), s.size())) {
            error = "sector " + std::to_string(number) + " cannot be read";
            return false;
        }
        uint64_t fat = volume_.fatStart(volume_.activeFat);
        if (number >= fat && number < fat + volume_.fatSectors)
            compareCopies((number - fat) * volume_.sectorBytes, s.data(), s.size());
        if (sectors_.size() >= CACHED_SECTORS) sectors_.clear();
        at = sectors_.emplace(number, std::move(s)).first;
    }
    bytes = at->second.data();
    return true;
}

void FatReader::compareCopies(uint64_t at, const unsigned char* bytes, size_t size) {
    const FatVolume& v = volume_;
    if (!v.mirrored || differ_ >= 0) return;
    std::vector<unsigned char> other(size);
    for (unsigned copy = 0; copy < v.fats && differ_ < 0; copy++) {
        uint64_t offset = v.fatStart(copy) * v.sectorBytes + at;
        if (copy == v.activeFat || offset + size > v.bytes() || !read_(offset, other.data(), size) ||
            memcmp(other.data(), bytes, size) == 0)
            continue;
        size_t same = (size_t)(std::mismatch(bytes, bytes + size, other.begin()).first - bytes);
        differ_ = (int64_t)((at + same) / v.sectorBytes);
    }
}

bool FatReader::entry(uint32_t cluster, uint32_t& value, std::string& error) {
    const FatVolume& v = volume_;
    uint64_t offset = v.entryAt(cluster);
    unsigned width = v.entryBytes();
    unsigned char raw[4] = {0, 0, 0, 0};
    const unsigned char* s;
    uint64_t first = v.fatStart(v.activeFat);
    if (offset % v.sectorBytes + width <= v.sectorBytes) {
        if (!sector(first + offset / v.sectorBytes, s, error)) return false;
        memcpy(raw, s + offset % v.sectorBytes, width);
    } else {
        // A FAT12 entry across two sectors.
        for (unsigned i = 0; i < width; i++) {
            if (!sector(first + (offset + i) / v.sectorBytes, s, error)) return false;
            raw[i] = s[(offset + i) % v.sectorBytes];
        }
    }
    value = entryValue(v, cluster, raw);
    return true;
}

bool FatReader::scan(const std::function<bool(uint32_t cluster, uint32_t value)>& each, std::string& error) {
    const FatVolume& v = volume_;
    // The entries of clusters 0 to clusters + 1, in whole entries a part
    // (FAT12's, of a byte and a half, all at once: at most 6 KB).
    uint64_t last = v.clusters + 1;
    uint64_t total = v.bits == 12 ? last + last / 2 + 2 : (last + 1) * v.entryBytes();
    uint64_t part = v.bits == 12 ? total : SCAN_BYTES;
    std::vector<unsigned char> bytes;
    for (uint64_t done = 0; done < total; done += part) {
        size_t n = (size_t)std::min<uint64_t>(part, total - done);
        bytes.resize(n);
        if (!read_(v.fatStart(v.activeFat) * v.sectorBytes + done, bytes.data(), n)) {
            error = "its FAT cannot be read";
            return false;
        }
        compareCopies(done, bytes.data(), n);
        uint64_t from = done / v.entryBytes(), to = (done + n) / v.entryBytes();
        if (v.bits == 12) from = 0, to = v.clusters + 2;
        for (uint64_t c = std::max<uint64_t>(from, 2); c < to && c < v.clusters + 2; c++)
            if (!each((uint32_t)c, entryValue(v, c, bytes.data() + (v.entryAt(c) - done)))) return true;
    }
    return true;
}

bool FatReader::chain(uint32_t first, uint64_t most, std::vector<uint32_t>& clusters, std::string& error) {
    clusters.clear();
    std::unordered_set<uint32_t> seen;
    for (uint32_t c = first; c < volume_.chainEnd() && clusters.size() < most;) {
        if (c < 2 || c >= volume_.clusters + 2 || !seen.insert(c).second) {
            error = "its FAT is damaged (cluster " + std::to_string(first) +
                    "'s chain leads off the clusters or round in a loop): check it with fsck.fat";
            return false;
        }
        clusters.push_back(c);
        if (!entry(c, c, error)) return false;
    }
    return true;
}

bool FatReader::folderBytes(uint32_t cluster, std::vector<unsigned char>& bytes, std::string& error) {
    bytes.clear();
    if (cluster == 0 && volume_.bits != 32) {
        for (uint64_t s = volume_.fatStart(volume_.fats); s < volume_.firstDataSector; s++) {
            const unsigned char* b;
            if (!sector(s, b, error)) return false;
            bytes.insert(bytes.end(), b, b + volume_.sectorBytes);
        }
        return true;
    }
    std::vector<uint32_t> clusters;
    if (!chain(cluster ? cluster : (uint32_t)volume_.rootCluster, FAT_FOLDER_BYTES / volume_.clusterBytes() + 1, clusters,
               error))
        return false;
    for (uint32_t c : clusters)
        for (unsigned i = 0; i < volume_.clusterSectors; i++) {
            const unsigned char* b;
            if (!sector(volume_.clusterSector(c) + i, b, error)) return false;
            bytes.insert(bytes.end(), b, b + volume_.sectorBytes);
        }
    return true;
}

bool FatReader::folderAt(uint32_t cluster, std::vector<FatEntry>& entries, std::string& error) {
    std::vector<unsigned char> bytes;
    entries.clear();
    if (!folderBytes(cluster, bytes, error)) return false;
    entries = folderEntries(bytes);
    return true;
}

namespace {

// A long name, read from the parts before its entry, the last part first.
struct LongName {
    std::vector<unsigned> units;
    unsigned expected = 0;  // the next part, counting down to 1
    bool whole = false;     // read to its first part
    unsigned char sum = 0;  // the checksum of the short name it is for

    void forget() { expected = 0, whole = false; }

    // A part of a long name: an entry of the attributes 0x0F.
    void read(const unsigned char* e) {
        static const int SLOTS[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        unsigned part = e[0] & 0x1F;
        if (e[0] & 0x40) {
            units.assign(part * 13, 0xFFFF);
            expected = part, sum = e[13];
        }
        if (part == 0 || part != expected || e[13] != sum) return forget();
        for (int i = 0; i < 13; i++) units[(part - 1) * 13 + i] = get16(e + SLOTS[i]);
        expected = part - 1;
        whole = part == 1;
    }

    // Whether it is the name of the short entry `e`.
    bool names(const unsigned char* e) const { return whole && shortChecksum(e) == sum; }
};

// A short entry, by its short name.
FatEntry shortEntry(const unsigned char* e) {
    FatEntry f;
    f.name = shortName(e, f.codePage);
    f.attributes = e[11];
    f.cluster = get16(e + 26) | (uint32_t)get16(e + 20) << 16;
    f.size = get32(e + 28);
    f.time = get16(e + 22);
    f.date = get16(e + 24);
    return f;
}

// The entry named by its long name, unless that is empty.
void takeLongName(FatEntry& f, const LongName& longName) {
    bool beyond = false;
    std::string name = fromUtf16(longName.units, beyond);
    if (!name.empty()) f.name = name, f.longName = true, f.codePage = false, f.beyondPlane = beyond;
}

}  // namespace

std::vector<FatEntry> folderEntries(const std::vector<unsigned char>& bytes) {
    std::vector<FatEntry> entries;
    LongName longName;
    for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
        const unsigned char* e = bytes.data() + at;
        if (e[0] == 0) break;
        if (e[0] == 0xE5) {
            longName.forget();
            continue;
        }
        if ((e[11] & 0x3F) == 0x0F) {
            longName.read(e);
            continue;
        }
        bool named = longName.names(e);
        longName.forget();
        if (e[11] & FAT_LABEL) continue;
        FatEntry f = shortEntry(e);
        if (f.name == "." || f.name == "..") continue;
        if (named) takeLongName(f, longName);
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

bool FatReader::readFile(const FatEntry& file, const std::function<void(const unsigned char*, size_t)>& sink,
                         std::string& error) {
    if (file.size == 0) return true;
    uint64_t clusterBytes = volume_.clusterBytes(), left = file.size;
    std::vector<uint32_t> clusters;
    if (!chain(file.cluster, (left + clusterBytes - 1) / clusterBytes, clusters, error)) return false;
    if (clusters.size() < (left + clusterBytes - 1) / clusterBytes) {
        error = "its FAT holds fewer clusters than the file's size needs: check it with fsck.fat";
        return false;
    }
    std::vector<unsigned char> buffer(clusterBytes);
    for (uint32_t c : clusters) {
        if (left == 0) break;
        size_t n = (size_t)std::min<uint64_t>(left, clusterBytes);
        if (!read_(volume_.clusterOffset(c), buffer.data(), n)) {
            error = "cluster " + std::to_string(c) + " cannot be read";
            return false;
        }
        sink(buffer.data(), n);
        left -= n;
    }
    return true;
}

bool FatReader::readInfo(FatInfo& info) {
    const FatVolume& v = volume_;
    std::vector<unsigned char> b(v.sectorBytes);
    if (!v.infoSector || v.infoSector >= v.reservedSectors || !read_((uint64_t)v.infoSector * v.sectorBytes, b.data(), b.size()))
        return false;
    info.marked = get32(&b[0]) == 0x41615252 && get32(&b[484]) == 0x61417272 && get32(&b[508]) == 0xAA550000;
    info.freeCount = get32(&b[488]);
    info.nextFree = get32(&b[492]);
    return true;
}

bool FatReader::freeClusters(uint64_t& count, std::string& error) {
    count = 0;
    return scan([&](uint32_t, uint32_t value) {
        if (value == 0) count++;
        return true;
    }, error);
}

}  // namespace card
