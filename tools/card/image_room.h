// Room on the disk that holds an image, made sure of before a run writes
// it. An image is a sparse file as a rule (one the tool makes stores about
// 1 MB of its 64 MiB): a write into a part not stored yet takes a block of
// the disk, and mtools, writing the image a command at a time, stops
// wherever the disk is full, with a FAT half written and no way back. So
// every block a run may write is allocated first (fallocate), reading as
// it did: the reserved sectors (the FSInfo sector), the FAT root folder of
// FAT12 and FAT16, the chains walked (the folders written, and the files
// freed, whose clusters the next one taken may be), and the free clusters
// mtools takes, with the FAT's entries of all of them in each copy.
//
// mtools takes the first free cluster after the one it took last, from
// where the FSInfo sector says (FAT32) or from the start (FAT12, FAT16),
// or after the last cluster of a folder it extends: for a run that takes N
// clusters, the first 2N + 16 free clusters after each of those places
// hold all it takes.
//
// Where the disk has not the room, nothing is written and what was
// allocated is given back. When the run ends, the blocks allocated that
// still read as zeros are given back too, so that the image stays as
// sparse as it was.
#ifndef POINTCHIP_CARD_IMAGE_ROOM_H
#define POINTCHIP_CARD_IMAGE_ROOM_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "fat_check.h"
#include "fat_reader.h"

namespace card {

class ImageRoom {
public:
    // Allocates, in the image file `fd` (the card `image`), every block a
    // run that takes up to `clusters` new clusters may write; false with
    // `error`, the image as it was, where the disk has not the room.
    bool reserve(int fd, FatReader& fat, const FatChains& chains, uint64_t clusters, const std::string& image,
                 std::string& error);
    // Gives back the blocks allocated that read as zeros.
    void release(int fd);

private:
    std::vector<std::pair<uint64_t, uint64_t>> taken_;  // where, and how many bytes
    uint64_t block_ = 4096;  // of the disk
};

}  // namespace card

#endif
