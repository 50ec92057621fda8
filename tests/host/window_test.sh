#!/usr/bin/env bash
# The real window under Xvfb (no window manager): pointchip starts in its
# window, named for the game loaded, with its icon and its least size; the
# real pointer (xdotool) presses a keypad square while a game waits for a
# key, and the X server's picture of the window must be exactly the
# program's own screenshot of that frame, showing the key taken. Then: a
# larger window, fullscreen that cannot take, the keyboard's keypad (the
# pointer back at the mouse once its key is let go), Quit; without --scale,
# the picture filling a larger window; and a scale too large for the screen
# bounded to it, in a window titled with a UTF-8 name as it is; a window of
# 32767 by 32767 showing the picture at scale 16, centred on black; and the
# display lost under the running program, which ends with status 1, saying
# so.
#   window_test.sh POINTCHIP WINDOW_CHECK
set -uo pipefail
BIN=$1
CHECK=$2

# As in a desktop session, a session bus: with a display and no bus, the
# D-Bus library under SDL tries to start one and leaks what it read when
# that fails, which the leak checker of the sanitizer build reports.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi
for tool in Xvfb xdotool xwd xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

TMP=$(mktemp -d)
# Without dbus-run-session: a bus address that leads nowhere, so none is started.
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || export DBUS_SESSION_BUS_ADDRESS="unix:path=$TMP/no-session-bus"
# Only what still runs is ended: a program waited for is no longer there,
# and its number may be another process's.
cleanup() {
    kill $(jobs -rp) 2>/dev/null
    wait 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
# True while the program started in the background with that number runs:
# asked of the shell, which knows it ended even once its number is another's.
running() { [[ " $(jobs -rp | tr '\n' ' ') " == *" $1 "* ]]; }

# Waits for a key, then draws its digit at (0, 0) and stays.
mkdir -p "$TMP/card/CHIP8" "$TMP/card/SCHIP"
printf '\xF0\x0A\xF0\x29\xD1\x15\x12\x06' > "$TMP/card/CHIP8/waitkey"

# The server takes a free display itself and writes its number once it
# is ready: a display chosen here could be taken by another server starting
# at the same time, and this test would then drive that one's windows.
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$TMP/display" >"$TMP/xvfb.log" 2>&1 &
XVFB=$!
for _ in $(seq 600); do
    grep -q . "$TMP/display" 2>/dev/null && break
    running "$XVFB" || break
    sleep 0.1
done
grep -q . "$TMP/display" || fail "Xvfb did not start: $(cat "$TMP/xvfb.log")"
export DISPLAY=":$(cat "$TMP/display")"
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start"

SHOT="$TMP/shot.png"

# Asks for the screenshot and compares it with the X server's picture of
# the window: check_window MODE [X Y RRGGBB]... (MODE "" for the window
# being the picture, --in or --fill for a picture inside a larger window).
# The picture only changes when the counter does, so a mismatch is retried.
# check_screen MODE [X Y RRGGBB]... does the same with the whole screen.
check_window() { compare_capture "-id $WIN" "$@"; }
check_screen() { compare_capture -root "$@"; }
compare_capture() {
    local capture=$1 mode=$2
    shift 2
    for attempt in 1 2 3 4 5; do
        rm -f "$SHOT"
        xwd -silent $capture -out "$TMP/capture.xwd" || fail "xwd failed"
        kill -USR1 "$APP"
        for _ in $(seq 50); do [ -s "$SHOT" ] && break; sleep 0.05; done
        sleep 0.1
        "$CHECK" $mode "$TMP/capture.xwd" "$SHOT" "$@" && return 0
        sleep 0.3
    done
    return 1
}

# start_app ARGS...: pointchip with the arguments and the screenshot, its
# output in out.log; APP and WIN are its process and its window.
start_app() {
    "$BIN" "$@" --screenshot "$SHOT" >"$TMP/out.log" 2>&1 &
    APP=$!
    WIN=$(timeout 20 xdotool search --sync --name 'pointchip$' | head -1)
    [ -n "$WIN" ] || fail "no window appeared with $*: $(cat "$TMP/out.log")"
    sleep 0.5
}

"$BIN" --card "$TMP/card" --scale 1 --screenshot "$SHOT" >"$TMP/out.log" 2>&1 &
APP=$!
# Named for the game loaded at start-up.
WIN=$(timeout 20 xdotool search --sync --name '^waitkey - pointchip$' | head -1)
[ -n "$WIN" ] || fail "no window named for its game appeared: $(cat "$TMP/out.log")"
sleep 0.5
xprop -id "$WIN" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "the window has no icon of 32 by 32"
xprop -id "$WIN" WM_NORMAL_HINTS | grep -q "minimum size: 640 by 480" || fail "the window can be made smaller than 640 by 480"
xdotool windowfocus "$WIN" 2>/dev/null
xdotool key --clearmodifiers Return        # A on Load Game
sleep 0.5

# Key 5 is the square of row 1, column 1: x 524 to 548, y 354 to 378.
xdotool mousemove --window "$WIN" 536 366
sleep 0.2
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
xdotool mousemove --window "$WIN" 300 400   # the crosshair below the display
sleep 0.5

# Glyph 5 (F0 80 F0 10 F0): display pixels (0, 0) lit, (1, 1) dark, (3, 3)
# lit; the key released again, so its square is grey; the dot below.
check_window "" 64 64 FF4444 72 72 000000 88 88 FF4444 530 360 777777 300 400 DD3333 ||
    fail "the window does not show the program's screenshot"

# A larger window (as fullscreen makes it; with no window manager under Xvfb
# the window is resized directly) shows the 4:3 picture whole, scaled by the
# largest whole factor and centred: in 1400 by 1000, twice at (60, 20).
xdotool windowmove "$WIN" 0 0 windowsize "$WIN" 1400 1000
sleep 0.3
# The mouse over the scaled picture still points at frame coordinates:
# window (660, 820) is frame (300, 400), where the dot shows.
xdotool mousemove --window "$WIN" 660 820
sleep 0.5
check_window --in 300 400 DD3333 290 400 000000 ||
    fail "the larger window does not show the picture whole and centred"

# Fullscreen without a window manager does not take: the X window keeps its
# size, and the picture stays whole in it, then and after a second F11.
xdotool windowsize "$WIN" 640 480
sleep 0.3
for press in first second; do
    xdotool key F11
    sleep 0.5
    size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = 640x480 ] || fail "the window is $size after the $press F11"
    check_window "" || fail "after the $press F11 the window does not show the whole picture"
