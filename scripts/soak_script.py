#!/usr/bin/env python3
"""Writes a pseudo-random remote script for a soak run of pointchip.

The script plays the game screen (buttons held and released at any scan,
the pointer on the keypad, at its borders and far outside the frame) and
takes trips through the menus: game switches with Left/Right and A on Load
Game, restarts, speed changes, the key-mapping screen, Return to Game and
HOME, newly pressed at either poll of a game pass. It never selects Quit.

To know where each press lands, the script follows the program's screens
and menu cursors frame by frame: a menu frame takes one scan per retrace,
so a press at retrace F acts in the menu frame after retrace F. The run
ends on the key-mapping screen; the text that screen shows at the end is
written to --expect, so the soak can check that the run stayed in step
with the script all the way through.

usage: soak_script.py --seed TEXT --frames N --expect FILE > script
"""

import argparse
import random
import sys

UP, DOWN, LEFT, RIGHT, A, HOME = "UP", "DOWN", "LEFT", "RIGHT", "A", "HOME"
GAME_BUTTONS = ["A", "B", "1", "2", "PLUS", "MINUS", "UP", "DOWN", "LEFT", "RIGHT"]
KEYMAP_NAMES = ["UP", "DOWN", "LEFT", "RIGHT", "1", "2", "PLUS", "MINUS"]
SPEEDS = [1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 5]
END_RESERVE = 120  # frames kept for the closing trip to the key-mapping screen


