/*
 * Gives each test a throwaway folder tree on disk, and reads and writes whole files for comparing
 * a program's output with what was expected.
 */
#include "card_fixture.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

Card::Card(const std::string& name) {
    static int counter = 0;
    // The process id keeps apart test processes running at once, the counter two cards of one name
    // within a process.
    root = std::string(POINTCHIP_TEST_TMP) + "/" + name + "-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
    fs::remove_all(root);
    fs::create_directories(root);
}

Card::~Card() {
    // With an error code a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ec;
    fs::remove_all(root, ec);
}

void Card::add(const std::string& inside, const std::vector<unsigned char>& bytes) {
    // An absolute path would replace root here instead of being joined to it.
    fs::path p = fs::path(root) / inside;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

void Card::folder(const std::string& inside) { fs::create_directories(fs::path(root) / inside); }

std::string Card::path(const std::string& inside) const {
    return inside.empty() ? root : root + "/" + inside;
}

// Read with the system's calls: a stream throws where a read fails, as one
// of the files of a process that is ending does.
std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    unsigned char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A failure midway drops what was already read, so a part never passes for the whole file.
        if (n < 0) bytes.clear();
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return bytes;
}

std::string readText(const std::string& path) {
    std::vector<unsigned char> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeFile(const std::string& path, const std::string& text) {
    // Opening truncates: a second write replaces the first.
    std::ofstream out(path, std::ios::binary);
    out << text;
}
