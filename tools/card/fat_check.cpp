/*
 * Looks for damage in a FAT volume and gives the first fault in words, or an empty string.
 * fatDamage checks the FAT's first entry and the FSInfo sector, then walks the chains of the root
 * and of the entries relied on, recording each cluster in FatChains with its owner and the cluster
 * before it. Last it scans the FAT, holding its links against that record and counting free
 * clusters to compare with FSInfo's count. The walk must therefore come before the scan, and a
 * fault found in an earlier step keeps the scan from running.
 */
#include "fat_check.h"

#include <stdio.h>

#include <algorithm>

#include "quote.h"
#include "store.h"

namespace card {
namespace {

// A FAT entry's value in hexadecimal, all its digits.
std::string hex(uint32_t value, int bits) {
    char text[16];
    snprintf(text, sizeof text, "0x%0*X", bits == 12 ? 3 : bits == 16 ? 4 : 8, (unsigned)value);
    return text;
}

std::string clusters(uint64_t n) { return std::to_string(n) + (n == 1 ? " cluster" : " clusters"); }

// Walks folders depth first, with `damage` as the shared result: file and folder return nothing,
// so their caller must look at it before going on.
struct Walker {
    Walker(FatReader& fat, const Relied& relied, FatChains& chains) : fat(fat), relied(relied), chains(chains) {}
    FatReader& fat;
    const Relied& relied;
    FatChains& chains;
    const FatVolume& v = fat.volume();
    std::string damage;
    // The entries of the root not walked, which must not start in a chain walked.
    std::vector<FatEntry> others;

    // Walks the chain of `what` from `first`, recording each cluster, until
    // it ends or is longer than `most`; its `length` and `last` cluster.
    bool chain(uint32_t first, const std::string& what, uint64_t most, uint64_t& length, uint32_t& last) {
        // The owner is the index its name is about to take in `owners`, so the name must be pushed
        // before any link is recorded.
        uint32_t owner = (uint32_t)chains.owners.size();
        chains.owners.push_back(what);
        length = 0;
        last = 0;
        if (!v.isCluster(first)) {
            damage = "the entry of " + what + " gives it cluster " + std::to_string(first) + ", which the card has not";
            return false;
        }
        // A `before` of 0 marks the first cluster of a chain, as FAT numbers its clusters from 2.
        for (uint32_t c = first, before = 0;;) {
            // emplace leaves a cluster already recorded as it is and gives its link, whose owner
            // tells a loop from a shared cluster. In a chain 5, 6, 7, 5 the second 5 has the same
            // owner, so it is a loop.
            auto [at, added] = chains.clusters.emplace(c, FatChains::Link{before, owner});
            if (!added) {
                damage = at->second.owner == owner
                             ? "the chain of " + what + " goes round in a loop (back to cluster " + std::to_string(c) + ")"
                             : what + " and " + chains.owners[at->second.owner] + " share cluster " + std::to_string(c);
                return false;
            }
            length++;
            last = c;
            // Stopping one cluster past `most` still counts as success; the caller sees the excess
            // in `length`, and `last` is then not the chain's end.
            if (length > most) return true;
            uint32_t next;
            if (!fat.entry(c, next, damage)) return false;
            if (next >= v.chainEnd()) return true;
            if (next == 0 || next == v.badMark() || !v.isCluster(next)) {
                damage = "cluster " + std::to_string(c) + " of the chain of " + what +
                         (next == 0             ? std::string(" is marked free in the FAT")
                          : next == v.badMark() ? std::string(" is marked bad in the FAT")
                                                : " leads to " + std::to_string(next) + ", which the card has not");
                return false;
            }
            before = c;
            c = next;
        }
    }

