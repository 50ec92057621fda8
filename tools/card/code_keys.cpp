#include "code_keys.h"

#include <algorithm>

namespace card {
namespace {

// Instructions read after a key's constant for its test, and after a key
// waited for for its comparisons.
const int NEAR = 6;
const int COMPARISONS = 18;

struct Code {
    const std::vector<unsigned char>& bytes;
    bool has(size_t at) const { return at + 1 < bytes.size(); }
    unsigned word(size_t at) const { return (unsigned)bytes[at] << 8 | bytes[at + 1]; }
};

unsigned xOf(unsigned w) { return (w >> 8) & 0xF; }
unsigned opOf(unsigned w) { return w >> 12; }
bool keyTest(unsigned w) { return (w & 0xF0FF) == 0xE09E || (w & 0xF0FF) == 0xE0A1; }
bool skips(unsigned w) { return opOf(w) == 3 || opOf(w) == 4 || opOf(w) == 5 || opOf(w) == 9 || keyTest(w); }

// Whether the instruction may change VX.
bool writes(unsigned w, unsigned x) {
    unsigned op = opOf(w), low = w & 0xFF;
    if ((op == 6 || op == 7 || op == 8 || op == 0xC) && xOf(w) == x) return true;
    if (op == 0xF && xOf(w) == x && (low == 0x07 || low == 0x0A)) return true;
    if (op == 0xF && (low == 0x65 || low == 0x85) && x <= xOf(w)) return true;
    // The flag: arithmetic, shifts, the logic operations and drawing.
    return x == 0xF && (op == 8 || op == 0xD);
}

// Whether the code goes elsewhere for good after `before`: a return, or a
// jump that no skip makes conditional.
bool leaves(unsigned w, unsigned before) {
    if (w == 0x00EE) return true;
    return (opOf(w) == 1 || opOf(w) == 0xB) && !skips(before);
}

// The instructions after the one at `at`, one by one, while `go` says so
// and none of them writes VX or leaves.
template <typename Go>
void following(const Code& code, size_t at, unsigned x, int most, Go go) {
    unsigned before = code.word(at);
    for (int i = 1; i <= most && code.has(at + 2 * i); i++) {
        unsigned w = code.word(at + 2 * i);
        if (!go(w, at + 2 * i)) return;
        if (writes(w, x) || leaves(w, before)) return;
        before = w;
    }
}

// A key test of VX at `at` that counts VX up just after: a loop over keys.
bool countsOn(const Code& code, size_t at, unsigned x) {
    for (int i = 1; i <= 3 && code.has(at + 2 * i); i++)
        if ((code.word(at + 2 * i) & 0xFF00) == (0x7000u | x << 8)) return true;
    return false;
}

// The keypad's layout, row by row.
const int PAD[4][4] = {{0x1, 0x2, 0x3, 0xC}, {0x4, 0x5, 0x6, 0xD}, {0x7, 0x8, 0x9, 0xE}, {0xA, 0x0, 0xB, 0xF}};

}  // namespace

std::vector<int> keysInCode(const std::vector<unsigned char>& program) {
    Code code{program};
    bool tested[16] = {};
    for (size_t at = 0; code.has(at); at++) {
        unsigned w = code.word(at), x = xOf(w);
        if (opOf(w) == 6 && (w & 0xFF) < 16) {
            following(code, at, x, NEAR, [&](unsigned next, size_t nextAt) {
                if (!keyTest(next) || xOf(next) != x) return true;
                if (!countsOn(code, nextAt, x)) tested[w & 0xF] = true;
                return false;
            });
        } else if ((w & 0xF0FF) == 0xF00A) {
            following(code, at, x, COMPARISONS, [&](unsigned next, size_t) {
                if ((opOf(next) == 3 || opOf(next) == 4) && xOf(next) == x && (next & 0xFF) < 16)
                    tested[next & 0xF] = true;
                return true;
            });
        }
    }
    std::vector<int> keys;
    for (int k = 0; k < 16; k++)
        if (tested[k]) keys.push_back(k);
    return keys;
}

namespace {

// The D-pad's directions on the keys about the keypad's key at `row` and
// `col`, where they form a cross there, or its pair across or down; the
// count of keys they take, 0 where none.
int crossAt(int row, int col, const std::vector<int>& keys, Keys& cross) {
    auto has = [&](int k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    int centre = PAD[row][col];
    int left = col > 0 ? PAD[row][col - 1] : -1, right = col < 3 ? PAD[row][col + 1] : -1;
    int above = row > 0 ? PAD[row - 1][col] : -1, below = row < 3 ? PAD[row + 1][col] : -1;
    bool across = left >= 0 && right >= 0 && has(left) && has(right);
    bool down = above >= 0 && below >= 0 && has(above) && has(below);
    if (!across && !down) return 0;
    int count = 0;
    auto take = [&](signed char& button, int key) {
        button = (signed char)key;
        count++;
    };
    if (across) {
        take(cross.left, left);
        take(cross.right, right);
    }
    if (above >= 0 && has(above)) take(cross.up, above);
    if (below >= 0 && has(below)) take(cross.down, below);
    else if (across && cross.up >= 0 && has(centre)) take(cross.down, centre);
    return count;
}

}  // namespace

Keys buttonsForKeys(const std::vector<int>& keys) {
    Keys best;
    int bestCount = 0;
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++) {
            Keys cross;
            int count = crossAt(row, col, keys, cross);
            if (count > bestCount) {
                best = cross;
                bestCount = count;
            }
        }
    // The others on the buttons left, in their order.
    signed char* others[8] = {&best.a, &best.b, &best.up2, &best.down2, &best.up, &best.down, &best.left, &best.right};
    size_t next = 0;
    for (int k : keys) {
        if (k == best.up || k == best.down || k == best.left || k == best.right) continue;
        while (next < 8 && *others[next] >= 0) next++;
        if (next == 8) break;
        *others[next] = (signed char)k;
    }
    return best;
}

std::string keyList(const std::vector<int>& keys) {
    std::string list = keys.size() == 1 ? "key " : "keys ";
    for (size_t i = 0; i < keys.size(); i++)
        list += std::string(i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + "0123456789ABCDEF"[keys[i] & 0xF];
    return list;
}

}  // namespace card