class Script:
    def __init__(self, rng, frames):
        self.rng = rng
        self.frames = frames
        self.lines = []
        self.t = 1  # the next free retrace
        self.screen = "menu"
        self.sel = 0
        self.speed = 1
        self.keymap = [0x2, 0x8, 0x4, 0x6, 0x5, 0x0, 0xF, 0xF]

    def emit(self, frame, buttons, scan=1, pointer=None):
        head = f"{frame}" if scan == 1 else f"{frame}:{scan}"
        text = f"{head} {'+'.join(buttons) if buttons else '-'}"
        if pointer is not None:
            text += f" {pointer[0]:g} {pointer[1]:g}"
        self.lines.append(text)

    # Menu screens: one press, seen by the frame after retrace t.

    def menu_effect(self, down):
        """What a main menu frame does with these newly pressed buttons."""
        sel, speed, screen = self.sel, self.speed, "menu"
        if HOME in down:
            screen = "game"
        if UP in down and sel > 0:
            sel -= 1
        if DOWN in down:
            sel += 1
        sel = min(sel, 4)
        if sel == 0 and A in down:
            screen = "game"  # the selected game is loaded (there always is one)
        if sel == 1:
            if LEFT in down and speed > 1:
                speed -= 1
            if RIGHT in down and speed <= 4:
                speed += 1
        if sel == 2 and A in down:
            screen = "keymap"
        if sel == 3 and A in down:
            screen = "game"
        if sel == 4 and A in down:
            screen = "quit"
        return sel, speed, screen

    def keymap_effect(self, down):
        sel, keymap, screen = self.sel, list(self.keymap), "keymap"
        if UP in down and sel > 0:
            sel -= 1
        if DOWN in down:
            sel += 1
        sel = min(sel, 8)
        if sel < 8:
            if LEFT in down and keymap[sel] != 0:
                keymap[sel] -= 1
            if RIGHT in down and keymap[sel] <= 14:
                keymap[sel] += 1
        elif A in down:
            screen = "menu"
        return sel, keymap, screen

    def press(self, down):
        if self.screen == "menu":
            sel, speed, screen = self.menu_effect(down)
            assert screen != "quit", "the script must never select Quit"
            self.sel, self.speed = sel, speed
        else:
            sel, keymap, screen = self.keymap_effect(down)
            self.sel, self.keymap = sel, keymap
        self.emit(self.t, down)
        self.emit(self.t + 1, [])
        self.t += 2
        if screen != self.screen:
            self.sel = 0  # a screen is entered with its cursor on line 0
        self.screen = screen

    def go_to_line(self, line):
        while self.sel != line:
            self.press([UP] if self.sel > line else [DOWN])

    def menu_trip(self):
        """From the main menu back to the game, one way or another."""
        rng = self.rng
        for _ in range(rng.randrange(4)):  # wander; the cursor clamps at the ends
            down = [rng.choice([UP, DOWN])]
            if rng.random() < 0.2:
                down = [UP, DOWN]
            if self.menu_effect(down)[0] == 4 and rng.random() < 0.5:
                continue
            self.press(down)
        kind = rng.choice(["switch", "switch", "restart", "speed", "speed", "keymap", "return", "home"])
        if self.t > self.frames - END_RESERVE - 60:
            kind = "home"  # the run is nearly over: straight back
        if kind == "keymap":
            self.go_to_line(2)
            self.press([A])
            self.keymap_trip()
            return self.menu_trip()
        if kind == "speed":
            self.go_to_line(1)
            target = rng.choice(SPEEDS)
            while self.speed != target:
                self.press([LEFT] if self.speed > target else [RIGHT])
            if rng.random() < 0.3:
                self.press([LEFT, RIGHT])  # at 1 it becomes 2; elsewhere unchanged
            if self.speed in (1, 5) and rng.random() < 0.3:
                self.press([LEFT] if self.speed == 1 else [RIGHT])  # beyond the limit: no change
            kind = rng.choice(["return", "home"])
        if kind in ("switch", "restart"):
            self.go_to_line(0)
            if kind == "switch":
                r = rng.random()
                moves = [RIGHT] if r < 0.6 else [LEFT] if r < 0.8 else [rng.choice([LEFT, RIGHT]) for _ in range(2 + rng.randrange(3))]
                for move in moves:
                    self.press([move])
            self.press([A])
        elif kind == "return":
            self.go_to_line(3)
            self.press([A])
        else:
            self.press([HOME])

    def keymap_trip(self):
        rng = self.rng
        for _ in range(rng.randrange(8)):
            down = rng.choice([[UP], [DOWN], [DOWN], [LEFT], [RIGHT], [LEFT, RIGHT], [HOME]])
            if self.keymap_effect(down)[2] != "keymap":
                continue
            self.press(down)
        self.go_to_line(8)
        self.press([A])

    # The game screen: 2 * speed scans per retrace.

    def pointer(self):
        rng = self.rng
        r = rng.random()
        if r < 0.45:  # on the keypad
            return (rng.randrange(496, 601), rng.randrange(326, 431))
        if r < 0.55:  # on its border lines
            return (500 + 24 * rng.randrange(5), 330 + 24 * rng.randrange(5))
        if r < 0.85:  # anywhere the remote points, fractions too
            return (round(rng.uniform(-20, 1044), 2), round(rng.uniform(-20, 788), 2))
        return (rng.choice([-100000, -641, -1, 639, 640, 1023, 1024, 99999, 100000]),
                rng.choice([-100000, -481, -1, 479, 480, 767, 768, 99999, 100000]))

    def game(self, length):
        rng = self.rng
        start, end = self.t, self.t + length
        for frame in range(start, end - 1):
            for scan in range(1, 2 * self.speed + 1):
                if rng.random() < 0.12:
                    held = [b for b in GAME_BUTTONS if rng.random() < 0.15]
                    point = self.pointer() if rng.random() < 0.6 else None
                    self.emit(frame, held, scan, point)
        # The first scan after a retrace is the first poll of a pass and the
        # second its input step's; HOME new at either opens the menu after
        # that pass, by the next retrace at the latest.
        self.emit(end, [HOME], rng.choice([1, 2]))
        self.emit(end + 1, [])
        self.t = end + 3
        self.screen, self.sel = "menu", 0

    def run(self):
        rng = self.rng
        self.press([A])  # load the first game
        while self.t < self.frames - END_RESERVE - 60:
            if self.screen == "game":
                room = self.frames - END_RESERVE - self.t
                self.game(min(room, 30 + int(rng.expovariate(1 / 500))))
            else:
                self.menu_trip()
        if self.screen == "game":
            self.game(5)
        self.go_to_line(2)
        self.press([A])
        for _ in range(4):
            self.press(rng.choice([[DOWN], [DOWN], [RIGHT], [LEFT]]))
        assert self.t < self.frames - 3, "the closing trip must be seen before the end"

    def expected_text(self):
        out = "\n\n\n      -- Map Buttons --\n"
        for i, name in enumerate(KEYMAP_NAMES):
            out += (" -> " if i == self.sel else "    ") + f"{name}: {self.keymap[i]:X}\n"
        out += (" -> " if self.sel == 8 else "    ") + "Back\n"
        return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", required=True)
    parser.add_argument("--frames", type=int, default=20000)
    parser.add_argument("--expect", required=True)
    args = parser.parse_args()
    if args.frames < 400:
        sys.exit("soak_script.py: --frames must be at least 400")
    script = Script(random.Random(args.seed), args.frames)
    script.run()
    sys.stdout.write("# soak script, seed %s, %d frames\n" % (args.seed, args.frames))
    sys.stdout.write("\n".join(script.lines) + "\n")
    with open(args.expect, "w") as f:
        f.write(script.expected_text())


if __name__ == "__main__":
    main()
