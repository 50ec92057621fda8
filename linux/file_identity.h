// Which file a path names, so that two paths of one file are told from two
// files: a file that exists by its device and inode (links followed, hard
// links alike), one not made yet by the path it would be made at (its
// folder's real path and its name, links followed).
#ifndef POINTCHIP_LINUX_FILE_IDENTITY_H
#define POINTCHIP_LINUX_FILE_IDENTITY_H

#include <sys/types.h>

#include <string>

struct FileIdentity {
    bool exists = false;   // a file is there
    bool regular = false;  // a regular file is there
    dev_t device = 0;
    ino_t inode = 0;
    // For a file not made yet, the folder that would hold it, where that
    // exists: its device and inode, and its real path with the file's name.
    bool placed = false;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    std::string resolved;
};

FileIdentity identify(const std::string& path);
// The real path of the file a write through `path` lands in: links
// followed to the file they end at, or, for a file not made yet, to where
// it would be made. Empty when its folder is not there.
std::string whereWritten(const std::string& path);
// The identity of an open file.
FileIdentity identifyOpen(int fd);
// Both name one file: the same file where both exist, the same resolved
// path where neither does yet.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

#endif
