// Text console: standard output drawn as white text on black in fixed cells
// of 8 by 16 pixels on a 16-bit frame buffer.
//
// The cells keep the bytes printed; control characters and DEL become '?'.
// The font has glyphs for codes below 128 only, so a byte from 128 on is
// drawn as '?', while its text is the character the console's own font
// shows for it, of code page 437. Each frame buffer the console has been put
// on keeps its own text, so that the text on screen is that of the frame
// buffer shown.
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gccore.h>

#include "devices.h"
#include "encoding.h"
#include "host.h"

namespace {

const int CELL_W = 8;
const int CELL_H = 16;
const u16 INK = 0xFFFF;
const u16 PAPER = 0x0000;

// The text of a frame buffer: rows x cols cells.
struct Page {
    int cols = 0, rows = 0;
    std::vector<char> text;
};
std::map<const void*, Page> pages;  // every frame buffer the console has been put on

u16* buffer = nullptr;
int bufferW = 0, bufferH = 0, strideBytes = 0;
int originX = 0, originY = 0;
int cols = 0, rows = 0;
int cursorCol = 0, cursorRow = 0;
std::vector<char>* textOfBuffer = nullptr;  // the page of `buffer`
FILE* stream = nullptr;

// The text on screen as of the last retrace, kept while the console writes
// into the frame buffer on screen (see video::beforeDrawing).
Page kept;
long long keptAt = -1;  // the retrace it was kept after

// Before the console writes into `fb`.
void beforeDrawing(const void* fb) {
    const video::Framebuffer* shown = video::shown();
    if (!fb || !shown || shown->data != fb) return;
    video::beforeDrawing(fb);
    if (keptAt == host::retraces()) return;
    auto page = pages.find(fb);
    kept = page == pages.end() ? Page() : page->second;
    keptAt = host::retraces();
}

std::string textOf(const std::vector<char>& cells, int width, int height) {
    std::string out;
    for (int r = 0; r < height; r++) {
        std::string line(cells.data() + (size_t)r * width, width);
        line.erase(line.find_last_not_of(' ') + 1);
        for (char c : line) out += consoleCharacter((unsigned char)c);
        out += '\n';
    }
    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    if (out == "\n") out.clear();
    return out;
}

void paintCell(int col, int row, unsigned char c) {
    int x0 = originX + col * CELL_W;
    int y0 = originY + row * CELL_H;
    const unsigned char* glyph = consoleGlyphs[c < 128 ? c : '?'];
    for (int y = 0; y < CELL_H; y++) {
        int py = y0 + y;
        if (py < 0 || py >= bufferH) continue;
        u16* line = (u16*)((u8*)buffer + (size_t)py * strideBytes);
        // Each glyph row is drawn twice: 8 by 8 glyphs in 8 by 16 cells.
        int gy = y / 2;
        unsigned char bits = gy < 8 ? glyph[gy] : 0;
        for (int x = 0; x < CELL_W; x++) {
            int px = x0 + x;
            if (px < 0 || px >= bufferW) continue;
            line[px] = (bits & (0x80 >> x)) ? INK : PAPER;
        }
    }
}

void repaint() {
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) paintCell(c, r, (unsigned char)(*textOfBuffer)[r * cols + c]);
}

void newline() {
    cursorCol = 0;
    cursorRow++;
    if (cursorRow >= rows) {
        // Scroll the text up by one row.
        if (rows > 0) {
            char* text = textOfBuffer->data();
            memmove(text, text + cols, (size_t)(rows - 1) * cols);
            memset(text + (size_t)(rows - 1) * cols, ' ', cols);
            repaint();
        }
        cursorRow = rows - 1;
    }
}

void put(unsigned char c) {
    if (!buffer || cols <= 0 || rows <= 0) return;
    if (c == '\n') {
        newline();
        return;
    }
    if (c == '\r') {
        cursorCol = 0;
        return;
    }
    if (c == '\t') {
        do put(' '); while (cursorCol % 4 != 0);
        return;
    }
    if (cursorCol >= cols) newline();
    if (c < 32 || c == 127) c = '?';
    (*textOfBuffer)[cursorRow * cols + cursorCol] = (char)c;
    paintCell(cursorCol, cursorRow, c);
    cursorCol++;
}

ssize_t writeStream(void*, const char* data, size_t size) {
    beforeDrawing(buffer);
    for (size_t i = 0; i < size; i++) put((unsigned char)data[i]);
    return (ssize_t)size;
}

}  // namespace

namespace console {

bool drawsOn(const void* framebuffer) { return pages.count(framebuffer) > 0; }

void reset() {
    buffer = nullptr;
    cols = rows = 0;
    pages.clear();
    textOfBuffer = nullptr;
    kept = Page();
    keptAt = -1;
}

}  // namespace console

namespace host {

std::string consoleText() { return textOfBuffer ? textOf(*textOfBuffer, cols, rows) : std::string(); }

std::string screenText() {
    const video::Framebuffer* fb = video::shown();
    auto page = fb ? pages.find(fb->data) : pages.end();
    if (page == pages.end()) return std::string();
    const Page& shown = keptAt == retraces() ? kept : page->second;
    return textOf(shown.text, shown.cols, shown.rows);
}

}  // namespace host

extern "C" void CON_Init(void* framebuffer, int xstart, int ystart, int xres, int yres, int stride) {
    const video::Framebuffer* fb = video::find(framebuffer);
    if (!fb || fb->bytesPerPixel != 2) return;
    beforeDrawing(framebuffer);
    buffer = (u16*)framebuffer;
    // The console stays inside its frame buffer whatever it is told.
    bufferW = xres < fb->width ? xres : fb->width;
    bufferH = yres < fb->height ? yres : fb->height;
    strideBytes = stride > 0 && stride <= fb->width * 2 ? stride : fb->width * 2;
    originX = xstart < 0 ? 0 : xstart;
    originY = ystart < 0 ? 0 : ystart;
    cols = bufferW > originX ? (bufferW - originX) / CELL_W : 0;
    rows = bufferH > originY ? (bufferH - originY) / CELL_H : 0;
    cursorCol = cursorRow = 0;
    Page& page = pages[framebuffer];
    page.cols = cols;
    page.rows = rows;
    page.text.assign((size_t)cols * rows, ' ');
    textOfBuffer = &page.text;
    for (int i = 0; i < fb->width * fb->height; i++) ((u16*)fb->data)[i] = PAPER;

    if (!stream) {
        cookie_io_functions_t io = {nullptr, writeStream, nullptr, nullptr};
        stream = fopencookie(nullptr, "w", io);
        if (stream) setvbuf(stream, nullptr, _IONBF, 0);
    }
    if (stream) stdout = stream;
}
