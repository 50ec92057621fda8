#include "rewrite.h"

#include <signal.h>
#include <stdlib.h>

#include "compare.h"
#include "quote.h"
#include "stop.h"

namespace card {
namespace {

// For the tests of interrupted runs only: POINTCHIP_CARD_STOP_AFTER=N
// sends the tool a signal right after its N-th change to the card (a folder
// made, an entry written or copied, a rename, swap or removal):
// POINTCHIP_CARD_STOP_SIGNAL, or SIGKILL, as a pulled card or a power cut
// would stop it (SIGSTOP holds it there for the test to change the card).
void changed() {
    static long left = [] {
        const char* n = getenv("POINTCHIP_CARD_STOP_AFTER");
        return n ? atol(n) : 0L;
    }();
    static int signal = [] {
        const char* n = getenv("POINTCHIP_CARD_STOP_SIGNAL");
        return n ? atoi(n) : SIGKILL;
    }();
    if (left > 0 && --left == 0) raise(signal);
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
std::string keptFolderOf(const std::string& folder) { return folder + ".pointchip-kept"; }

Leftover leftoverOf(Store& store, const std::string& folder) {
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
        if (!change([&] { return store.remove(made, error); })) return false;
        said = "removed " + made + "/, left by a run that was cut off; " + folder + "/ is as that run found it or left it";
        return true;
    case Leftover::OLD:
        if (!change([&] { return store.remove(old, error); })) return false;
        said = "removed " + old + "/, left by a run that was cut off after it wrote " + folder + "/ anew";
        return true;
    case Leftover::HALFWAY:
        if (!change([&] { return store.rename(made, folder, error); })) return false;
        if (!change([&] { return store.remove(old, error); })) return false;
        said = "finished a run that was cut off between its renames: " + folder + "/ is the folder it wrote";
        return store.sync(error);
    case Leftover::OLD_ALONE:
        if (!change([&] { return store.rename(old, folder, error); })) return false;
        said = "put " + old + "/ back as " + folder + "/";
        return store.sync(error);
    case Leftover::TORN: error = left; return false;
    }
    return true;
}

namespace {

// Removes what this run made beside the folder; false, for the failure
// that called for it.
bool undo(Store& store, const std::string& made) {
    std::string ignored;
    store.remove(made, ignored);
    return false;
}

// Whether a stop signal came; `error` then says so, and what it came before.
bool stopped(const std::string& before, std::string& error) {
    if (!stopSignal()) return false;
    error = std::string("stopped by ") + stopSignalName() + " before " + before;
    return true;
}

// The entries of the folder written anew made in `made`, in their order,
// and flushed to the card.
bool writeBeside(Store& store, const FolderPlan& plan, const std::string& made, std::string& error) {
    for (const Planned& p : plan.entries) {
        std::string to = made + "/" + p.name;
        bool ok = change([&] {
            return p.program ? store.write(to, p.program->bytes, error) : store.copy(plan.folder + "/" + p.from, to, error);
        });
        if (!ok || stopped("it was written whole", error)) return false;
    }
    return store.sync(error);
}

// Whether the folder holds what was read of it: a change made meanwhile
// (by hand or by another program) is not lost.
bool unchangedSinceRead(Store& store, const FolderPlan& plan, std::string& error) {
    if (!plan.exists) return true;
    std::vector<Entry> now;
    if (!store.list(plan.folder, now, error)) return false;
    std::string what = changeIn(plan.folder, plan.found, now, store.fatOrder());
    if (what.empty()) return true;
    error = plan.folder + "/ changed while this run wrote it anew (" + what + "), so it is not replaced: run this again";
    return false;
}

// Whether `made` holds what was to be written, read back: nothing counts
// before that, whatever the commands said.
bool writtenAsPlanned(Store& store, const FolderPlan& plan, const std::string& made, std::string& error) {
    std::string differs;
    if (!checkWritten(store, plan, made, differs, error)) return false;
    if (differs.empty()) return true;
    error = "the folder written anew is not what was to be written (" + differs + "): " + made + "/ is removed again";
    return false;
}

// `made` in the place of the folder it replaces: the two swapped in one
// step where the card can, else by two renames. `replaced` tells where the
// folder replaced is then. False where the folder is still the old one.
bool putInPlace(Store& store, const FolderPlan& plan, const std::string& made, std::string& replaced,
                std::string& error) {
    const std::string& folder = plan.folder;
    bool unsupported = false;
    std::string swapError;
    if (change([&] { return store.exchange(made, folder, unsupported, swapError); })) {
        // The old folder now has the new one's name.
        replaced = made;
        return true;
    }
    if (!unsupported) {
        error = swapError;
        return false;
    }
    const std::string old = oldFolderOf(folder);
    if (!change([&] { return store.rename(folder, old, error); })) return false;
    if (!change([&] { return store.rename(made, folder, error); })) {
        std::string ignored;
        store.rename(old, folder, ignored);
        return false;
    }
    replaced = old;
    return true;
}

// The folder replaced goes, unless something changed in it since it was
// read: then it is kept, under a name no run removes, for the user to look
// into.
bool removeReplaced(Store& store, const FolderPlan& plan, const std::string& replaced, std::string& error) {
    const std::string& folder = plan.folder;
    std::vector<Entry> now;
    if (!store.list(replaced, now, error)) return false;
    std::string what = changeIn(folder, plan.found, now, store.fatOrder());
    if (what.empty()) return change([&] { return store.remove(replaced, error); }) && store.sync(error);
    std::string kept = keptFolderOf(folder);
    for (int n = 2; store.hasFolder(kept) || !store.notAFolder(kept).empty(); n++)
        kept = keptFolderOf(folder) + "-" + std::to_string(n);
    std::string renamed;
    bool moved = change([&] { return store.rename(replaced, kept, renamed); });
    error = "the folder " + folder + "/ replaced changed after it was read (" + what + "), so it is kept, as " +
            (moved ? kept : replaced) + "/: move what you want of it into " + folder + "/, then remove it";
    return false;
}

}  // namespace

bool rewriteFolder(Store& store, const FolderPlan& plan, bool& written, std::string& error) {
    written = false;
    const std::string& folder = plan.folder;
    const std::string made = newFolderOf(folder);
    if (!change([&] { return store.makeFolder(made, error); })) return false;
    if (!writeBeside(store, plan, made, error) || !unchangedSinceRead(store, plan, error) ||
        !writtenAsPlanned(store, plan, made, error) || stopped("it replaced " + folder + "/", error))
        return undo(store, made);
    if (!plan.exists) {
        if (!change([&] { return store.rename(made, folder, error); })) return undo(store, made);
        written = true;
        return store.sync(error);
    }
    // Once the new folder has taken the old one's place, the run goes to its
    // end, signal or not.
    std::string replaced;
    if (!putInPlace(store, plan, made, replaced, error)) return undo(store, made);
    written = true;
    return store.sync(error) && removeReplaced(store, plan, replaced, error);
}

}  // namespace card