    void file(const FatEntry& e, const std::string& path) {
        const std::string what = quotedName(path);
        // Rounds up: 4097 bytes in clusters of 4096 need 2, and an empty file needs 0. The sum is
        // made in 64 bits, so a size near 4 GiB does not wrap.
        uint64_t bytes = v.clusterBytes(), need = (e.size + bytes - 1) / bytes;
        // FAT gives an empty file cluster 0, which is right only where no cluster is needed.
        if (e.cluster == 0) {
            if (need)
                damage = "the entry of " + what + " gives it no cluster, and its size (" + std::to_string(e.size) +
                         " bytes) needs " + clusters(need);
            return;
        }
        uint64_t length;
        uint32_t last;
        if (!chain(e.cluster, what, need, length, last)) return;
        if (need == 0)
            damage = "the entry of " + what + " gives it cluster " + std::to_string(e.cluster) + ", and it is empty";
        else if (length != need)
            damage = "the chain of " + what + " holds " + (length > need ? "more than " + clusters(need) : clusters(length)) +
                     ", and its size (" + std::to_string(e.size) + " bytes) needs " + clusters(need);
    }

    // A folder, by its first cluster (0: the root) and path ("": the root).
    void folder(uint32_t first, const std::string& path, int depth) {
        const std::string what = path.empty() ? std::string("the root folder") : quotedName(path);
        // On FAT12 and FAT16 the root lies in an area of its own, outside the clusters, and has no
        // chain to walk. On FAT32 it has one, starting at `rootCluster`.
        if (first != 0 || v.bits == 32) {
            // At least one cluster is allowed, however large the clusters are.
            uint64_t most = std::max<uint64_t>(1, FAT_FOLDER_BYTES / v.clusterBytes()), length;
            uint32_t last;
            if (!chain(first ? first : (uint32_t)v.rootCluster, what, most, length, last)) return;
            if (length > most) {
                damage = "the chain of " + what + " is longer than a folder can be (65536 entries)";
                return;
            }
            if (first == 0) chains.rootEnd = last;
        }
        std::vector<FatEntry> entries;
        // The entries are read only after the chain is known to end within its bound.
        if (!fat.folderAt(first, entries, damage)) return;
        for (const FatEntry& e : entries) {
            std::string inside = path.empty() ? e.name : path + "/" + e.name;
            // Only names in the root are put to `relied`; all that lies within a folder relied on
            // is walked.
            if (path.empty() && !relied(e.name)) {
                others.push_back(e);
                continue;
            }
            if (!e.folder()) {
                file(e, inside);
            } else if (e.size != 0) {
                damage = "the entry of the folder " + quotedName(inside) + " gives it a size (" + std::to_string(e.size) +
                         " bytes), which a folder's never has";
            } else if (e.cluster == 0 || e.cluster == v.rootCluster) {
                damage = "the folder " + quotedName(inside) + " leads back to the root";
            } else if (depth >= DEEPEST_FOLDERS) {
                // The root is walked at depth 1, so a folder in it is walked at depth 2.
                damage = "the folders in " + quotedName(inside) + " are nested over " + std::to_string(DEEPEST_FOLDERS) +
                         " deep (or in a loop)";
            } else {
                folder(e.cluster, inside, depth + 1);
            }
            if (!damage.empty()) return;
        }
    }
};

}  // namespace

std::string walkChains(FatReader& fat, const Relied& relied, FatChains& chains) {
    chains = FatChains();
    Walker walker(fat, relied, chains);
    walker.folder(0, "", 1);
    if (!walker.damage.empty()) return walker.damage;
    // A chain that starts inside a walked one may have no FAT entry leading to that cluster, so
    // the scan would not show it. One that joins further on is left to scanFat.
    for (const FatEntry& e : walker.others) {
        auto at = chains.clusters.find(e.cluster);
        if (e.cluster != 0 && at != chains.clusters.end())
            return quotedName(e.name) + " and " + chains.owners[at->second.owner] + " share cluster " +
                   std::to_string(e.cluster);
    }
    return "";
}

namespace {

// The count of an FSInfo sector that does not know it (or of none).
const uint32_t UNCOUNTED = 0xFFFFFFFF;

// Why the FAT's first entry is not as FAT keeps it, or "".
std::string firstEntryFault(FatReader& fat) {
    const FatVolume& v = fat.volume();
    std::string why;
    uint32_t first;
    if (!fat.entry(0, first, why)) return why;
    // These are the bits above the media byte; FAT32 entries use 28 bits, so the top four are left
    // out. On FAT16, 0xFFF8 passes, and 0x00F8 is reported with 0xFFF8 as the example.
    uint32_t ones = v.bits == 32 ? 0x0FFFFF00 : v.bits == 16 ? 0xFF00 : 0xF00;
    if ((first & ones) == ones) return "";
    return "its FAT's first entry (entry 0) is " + hex(first, v.bits) + ", where FAT keeps ones before the media byte (as " +
           hex(ones | 0xF8, v.bits) + "; fsck.fat repairs it given -F 1 where both copies of the FAT have it so)";
}

// Why the FSInfo sector is not to be relied on, or ""; `counted`: the free
// clusters it counts (UNCOUNTED where there is none).
std::string infoFault(FatReader& fat, uint32_t& counted) {
    const FatVolume& v = fat.volume();
    // Set first, so that each early return leaves no count to compare.
    counted = UNCOUNTED;
    if (!v.infoSector) return "";
    // Tested before the sector is read, as a sector of the FAT would otherwise be taken for
    // FSInfo.
    if (v.infoSector >= v.reservedSectors)
        return "its boot sector puts its FSInfo sector (sector " + std::to_string(v.infoSector) +
               ") past its reserved sectors, into its FAT";
    FatInfo info;
    if (!fat.readInfo(info)) return "its FSInfo sector cannot be read";
    if (!info.marked)
        return "its FSInfo sector (sector " + std::to_string(v.infoSector) + ") has lost its marks (as a write cut off leaves it)";
    counted = info.freeCount;
    return "";
}

// The FAT read once: its free clusters, and the first chain that leads into
// one walked from elsewhere (`crossing`, "" where none does).
bool scanFat(FatReader& fat, const FatChains& chains, uint64_t& free, std::string& crossing, std::string& error) {
    const FatVolume& v = fat.volume();
    free = 0;
    return fat.scan([&](uint32_t c, uint32_t value) {
        if (value == 0) {
            free++;
        } else if (crossing.empty() && v.isCluster(value)) {
            auto at = chains.clusters.find(value);
            // Within a walked chain, the entry leading to a cluster is the one recorded as its
            // `before`. If 5 leads to 6 there, an entry 9 that also leads to 6 is a crossing. A
            // first cluster has 0 recorded, so any entry leading to it counts as one.
            if (at != chains.clusters.end() && at->second.before != c)
                crossing = "another chain crosses that of " + chains.owners[at->second.owner] + ": cluster " +
                           std::to_string(c) + " leads to its cluster " + std::to_string(value);
        }
        return true;
    }, error);
}

}  // namespace

std::string fatDamage(FatReader& fat, const Relied& relied, FatChains& chains) {
    uint32_t counted = UNCOUNTED;
    std::string damage = firstEntryFault(fat);
    if (damage.empty()) damage = infoFault(fat, counted);
    if (damage.empty()) damage = walkChains(fat, relied, chains);
    if (!damage.empty()) return damage;
    uint64_t free = 0;
    std::string crossing, why;
    if (!scanFat(fat, chains, free, crossing, why)) return why;
    // Asked only after the scan has gone through; a negative answer means no difference was found.
    if (fat.copiesDiffer() >= 0)
        return "the copies of its FAT differ (from sector " + std::to_string(fat.copiesDiffer()) + " of the FAT on)";
    if (!crossing.empty()) return crossing;
    // A sector that holds the unknown mark, or a volume without the sector, has nothing to compare
    // and is no fault.
    if (counted != UNCOUNTED && counted != free)
        return "its FSInfo sector counts " + std::to_string(counted) + " free clusters, and its FAT has " +
               std::to_string(free);
    return "";
}

}  // namespace card
