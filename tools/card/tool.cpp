#include "tool.h"

#include <algorithm>

#include "check.h"
#include "lock.h"
#include "plan.h"
#include "prepare.h"
#include "programs.h"
#include "quote.h"
#include "rewrite.h"
#include "rules.h"
#include "stop.h"
#include "store.h"

namespace card {

const char* cardUsage() {
    return "usage: pointchip-card [options] CARD [PROGRAM...]\n"
           "       pointchip-card [options] --image FILE [PROGRAM...]\n"
           "\n"
           "Puts CHIP-8 and SUPER-CHIP programs on a card for pointchip on the Wii, in\n"
           "the folders CHIP8/ and SCHIP/ at its root, so that the console lists them in\n"
           "name order: each folder is written anew, with every entry already in it, in\n"
           "the order it is to be listed. Without programs it puts the folders in order.\n"
           "\n"
           "  CARD          the card's root: a mounted SD card or USB stick, or any folder\n"
           "  PROGRAM       a program file, or a folder of them; a folder holding CHIP8/ or\n"
           "                SCHIP/ is a card, and the programs the tool does not know go\n"
           "                into the same folders\n"
           "  --schip       put the programs the tool does not know into SCHIP/ (a .sc8\n"
           "                file goes there anyway)\n"
           "  --chip8       put the programs into CHIP8/, whatever the tool knows of them\n"
           "  --titles      name the programs the tool knows by their titles (Br8kout.ch8),\n"
           "                the others by their files' names\n"
           "  --check       change nothing: print what the console will list, in its order,\n"
           "                and every entry it will not list or cannot play, and why; and\n"
           "                what the tool knows of each program (its pace, keys, quirks)\n"
           "  --tidy        remove the hidden files of other systems (._name, .DS_Store,\n"
           "                Thumbs.db, ...) from CHIP8/ and SCHIP/, where they are listed\n"
           "  --image FILE  the card is a FAT image file, written with mtools; a FILE that\n"
           "                does not exist is made, 64 MiB, FAT32 (with mkfs.fat), but not\n"
           "                by --check\n"
           "  --wait SECONDS\n"
           "                how long to wait for another run of pointchip-card on the\n"
           "                same card to end (default 60; 0: refuse at once)\n"
           "  --help        show this text\n"
           "  --version     show the version\n"
           "  --            end of the options: CARD and PROGRAM may start with '-'\n"
           "\n"
           "The console lists at most 40 entries of a folder, names of at most 29 bytes,\n"
           "in the order the folder holds them, and plays programs of at most 3584 bytes.\n"
           "A longer name is shortened (a-very-long-program-name~.ch8), a program past the\n"
           "40 or too large is left out, saying so. An interrupted run leaves each folder\n"
           "as it was or as it was to be; the next run finishes or undoes it. One run at\n"
           "a time on a card: a second one waits for the first, then reads the card anew.\n"
           "\n"
           "The tool knows the programs of the CHIP-8 database (MIT licence) by their\n"
           "bytes: those of SUPER-CHIP go into SCHIP/, those of CHIP-8 into CHIP8/, and\n"
           "one for a machine pointchip does not have (XO-CHIP, MEGA-CHIP, CHIP-8X, the\n"
           "COSMAC VIP's own code) is left out, saying so.\n"
           "\n"
           "Exit status: 0 done; 1 done, but something was left out or a folder could not\n"
           "be written (--check: something will not be listed or played, or the card's\n"
           "file system is damaged); 2 nothing done.\n";
}

namespace {

struct Options {
    std::string card, image;
    std::vector<std::string> programs;
    bool check = false, tidy = false, help = false, version = false;
    Placing placing;
    int wait = LOCK_WAIT;
};

// What an option that takes no value sets; null for any other argument.
bool* switchOf(const std::string& a, Options& o) {
    if (a == "--help" || a == "-h") return &o.help;
    if (a == "--version") return &o.version;
    if (a == "--check") return &o.check;
    if (a == "--schip") return &o.placing.schip;
    if (a == "--chip8") return &o.placing.chip8;
    if (a == "--titles") return &o.placing.titles;
    if (a == "--tidy") return &o.tidy;
    return nullptr;
}

// The card and the programs, from the arguments that are not options, and
// the options that cannot go together refused.
bool takeOperands(std::vector<std::string> positional, Options& o, std::string& error) {
    if (o.help || o.version) return true;
    if (o.placing.schip && o.placing.chip8) {
        error = "--schip and --chip8 say two folders: give one of them";
        return false;
    }
    if (o.image.empty()) {
        if (positional.empty()) {
            error = "no card given: give the card's root folder (or --image FILE)";
            return false;
        }
        o.card = positional[0];
        positional.erase(positional.begin());
    }
    o.programs = positional;
    if (o.check && !o.programs.empty()) {
        error = "--check changes nothing: give it the card alone";
        return false;
    }
    return true;
}

bool parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::vector<std::string> positional;
    bool options = true;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        bool* on = options ? switchOf(a, o) : nullptr;
        if (options && a == "--") {
            options = false;
        } else if (on) {
            *on = true;
        } else if (options && a == "--wait") {
            std::string n = i + 1 < args.size() ? args[i + 1] : "";
            if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos) {
                error = "--wait needs a number of seconds (0 to 999999)";
                return false;
            }
            o.wait = std::stoi(n);
            i++;
        } else if (options && a == "--image") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--image needs a file";
                return false;
            }
            o.image = args[++i];
        } else if (options && a.size() > 1 && a[0] == '-') {
            error = "unknown option " + quotedName(a);
            return false;
        } else {
            positional.push_back(a);
        }
    }
    return takeOperands(positional, o, error);
}

