#include "card_name.h"

#include <strings.h>

namespace {

// The name cut to make room for `mark` and its extension (up to 8 bytes
// from the last dot, the dot included), never inside a UTF-8 character.
std::string shortened(const std::string& name, const std::string& mark) {
    size_t dot = name.rfind('.');
    std::string extension = dot != std::string::npos && name.size() - dot <= 8 ? name.substr(dot) : "";
    size_t keep = LONGEST_NAME - mark.size() - extension.size();
    while (keep > 0 && ((unsigned char)name[keep] & 0xC0) == 0x80) keep--;
    return name.substr(0, keep) + mark + extension;
}

}  // namespace

bool superChipFileName(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".sc8") == 0;
}

std::string programCardName(const std::string& path) {
    size_t slash = path.rfind('/');
    return uniqueCardName(slash == std::string::npos ? path : path.substr(slash + 1),
                          [](const std::string&) { return false; });
}

std::string uniqueCardName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    if (name.size() <= LONGEST_NAME) return name;
    for (int n = 1; n < 100; n++) {
        std::string mark = "~";
        if (n > 1) mark += std::to_string(n);
        std::string candidate = shortened(name, mark);
        if (!taken(candidate)) return candidate;
    }
    return "";
}
