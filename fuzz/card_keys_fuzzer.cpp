// Fuzz target of the card tool's reading of a program's keys from its code
// (libFuzzer, clang only): an input is the program's bytes. The keys read
// are keys, each once, in order; the buttons suggested hold keys read, no
// key on two of them, as many as there are buttons for; the check's lines
// are printable ASCII.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "advice.h"
#include "code_keys.h"
#include "harness.h"
#include "printable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> program(data, data + size);
    std::vector<int> keys = card::keysInCode(program);
    std::string list = card::keyList(keys);
    for (size_t i = 0; i < keys.size(); i++) {
        check(keys[i] >= 0 && keys[i] < 16, "a key read is a machine key", list);
        check(i == 0 || keys[i - 1] < keys[i], "the keys read are in order, each once", list);
    }
    card::Keys b = card::buttonsForKeys(keys);
    std::vector<int> mapped;
    for (signed char k : {b.up, b.down, b.left, b.right, b.a, b.b, b.up2, b.down2}) {
        if (k < 0) continue;
        check(std::find(keys.begin(), keys.end(), k) != keys.end(), "a button holds a key read", list);
        check(std::find(mapped.begin(), mapped.end(), k) == mapped.end(), "no key is on two buttons", list);
        mapped.push_back(k);
    }
    check(mapped.size() == std::min<size_t>(keys.size(), 8), "every key read has a button, while there are buttons",
          list);
    for (const std::string& line : card::unknownAdvice(program)) checkPrintable(line);
    return 0;
}
