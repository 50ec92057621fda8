// The names of a folder written anew on a FAT image, tried first where
// nothing is lost: made one by one, in their order, as folders of a small
// image in memory, by the very code of mtools that names files, then read
// back. mtools writes some names otherwise (letters it spells in ASCII in
// more than one letter: "straße.ch8" as "strass.ch8"), and names of 260
// bytes or more with whatever follows them in its memory.
#ifndef POINTCHIP_CARD_REHEARSAL_H
#define POINTCHIP_CARD_REHEARSAL_H

#include <string>
#include <vector>

namespace card {

// Tries `paths` (inside the folder, in the order they are to be made) and
// gives for each why mtools would not make it as it is, or "". False with
// `error` where they cannot be tried.
bool rehearseNames(const std::vector<std::string>& paths, std::vector<std::string>& faults, std::string& error);

}  // namespace card

#endif
