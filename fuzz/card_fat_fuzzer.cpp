// Fuzz target of the card tool's reading of FAT images (libFuzzer, clang
// only): boot sectors, FATs and their chains, folders and their long names,
// read by the tool's own reader and by the image store the tool runs on.
// An input is a flag byte and pieces of an image, the rest of which reads
// as zeros, so that a seed holds only the sectors in use:
//
//   FLAGS (OFFSET: 4 bytes, little-endian; LENGTH: 2 bytes; BYTES)...
//
// The image is as long as its boot sector says (at most 64 MiB), or, with
// FLAGS' low bit, ends where its last piece does, as a file cut short
// would. Nothing may crash, hang or read outside the image, a damaged image
// gives an error, and every long name read is UTF-8.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fat_reader.h"
#include "harness.h"
#include "rules.h"
#include "store.h"

namespace {

const uint64_t LARGEST = 64 << 20;

struct Piece {
    uint64_t offset;
    std::vector<unsigned char> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<Piece> pieces;
    std::vector<unsigned char> all;
    uint64_t end = 0;
    for (size_t at = 1; at + 6 <= size && pieces.size() < 256;) {
        uint64_t offset = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | (uint64_t)data[at + 3] << 24;
        size_t length = std::min<size_t>(data[at + 4] | data[at + 5] << 8, size - at - 6);
        at += 6;
        if (offset + length <= LARGEST) {
            pieces.push_back({offset, std::vector<unsigned char>(data + at, data + at + length)});
            all.insert(all.end(), data + at, data + at + length);
            end = std::max(end, offset + length);
        }
        at += length;
    }
    // The folder entries of the pieces themselves.
    for (const card::FatEntry& e : card::folderEntries(all))
        if (e.longName) check(card::utf8Text(e.name), "a long name read from a folder is UTF-8", e.name);

    uint64_t imageBytes = end;
    auto read = [&](uint64_t offset, unsigned char* buffer, size_t n) {
        if (offset > imageBytes || n > imageBytes - offset) return false;
        memset(buffer, 0, n);
        for (const Piece& p : pieces) {
            uint64_t from = std::max(offset, p.offset), to = std::min(offset + n, p.offset + p.bytes.size());
            if (from < to) memcpy(buffer + (from - offset), p.bytes.data() + (from - p.offset), to - from);
        }
        return true;
    };
    if (!(data[0] & 1) && end >= 512) {
        unsigned char boot[512];
        imageBytes = LARGEST;
        read(0, boot, sizeof boot);
        card::FatVolume v;
        card::readBootSector(boot, LARGEST, v);
        imageBytes = std::max<uint64_t>(end, std::min<uint64_t>(v.bytes(), LARGEST));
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
        if (!e.folder() && e.size <= LARGEST) {
            uint64_t got = 0;
            if (fat.readFile(e, [&](const unsigned char*, size_t n) { got += n; }, error))
                check(got == e.size, "a file read is as long as its entry says", e.name);
        }
    }

    // The image store on the same image, in a file of memory: what the tool
    // reads of the game folders.
    int fd = memfd_create("image", MFD_CLOEXEC);
    if (fd < 0) return 0;
    bool written = ftruncate(fd, (off_t)imageBytes) == 0;
    for (const Piece& p : pieces)
        written = written && pwrite(fd, p.bytes.data(), p.bytes.size(), (off_t)p.offset) == (ssize_t)p.bytes.size();
    std::unique_ptr<card::Store> store = written ? card::openImage("/proc/self/fd/" + std::to_string(fd), false, error) : nullptr;
    if (store) {
        for (const card::FatEntry& e : root) {
            if (!e.folder() || e.name.find('/') != std::string::npos) continue;
            std::vector<card::Entry> entries;
            if (!store->list(e.name, entries, error)) continue;
            for (const card::Entry& f : entries) {
                std::vector<unsigned char> content;
                if (f.kind == card::Entry::FILE && f.size <= (long long)LARGEST &&
                    store->read(e.name + "/" + f.name, content, error))
                    check((long long)content.size() == f.size, "a file the store reads is as long as its entry says",
                          f.name);
            }
        }
        if (fat.volume().clusters < (1u << 20)) store->freeBytes();
        store->warning();
    }
    close(fd);
    return 0;
}
