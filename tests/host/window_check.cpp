// Compares a window captured from the X server (xwd) with a PNG screenshot
// of the program, pixel for pixel; optionally checks a pixel's colour.
//   window_check WINDOW.xwd SHOT.png [X Y RRGGBB]...
//   window_check --in WINDOW.xwd SHOT.png [X Y RRGGBB]...
//   window_check --fill WINDOW.xwd SHOT.png [X Y RRGGBB]...
//   window_check --at=SCALE,X,Y SCREEN.xwd SHOT.png
// The second form looks for the screenshot scaled by the largest whole
// factor that fits the capture, centred, with black all around it; the
// third for it as large as 4:3 allows, each pixel of the capture showing the
// screenshot's pixel under it (nearest), centred, black around it; the
// fourth for it scaled by SCALE with its top left at (X, Y) of the capture,
// which may show only a part of it, black around it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "png_file.h"

namespace {

std::vector<unsigned char> readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned be32(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

int shift(unsigned mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
}

// An XWD file of a 24- or 32-bit ZPixmap as RGB bytes.
bool readXwd(const char* path, std::vector<unsigned char>& rgb, int& w, int& h) {
    std::vector<unsigned char> f = readAll(path);
    if (f.size() < 100) return false;
    unsigned header = be32(&f[0]), format = be32(&f[8]);
    w = (int)be32(&f[16]);
    h = (int)be32(&f[20]);
    unsigned byteOrder = be32(&f[28]), bpp = be32(&f[44]), stride = be32(&f[48]);
    unsigned rmask = be32(&f[56]), gmask = be32(&f[60]), bmask = be32(&f[64]), ncolors = be32(&f[76]);
    if (format != 2 || (bpp != 32 && bpp != 24)) return false;
    size_t at = header + (size_t)ncolors * 12;
    if (f.size() < at + (size_t)stride * h) return false;
    rgb.assign((size_t)w * h * 3, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = &f[at + (size_t)y * stride + (size_t)x * (bpp / 8)];
            unsigned v = 0;
            for (unsigned i = 0; i < bpp / 8; i++) v |= (unsigned)p[i] << (byteOrder == 0 ? 8 * i : 8 * (bpp / 8 - 1 - i));
            unsigned char* o = &rgb[((size_t)y * w + x) * 3];
            o[0] = (unsigned char)((v & rmask) >> shift(rmask));
            o[1] = (unsigned char)((v & gmask) >> shift(gmask));
            o[2] = (unsigned char)((v & bmask) >> shift(bmask));
        }
    return true;
}

}  // namespace

// Each X Y RRGGBB of `checks` is the colour of the screenshot there.
bool pixelsAre(const std::vector<unsigned char>& shot, int sw, int count, char** checks) {
    bool good = true;
    for (int i = 0; i < count; i++) {
        int x = atoi(checks[3 * i]), y = atoi(checks[3 * i + 1]);
        unsigned want = (unsigned)strtoul(checks[3 * i + 2], nullptr, 16);
        size_t at = ((size_t)y * sw + x) * 3;
        unsigned got = at + 2 < shot.size() ? (shot[at] << 16) | (shot[at + 1] << 8) | shot[at + 2] : 0xFFFFFFFF;
        if (got != want) {
            printf("pixel (%d, %d) is %06X, not %06X\n", x, y, got, want);
            good = false;
        }
    }
    return good;
}

// The screenshot, scaled and centred in the screen, black around it.
int checkCentred(const char* screenPath, const char* shotPath, bool fill, int pixels, char** checks) {
    std::vector<unsigned char> screen, shot;
    int w = 0, h = 0, sw = 0, sh = 0;
    if (!readXwd(screenPath, screen, w, h) || !readPngFile(shotPath, shot, sw, sh)) {
        fprintf(stderr, "window_check: cannot read %s or %s\n", screenPath, shotPath);
        return 2;
    }
    int scale = w / sw < h / sh ? w / sw : h / sh;
    if (scale < 1) scale = 1;
    int pw = sw * scale, ph = sh * scale;
    if (fill && w * sh <= h * sw) {
        pw = w;
        ph = w * sh / sw;
    } else if (fill) {
        ph = h;
        pw = h * sw / sh;
    }
    int x0 = (w - pw) / 2, y0 = (h - ph) / 2;
    long differ = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = &screen[((size_t)y * w + x) * 3];
            unsigned char want[3] = {0, 0, 0};
            bool inside = x >= x0 && y >= y0 && x < x0 + pw && y < y0 + ph;
            int px = inside ? (int)((long long)(x - x0) * sw / pw) : 0;
            int py = inside ? (int)((long long)(y - y0) * sh / ph) : 0;
            if (inside) memcpy(want, &shot[((size_t)py * sw + px) * 3], 3);
            if (memcmp(p, want, 3) != 0) {
                if (differ < 5) printf("differs at (%d, %d)\n", x, y);
                differ++;
            }
        }
    if (differ) {
        printf("%ld pixels differ from the screenshot scaled to %dx%d at (%d, %d)\n", differ, pw, ph, x0, y0);
        return 1;
    }
    if (!pixelsAre(shot, sw, pixels, checks)) return 1;
    printf("the screen shows the screenshot scaled to %dx%d at (%d, %d), black around it\n", pw, ph, x0, y0);
    return 0;
}

