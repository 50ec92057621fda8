#include "programs.h"

const std::vector<unsigned char> BIG_DIGITS = {
    0x00, 0xFF,  // 200: high resolution
    0x60, 0x00,  // 202: V0 = 0, the digit
    0x61, 0x04,  // 204: V1 = 4
    0x62, 0x08,  // 206: V2 = 8
    0xF0, 0x30,  // 208: I = the large digit of V0
    0xD1, 0x2A,  // 20A: drawn at (V1, V2)
    0x70, 0x01,  // 20C: the next digit
    0x71, 0x0A,  // 20E: 10 to the right
    0x30, 0x0C,  // 210: twelve of them
    0x12, 0x08,  // 212:
    0x12, 0x14,  // 214: then still
};

const std::vector<unsigned char> SMALL_DIGITS = {
    0x60, 0x00,  // 200: V0 = 0, the digit
    0x61, 0x01,  // 202: V1 = 1
    0x62, 0x01,  // 204: V2 = 1
    0xF0, 0x29,  // 206: I = the digit of V0
    0xD1, 0x25,  // 208: drawn at (V1, V2)
    0x70, 0x01,  // 20A: the next digit
    0x71, 0x05,  // 20C: 5 to the right
    0x30, 0x0C,  // 20E: twelve of them
    0x12, 0x06,  // 210:
    0x12, 0x12,  // 212: then still
};

const std::vector<unsigned char> DIGIT = {
    0xF0, 0x0A,  // 200: V0 = the key, waiting for one
    0x00, 0xE0,  // 202: clear
    0xF0, 0x29,  // 204: I = the digit of V0
    0x61, 0x1C,  // 206: V1 = 28
    0x62, 0x0C,  // 208: V2 = 12
    0xD1, 0x25,  // 20A: the digit at (V1, V2)
    0xE0, 0xA1,  // 20C: while the key is held
    0x12, 0x0C,  // 20E:   back to 20C
    0x12, 0x00,  // 210: the next key
};

// 00FF (or 00FE), the display tiled with 16 by 16 sprites, then a loop of
// ten instructions with one scroll right and one scroll left, five apart:
// at every speed each frame shows the whole picture moved.
std::vector<unsigned char> moving(bool high) {
    std::vector<unsigned char> p = {0x00, high ? (unsigned char)0xFF : (unsigned char)0xFE,
                                    0x60, 0x00, 0x61, 0x00, 0xA0, 0x00, 0xD0, 0x10, 0x70, 0x10, 0x30, 0x80, 0x12,
                                    0x08, 0x60, 0x00, 0x71, 0x10, 0x31, 0x40, 0x12, 0x08, 0x00, 0xFB, 0x62, 0x00,
                                    0x62, 0x00, 0x62, 0x00, 0x62, 0x00, 0x00, 0xFC, 0x62, 0x00, 0x62, 0x00, 0x62,
                                    0x00, 0x12, 0x18};
    return p;
}
