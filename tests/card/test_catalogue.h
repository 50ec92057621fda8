// A catalogue of ROMs made for a test, for the card tool to know.
#ifndef POINTCHIP_TESTS_CARD_TEST_CATALOGUE_H
#define POINTCHIP_TESTS_CARD_TEST_CATALOGUE_H

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "sha1.h"

// Each ROM known by the given bytes, sorted by their SHA-1.
struct TestCatalogue {
    explicit TestCatalogue(std::vector<std::pair<std::vector<unsigned char>, card::KnownRom>> roms) {
        for (auto& [bytes, rom] : roms) sha1s.push_back(card::sha1Hex(bytes));
        for (size_t i = 0; i < roms.size(); i++) {
            entries.push_back(roms[i].second);
            entries.back().sha1 = sha1s[i].c_str();
        }
        std::sort(entries.begin(), entries.end(),
                  [](const card::KnownRom& a, const card::KnownRom& b) { return std::string(a.sha1) < b.sha1; });
    }
    card::Catalogue catalogue() const { return card::Catalogue(entries); }
    std::vector<std::string> sha1s;
    std::vector<card::KnownRom> entries;
};

#endif