// The stream is the caller's choice: skipped files are mentioned on out and leave the exit status
// alone, programs left out go to err and make it PARTLY.
void printRefusals(const std::vector<Refusal>& refusals, const char* what, std::ostream& err) {
    for (const Refusal& r : refusals) err << "pointchip-card: " << what << " " << quotedName(r.what) << ": " << r.why << "\n";
}

// The entries a folder is written anew with, in their order.
std::vector<Entry> entriesOf(const FolderPlan& plan) {
    std::vector<Entry> entries;
    for (const Planned& p : plan.entries) entries.push_back(p.entry);
    return entries;
}

// The programs the plans leave out, in their order.
std::vector<Refusal> leftOutOf(const std::vector<FolderPlan>& plans) {
    std::vector<Refusal> leftOut;
    for (const FolderPlan& plan : plans) leftOut.insert(leftOut.end(), plan.leftOut.begin(), plan.leftOut.end());
    return leftOut;
}

// The clusters of `cluster` bytes a folder written anew takes on the card:
// each file's, whole, and the folder's own entries of 32 bytes ("." and
// "..", each name's, and one more for up to each 13 bytes of a long name),
// with the folders in it alike.
long long clustersOf(const std::vector<Entry>& entries, long long cluster) {
    long long slots = 2, total = 0;
    for (const Entry& e : entries) {
        slots += 1 + ((long long)e.name.size() + 12) / 13;
        total += e.kind == Entry::FOLDER ? clustersOf(e.inside, cluster) : (e.size + cluster - 1) / cluster;
    }
    return total + (slots * 32 + cluster - 1) / cluster;
}

// The clusters the root folder may grow by in a run: the names of the
// folders made and renamed beside the game folders.
const long long ROOT_GROWTH = 4;

// The card opened and held for the run, and what the user should know of it
// said; null where it cannot be (said on `err`).
std::unique_ptr<Store> openCard(const Options& o, std::ostream& err) {
    std::string error;
    std::unique_ptr<Store> store = o.image.empty() ? openFolder(o.card, error) : openImage(o.image, !o.check, error);
    if (!store || !store->lock(o.check ? Hold::SHARED : Hold::ALONE, o.wait, err, error)) {
        err << "pointchip-card: " << error << "\n";
        if (stopSignal()) endByStopSignal();
        return nullptr;
    }
    std::string warning = store->warning();
    if (!warning.empty()) err << "pointchip-card: warning: " << warning << "\n";
    return store;
}

