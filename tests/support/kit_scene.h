// Pseudo-random scenes for the kits' tests, drawn through both the kit under
// test and the reference: filled rectangles anywhere, rows of squares side
// by side as the display is drawn, outlines, lines along an axis or not,
// points and text, in colours of every opacity. Included after the kit's
// own header, as kit_both.h is.
#ifndef POINTCHIP_TESTS_KIT_SCENE_H
#define POINTCHIP_TESTS_KIT_SCENE_H

#include <string>

#include "kit_both.h"
#include "kit_reference.h"

// What the kit under test draws exactly wherever it is asked to: outlines
// and text at fractions of a pixel and translucent, text zoomed; else these
// are drawn at whole coordinates, opaque, text unzoomed.
enum class Anywhere { Everything, FilledShapesOnly };

inline void drawRandomShapes(Both& both, kit_reference::Random& rnd, int shapes, Anywhere anywhere) {
    bool all = anywhere == Anywhere::Everything;
    for (int i = 0; i < shapes; i++) {
        switch (rnd.next() % 7) {
        case 6: {  // a row of equal squares, as the display is drawn
            f32 x = (f32)rnd.range(-80, 660), y = (f32)rnd.range(-20, 490), side = (f32)rnd.range(1, 12);
            for (int n = rnd.range(1, 200), k = 0; k < n; k++)
                both.rect(x + k * side, y, side, side, rnd.next() % 4 ? rnd.color() | 0xFF000000u : rnd.color());
            break;
        }
        case 0:
        case 1:
            both.rect(rnd.coord(-60, 680), rnd.coord(-60, 520), rnd.coord(-4, 80), rnd.coord(-4, 80), rnd.color());
            break;
        case 2:
            if (all)
                both.rect(rnd.coord(-20, 650), rnd.coord(-20, 490), rnd.coord(-4, 40), rnd.coord(-4, 40), rnd.color(),
                          false);
            else
                both.rect(rnd.range(-20, 650), rnd.range(-20, 490), rnd.range(-4, 40), rnd.range(-4, 40),
                          rnd.color() | 0xFF000000u, false);
            break;
        case 3: {  // along an axis, or not
            f32 x = rnd.coord(-40, 680), y = rnd.coord(-40, 520);
            switch (rnd.next() % 3) {
            case 0: both.line(x, y, rnd.coord(-40, 680), y, rnd.color()); break;
            case 1: both.line(x, y, x, rnd.coord(-40, 520), rnd.color()); break;
            default: both.line(x, y, rnd.coord(-40, 680), rnd.coord(-40, 520), rnd.color());
            }
            break;
        }
        case 4: both.point(rnd.coord(-5, 645), rnd.coord(-5, 485), rnd.color()); break;
        default: {
            std::string s;
            for (int n = rnd.range(1, 12); n > 0; n--) s += (char)rnd.range(32, 126);
            if (all)
                both.text(rnd.coord(-30, 650), rnd.coord(-10, 490), rnd.color(), rnd.next() % 5 ? 1 : 2, s);
            else
                both.text(rnd.range(-30, 650), rnd.range(-10, 490), rnd.color() | 0xFF000000u, 1, s);
        }
        }
    }
}

#endif
