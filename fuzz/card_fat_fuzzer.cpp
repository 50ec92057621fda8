// Fuzz target of the card tool's reading of FAT images (libFuzzer, clang
// only): boot sectors, FATs and their chains, folders and their long names,
// read by the tool's own reader and by the image store the tool runs on;
// and runs of the tool on images damaged where a run relies on them.
//
// An input is a flag byte and pieces of an image, the rest of which reads
// as zeros, so that a seed holds only the sectors in use:
//
//   FLAGS (OFFSET: 4 bytes, little-endian; LENGTH: 2 bytes; BYTES)...
//
// The image is as long as its boot sector says, whatever that is (a sparse
// file in memory), or, with FLAGS' low bit, ends where its last piece does,
// as a file cut short would. Nothing may crash, hang, read outside the image
// or take memory by its size, a damaged image gives an error, and every
// long name read is UTF-8.
//
// An input that starts with 'D' is damage instead, done to a sound image of
// the base its next byte picks (FAT12, FAT16 or FAT32, made once with
// mkfs.fat and mtools, holding CHIP8/ with a folder in it, SCHIP/ and a file
// at the root), a record of 7 bytes each:
//
//   'D' BASE (OP A B VALUE: 4 bytes, little-endian)...
//
// OP picks what is damaged: the FAT entry of a cluster of the chains a run
// relies on (in every copy of the FAT, or in the second alone), a free
// cluster's entry leading into those chains, an entry of the game folders
// (its first cluster or its size), FAT entries 0 and 1, a field of the
// FSInfo sector; A which of them, B and VALUE its value. Then the tool adds
// a program to the image, and keeps its promise: it refuses, leaving the
// image byte for byte as it was, or leaves one in which fsck.fat finds
// nothing it did not find before (so nothing, where the damage is none).
// What the tool does not look for, as it is nothing a run follows, frees or
// extends, may be there before and after: a cluster no chain reaches (a
// chain cut short, and its entry's size made to agree), or the flag of a
// file system not cleanly unmounted.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "fat_check.h"
#include "fat_reader.h"
#include "harness.h"
#include "rules.h"
#include "store.h"
#include "tool.h"

