// A game folder written anew so that an interruption at any moment leaves
// the folder as it was or as it is meant to be, never a half of each: the
// new folder is made beside it (FOLDER.pointchip-new) in the order its
// entries are to be listed (a new FAT folder holds its entries in the order
// they are made), then put in the old one's place, in one step where the
// file system can swap two names, else by two renames (the old folder
// becomes FOLDER.pointchip-old), and the old one is removed. A run that was
// cut off leaves one of those folders beside the game folder, and the
// tool's next run finishes its work or undoes it.
#ifndef POINTCHIP_CARD_REWRITE_H
#define POINTCHIP_CARD_REWRITE_H

#include <string>

#include "plan.h"
#include "store.h"

namespace card {

// What a run that was cut off left of a game folder.
enum class Leftover {
    NONE,
    NEW,        // FOLDER and FOLDER.pointchip-new: the folder is whole; the other goes
    OLD,        // FOLDER and FOLDER.pointchip-old: the folder is the new one; the old goes
    HALFWAY,    // FOLDER.pointchip-old and FOLDER.pointchip-new: cut off between the renames
    NEW_ALONE,  // FOLDER.pointchip-new alone: the folder was not there; the new one was not finished
    OLD_ALONE,  // FOLDER.pointchip-old alone: put back
    TORN,       // all three: the card's file system was cut off inside a rename
};

std::string newFolderOf(const std::string& folder);
std::string oldFolderOf(const std::string& folder);
// Where a folder replaced is kept when something changed in it after it was
// read (another number after it where that is taken); no run removes it.
std::string keptFolderOf(const std::string& folder);

Leftover leftoverOf(Store& store, const std::string& folder);
// What the leftover means for the console and what the next run does.
std::string leftoverText(const std::string& folder, Leftover leftover);
// Finishes or undoes the work of a run that was cut off; `said` tells what
// it did. Fails on a TORN folder, which needs a person.
bool recover(Store& store, const std::string& folder, std::string& said, std::string& error);

// Writes the folder anew as planned; `written` tells whether the folder is
// the new one. Before it takes the folder's place, the new folder is read
// back and compared with the plan, and the folder with what was read of it
// (plan.found): a difference is a failure. On a failure before the folder
// is the new one, it is as it was and what was made beside it is removed;
// on one after, the old folder is left beside it for the next run to
// remove (or kept, when it changed after it was read). A stop signal before
// the folder is replaced fails it so; after, the run goes to its end.
bool rewriteFolder(Store& store, const FolderPlan& plan, bool& written, std::string& error);

}  // namespace card

#endif
