#include "card_name.h"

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

std::string programCardName(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() <= LONGEST_NAME ? name : shortened(name, "~");
}

std::string uniqueCardName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    if (name.size() <= LONGEST_NAME) return name;
    for (int n = 1; n < 100; n++) {
        std::string candidate = shortened(name, n == 1 ? "~" : "~" + std::to_string(n));
        if (!taken(candidate)) return candidate;
    }
    return "";
}
