#include "card_name.h"

std::string programCardName(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() <= LONGEST_NAME) return name;
    size_t dot = name.rfind('.');
    std::string extension = dot != std::string::npos && name.size() - dot <= 8 ? name.substr(dot) : "";
    return name.substr(0, LONGEST_NAME - 1 - extension.size()) + "~" + extension;
}