namespace {

// The files read whole, and the cards whose every cluster is counted, at
// most: past them a run of the target would take seconds.
const uint64_t LARGEST_FILE = 64 << 20;
const uint64_t MOST_COUNTED = 1 << 20;

struct Piece {
    uint64_t offset;
    std::vector<unsigned char> bytes;
};

uint32_t get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

std::string fdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file in memory of `bytes` bytes holding the pieces, the rest zeros
// (sparse); -1 where it cannot be made.
int memoryImage(uint64_t bytes, const std::vector<Piece>& pieces) {
    int fd = memfd_create("image", MFD_CLOEXEC);
    if (fd < 0) return -1;
    bool written = ftruncate(fd, (off_t)bytes) == 0;
    for (const Piece& p : pieces)
        written = written && pwrite(fd, p.bytes.data(), p.bytes.size(), (off_t)p.offset) == (ssize_t)p.bytes.size();
    if (!written) close(fd);
    return written ? fd : -1;
}

bool readAll(int fd, std::vector<unsigned char>& bytes) {
    off_t size = lseek(fd, 0, SEEK_END);
    bytes.resize(size < 0 ? 0 : (size_t)size);
    return size >= 0 && pread(fd, bytes.data(), bytes.size(), 0) == (ssize_t)bytes.size();
}

// The pieces of an image, in a part, as the tool's reader reads them.
card::FatReader::Read readerOf(const std::vector<Piece>& pieces, const uint64_t& imageBytes) {
    return [&pieces, &imageBytes](uint64_t offset, unsigned char* buffer, size_t n) {
        if (offset > imageBytes || n > imageBytes - offset) return false;
        memset(buffer, 0, n);
        for (const Piece& p : pieces) {
            uint64_t from = std::max(offset, p.offset), to = std::min(offset + n, p.offset + p.bytes.size());
            if (from < to) memcpy(buffer + (from - offset), p.bytes.data() + (from - p.offset), to - from);
        }
        return true;
    };
}

bool relied(const std::string& name) {
    return card::sameCardName(name, card::GAME_FOLDERS[0]) || card::sameCardName(name, card::GAME_FOLDERS[1]);
}

// A sound image to damage: its bytes (the blocks that are not zeros), and
// where what a run relies on lies in them.
struct Base {
    uint64_t bytes = 0;
    std::vector<Piece> pieces;
    card::FatVolume v;
    std::vector<uint32_t> chained;  // the clusters of the chains walked
    std::vector<uint32_t> free;     // the first free clusters
    std::vector<uint64_t> entries;  // the short entries of the game folders, and theirs at the root
};

// The short entries, "." and ".." aside, in a folder's bytes at `from`.
void shortEntries(int fd, uint64_t from, uint64_t size, bool root, std::vector<uint64_t>& entries) {
    std::vector<unsigned char> bytes(size);
    if (pread(fd, bytes.data(), size, (off_t)from) != (ssize_t)size) return;
    for (uint64_t at = 0; at + 32 <= size && bytes[at] != 0; at += 32) {
        const unsigned char* e = &bytes[at];
        if (e[0] == 0xE5 || e[0] == '.' || (e[11] & 0x3F) == 0x0F || (e[11] & 0x08)) continue;
        if (root && memcmp(e, "CHIP8      ", 11) != 0 && memcmp(e, "SCHIP      ", 11) != 0) continue;
        entries.push_back(from + at);
    }
}

bool makeBase(int kind, Base& base) {
    static const std::string folder = makeFixture("card-fat");
    std::string img = folder + "/base" + std::to_string(kind) + ".raw", out, err;
    std::vector<std::vector<std::string>> steps;
    if (kind == 0) steps.push_back({card::findProgram("mkfs.fat"), "-F", "12", "-C", img, "2048"});
    if (kind == 1) steps.push_back({card::findProgram("mkfs.fat"), "-F", "16", "-C", img, "20480"});
    if (kind == 2) steps.push_back({card::findProgram("mkfs.fat"), "-F", "32", "-s", "1", "-C", img, "34816"});
    std::string program = folder + "/program", big = folder + "/big";
    if (FILE* f = fopen(program.c_str(), "wb")) fwrite("\x12\x00", 1, 2, f), fclose(f);
    if (FILE* f = fopen(big.c_str(), "wb")) {
        for (int i = 0; i < 3000; i++) fputc(i * 7, f);
        fclose(f);
    }
    for (std::vector<std::string> step : std::vector<std::vector<std::string>>{
             {"mmd", "-i", img, "::/CHIP8", "::/SCHIP", "::/CHIP8/Saves"},
             {"mcopy", "-i", img, program, "::/CHIP8/pong.ch8"},
             {"mcopy", "-i", img, big, "::/CHIP8/a long name of a program.ch8"},
             {"mcopy", "-i", img, program, "::/CHIP8/Saves/slot1"},
             {"mcopy", "-i", img, big, "::/SCHIP/rocket.sc8"},
             {"mcopy", "-i", img, program, "::/notes.txt"}})
        steps.push_back(step);
    for (const std::vector<std::string>& step : steps)
        if (card::runCommand(step, out, err) != 0) return false;
    int fd = open(img.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<unsigned char> bytes;
    bool read = fd >= 0 && readAll(fd, bytes);
    if (!read) {
        if (fd >= 0) close(fd);
        return false;
    }
    base.bytes = bytes.size();
    for (uint64_t at = 0; at < bytes.size(); at += 512)
        if (std::any_of(bytes.begin() + (long)at, bytes.begin() + (long)at + 512, [](unsigned char b) { return b; })) {
            if (!base.pieces.empty() && base.pieces.back().offset + base.pieces.back().bytes.size() == at)
                base.pieces.back().bytes.insert(base.pieces.back().bytes.end(), bytes.begin() + (long)at,
                                                bytes.begin() + (long)at + 512);
            else
                base.pieces.push_back({at, std::vector<unsigned char>(bytes.begin() + (long)at, bytes.begin() + (long)at + 512)});
        }
    card::FatReader fat([fd](uint64_t offset, unsigned char* buffer, size_t n) {
        return pread(fd, buffer, n, (off_t)offset) == (ssize_t)n;
    });
    std::string why;
    card::FatChains chains;
    bool sound = fat.open(bytes.size(), why) && card::walkChains(fat, relied, chains).empty();
    base.v = fat.volume();
    for (const auto& [c, link] : chains.clusters) base.chained.push_back(c);
    std::sort(base.chained.begin(), base.chained.end());
    fat.scan([&](uint32_t c, uint32_t value) {
        if (value == 0) base.free.push_back(c);
        return base.free.size() < 4;
    }, why);
    // The folders' entries, in their first clusters (or the root region).
    const card::FatVolume& v = base.v;
    if (v.bits == 32) shortEntries(fd, v.clusterOffset(v.rootCluster), v.clusterBytes(), true, base.entries);
    else shortEntries(fd, v.fatStart(v.fats) * v.sectorBytes, v.rootEntries * 32ULL, true, base.entries);
    for (const char* path : {"CHIP8", "SCHIP", "CHIP8/Saves"}) {
        card::FatEntry e;
        if (fat.find(path, e, why)) shortEntries(fd, v.clusterOffset(e.cluster), v.clusterBytes(), false, base.entries);
    }
    close(fd);
    return sound && !base.chained.empty() && !base.free.empty() && !base.entries.empty();
}

// What fsck.fat -n finds in the image, a line each, its numbers left out
// (the count of files and clusters, and the program's own lines, aside).
std::set<std::string> fsckFindings(int fd) {
    std::string report, problems;
    card::runCommand({card::findProgram("fsck.fat"), "-n", fdPath(fd)}, report, problems, {{fd}, {}, 60});
    std::set<std::string> found;
    std::istringstream lines(report + problems);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("fsck.fat ", 0) == 0 || line.rfind(fdPath(fd) + ":", 0) == 0 || line.empty() ||
            line == "Leaving filesystem unchanged.")
            continue;
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }), line.end());
        found.insert(line);
    }
    return found;
}

