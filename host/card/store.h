// A card's storage: the folders at its root and their entries, read and
// written by path ("CHIP8/pong.ch8"). A folder on the host (a mounted card)
// or a FAT image file.
#ifndef POINTCHIP_CARD_STORE_H
#define POINTCHIP_CARD_STORE_H

#include <memory>
#include <string>
#include <vector>

namespace card {

struct Entry {
    enum Kind { FILE, FOLDER, OTHER };
    std::string name;
    Kind kind = FILE;
    long long size = 0;  // of a file
};

class Store {
public:
    virtual ~Store() = default;
    // What the card is, for messages: its folder or image file.
    virtual std::string where() const = 0;
    // Whether a folder of this name is at the root.
    virtual bool hasFolder(const std::string& folder) = 0;
    // The entries of a folder at the root, in the folder's own order (the
    // order a FAT folder holds them), "." and ".." left out.
    virtual bool list(const std::string& folder, std::vector<Entry>& entries, std::string& error) = 0;
    // The bytes of a file.
    virtual bool read(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) = 0;
    virtual bool makeFolder(const std::string& path, std::string& error) = 0;
    // A new file holding the bytes.
    virtual bool write(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) = 0;
    // A copy of an entry under a new path; a folder with all it holds.
    virtual bool copy(const std::string& from, const std::string& to, std::string& error) = 0;
    virtual bool rename(const std::string& from, const std::string& to, std::string& error) = 0;
    // Swaps two folders in one step; false with `unsupported` set where the
    // file system cannot.
    virtual bool exchange(const std::string& a, const std::string& b, bool& unsupported, std::string& error) = 0;
    // Removes an entry; a folder with all it holds.
    virtual bool remove(const std::string& path, std::string& error) = 0;
    // Makes what was written so far last, on the card itself.
    virtual bool sync(std::string& error) = 0;
    // Bytes free on the card and the size of its clusters; -1 when unknown.
    virtual long long freeBytes() = 0;
    virtual long long clusterBytes() = 0;
    // Whether the folders' own order is the order their entries were made,
    // as on a FAT file system, so that it is the order the console lists.
    virtual bool fatOrder() = 0;
};

// The card whose root is the host folder `root`; null with `error` when it
// cannot be opened.
std::unique_ptr<Store> openFolder(const std::string& root, std::string& error);
// The card in the FAT image file `image`, made first (64 MiB, FAT32) when it
// does not exist; null with `error` when it cannot be used.
std::unique_ptr<Store> openImage(const std::string& image, std::string& error);

}  // namespace card

#endif