int checkCard(Store& store, std::ostream& out, std::ostream& err, const Catalogue& known) {
    bool good = true;
    std::string error;
    if (!printCheck(store, out, good, error, known)) {
        err << "pointchip-card: " << error << "\n";
        return NOTHING;
    }
    return good ? DONE : PARTLY;
}

// Nothing is written on a file system damaged in what the run relies on.
bool undamaged(Store& store, std::ostream& err) {
    std::string damage = store.damage();
    if (damage.empty()) return true;
    err << "pointchip-card: " << damagedCard(store.where(), damage) << ". Nothing was changed.\n";
    return false;
}

// The programs given that this card can take, as FAT names go on it, the
// others refused; what was skipped and refused is said. False where
// programs were given and none is left.
bool takePrograms(Store& store, const Options& o, Collected& given, std::ostream& out, std::ostream& err) {
    std::vector<Program> taken;
    for (Program& p : given.programs) {
        std::string fault = store.nameFault(p.name);
        if (fault.empty())
            taken.push_back(std::move(p));
        else
            given.refused.push_back({p.path, fault});
    }
    given.programs = std::move(taken);
    printRefusals(given.skipped, "skipped", out);
    printRefusals(given.refused, "left out", err);
    if (!o.programs.empty() && given.programs.empty()) {
        err << "pointchip-card: no program to put on the card; nothing done\n";
        return false;
    }
    return true;
}

// What runs that were cut off left, finished or undone, once the disk that
// holds the card has room for what that writes; a torn card, before
// anything. False where the run must change nothing more (said on `err`).
bool recoverCutOffRuns(Store& store, std::ostream& out, std::ostream& err) {
    bool leftovers = false;
    for (const char* folder : GAME_FOLDERS) {
        Leftover left = leftoverOf(store, folder);
        if (left == Leftover::TORN) {
            err << "pointchip-card: " << leftoverText(folder, Leftover::TORN) << "\n";
            return false;
        }
        leftovers = leftovers || left != Leftover::NONE;
    }
    std::string error;
    if (leftovers && !store.reserve(ROOT_GROWTH, error)) {
        err << "pointchip-card: " << error << "\n";
        return false;
    }
    for (const char* folder : GAME_FOLDERS) {
        std::string said;
        if (!recover(store, folder, said, error)) {
            err << "pointchip-card: " << error << "\n";
            return false;
        }
        if (!said.empty()) out << said << "\n";
    }
    return true;
}

// Each game folder's plan with the run's programs for it; false where the
// run must change nothing (said on `err`).
bool planFolders(Store& store, const Options& o, Collected& given, std::vector<FolderPlan>& plans, std::ostream& err) {
    for (const char* folder : GAME_FOLDERS) {
        std::vector<const Program*> programs;
        for (const Program& p : given.programs)
            if (p.folder == folder) programs.push_back(&p);
        FolderPlan plan;
        switch (prepareFolder(store, folder, programs, !o.programs.empty(), o.tidy, plan, given.refused, err)) {
        case Prepared::SKIPPED: continue;
        case Prepared::REFUSED: return false;
        case Prepared::PLANNED: break;
        }
        plans.push_back(plan);
    }
    return true;
}

// Room for each folder written anew beside the one it replaces, on the
// card; then on the disk that holds it, for all the run writes. False
// where there is not (said on `err`).
bool makeRoom(Store& store, const std::vector<FolderPlan>& plans, std::ostream& err) {
    long long free = store.freeBytes(), cluster = std::max(512LL, store.clusterBytes());
    long long needed = 0, clusters = ROOT_GROWTH;
    for (const FolderPlan& plan : plans) {
        if (!plan.changed) continue;
        long long taken = clustersOf(entriesOf(plan), cluster);
        needed = std::max(needed, taken * cluster);
        clusters += taken;
    }
    if (free >= 0 && needed > free) {
        err << "pointchip-card: the card is full: writing a folder anew beside the one it replaces needs "
            << needed << " bytes, and " << quotedName(store.where()) << " has " << free
            << " free; make room on it, then run this again. Nothing was changed.\n";
        return false;
    }
    std::string error;
    if (!store.reserve(clusters, error)) {
        err << "pointchip-card: " << error << "\n";
        return false;
    }
    return true;
}

