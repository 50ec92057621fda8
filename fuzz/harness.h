// What the fuzz targets share: the check of a property, which ends the
// run as a finding when it does not hold, and a fixture folder of files.
#ifndef POINTCHIP_FUZZ_HARNESS_H
#define POINTCHIP_FUZZ_HARNESS_H

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

// A property of what the target did: when it does not hold, the input is
// a finding.
inline void check(bool holds, const char* what, const std::string& detail) {
    if (holds) return;
    fprintf(stderr, "fuzz: %s: %s\n", what, detail.c_str());
    abort();
}

// A new folder in the temporary folder, removed when the process ends.
inline std::string makeFixture(const char* name) {
    static std::string made;
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pointchip-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    made = pattern;
    atexit([] { std::filesystem::remove_all(made); });
    return made;
}

#endif
