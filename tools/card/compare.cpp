/*
 * Listings are compared here in two ways: changeIn sets two listings of one folder side by side
 * without reading any file, and checkWritten holds a folder just made against its plan.
 * checkWritten pairs planned entries with listed ones, by position where the card keeps an order
 * and by name elsewhere, and hands each pair to asPlanned. That reads a program's bytes back, or
 * finds the copied entry in the plan's listing and lets sameCopy go down through its folders. A
 * difference is a result, put in `differs` with true returned; false is kept for a card that could
 * not be read. The first difference ends the work.
 */
#include "compare.h"

#include "quote.h"

namespace card {
namespace {

const char* kindName(Entry::Kind kind) {
    return kind == Entry::FILE ? "a file" : kind == Entry::FOLDER ? "a folder" : "neither a file nor a folder";
}

// The match is exact, case included. The pointer leads into `entries` and lasts only as long as
// that vector is left unchanged.
const Entry* named(const std::vector<Entry>& entries, const std::string& name) {
    for (const Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

// A copy and what it copies: kinds, sizes, attributes and bytes, folders
// whole.
// Where the card keeps no order (a folder not on FAT), entries are matched
// by name.
bool sameCopy(Store& store, bool ordered, const std::string& from, const Entry& source, const std::string& to,
              const Entry& copy, std::string& differs, std::string& error) {
    std::string shown = quotedName(to);
    // What the listings tell is compared first, so bytes are read only for two files of equal
    // size. Entries that are neither file nor folder are held to kind and attributes alone.
    if (copy.kind != source.kind) {
        differs = shown + " is " + kindName(copy.kind) + ", and it copies " + kindName(source.kind);
    } else if (copy.attributes != source.attributes) {
        differs = shown + " has not the FAT attributes (read-only, hidden, system, archive) of " + quotedName(from);
    } else if (copy.kind == Entry::FILE && copy.size != source.size) {
        differs = shown + " holds " + std::to_string(copy.size) + " bytes, and " + quotedName(from) + " " +
                  std::to_string(source.size);
    } else if (copy.kind == Entry::FILE) {
        bool same = false;
        if (!store.same(from, to, same, error)) return false;
        if (!same) differs = shown + " does not hold the bytes of " + quotedName(from);
    } else if (copy.kind == Entry::FOLDER) {
        if (copy.inside.size() != source.inside.size())
            differs = shown + " holds " + std::to_string(copy.inside.size()) + " entries, and " + quotedName(from) + " " +
                      std::to_string(source.inside.size());
        // A differing count has filled `differs` already, which keeps this loop from running and
        // `copy.inside[i]` within range.
        for (size_t i = 0; differs.empty() && i < copy.inside.size(); i++) {
            const Entry& s = source.inside[i];
            const Entry* c = ordered ? &copy.inside[i] : named(copy.inside, s.name);
            // By position there is always an entry, perhaps of another name; by name there may be
            // none, which is why the message has two forms.
            if (!c || c->name != s.name)
                differs = quotedName(to + "/" + (c ? c->name : s.name)) + (c ? " stands where " : " is missing, a copy of ") +
                          quotedName(from + "/" + s.name) + (c ? " was to be copied" : "");
            else if (!sameCopy(store, ordered, from + "/" + s.name, s, to + "/" + c->name, *c, differs, error))
                return false;
        }
    }
    return true;
}

}  // namespace

std::string changeIn(const std::string& folder, const std::vector<Entry>& was, const std::vector<Entry>& now,
                     bool ordered) {
    // Additions are looked for first, then each old entry is checked. Once both loops are through,
    // every name of one listing is in the other.
    for (const Entry& e : now)
        if (!named(was, e.name)) return quotedName(folder + "/" + e.name) + " was added";
    for (const Entry& e : was) {
        const Entry* n = named(now, e.name);
        std::string shown = quotedName(folder + "/" + e.name);
        if (!n) return shown + " was removed";
        if (n->kind != e.kind) return shown + " is " + kindName(n->kind) + " now";
        // The stamp shows a write that left the size as it was.
        if (n->size != e.size || n->stamp != e.stamp) return shown + " was written to";
        if (n->attributes != e.attributes) return shown + "'s FAT attributes changed";
        std::string inside = changeIn(folder + "/" + e.name, e.inside, n->inside, ordered);
        if (!inside.empty()) return inside;
    }
    // Only order can still differ here: A, B before and B, A now is caught at the first position.
    for (size_t i = 0; ordered && i < was.size() && i < now.size(); i++)
        if (was[i].name != now[i].name) return "the entries of " + quotedName(folder) + " were put in another order";
    return "";
}

namespace {

// What differs where the folder made holds another count of entries than
// the plan.
std::string countDiffers(const FolderPlan& plan, const std::string& made, const std::vector<Entry>& now) {
    std::string differs = quotedName(made) + " holds " + std::to_string(now.size()) + " entries, not the " +
                          std::to_string(plan.entries.size()) + " written";
    // With A, B and C planned and A and C found, B is named as missing. Where all planned names
    // are there, as when an entry is one too many, the message gives the counts alone.
    for (const Planned& p : plan.entries)
        if (!named(now, p.name)) return differs + ": " + quotedName(made + "/" + p.name) + " is missing";
    return differs;
}

// Whether `e`, made in `made` for `p`, is what was to be written: the
// program given, or a copy of the entry it copies; `differs` says where
// it is not.
bool asPlanned(Store& store, const FolderPlan& plan, const Planned& p, const Entry& e, const std::string& made,
               bool ordered, std::string& differs, std::string& error) {
    std::string to = made + "/" + e.name;
    // This can only happen where entries are paired by position, since pairing by name has already
    // matched it.
    if (e.name != p.name) {
        differs = quotedName(to) + " stands where " + quotedName(made + "/" + p.name) + " was written";
        return true;
    }
    if (p.program) {
        if (e.kind != Entry::FILE || e.size != (long long)p.program->bytes.size()) {
            differs = quotedName(to) + " is not the " + std::to_string(p.program->bytes.size()) + " bytes of " +
                      quotedName(p.program->path);
            return true;
        }
        std::vector<unsigned char> bytes;
        if (!store.read(to, bytes, error)) return false;
        if (bytes != p.program->bytes) differs = quotedName(to) + " does not hold the bytes of " + quotedName(p.program->path);
        return true;
    }
    // The source comes from the listing the plan was made from, not from a new one. Its name may
    // differ from the planned name, so sameCopy does not compare the names of the two entries it
    // is first given.
    const Entry* source = named(plan.found, p.from);
    if (!source) {
        differs = quotedName(plan.folder + "/" + p.from) + " was not in the folder read";
        return true;
    }
    return sameCopy(store, ordered, plan.folder + "/" + p.from, *source, to, e, differs, error);
}

}  // namespace

bool checkWritten(Store& store, const FolderPlan& plan, const std::string& made, std::string& differs, std::string& error) {
    differs.clear();
    std::vector<Entry> now;
    if (!store.list(made, now, error)) return false;
    // Equal counts are needed before the loop, which uses one index for both the plan and the
    // listing.
    if (now.size() != plan.entries.size()) {
        differs = countDiffers(plan, made, now);
        return true;
    }
    bool ordered = store.fatOrder();
    for (size_t i = 0; i < now.size() && differs.empty(); i++) {
        const Planned& p = plan.entries[i];
        const Entry* found = ordered ? &now[i] : named(now, p.name);
        if (!found) {
            differs = quotedName(made + "/" + p.name) + " is missing";
            break;
        }
        if (!asPlanned(store, plan, p, *found, made, ordered, differs, error)) return false;
    }
    return true;
}

}  // namespace card
