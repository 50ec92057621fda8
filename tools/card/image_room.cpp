#include "image_room.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "quote.h"

namespace card {
namespace {

using Range = std::pair<uint64_t, uint64_t>;  // from, to

// The free clusters mtools may take for `clusters` new ones: the first
// 2 * clusters + 16 after each place it starts looking from.
bool freeTaken(FatReader& fat, const FatChains& chains, uint64_t clusters, std::vector<uint32_t>& taken,
               std::string& error) {
    const FatVolume& v = fat.volume();
    std::vector<uint32_t> starts = {1};
    if (v.bits == 32) {
        starts.push_back(chains.rootEnd);
        FatInfo info;
        if (fat.readInfo(info) && v.isCluster(info.nextFree)) starts.push_back(info.nextFree);
    }
    const uint64_t most = 2 * clusters + 16;
    std::vector<uint64_t> found(starts.size(), 0);
    return fat.scan([&](uint32_t c, uint32_t value) {
        if (value != 0) return true;
        bool wanted = false, more = false;
        for (size_t i = 0; i < starts.size(); i++) {
            if (c > starts[i] && found[i] < most) found[i]++, wanted = true;
            more = more || found[i] < most;
        }
        if (wanted) taken.push_back(c);
        return more;
    }, error);
}

// The parts of the image a run may write, in whole blocks of the disk, in
// order, none overlapping.
std::vector<Range> writable(const FatVolume& v, const FatChains& chains, const std::vector<uint32_t>& taken,
                            uint64_t block, uint64_t fileBytes) {
    std::vector<Range> parts;
    auto add = [&](uint64_t from, uint64_t bytes) {
        uint64_t to = std::min(fileBytes, (from + bytes + block - 1) / block * block);
        from = from / block * block;
        if (from < to) parts.push_back({from, to});
    };
    add(0, (uint64_t)v.reservedSectors * v.sectorBytes);
    if (v.bits != 32) add(v.fatStart(v.fats) * v.sectorBytes, (uint64_t)v.rootEntries * 32);
    auto cluster = [&](uint64_t c) {
        for (unsigned copy = 0; copy < v.fats; copy++) add(v.entryOffset(c, copy), v.entryBytes());
        if (c >= 2) add(v.clusterOffset(c), v.clusterBytes());
    };
    cluster(0);
    cluster(1);
    for (const auto& [c, link] : chains.clusters) cluster(c);
    for (uint32_t c : taken) cluster(c);
    std::sort(parts.begin(), parts.end());
    std::vector<Range> merged;
    for (const Range& r : parts) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

// The parts of `range` not stored on the disk yet.
void holesIn(int fd, const Range& range, std::vector<Range>& holes) {
    for (uint64_t at = range.first; at < range.second;) {
        off_t data = lseek(fd, (off_t)at, SEEK_DATA);
        uint64_t stored = data < 0 ? range.second : std::min<uint64_t>((uint64_t)data, range.second);
        if (stored > at) holes.push_back({at, stored});
        if (stored >= range.second) return;
        off_t hole = lseek(fd, (off_t)stored, SEEK_HOLE);
        if (hole < 0) return;
        at = (uint64_t)hole;
    }
}

// Stores a hole as the zeros it reads as, where the file system cannot
// allocate ahead (as glibc's posix_fallocate does).
bool writeZeros(int fd, const Range& hole) {
    static const std::vector<unsigned char> zeros(64 << 10, 0);
    for (uint64_t at = hole.first; at < hole.second;) {
        ssize_t n = pwrite(fd, zeros.data(), (size_t)std::min<uint64_t>(zeros.size(), hole.second - at), (off_t)at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += (uint64_t)n;
    }
    return true;
}

// Allocates each hole, or where the file system cannot allocate ahead
// stores it as zeros, until one fails; each done goes into `taken` (where,
// and how many bytes). The errno of the failure, or 0.
int allocate(int fd, const std::vector<Range>& holes, std::vector<std::pair<uint64_t, uint64_t>>& taken) {
    bool allocates = true;
    for (const Range& h : holes) {
        int failure = 0;
        if (allocates &&
            fallocate(fd, FALLOC_FL_KEEP_SIZE, (off_t)h.first, (off_t)(h.second - h.first)) != 0) {
            failure = errno;
            if (failure == EOPNOTSUPP || failure == ENOSYS) allocates = false, failure = 0;
        }
        if (!allocates && !writeZeros(fd, h)) failure = errno ? errno : ENOSPC;
        if (failure) return failure;
        taken.push_back({h.first, h.second - h.first});
    }
    return 0;
}

// Why the disk could not give the room, with what the run needs and what
// the disk had.
std::string noRoom(const std::string& image, int failure, uint64_t needed, uint64_t free) {
    if (failure != ENOSPC && failure != EDQUOT)
        return "cannot make room for " + quotedName(image) + " on its disk: " + strerror(failure) + "; nothing was changed";
    return "the disk that holds " + quotedName(image) + " is " + (failure == EDQUOT ? "over its quota" : "full") +
           ": the run may write " + std::to_string(needed) +
           " bytes of the image that are not stored yet (it is a sparse file), and the disk has " + std::to_string(free) +
           " bytes free" + (free < needed ? ", " + std::to_string(needed - free) + " too few" : std::string()) +
           ". Nothing was changed: make room on it, then run this again";
}

}  // namespace

bool ImageRoom::reserve(int fd, FatReader& fat, const FatChains& chains, uint64_t clusters, const std::string& image,
                        std::string& error) {
    struct stat st;
    std::vector<uint32_t> taken;
    std::string why;
    if (fstat(fd, &st) != 0 || !freeTaken(fat, chains, clusters, taken, why)) {
        error = "cannot read " + quotedName(image) + " to make sure of room for it" + (why.empty() ? "" : ": " + why);
        return false;
    }
    uint64_t block = block_ = st.st_blksize > 0 ? (uint64_t)st.st_blksize : 4096;
    std::vector<Range> holes;
    for (const Range& r : writable(fat.volume(), chains, taken, block, (uint64_t)st.st_size)) holesIn(fd, r, holes);
    uint64_t needed = 0;
    for (const Range& h : holes) needed += h.second - h.first;
    if (needed == 0) return true;
    struct statvfs disk;
    uint64_t free = fstatvfs(fd, &disk) == 0 ? (uint64_t)disk.f_bavail * disk.f_frsize : 0;
    int failure = allocate(fd, holes, taken_);
    if (!failure) return true;
    release(fd);
    error = noRoom(image, failure, needed, free);
    return false;
}

void ImageRoom::release(int fd) {
    std::vector<unsigned char> bytes;
    auto zero = [](const unsigned char* p, size_t n) { return std::all_of(p, p + n, [](unsigned char b) { return b == 0; }); };
    for (const auto& [from, size] : taken_) {
        bytes.resize((size_t)std::min<uint64_t>(size, 1 << 20));
        for (uint64_t at = from; at < from + size;) {
            size_t n = (size_t)std::min<uint64_t>(bytes.size(), from + size - at);
            if (pread(fd, bytes.data(), n, (off_t)at) != (ssize_t)n) break;
            // Each run of blocks that read as zeros, given back as a hole.
            for (size_t i = 0; i < n;) {
                size_t end = i;
                while (end < n && zero(&bytes[end], std::min<size_t>(block_, n - end))) end += std::min<size_t>(block_, n - end);
                if (end > i) fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, (off_t)(at + i), (off_t)(end - i));
                i = end < n ? end + std::min<size_t>(block_, n - end) : n;
            }
            at += n;
        }
    }
    taken_.clear();
}

}  // namespace card