done

# The keyboard's keypad: HOME, A to load the game again, then V, the key of
# the keypad's square F, held and released. Glyph F (F0 80 F0 80 80): (3, 2)
# lit, (3, 3) dark. Let go, the pointer is back where the mouse is: the dot
# at (300, 400).
xdotool mousemove --window "$WIN" 300 400
xdotool key Escape
sleep 0.3
xdotool key Return
sleep 0.3
xdotool keydown v
sleep 0.3
xdotool keyup v
sleep 0.3
check_window "" 64 64 FF4444 72 72 000000 88 80 FF4444 88 88 000000 300 400 DD3333 ||
    fail "the keyboard's V did not press the keypad's F, or left the pointer on its square"

# Quit through the menu: HOME, four times Down, A.
xdotool key Escape
sleep 0.3
for _ in 1 2 3 4; do xdotool key Down; sleep 0.15; done
xdotool key Return
for _ in $(seq 50); do running "$APP" || break; sleep 0.1; done
wait "$APP"
status=$?
[ $status = 0 ] || fail "pointchip ended with status $status: $(cat "$TMP/out.log")"

# Without --scale the picture fills the window as far as 4:3 allows: in
# 1400 by 1000, 1333 by 1000 at (33, 0). Window (658, 834) is frame
# (300, 400), where the dot shows. SIGTERM ends the run with status 143.
start_app --card "$TMP/card"
xdotool windowfocus "$WIN" 2>/dev/null
xdotool windowmove "$WIN" 0 0 windowsize "$WIN" 1400 1000
sleep 0.3
xdotool key --clearmodifiers Return
sleep 0.3
xdotool mousemove --window "$WIN" 658 834
sleep 0.5
check_window --fill 300 400 DD3333 290 400 000000 || fail "the picture does not fill the window as far as 4:3 allows"
kill -TERM "$APP"
wait "$APP"
status=$?
[ $status = 143 ] || fail "pointchip ended with status $status on SIGTERM: $(cat "$TMP/out.log")"
[ -s "$TMP/out.log" ] && fail "pointchip printed: $(cat "$TMP/out.log")"

