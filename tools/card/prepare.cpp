#include "prepare.h"

#include <algorithm>
#include <functional>
#include <map>

#include "quote.h"
#include "rules.h"

namespace card {
namespace {

// The paths of a folder written anew, inside it, in the order they are
// made: each entry, and what a folder copied holds after it.
void pathsOf(const std::string& prefix, const std::vector<Entry>& entries, std::vector<std::string>& paths) {
    for (const Entry& e : entries) {
        paths.push_back(prefix + e.name);
        pathsOf(prefix + e.name + "/", e.inside, paths);
    }
}

// The first entry of a folder's listing (folders whole) that the card
// cannot copy as it is; null when there is none.
const Entry* faultIn(const std::string& prefix, const std::vector<Entry>& entries, std::string& path) {
    for (const Entry& e : entries) {
        path = prefix + e.name;
        if (!e.fault.empty()) return &e;
        if (const Entry* inside = faultIn(path + "/", e.inside, path)) return inside;
    }
    return nullptr;
}

// A folder that cannot be written anew for one of its entries: the reason
// first, then the entry, whose name may be long.
void refuseFolder(const std::string& folder, const std::string& why, const std::string& path, const std::string& more,
                  std::ostream& err) {
    err << "pointchip-card: " << folder << "/ cannot be written anew on this card, as " << why << ": "
        << quotedName(path) << more << ". Rename it or move it away on a computer, then run this again. Nothing was "
        << "changed.\n";
}

// What a run says of a game folder that is something else on the card.
void refuseNotAFolder(Store& store, const std::string& folder, const std::string& what, std::ostream& err) {
    err << "pointchip-card: " << folder << " on " << quotedName(store.where()) << " is " << what
        << ", not a folder: the console finds its " << (folder == GAME_FOLDERS[0] ? "CHIP-8" : "SUPER-CHIP")
        << " games in a folder " << folder
        << "/ at the card's root; move it away (or rename it), then run this again. Nothing was changed.\n";
}

// What tells whether the file of a name in the folder holds a program's
// bytes: it is read only where its size is theirs.
std::function<bool(const std::string&, const Program&)> sameBytesIn(Store& store, const std::string& folder,
                                                                    const std::vector<Entry>& entries) {
    std::map<std::string, long long> sizes;
    for (const Entry& e : entries)
        if (e.kind == Entry::FILE) sizes[e.name] = e.size;
    return [&store, folder, sizes](const std::string& name, const Program& p) {
        auto size = sizes.find(name);
        std::vector<unsigned char> bytes;
        std::string ignored;
        return size != sizes.end() && size->second == (long long)p.bytes.size() &&
               store.read(folder + "/" + name, bytes, ignored) && bytes == p.bytes;
    };
}

// The names of the folder written anew tried first where nothing is lost:
// a program whose name this card would not hold as it is goes out (added
// to `refused`, and said on `err`), before anything is written; `kept` are
// the others. False where an entry's name would not be copied as it is.
bool tryNames(Store& store, const FolderPlan& plan, const std::vector<Entry>& entries, std::vector<const Program*>& kept,
              std::vector<Refusal>& refused, std::ostream& err) {
    const std::string& folder = plan.folder;
    std::vector<std::string> paths, faults;
    std::string error;
    for (const Planned& p : plan.entries) {
        paths.push_back(p.name);
        for (const Entry& e : entries)
            if (!p.program && e.name == p.from) pathsOf(p.name + "/", e.inside, paths);
    }
    if (!store.rehearse(paths, faults, error)) {
        err << "pointchip-card: " << folder << "/ cannot be written anew: " << error << "\n";
        return false;
    }
    for (size_t i = 0; i < paths.size(); i++) {
        if (faults[i].empty()) continue;
        const Program* program = nullptr;
        for (const Planned& p : plan.entries)
            if (p.program && p.name == paths[i]) program = p.program;
        if (!program) {
            refuseFolder(folder, "mtools would not copy the name of one of its entries as it is", folder + "/" + paths[i],
                         " (" + faults[i] + ")", err);
            return false;
        }
        refused.push_back({program->path, faults[i]});
        err << "pointchip-card: left out " << quotedName(program->path) << ": " << faults[i] << "\n";
        kept.erase(std::find(kept.begin(), kept.end(), program));
    }
    return true;
}

}  // namespace

Prepared prepareFolder(Store& store, const std::string& folder, const std::vector<const Program*>& programs, bool given,
                       bool tidy, FolderPlan& plan, std::vector<Refusal>& refused, std::ostream& err) {
    bool exists = store.hasFolder(folder);
    if (!exists && programs.empty()) return Prepared::SKIPPED;
    if (given && programs.empty() && !tidy) return Prepared::SKIPPED;
    std::string notFolder = store.notAFolder(folder), error;
    if (!notFolder.empty()) {
        refuseNotAFolder(store, folder, notFolder, err);
        return Prepared::REFUSED;
    }
    std::vector<Entry> entries;
    if (exists && !store.list(folder, entries, error)) {
        err << "pointchip-card: " << error << "\n";
        return Prepared::REFUSED;
    }
    auto sameBytes = sameBytesIn(store, folder, entries);
    plan = planFolder(folder, exists, entries, programs, tidy, sameBytes);
    if (!plan.changed) return Prepared::PLANNED;
    std::string faulty;
    if (const Entry* e = faultIn(folder + "/", entries, faulty)) {
        refuseFolder(folder, e->fault + " (it could not be copied as it is)", faulty, "", err);
        return Prepared::REFUSED;
    }
    std::vector<const Program*> kept = programs;
    if (!tryNames(store, plan, entries, kept, refused, err)) return Prepared::REFUSED;
    if (kept.size() != programs.size()) plan = planFolder(folder, exists, entries, kept, tidy, sameBytes);
    return Prepared::PLANNED;
}

}  // namespace card
