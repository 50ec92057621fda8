/*
 * Replaces a folder by building the new one beside it under a second name, flushing it, and then
 * putting it in place with a swap, or with two renames where the store cannot swap. The old folder
 * is removed last. A run cut off on the way leaves only folder names behind, from which leftoverOf
 * tells how far it came and recover finishes or takes back the work. The order of steps in
 * rewriteFolder and the cases in recover therefore have to change together. Leftovers must be
 * cleared before a rewrite, which needs both extra names free.
 */
#include "rewrite.h"

#include <signal.h>
#include <stdlib.h>

namespace card {
namespace {

// For the tests of interrupted runs only: POINTCHIP_CARD_STOP_AFTER=N
// kills the tool with SIGKILL right after its N-th change to the card
// (a folder made, an entry written or copied, a rename, swap or removal),
// as a pulled card or a power cut would stop it.
void changed() {
    // Read once, at the first change. With 2, the first change leaves 1 and the second reaches 0
    // and kills the process; unset, 0 or no number turns the counting off.
    static long left = [] {
        const char* n = getenv("POINTCHIP_CARD_STOP_AFTER");
        return n ? atol(n) : 0L;
    }();
    if (left > 0 && --left == 0) raise(SIGKILL);
}

// Runs a change to the card, counting it.
template <typename Change>
bool change(Change&& f) {
    bool ok = f();
    if (ok) changed();
    return ok;
}

}  // namespace

std::string newFolderOf(const std::string& folder) { return folder + ".pointchip-new"; }
std::string oldFolderOf(const std::string& folder) { return folder + ".pointchip-old"; }

Leftover leftoverOf(Store& store, const std::string& folder) {
    // The three names on the card are the whole record. After the first of the two renames, for
    // example, `folder` is gone while the other two exist, which is HALFWAY. NONE says nothing
    // about whether `folder` itself exists.
    bool now = store.hasFolder(folder), made = store.hasFolder(newFolderOf(folder)),
         old = store.hasFolder(oldFolderOf(folder));
    if (made && old) return now ? Leftover::TORN : Leftover::HALFWAY;
    if (made) return now ? Leftover::NEW : Leftover::NEW_ALONE;
    if (old) return now ? Leftover::OLD : Leftover::OLD_ALONE;
    return Leftover::NONE;
}

std::string leftoverText(const std::string& folder, Leftover leftover) {
    const std::string made = newFolderOf(folder) + "/", old = oldFolderOf(folder) + "/";
    switch (leftover) {
    case Leftover::NONE: return "";
    case Leftover::NEW:
        return made + " is left by a run that was cut off; " + folder + "/ is whole, and the next run removes " + made;
    case Leftover::OLD:
        return old + " is left by a run that was cut off; " + folder + "/ is its new folder, and the next run removes " + old;
    case Leftover::HALFWAY:
        return "a run was cut off between its two renames: " + folder + "/ is missing, so the console lists none of it; "
               "the next run puts " + made + " in its place (" + old + " holds the folder as it was)";
    case Leftover::NEW_ALONE:
        return made + " is left by a run that was cut off before " + folder + "/ was made; the next run removes it";
    case Leftover::OLD_ALONE:
        return folder + "/ is missing and " + old + " holds it as it was; the next run puts it back";
    case Leftover::TORN:
        return folder + "/, " + made + " and " + old + " are all on the card: its file system was cut off in the middle "
               "of a rename (the card pulled, or the power lost). Check the card's file system (fsck.fat, or chkdsk "
               "on Windows), then keep the one of them you want as " + folder + "/ and remove the others";
    }
    return "";
}

bool recover(Store& store, const std::string& folder, std::string& said, std::string& error) {
    said.clear();
    const std::string made = newFolderOf(folder), old = oldFolderOf(folder);
    Leftover leftover = leftoverOf(store, folder);
    std::string left = leftoverText(folder, leftover);
    switch (leftover) {
    case Leftover::NONE: return true;
    case Leftover::NEW:
    case Leftover::NEW_ALONE:
        // The folder removed may be an unfinished new one, or the old one if the run stopped just
        // after a swap. Under either history `folder` is the one to keep when it exists.
        if (!change([&] { return store.remove(made, error); })) return false;
        said = "removed " + made + "/, left by a run that was cut off; " + folder + "/ is as that run found it or left it";
        return true;
    case Leftover::OLD:
        if (!change([&] { return store.remove(old, error); })) return false;
        said = "removed " + old + "/, left by a run that was cut off after it wrote " + folder + "/ anew";
        return true;
    case Leftover::HALFWAY:
        // rewriteFolder flushes the new folder before its first rename, so it is complete here and
        // going forward is right. The rename comes before the removal: a stop between them leaves
        // OLD, which the next call clears.
        if (!change([&] { return store.rename(made, folder, error); })) return false;
        if (!change([&] { return store.remove(old, error); })) return false;
        said = "finished a run that was cut off between its renames: " + folder + "/ is the folder it wrote";
        return store.sync(error);
    case Leftover::OLD_ALONE:
        if (!change([&] { return store.rename(old, folder, error); })) return false;
        said = "put " + old + "/ back as " + folder + "/";
        return store.sync(error);
    // The names alone do not tell which folder is whole, so nothing is touched.
    case Leftover::TORN: error = left; return false;
    }
    return true;
}

bool rewriteFolder(Store& store, const FolderPlan& plan, bool& written, std::string& error) {
    // Becomes true once `folder` is the new one, even if a later flush or removal fails and the
    // result is false.
    written = false;
    const std::string& folder = plan.folder;
    const std::string made = newFolderOf(folder), old = oldFolderOf(folder);
    // Its own failure goes to `ignored`, so that `error` keeps the cause.
    auto undo = [&] {
        std::string ignored;
        store.remove(made, ignored);
        return false;
    };
    if (!change([&] { return store.makeFolder(made, error); })) return false;
    // Entries are made in the plan's order, because on a FAT card that is the order the console
    // lists.
    for (const Planned& p : plan.entries) {
        std::string to = made + "/" + p.name;
        bool ok = change([&] {
            // An entry with a program gets new bytes; one without is copied from the present
            // folder, where `from` may differ from its new name.
            return p.program ? store.write(to, p.program->bytes, error) : store.copy(folder + "/" + p.from, to, error);
        });
        if (!ok) return undo();
    }
    // Without this flush a rename could reach the card before the files it relies on, and recover
    // would take a broken folder for a whole one.
    if (!store.sync(error)) return undo();

    if (!plan.exists) {
        if (!change([&] { return store.rename(made, folder, error); })) return undo();
        written = true;
        return store.sync(error);
    }
    bool unsupported = false;
    // Kept apart from `error`, since a swap that is not supported is no failure of the run.
    std::string swapError;
    if (change([&] { return store.exchange(made, folder, unsupported, swapError); })) {
        // The old folder now has the new one's name.
        written = true;
        // Flushed before the removal, so that the old folder goes only after the new one is in
        // place on the card.
        return store.sync(error) && change([&] { return store.remove(made, error); }) && store.sync(error);
    }
    if (!unsupported) {
        error = swapError;
        return undo();
    }
    if (!change([&] { return store.rename(folder, old, error); })) return undo();
    if (!change([&] { return store.rename(made, folder, error); })) {
        // Should this fail too, undo still removes the new folder and OLD_ALONE remains, from
        // which recover puts the old one back.
        std::string ignored;
        store.rename(old, folder, ignored);
        return undo();
    }
    written = true;
    return store.sync(error) && change([&] { return store.remove(old, error); }) && store.sync(error);
}

}  // namespace card
