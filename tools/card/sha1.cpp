/*
 * Computes SHA-1 in one go: sha1Hex pads a copy of the message to whole 64-byte blocks, and block
 * mixes each in turn into the five words of state, so their order counts.
 */
#include "sha1.h"

#include <stdint.h>

namespace card {
namespace {

// `n` must be from 1 to 31: with 0, the right shift by 32 would be undefined.
uint32_t rotate(uint32_t x, int n) { return x << n | x >> (32 - n); }

// Reads exactly 64 bytes at `p` and updates `h` in place.
void block(uint32_t h[5], const unsigned char* p) {
    uint32_t w[80];
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t)p[4 * i] << 24 | (uint32_t)p[4 * i + 1] << 16 | (uint32_t)p[4 * i + 2] << 8 | p[4 * i + 3];
    for (int i = 16; i < 80; i++) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; i++) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // Uses all five words before they move down one place; the moves start at `e` so that none
        // is overwritten before it is copied.
        uint32_t t = rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotate(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

std::string sha1Hex(const std::vector<unsigned char>& bytes) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The message, a 1 bit, zeros up to 56 bytes of the last block, then its
    // length in bits, 64 bits high byte first.
    std::vector<unsigned char> m = bytes;
    // Counted from the message without its padding. Three bytes give 24 bits and one block; 56
    // bytes leave no room for the length, so padding runs on to a second block.
    unsigned long long bits = (unsigned long long)bytes.size() * 8;
    m.push_back(0x80);
    while (m.size() % 64 != 56) m.push_back(0);
    for (int i = 7; i >= 0; i--) m.push_back((unsigned char)(bits >> (8 * i)));
    for (size_t at = 0; at < m.size(); at += 64) block(h, m.data() + at);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Eight digits a word, high ones first, with leading zeros kept.
    for (uint32_t word : h)
        for (int shift = 28; shift >= 0; shift -= 4) hex += digits[(word >> shift) & 0xF];
    return hex;
}

}  // namespace card
