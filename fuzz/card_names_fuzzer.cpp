// Fuzz target of the card tool's name rules (libFuzzer, clang only): the
// names a FAT card holds, the names DOS and Windows keep for devices, one
// name whatever its case, and the shortening to the 29 bytes the console
// lists. An input is two names and a set of taken ones, split at 0 bytes:
//
//   NAME \0 OTHER \0 TAKEN \0 TAKEN ...
//
// Each rule's promises are checked; a broken one aborts.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "card_name.h"
#include "harness.h"
#include "listing.h"
#include "rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size && parts.size() < 64; i++) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += (char)data[i];
    }
    const std::string& name = parts[0];
    const std::string other = parts.size() > 1 ? parts[1] : "";
    std::set<std::string> taken(parts.begin() + (parts.size() > 2 ? 2 : parts.size()), parts.end());

    // The rules answer for any bytes; a name they pass is one FAT holds.
    std::string fault = card::nameFault(name), reserved = card::reservedNameFault(name);
    check(card::cardNameFault(name) == (fault.empty() ? reserved : fault),
          "a card name's fault is its name fault, then its device one", name);
    if (fault.empty()) {
        check(!name.empty() && card::utf8Text(name), "a name FAT holds is UTF-8", name);
        check(std::all_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x20 && c != 0x7F; }),
              "a name FAT holds has no control characters", name);
    }

    // One name whatever its case: as a name compares, for itself and both
    // ways; a name in other cases of its ASCII letters is the same.
    check(card::sameCardName(name, name), "a name is the same as itself", name);
    check(card::sameCardName(name, other) == card::sameCardName(other, name), "two names compare alike both ways",
          name);
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    check(card::sameCardName(name, upper), "a name is the same in upper case", name);
    if (!reserved.empty())
        check(!card::reservedNameFault(upper).empty(), "a device's name in upper case is one", name);

    // Shortened to a free name of at most 29 bytes, never cut inside a
    // character, its extension kept.
    std::string shortName = uniqueCardName(name, [&](const std::string& n) { return taken.count(n) > 0; });
    if (name.size() <= LONGEST_NAME) {
        check(shortName == name, "a short name is kept", name);
    } else if (!shortName.empty()) {
        check(shortName.size() <= LONGEST_NAME && !taken.count(shortName), "a name shortened is short and free",
              name);
        check(shortName.find('~') != std::string::npos, "a name shortened is marked", shortName);
        if (card::utf8Text(name))
            check(card::utf8Text(shortName), "a name is never cut inside a character", shortName);
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && name.size() - dot <= 8)
            check(shortName.compare(shortName.size() - (name.size() - dot), std::string::npos, name, dot) == 0,
                  "a name shortened keeps its extension", name);
    }

    // The console's listing of such an entry.
    std::vector<card::Listed> listed = card::consoleListing({card::Entry(name, card::Entry::FILE, (long long)size)});
    check(listed.size() == 1 && (listed[0].place == 1) == (name.size() <= LONGEST_NAME),
          "an entry is listed where its name is short enough", name);
    return 0;
}
