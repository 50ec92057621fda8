// mtools, run on an image this process holds open: the image is given to it
// as a descriptor (/proc/self/fd/N, so that no character of its path is
// taken for one of mtools' own, as "@@" for an offset), in a drive of a
// configuration of the tool's own, with the ASCII code page for short
// names: then every name goes into a long name as given, where mtools'
// default code page turns "émile.ch8" into a short name alone that reads
// back as "Émile.ch8".
#ifndef POINTCHIP_CARD_MTOOLS_H
#define POINTCHIP_CARD_MTOOLS_H

#include <string>
#include <vector>

namespace card {

// A file in memory holding `bytes`, or -1.
int memoryFile(const char* name, const std::string& bytes);

// The path another program opens a descriptor of this process by.
std::string fdPath(int fd);

// A configuration of mtools, in memory, in which the image open at `image`
// is the drive `letter`; -1 where it cannot be made.
int mtoolsConfiguration(char letter, int image);

// The settings every mtools command gets, over any of the user's own.
std::vector<std::string> mtoolsEnvironment(int configuration);

}  // namespace card

#endif
