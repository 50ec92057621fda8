/*
 * Works out in memory what one game folder will hold: it starts from the entries found, merges the
 * given programs in, sorts the whole, drops programs past the list's limit and compares the result
 * with the folder as it was. The lookups search the growing plan, not the entries as found, so a
 * program also meets those placed before it. Nothing is written here; contents are compared
 * through the callback passed in.
 */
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

}  // namespace

FolderPlan planFolder(const std::string& folder, bool exists, const std::vector<Entry>& entries,
                      const std::vector<const Program*>& programs, bool tidy,
                      const std::function<bool(const std::string& name, const Program&)>& sameBytes) {
    FolderPlan plan;
    plan.folder = folder;
    plan.exists = exists;
    plan.found = entries;
    auto onCard = [&](const std::string& name) { return quotedName(folder + "/" + name); };
    for (const Entry& e : entries) {
        if (tidy && otherSystemsFile(e.name)) {
            plan.said.push_back("removes " + onCard(e.name) + ", a hidden file of another system");
            continue;
        }
        // A filled second field marks an entry already on the card; programs given leave it empty.
        plan.entries.push_back({e.name, e.name, nullptr, e, ""});
    }
    auto holding = [&](const std::string& name) {
        return std::find_if(plan.entries.begin(), plan.entries.end(),
                            [&](const Planned& p) { return sameCardName(p.name, name); });
    };
    auto holdsSame = [&](const std::string& name, const Program& p) {
        auto old = holding(name);
        // An entry without an old name was placed by this plan and is not on the card yet, so
        // there is nothing to compare. The contents come last, once the cheaper tests have passed.
        return old != plan.entries.end() && !old->from.empty() && old->entry.kind == Entry::FILE && sameBytes(old->from, p);
    };

    // Short names first, so that a shortened name never takes one of them.
    std::vector<const Program*> given = programs;
    std::stable_sort(given.begin(), given.end(), [](const Program* a, const Program* b) {
        bool aLong = a->name.size() > LONGEST_NAME, bLong = b->name.size() > LONGEST_NAME;
        // A 29-byte name starting with Z goes before a 30-byte one starting with A; within each
        // group byte order decides.
        return aLong != bLong ? bLong : a->name < b->name;
    });
    for (const Program* p : given) {
        std::string shown = quotedName(p->path);
        std::string name = p->name, said;
        bool grows = true;
        if (name.size() <= LONGEST_NAME) {
            if (holdsSame(name, *p)) {
                plan.said.push_back(onCard(holding(name)->name) + " is " + shown + " already");
                continue;
            }
            auto old = holding(name);
            if (old != plan.entries.end() && old->entry.kind != Entry::FILE) {
                // Replacing it would take everything it holds.
                plan.leftOut.push_back(
                    {p->path, onCard(old->name) + " on the card is " +
                                  (old->entry.kind == Entry::FOLDER ? "a folder" : "not a file") +
                                  " of that name, and a program never replaces one: rename the program, or move " +
                                  onCard(old->name) + " away"});
                continue;
            }
            said = old == plan.entries.end() ? "adds " + shown + (p->renamed ? " as " + onCard(name) : "")
                                             : "replaces " + onCard(old->name) + " with " + shown;
            // False when the entry replaced has a listed name already: the count of listed names
            // stays the same, so the limit step below never drops this program.
            grows = old == plan.entries.end() || !listedName(*old);
            // Comes after the message and the flag, since both read the entry and erasing it ends
            // the iterator.
            if (old != plan.entries.end()) plan.entries.erase(old);
        } else {
            // A run before may have put it on the card under a shortened name.
            std::string same = uniqueCardName(name, [&](const std::string& n) { return !holdsSame(n, *p); });
            // The test above is turned round: a shortened name counts as taken unless its entry
            // holds these very bytes. The search thus stops at an earlier copy, or gives "" when
            // there is none, and only then is a free name looked for.
            if (!same.empty()) {
                plan.said.push_back(onCard(holding(same)->name) + " is " + shown + " already");
                continue;
            }
            name = uniqueCardName(name, [&](const std::string& n) { return holding(n) != plan.entries.end(); });
            if (name.empty()) {
                plan.leftOut.push_back({p->path, "every shortened name of it is taken in " + folder + "/"});
                continue;
            }
            said = "adds " + shown + " as " + onCard(name) + ", its name cut to " + std::to_string(LONGEST_NAME) +
                   " bytes";
        }
        // The entry needs the real size, because the sort ranks it by whether it is a playable
        // program.
        plan.entries.push_back({name, "", p, Entry{name, Entry::FILE, (long long)p->bytes.size()}, said,
                                grows && name.size() <= LONGEST_NAME});
    }

    // Rank goes before name, so a folder "A" comes after the programs "B.ch8" and "C.ch8". If too
    // many names remain, the playable ones thus keep the earliest places.
    std::stable_sort(plan.entries.begin(), plan.entries.end(), [](const Planned& a, const Planned& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.name < b.name;
    });

    // The console lists 40: the programs given last in name order make room.
    // A program that replaces an entry takes its place, and none more.
    auto listed = [&] { return std::count_if(plan.entries.begin(), plan.entries.end(), listedName); };
    // With 38 listed entries on the card and 4 new programs, 42 names are listed, so the last two
    // new programs in sorted order go. Entries already on the card are not touched, and the loop
    // ends early when no program that adds a name is left.
    while (listed() > MOST_ENTRIES) {
        auto last = std::find_if(plan.entries.rbegin(), plan.entries.rend(),
                                 [](const Planned& p) { return p.program && p.grows; });
        if (last == plan.entries.rend()) break;
        plan.leftOut.push_back(
            {last->program->path, "past the " + std::to_string(MOST_ENTRIES) + " entries " + folder + "/ lists"});
        // The base of a reverse iterator lies one past its element, so it is moved on by one
        // first. The path is taken before this, while the entry still exists.
        plan.entries.erase(std::next(last).base());
    }
    // Gathered only after the limit is applied, so no program left out is reported as added.
    for (const Planned& p : plan.entries)
        if (p.program) plan.said.push_back(p.said);
    if (listed() > MOST_ENTRIES)
        plan.said.push_back(folder + "/ holds " + std::to_string(listed()) + " entries the console would list; it lists the first " +
                            std::to_string(MOST_ENTRIES));

    // Written anew only where something changes: an entry or the order.
    plan.changed = plan.exists ? plan.entries.size() != entries.size() : !plan.entries.empty();
    // Equal counts can still hide a change: a program that replaced an entry, or the same entries
    // in another order. Either shows up here as a program, or as an old name at another index.
    for (size_t i = 0; plan.exists && !plan.changed && i < plan.entries.size(); i++)
        plan.changed = plan.entries[i].program || plan.entries[i].from != entries[i].name;
    bool anyAdded = std::any_of(plan.entries.begin(), plan.entries.end(), [](const Planned& p) { return p.program; });
    if (plan.exists && plan.changed && !anyAdded) plan.said.push_back("puts " + folder + "/ in order");
    return plan;
}

}  // namespace card