// The screenshot scaled by `scale`, its top left at (x0, y0) of the screen.
int checkPlaced(int scale, int x0, int y0, const char* screenPath, const char* shotPath) {
    std::vector<unsigned char> screen, shot;
    int w = 0, h = 0, sw = 0, sh = 0;
    if (scale < 1 || !readXwd(screenPath, screen, w, h) || !readPngFile(shotPath, shot, sw, sh)) {
        fprintf(stderr, "window_check: cannot read %s or %s\n", screenPath, shotPath);
        return 2;
    }
    long differ = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned char want[3] = {0, 0, 0};
            bool inside = x >= x0 && y >= y0 && x < x0 + sw * scale && y < y0 + sh * scale;
            if (inside) memcpy(want, &shot[((size_t)((y - y0) / scale) * sw + (x - x0) / scale) * 3], 3);
            if (memcmp(&screen[((size_t)y * w + x) * 3], want, 3) != 0) {
                if (differ < 5) printf("differs at (%d, %d)\n", x, y);
                differ++;
            }
        }
    if (differ) {
        printf("%ld pixels differ from the screenshot scaled by %d at (%d, %d)\n", differ, scale, x0, y0);
        return 1;
    }
    printf("the screen shows the screenshot scaled by %d at (%d, %d), black around it\n", scale, x0, y0);
    return 0;
}

int main(int argc, char** argv) {
    int scale, x0, y0;
    if (argc == 4 && sscanf(argv[1], "--at=%d,%d,%d", &scale, &x0, &y0) == 3)
        return checkPlaced(scale, x0, y0, argv[2], argv[3]);
    bool in = argc >= 2 && strcmp(argv[1], "--in") == 0, fill = argc >= 2 && strcmp(argv[1], "--fill") == 0;
    if (argc >= 4 && (argc - 4) % 3 == 0 && (in || fill))
        return checkCentred(argv[2], argv[3], fill, (argc - 4) / 3, argv + 4);
    if (argc < 3 || (argc - 3) % 3 != 0) {
        fprintf(stderr, "usage: window_check WINDOW.xwd SHOT.png [X Y RRGGBB]...\n");
        return 2;
    }
    std::vector<unsigned char> win, shot;
    int ww = 0, wh = 0, sw = 0, sh = 0;
    if (!readXwd(argv[1], win, ww, wh)) {
        fprintf(stderr, "window_check: cannot read the window capture %s\n", argv[1]);
        return 2;
    }
    if (!readPngFile(argv[2], shot, sw, sh)) {
        fprintf(stderr, "window_check: cannot read the screenshot %s\n", argv[2]);
        return 2;
    }
    if (ww != sw || wh != sh) {
        printf("window is %dx%d, screenshot %dx%d\n", ww, wh, sw, sh);
        return 1;
    }
    long differ = 0;
    for (size_t i = 0; i < win.size(); i += 3)
        if (memcmp(&win[i], &shot[i], 3) != 0) {
            if (differ < 5)
                printf("differs at (%zu, %zu): window %02X%02X%02X, screenshot %02X%02X%02X\n", (i / 3) % ww,
                       (i / 3) / ww, win[i], win[i + 1], win[i + 2], shot[i], shot[i + 1], shot[i + 2]);
            differ++;
        }
    bool good = pixelsAre(shot, sw, (argc - 3) / 3, argv + 3);
    if (differ) printf("%ld pixels differ\n", differ);
    else printf("window and screenshot are identical\n");
    return differ || !good ? 1 : 0;
}
