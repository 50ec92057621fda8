/*
 * Makes throwaway folders on disk that stand for a card, fills them with files, and reads and
 * writes whole files as bytes, so that tests can work on real folders.
 */
#include "card_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

Card::Card(const std::string& name) {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps apart
    // the cards one process makes under the same name.
    root = std::string(POINTCHIP_TEST_TMP) + "/" + name + "-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
    fs::remove_all(root);
    fs::create_directories(root);
}

Card::~Card() {
    std::error_code ec;
    // The form with an error code reports a failed removal there instead of throwing, which in a
    // destructor would end the program.
    fs::remove_all(root, ec);
}

void Card::add(const std::string& inside, const std::vector<unsigned char>& bytes) {
    fs::path p = fs::path(root) / inside;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

void Card::folder(const std::string& inside) { fs::create_directories(fs::path(root) / inside); }

std::string Card::path(const std::string& inside) const {
    return inside.empty() ? root : root + "/" + inside;
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& path) {
    std::vector<unsigned char> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}