void put(std::vector<Piece>& pieces, uint64_t offset, uint64_t value, unsigned bytes) {
    std::vector<unsigned char> b(bytes);
    for (unsigned i = 0; i < bytes; i++) b[i] = (unsigned char)(value >> 8 * i);
    pieces.push_back({offset, b});
}

// A run of the tool on a base image with the damage of the records.
void damaged(const uint8_t* data, size_t size) {
    static Base bases[3];
    static bool made[3] = {false, false, false}, tried[3] = {false, false, false};
    int kind = size > 1 ? data[1] % 3 : 0;
    if (!tried[kind]) tried[kind] = true, made[kind] = makeBase(kind, bases[kind]);
    check(made[kind], "a sound image of the base is made (mkfs.fat and mtools are here)", std::to_string(kind));
    const Base& b = bases[kind];
    const card::FatVolume& v = b.v;
    std::vector<Piece> pieces = b.pieces;
    auto entryOf = [&](uint32_t cluster, uint32_t value, bool second) {
        for (unsigned copy = second ? 1 : 0; copy < (second ? std::min(2u, v.fats) : v.fats); copy++) {
            uint64_t at = v.entryOffset(cluster, copy);
            if (v.bits != 12) {
                put(pieces, at, value, v.entryBytes());
                continue;
            }
            // A FAT12 entry shares a byte with the next or the one before.
            std::vector<unsigned char> two(2);
            readerOf(pieces, b.bytes)(at, two.data(), 2);
            unsigned pair = two[0] | two[1] << 8;
            pair = cluster & 1 ? (pair & 0x000F) | (value & 0xFFF) << 4 : (pair & 0xF000) | (value & 0xFFF);
            put(pieces, at, pair, 2);
        }
    };
    auto valueOf = [&](unsigned pick, uint32_t raw) -> uint32_t {
        switch (pick % 6) {
        case 0: return 0;
        case 1: return 1;
        case 2: return v.chainEnd();
        case 3: return v.badMark();
        case 4: return b.chained[raw % b.chained.size()];
        default: return raw & (v.bits == 32 ? 0x0FFFFFFF : v.bits == 16 ? 0xFFFF : 0xFFF);
        }
    };
    for (size_t at = 2; at + 7 <= size; at += 7) {
        unsigned a = data[at + 1], pick = data[at + 2];
        uint32_t raw = get32(data + at + 3);
        switch (data[at] % 5) {
        case 0: entryOf(b.chained[a % b.chained.size()], valueOf(pick >> 1, raw), pick & 1); break;
        case 1: entryOf(b.free[a % b.free.size()], b.chained[raw % b.chained.size()], pick & 1); break;
        case 2: {
            uint64_t e = b.entries[a % b.entries.size()];
            uint32_t value = valueOf(pick, raw);
            put(pieces, e + 26, value & 0xFFFF, 2);
            if (v.bits == 32) put(pieces, e + 20, value >> 16, 2);
            break;
        }
        case 3: put(pieces, b.entries[a % b.entries.size()] + 28, raw, 4); break;
        default:
            if (pick & 1 && v.infoSector) {
                static const unsigned FIELDS[5] = {0, 484, 488, 492, 508};
                put(pieces, (uint64_t)v.infoSector * v.sectorBytes + FIELDS[a % 5], raw, 4);
            } else {
                entryOf(a & 1, raw & (v.bits == 32 ? 0x0FFFFFFF : v.bits == 16 ? 0xFFFF : 0xFFF), false);
            }
        }
    }
    int fd = memoryImage(b.bytes, pieces);
    if (fd < 0) return;
    std::vector<unsigned char> before, after;
    readAll(fd, before);
    std::set<std::string> found = fsckFindings(fd);
    static const std::string program = makeFixture("card-fat-program") + "/pong.ch8";
    if (FILE* f = fopen(program.c_str(), "wb")) fwrite("\x12\x02", 1, 2, f), fclose(f);
    std::ostringstream out, err;
    int status = card::cardTool({"--image", fdPath(fd), program}, out, err);
    readAll(fd, after);
    if (after != before) {
        // Written: fsck.fat finds nothing the run did not find there.
        for (const std::string& finding : fsckFindings(fd))
            check(found.count(finding), "a damaged image is refused, or written so that fsck.fat finds nothing new",
                  finding + "\nstatus " + std::to_string(status) + "\n" + err.str());
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] == 'D') {
        damaged(data, size);
        return 0;
    }
    std::vector<Piece> pieces;
    std::vector<unsigned char> all;
    uint64_t end = 0;
    for (size_t at = 1; at + 6 <= size && pieces.size() < 256;) {
        uint64_t offset = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | (uint64_t)data[at + 3] << 24;
        size_t length = std::min<size_t>(data[at + 4] | data[at + 5] << 8, size - at - 6);
        at += 6;
        pieces.push_back({offset, std::vector<unsigned char>(data + at, data + at + length)});
        all.insert(all.end(), data + at, data + at + length);
        end = std::max(end, offset + length);
        at += length;
    }
    // The folder entries of the pieces themselves.
    for (const card::FatEntry& e : card::folderEntries(all))
        if (e.longName) check(card::utf8Text(e.name), "a long name read from a folder is UTF-8", e.name);

    // As long as the boot sector says, whatever it says.
    uint64_t imageBytes = end;
    card::FatReader::Read read = readerOf(pieces, imageBytes);
    if (!(data[0] & 1) && end >= 512) {
        unsigned char boot[512];
        imageBytes = UINT64_MAX;
        read(0, boot, sizeof boot);
        card::FatVolume v;
        card::readBootSector(boot, UINT64_MAX, v);
        imageBytes = std::max<uint64_t>(end, v.bytes());
    }
    card::FatReader fat(read);
    std::string error;
    if (!fat.open(imageBytes, error)) {
        check(!error.empty(), "an image refused says why", "");
        return 0;
    }
    std::vector<card::FatEntry> root;
    if (!fat.list("", root, error)) return 0;
    for (const card::FatEntry& e : root) {
        if (e.longName) check(card::utf8Text(e.name), "a long name of the root is UTF-8", e.name);
        if (!e.folder() && e.size <= LARGEST_FILE) {
            uint64_t got = 0;
            if (fat.readFile(e, [&](const unsigned char*, size_t n) { got += n; }, error))
                check(got == e.size, "a file read is as long as its entry says", e.name);
        }
    }
    // The checks before a run writes, on any card; the whole FAT's only on
    // one of a million clusters or fewer.
    card::FatChains chains;
    card::walkChains(fat, relied, chains);
    if (fat.volume().clusters <= MOST_COUNTED) card::fatDamage(fat, relied, chains);

    // The image store on the same image, in a sparse file of memory: what
    // the tool reads of the game folders.
    int fd = memoryImage(imageBytes, pieces);
    if (fd < 0) return 0;
    std::unique_ptr<card::Store> store = card::openImage(fdPath(fd), false, error);
    if (store) {
        for (const card::FatEntry& e : root) {
            if (!e.folder() || e.name.find('/') != std::string::npos) continue;
            std::vector<card::Entry> entries;
            if (!store->list(e.name, entries, error)) continue;
            for (const card::Entry& f : entries) {
                std::vector<unsigned char> content;
                if (f.kind == card::Entry::FILE && f.size <= (long long)LARGEST_FILE &&
                    store->read(e.name + "/" + f.name, content, error))
                    check((long long)content.size() == f.size, "a file the store reads is as long as its entry says",
                          f.name);
            }
        }
        if (fat.volume().clusters <= MOST_COUNTED) store->freeBytes();
        store->warning();
    }
    close(fd);
    return 0;
}