// Why a folder could not be written anew, and what the card holds now, read
// again whatever the commands said.
void sayNotWritten(Store& store, const FolderPlan& plan, bool written, const std::string& error, std::ostream& err) {
    err << "pointchip-card: " << error << "\n";
    std::string damage = store.damage();
    Leftover left = leftoverOf(store, plan.folder);
    if (!damage.empty()) {
        err << "pointchip-card: " << damagedCard(store.where(), damage) << "\n";
        return;
    }
    err << "pointchip-card: " << plan.folder << "/ "
        << (!written ? std::string("is as it was")
                     : left == Leftover::NONE ? std::string("is written anew")
                                              : "is written anew, but what it replaced is still beside it: " +
                                                    leftoverText(plan.folder, left))
        << "\n";
}

// Writes anew each folder planned that changes, saying what it does and
// listing what it wrote, until one fails before it is replaced or a stop
// signal comes. Gives the run's exit status, from `status` on;
// `anyWritten` tells whether a folder was written.
int writeFolders(Store& store, const std::vector<FolderPlan>& plans, int status, bool& anyWritten, std::ostream& out,
                 std::ostream& err) {
    anyWritten = false;
    for (const FolderPlan& plan : plans) {
        if (stopSignal()) break;
        for (const std::string& s : plan.said) out << plan.folder << "/: " << s << "\n";
        if (!plan.changed) {
            out << plan.folder << "/: nothing to change\n";
            continue;
        }
        bool written = false;
        std::string error;
        if (!rewriteFolder(store, plan, written, error)) {
            sayNotWritten(store, plan, written, error, err);
            status = anyWritten || written ? PARTLY : NOTHING;
            if (!written) break;
        }
        anyWritten = true;
        bool good = true;
        printListing(plan.folder, "written in the order the console lists it", entriesOf(plan), out, good);
    }
    return status;
}

// The end of a run that writes: the programs left out, and where a stop
// signal came, what it left, then the end it makes.
void sayEnd(const std::vector<Refusal>& leftOut, bool anyWritten, std::ostream& err) {
    printRefusals(leftOut, "left out", err);
    if (!stopSignal()) return;
    err << "pointchip-card: stopped by " << stopSignalName() << "; "
        << (anyWritten ? "the folders listed above are written, the others are as they were" : "nothing was changed")
        << "\n";
    endByStopSignal();
}

}  // namespace

int cardTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Catalogue& known) {
    Options o;
    std::string error;
    if (!parse(args, o, error)) {
        err << "pointchip-card: " << error << "\n(pointchip-card --help shows how to use it)\n";
        return NOTHING;
    }
    if (o.help) {
        out << cardUsage();
        return DONE;
    }
    if (o.version) {
        out << "pointchip-card " POINTCHIP_VERSION "\n";
        return DONE;
    }
    std::unique_ptr<Store> store = openCard(o, err);
    if (!store) return NOTHING;
    if (o.check) return checkCard(*store, out, err, known);
    if (!undamaged(*store, err)) return NOTHING;

    Collected given = collectPrograms(o.programs, o.placing, known);
    std::vector<FolderPlan> plans;
    if (!takePrograms(*store, o, given, out, err) || !recoverCutOffRuns(*store, out, err) ||
        !planFolders(*store, o, given, plans, err) || !makeRoom(*store, plans, err))
        return NOTHING;

    std::vector<Refusal> leftOut = leftOutOf(plans);
    bool anyWritten = false;
    int status = writeFolders(*store, plans, given.refused.empty() && leftOut.empty() ? DONE : PARTLY, anyWritten, out, err);
    sayEnd(leftOut, anyWritten, err);
    return status;
}

}  // namespace card
