// FAT images of cards, made by the card tool with mtools, for the tests
// that look at a real FAT file system or boot one in the console emulator:
//
//   pointchip-card --image sd.raw PROGRAM-OR-FOLDER...
//
// makes sd.raw (64 MiB, FAT32) when it does not exist and writes CHIP8/ and
// SCHIP/ in name order; `build/card` as the folder gives the demo card.
#ifndef POINTCHIP_TESTS_CARD_IMAGE_H
#define POINTCHIP_TESTS_CARD_IMAGE_H

#include <map>
#include <string>
#include <utility>
#include <vector>

// Whether mkfs.fat and mtools are here; `why` says what is missing.
bool fatToolsFound(std::string& why);

// Makes `image`, a FAT32 file system of `megabytes`, holding the files
// (path on the card, bytes), their folders and entries made in the order
// given, as a copy made on a computer leaves them. False with `error` when
// it cannot be made.
bool makeFatImage(const std::string& image, const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files,
                  int megabytes, std::string& error);

// Makes `image` holding the programs (files, folders of them, or card
// folders) as the card tool puts them; false with the tool's output in
// `error`.
bool makeCardImage(const std::string& image, const std::vector<std::string>& programs, std::string& error);

// The entries of a folder at the image's root in the order the image holds
// them (folders with a '/' after the name); empty when there is none.
std::vector<std::string> imageFolder(const std::string& image, const std::string& folder);

// The bytes of a file on the image ("CHIP8/pong.ch8"; no '*', '?' or '[').
std::string imageFile(const std::string& image, const std::string& path);

// Every entry of the image by its path ("CHIP8/pong.ch8"), as mtools reads
// it: a file's bytes, "<folder>" for a folder. What a run must not lose.
std::map<std::string, std::string> imageSnapshot(const std::string& image);

// The FAT attributes of an entry as mattrib shows them: "R", "H", "S", "A"
// for those set, in that order ("RH", "A", ...).
std::string imageAttributes(const std::string& image, const std::string& path);

// Whether fsck.fat finds the image's file system sound; `report` is what
// it said.
bool fsckClean(const std::string& image, std::string& report);

#endif
