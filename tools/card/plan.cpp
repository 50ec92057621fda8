#include "plan.h"

#include <algorithm>

#include "card_name.h"
#include "listing.h"
#include "quote.h"
#include "rules.h"

namespace card {
namespace {

// 0: a program the console lists; 1: another entry it lists; 2: one it
// does not list.
int rank(const Planned& p) {
    // Length comes first: a program with an overlong name ranks 2 however playable its bytes are.
    if (p.name.size() > LONGEST_NAME) return 2;
    return programEntry(p.entry) ? 0 : 1;
}

bool listedName(const Planned& p) { return p.name.size() <= LONGEST_NAME; }

// The programs in the order they are added: short names first, so that a
// shortened name never takes one of them, each in byte order.
std::vector<const Program*> shortNamesFirst(const std::vector<const Program*>& programs) {
    std::vector<const Program*> given = programs;
    std::stable_sort(given.begin(), given.end(), [](const Program* a, const Program* b) {
        bool aLong = a->name.size() > LONGEST_NAME, bLong = b->name.size() > LONGEST_NAME;
        return aLong != bLong ? bLong : a->name < b->name;
    });
    return given;
}

// A folder's plan as it is made.
struct Planner {
    FolderPlan& plan;
    const std::function<bool(const std::string& name, const Program&)>& sameBytes;

    std::string onCard(const std::string& name) const { return quotedName(plan.folder + "/" + name); }

    // The entry of the plan of this name, as FAT compares names.
    std::vector<Planned>::iterator holding(const std::string& name) {
        return std::find_if(plan.entries.begin(), plan.entries.end(),
                            [&](const Planned& p) { return sameCardName(p.name, name); });
    }

    // Whether the entry of this name is a file of the folder holding the
    // program's bytes already.
    bool holdsSame(const std::string& name, const Program& p) {
        auto old = holding(name);
        return old != plan.entries.end() && !old->from.empty() && old->entry.kind == Entry::FILE && sameBytes(old->from, p);
    }

    // The folder's entries, but for the hidden files of other systems where
    // `tidy` says.
    void keep(const std::vector<Entry>& entries, bool tidy) {
        for (const Entry& e : entries) {
            if (tidy && otherSystemsFile(e.name)) {
                plan.said.push_back("removes " + onCard(e.name) + ", a hidden file of another system");
                continue;
            }
            plan.entries.push_back({e.name, e.name, nullptr, e, ""});
        }
    }

    void put(const Program& p, const std::string& name, const std::string& said, bool grows) {
        plan.entries.push_back({name, "", &p, Entry{name, Entry::FILE, (long long)p.bytes.size()}, said,
                                grows && name.size() <= LONGEST_NAME});
    }

    // A program of a name the console lists: added, or in place of the file
    // of its name; left as it is where that file holds it already, and left
    // out where the entry of its name is no file.
    void addNamed(const Program& p) {
        std::string shown = quotedName(p.path);
        if (holdsSame(p.name, p)) {
            plan.said.push_back(onCard(holding(p.name)->name) + " is " + shown + " already");
            return;
        }
        auto old = holding(p.name);
        if (old != plan.entries.end() && old->entry.kind != Entry::FILE) {
            // Replacing it would take everything it holds.
            plan.leftOut.push_back(
                {p.path, onCard(old->name) + " on the card is " +
                             (old->entry.kind == Entry::FOLDER ? "a folder" : "not a file") +
                             " of that name, and a program never replaces one: rename the program, or move " +
                             onCard(old->name) + " away"});
            return;
        }
        std::string said = old == plan.entries.end() ? "adds " + shown + (p.renamed ? " as " + onCard(p.name) : "")
                                                     : "replaces " + onCard(old->name) + " with " + shown;
        bool grows = old == plan.entries.end() || !listedName(*old);
        if (old != plan.entries.end()) plan.entries.erase(old);
        put(p, p.name, said, grows);
    }

    // A program of a longer name: found where a run before put it under a
    // shortened name, else added under a shortened name that is free.
    void addShortened(const Program& p) {
        std::string shown = quotedName(p.path);
        std::string same = uniqueCardName(p.name, [&](const std::string& n) { return !holdsSame(n, p); });
        if (!same.empty()) {
            plan.said.push_back(onCard(holding(same)->name) + " is " + shown + " already");
            return;
        }
        std::string name = uniqueCardName(p.name, [&](const std::string& n) { return holding(n) != plan.entries.end(); });
        if (name.empty()) {
            plan.leftOut.push_back({p.path, "every shortened name of it is taken in " + plan.folder + "/"});
            return;
        }
        put(p, name, "adds " + shown + " as " + onCard(name) + ", its name cut to " + std::to_string(LONGEST_NAME) + " bytes",
            true);
    }

    void add(const Program& p) { p.name.size() <= LONGEST_NAME ? addNamed(p) : addShortened(p); }

    // Programs first, in byte order of their names, then the other entries
    // the console lists, then those it does not.
    void order() {
        std::stable_sort(plan.entries.begin(), plan.entries.end(), [](const Planned& a, const Planned& b) {
            return rank(a) != rank(b) ? rank(a) < rank(b) : a.name < b.name;
        });
    }

    long listed() const { return std::count_if(plan.entries.begin(), plan.entries.end(), listedName); }

    // The console lists 40: the programs given last in name order make room.
    // A program that replaces an entry takes its place, and none more.
    void leaveOutPastListed() {
        while (listed() > MOST_ENTRIES) {
            auto last = std::find_if(plan.entries.rbegin(), plan.entries.rend(),
                                     [](const Planned& p) { return p.program && p.grows; });
            if (last == plan.entries.rend()) break;
            plan.leftOut.push_back(
                {last->program->path, "past the " + std::to_string(MOST_ENTRIES) + " entries " + plan.folder + "/ lists"});
            plan.entries.erase(std::next(last).base());
        }
    }

    // What the plan says of the programs it adds and of the folder, and
    // whether the folder is written anew: only where something changes, an
    // entry or the order.
    void sum() {
        const std::string& folder = plan.folder;
        for (const Planned& p : plan.entries)
            if (p.program) plan.said.push_back(p.said);
        if (listed() > MOST_ENTRIES)
            plan.said.push_back(folder + "/ holds " + std::to_string(listed()) +
                                " entries the console would list; it lists the first " + std::to_string(MOST_ENTRIES));
        plan.changed = plan.exists ? plan.entries.size() != plan.found.size() : !plan.entries.empty();
        for (size_t i = 0; plan.exists && !plan.changed && i < plan.entries.size(); i++)
            plan.changed = plan.entries[i].program || plan.entries[i].from != plan.found[i].name;
        bool anyAdded = std::any_of(plan.entries.begin(), plan.entries.end(), [](const Planned& p) { return p.program; });
        if (plan.exists && plan.changed && !anyAdded) plan.said.push_back("puts " + folder + "/ in order");
    }
};

}  // namespace

FolderPlan planFolder(const std::string& folder, bool exists, const std::vector<Entry>& entries,
                      const std::vector<const Program*>& programs, bool tidy,
                      const std::function<bool(const std::string& name, const Program&)>& sameBytes) {
    FolderPlan plan;
    plan.folder = folder;
    plan.exists = exists;
    plan.found = entries;
    Planner planner{plan, sameBytes};
    planner.keep(entries, tidy);
    for (const Program* p : shortNamesFirst(programs)) planner.add(*p);
    planner.order();
    planner.leaveOutPastListed();
    planner.sum();
    return plan;
}

}  // namespace card
