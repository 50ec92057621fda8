// A card folder for a test, removed again when the test ends.
#ifndef POINTCHIP_TESTS_CARD_FIXTURE_H
#define POINTCHIP_TESTS_CARD_FIXTURE_H

#include <string>
#include <vector>

struct Card {
    explicit Card(const std::string& name);
    ~Card();
    // Writes a file inside the card, creating its folders: add("CHIP8/x", bytes).
    void add(const std::string& path, const std::vector<unsigned char>& bytes);
    void folder(const std::string& path);
    std::string path(const std::string& inside = "") const;
    std::string root;
};

// The bytes of a file, empty when it cannot be read.
std::vector<unsigned char> readFile(const std::string& path);
// The same as text.
std::string readText(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

#endif