# A window of 32767 by 32767 (no window manager stops it: xdotool resizes it
# directly) shows the frame at the largest scale, 16, centred on black,
# without a picture of the window's size: the process lives on, and the
# screen shows what the window's middle, moved onto it, and its corner hold.
# The window's picture is at (11263, 12543) in it; moved to (-11163, -12443)
# its top left is on the screen at (100, 100): the game screen's white and
# the display's black corner at frame (60, 60). Back at 1400 by 1000, the
# picture fills it again.
start_app --card "$TMP/card"
xdotool windowfocus "$WIN" 2>/dev/null
xdotool key --clearmodifiers Return
sleep 0.3
xdotool windowmove "$WIN" -11163 -12443 windowsize "$WIN" 32767 32767
sleep 0.5
running "$APP" || fail "pointchip ended in a window of 32767 by 32767: $(cat "$TMP/out.log")"
check_screen --at=16,100,100 || fail "a window of 32767 by 32767 does not show the picture at scale 16 in its middle"
xdotool windowmove "$WIN" 0 0
sleep 0.5
check_screen --at=16,11263,12543 || fail "a window of 32767 by 32767 is not black in its corner"
xdotool windowsize "$WIN" 1400 1000
sleep 0.5
check_window --fill || fail "back at 1400 by 1000 the picture does not fill the window"
kill -TERM "$APP"
wait "$APP"
status=$?
[ $status = 143 ] || fail "pointchip ended with status $status after the window of 32767 by 32767: $(cat "$TMP/out.log")"

# --scale 16 would be a window of 10240 by 7680: on this screen of 1400 by
# 1000 it starts at scale 2, saying so, the picture whole in it. Its game's
# name is UTF-8, and the title shows it as it is.
mkdir -p "$TMP/card2/CHIP8"
NAME=$(printf 'caf\xc3\xa9 \xe2\x98\xba.ch8')
cp "$TMP/card/CHIP8/waitkey" "$TMP/card2/CHIP8/$NAME"
start_app --card "$TMP/card2" --scale 16
size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = 1280x960 ] || fail "with --scale 16 the window is $size"
grep -qx "pointchip: --scale 16 would make a window of 10240 x 7680, larger than the screen's usable 1400 x 1000: the window starts at scale 2" \
    "$TMP/out.log" || fail "--scale 16 bounded without saying so: $(cat "$TMP/out.log")"
check_window --in || fail "with --scale 16 the picture is not whole in the window"
# xprop shows the title's characters in a UTF-8 locale, and escapes them in
# others: the test's own locale must not decide what it reads.
title=$(LC_ALL=C.UTF-8 xprop -id "$WIN" -notype _NET_WM_NAME)
[ "$title" = "_NET_WM_NAME = \"$NAME - pointchip\"" ] || fail "the window's title is $title"
kill -TERM "$APP"
wait "$APP"

# The display lost (its server ended under the running program): the run
# ends with status 1, saying so, its screenshot written.
start_app --card "$TMP/card"
rm -f "$SHOT"
kill "$XVFB"
wait "$XVFB"
for _ in $(seq 300); do running "$APP" || break; sleep 0.1; done
running "$APP" && fail "pointchip did not end when its display was lost"
wait "$APP"
status=$?
[ $status = 1 ] || fail "pointchip ended with status $status when its display was lost: $(cat "$TMP/out.log")"
grep -qx "pointchip: the display \"$DISPLAY\" was lost" "$TMP/out.log" ||
    fail "pointchip did not say that its display was lost: $(cat "$TMP/out.log")"
[ -s "$SHOT" ] || fail "pointchip wrote no screenshot when its display was lost"
echo "PASS: window named for its game, with its icon and least size; it shows the screenshot, key 5 taken by the pointer and F by the keyboard, the pointer back at the mouse after, scaled and centred in a larger window, whole when fullscreen does not take; Quit ended with status 0; without --scale the picture fills the window; a window of 32767 by 32767 showing the picture at scale 16, centred on black; --scale 16 bounded to the screen; a UTF-8 title as it is; the display lost, the run ended with status 1, saying so, its screenshot written"
