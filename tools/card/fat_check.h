// What a run on a FAT image relies on, checked before it writes there: the
// FAT's first entry, the FSInfo sector, the FAT's copies agreeing, and
// every chain the run follows, frees or extends: the root folder's, and
// those of the game folders and what runs cut off left beside them, with
// all they hold. Each chain stays within the clusters, ends where its
// entry's size says, and shares no cluster with another, nor with a chain
// that leads into it from elsewhere in the FAT or from an entry of the root.
// mtools walks these chains as they are, so a loop or a shared cluster in
// them is made worse by any change.
#ifndef POINTCHIP_CARD_FAT_CHECK_H
#define POINTCHIP_CARD_FAT_CHECK_H

#include <stdint.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fat_reader.h"

namespace card {

// The chains walked.
struct FatChains {
    struct Link {
        uint32_t before;  // the cluster before it in its chain; 0 for a chain's first
        uint32_t owner;   // in `owners`
    };
    std::unordered_map<uint32_t, Link> clusters;
    std::vector<std::string> owners;  // the entries the chains are of, by their paths
    uint32_t rootEnd = 0;             // the root folder's last cluster (FAT32's root is a chain)
};

// The folders at the root whose chains a run relies on, by their names.
using Relied = std::function<bool(const std::string& name)>;

// Walks the root folder and the folders `relied` names, with all they
// hold; "" when their chains are sound, else what is damaged.
std::string walkChains(FatReader& fat, const Relied& relied, FatChains& chains);

// walkChains, then the FAT's first entry, the FSInfo sector and the FAT as
// a whole, in one pass: its copies agreeing, the free clusters the FSInfo
// sector counts, and no chain leading into those walked. "" when all is
// sound, else what is damaged.
std::string fatDamage(FatReader& fat, const Relied& relied, FatChains& chains);

}  // namespace card

#endif
