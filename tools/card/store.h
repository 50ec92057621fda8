// A card's storage: the folders at its root and their entries, read and
// written by path ("CHIP8/pong.ch8"). A folder on the host (a mounted card)
// or a FAT image file.
#ifndef POINTCHIP_CARD_STORE_H
#define POINTCHIP_CARD_STORE_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace card {

// The FAT attributes an entry keeps through a copy, by FAT's bits:
// read-only (0x01), hidden (0x02), system (0x04) and archive (0x20).
const unsigned KEPT_ATTRIBUTES = 0x01 | 0x02 | 0x04 | 0x20;
// How deep folders inside a game folder are listed at most.
const int DEEPEST_FOLDERS = 64;

struct Entry {
    enum Kind { FILE, FOLDER, OTHER };
    Entry() = default;
    Entry(const std::string& name, Kind kind, long long size = 0) : name(name), kind(kind), size(size) {}
    std::string name;
    Kind kind = FILE;
    long long size = 0;          // of a file
    unsigned attributes = 0;     // its KEPT_ATTRIBUTES, where the card has them
    std::string stamp;           // changes whenever the entry is written anew or replaced (a file's or a link's)
    std::string fault;           // why this card cannot copy it as it is; "" when it can
    std::vector<Entry> inside;   // a folder's entries, in its order, when listed whole
};

// How a run holds the card against other runs of the tool.
enum class Hold { SHARED, ALONE };

class Store {
public:
    virtual ~Store() = default;
    // What the card is, for messages: its folder or image file.
    virtual std::string where() const = 0;
    // Takes the card's lock: ALONE for a run that writes, SHARED for one that
    // reads, waiting at most `seconds` for another run that holds it (and
    // saying so on `err`). False with `error` when it is still held then.
    virtual bool lock(Hold hold, int seconds, std::ostream& err, std::string& error) = 0;
    // Whether a folder of this name is at the root.
    virtual bool hasFolder(const std::string& folder) = 0;
    // What the entry of this name at the root is when it is there but is no
    // folder ("a file", "a link", ...); "" when it is a folder or is not there.
    virtual std::string notAFolder(const std::string& name) = 0;
    // The entries of a folder at the root, in the folder's own order (the
    // order a FAT folder holds them), "." and ".." left out; the folders in
    // it listed whole.
    virtual bool list(const std::string& folder, std::vector<Entry>& entries, std::string& error) = 0;
    // The bytes of a file.
    virtual bool read(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) = 0;
    // Whether two files hold the same bytes.
    virtual bool same(const std::string& a, const std::string& b, bool& same, std::string& error) = 0;
    virtual bool makeFolder(const std::string& path, std::string& error) = 0;
    // A new file holding the bytes.
    virtual bool write(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) = 0;
    // A copy of an entry under a new path, with its attributes; a folder with
    // all it holds.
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
    // What the user should know of the card before it is written; "" for
    // nothing.
    virtual std::string warning() { return ""; }
    // What is damaged of what a run relies on in the card's file system (a
    // phrase: "\"CHIP8\" and \"SCHIP\" share cluster 5"); "" where nothing
    // is, or where the system's own driver keeps the file system (a card
    // mounted).
    virtual std::string damage() { return ""; }
    // Makes sure that the disk holding the card has room for every block a
    // run that takes up to `clusters` new clusters may write, before it
    // writes; false with `error`, nothing changed, where it has not.
    virtual bool reserve(long long, std::string&) { return true; }
    // Why this card cannot take a new entry of this name as it is; "" when it
    // can.
    virtual std::string nameFault(const std::string&) { return ""; }
    // Tries the names of a folder written anew (`paths`, inside the folder,
    // in the order they are to be made) where nothing is lost, and gives for
    // each why it could not be made as it is, or "".
    virtual bool rehearse(const std::vector<std::string>& paths, std::vector<std::string>& faults, std::string&) {
        faults.assign(paths.size(), "");
        return true;
    }
};

// The card whose root is the host folder `root`; null with `error` when it
// cannot be opened.
std::unique_ptr<Store> openFolder(const std::string& root, std::string& error);
// The card in the FAT image file `image`, made first (64 MiB, FAT32) when it
// does not exist and `make` is set; null with `error` when it cannot be used.
std::unique_ptr<Store> openImage(const std::string& image, bool make, std::string& error);

}  // namespace card

#endif
