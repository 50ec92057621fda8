// Fuzz target of the card tool's plan of a folder written anew (libFuzzer,
// clang only): a folder's entries and the programs given, decoded from the
// input, planned as the tool plans them; the plan's promises are checked,
// and a broken one aborts. An input is records of a kind byte and a name
// up to a 0 byte:
//
//   'f' SIZE NAME \0   a file on the card (SIZE: one byte, times 16 bytes)
//   'd' NAME \0        a folder on the card
//   'o' NAME \0        an entry that is neither
//   'p' BYTE NAME \0   a program given, of two bytes; BYTE its second
//   'r' BYTE NAME \0   the same, given under a name not its file's (its title)
//   't'                tidy: hidden files of other systems go
//
// The promises: nothing on the card is lost (every entry stays, under its
// own name, but the hidden files of other systems with tidy); no name is
// there twice, whatever its case; a program never takes a folder's place;
// a name shortened is at most 29 bytes; programs come first, in byte order
// of their names; a folder over the 40 entries the console lists gets no
// program more; a program added under a name not its file's says the name.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "card_name.h"
#include "harness.h"
#include "listing.h"
#include "plan.h"
#include "quote.h"
#include "rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<card::Entry> entries;
    std::deque<card::Program> given;  // stable addresses
    std::vector<std::vector<unsigned char>> onCard;
    bool tidy = false;
    size_t i = 0;
    auto name = [&] {
        std::string n;
        while (i < size && data[i] != 0) n += (char)data[i++];
        i++;
        return n;
    };
    while (i < size && entries.size() + given.size() < 200) {
        char kind = (char)data[i++];
        if (kind == 't') {
            tidy = true;
        } else if (kind == 'f' && i < size) {
            long long bytes = data[i++] * 16LL;
            entries.push_back(card::Entry(name(), card::Entry::FILE, bytes));
        } else if (kind == 'd') {
            entries.push_back(card::Entry(name(), card::Entry::FOLDER));
        } else if (kind == 'o') {
            entries.push_back(card::Entry(name(), card::Entry::OTHER));
        } else if ((kind == 'p' || kind == 'r') && i < size) {
            unsigned char second = data[i++];
            std::string n = name();
            if (kind == 'p')
                given.push_back({"in/" + n, n, "CHIP8", {0x12, second}});
            else
                given.push_back({"in/file" + std::to_string(given.size()), n, "CHIP8", {0x12, second}, nullptr, true});
        }
    }
    // A folder's entries have names of their own, as FAT holds them; the
    // programs given too (collectPrograms sees to it).
    for (size_t a = 0; a < entries.size(); a++)
        for (size_t b = 0; b < a; b++)
            if (card::sameCardName(entries[a].name, entries[b].name) || entries[a].name.empty()) return 0;
    std::vector<const card::Program*> programs;
    for (const card::Program& p : given) {
        for (const card::Program* q : programs)
            if (card::sameCardName(p.name, q->name)) return 0;
        if (!card::cardNameFault(p.name).empty()) return 0;
        programs.push_back(&p);
    }
    // A file on the card of 2 bytes holds a program whose second byte is its
    // name's length.
    auto sameBytes = [&](const std::string& n, const card::Program& p) {
        for (const card::Entry& e : entries)
            if (e.name == n) return e.kind == card::Entry::FILE && e.size == 2 && p.bytes[1] == (unsigned char)n.size();
        return false;
    };
    card::FolderPlan plan = card::planFolder("CHIP8", true, entries, programs, tidy, sameBytes);

    for (const card::Entry& e : entries) {
        bool kept = false;
        for (const card::Planned& p : plan.entries) kept = kept || (p.from == e.name && p.name == e.name && !p.program);
        bool replaced = false;
        for (const card::Planned& p : plan.entries) replaced = replaced || (p.program && card::sameCardName(p.name, e.name));
        check(kept || (tidy && card::otherSystemsFile(e.name)) || (replaced && e.kind == card::Entry::FILE),
              "nothing on the card is lost", e.name);
    }
    for (size_t a = 0; a < plan.entries.size(); a++) {
        const card::Planned& p = plan.entries[a];
        bool twice = std::any_of(plan.entries.begin(), plan.entries.begin() + (long)a,
                                 [&](const card::Planned& q) { return card::sameCardName(p.name, q.name); });
        check(!twice, "no name is there twice", p.name);
        if (p.program && p.name != p.program->name)
            check(p.name.size() <= LONGEST_NAME, "a name shortened is at most 29 bytes", p.name);
        if (a > 0 && card::programEntry(p.entry) && p.name.size() <= LONGEST_NAME) {
            const card::Planned& before = plan.entries[a - 1];
            check(card::programEntry(before.entry) && before.name < p.name, "programs come first, in name order",
                  p.name);
        }
    }
    // Every program given goes in, is there already, or is left out, saying so.
    size_t listed = 0, listedBefore = 0;
    for (const card::Planned& p : plan.entries) {
        if (p.name.size() <= LONGEST_NAME) listed++;
        check(!p.program || p.from.empty(), "a program is written from its bytes, not copied", p.name);
    }
    for (const card::Program* p : programs) {
        bool placed = false;
        for (const card::Planned& e : plan.entries) placed = placed || e.program == p;
        for (const card::Refusal& r : plan.leftOut) placed = placed || r.what == p->path;
        for (const std::string& s : plan.said) placed = placed || s.find(" already") != std::string::npos;
        check(placed, "every program given goes in, is there already, or is left out", p->path);
    }
    for (const card::Planned& p : plan.entries) {
        if (!p.program || !p.program->renamed) continue;
        bool says = false;
        for (const std::string& s : plan.said) says = says || s.find(" as " + quotedName("CHIP8/" + p.name)) != std::string::npos;
        check(says || p.said.find("replaces") == 0, "a program added under a name not its file's says the name",
              p.name);
    }
    for (const card::Entry& e : entries)
        if (e.name.size() <= LONGEST_NAME && !(tidy && card::otherSystemsFile(e.name))) listedBefore++;
    if (listed > (size_t)card::MOST_ENTRIES)
        check(listed <= listedBefore, "a folder over the 40 entries the console lists gets no program more", "");
    return 0;
}
