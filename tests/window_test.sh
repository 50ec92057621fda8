#!/usr/bin/env bash
# The real window under Xvfb: pointchip starts in its window, the real
# pointer (xdotool) presses a keypad square while a game waits for a key,
# and the X server's picture of the window must be exactly the program's
# own screenshot of that frame, showing the key taken.
#   window_test.sh POINTCHIP WINDOW_CHECK
set -uo pipefail
BIN=$1
CHECK=$2
for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

TMP=$(mktemp -d)
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Waits for a key, then draws its digit at (0, 0) and stays.
mkdir -p "$TMP/card/CHIP8" "$TMP/card/SCHIP"
printf '\xF0\x0A\xF0\x29\xD1\x15\x12\x06' > "$TMP/card/CHIP8/waitkey"

for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1400x1000x24 -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
    PIDS+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    xdotool getmouselocation >/dev/null 2>&1 && break
    kill "${PIDS[-1]}"
done
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start"

SHOT="$TMP/shot.png"
"$BIN" --card "$TMP/card" --scale 1 --screenshot "$SHOT" >"$TMP/out.log" 2>&1 &
APP=$!
PIDS+=($APP)
WIN=$(timeout 20 xdotool search --sync --name '^pointchip$' | head -1)
[ -n "$WIN" ] || fail "no window appeared: $(cat "$TMP/out.log")"
sleep 0.5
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

# The screenshot asked for with SIGUSR1 is of the picture on screen when the
# program next polls; the picture only changes when the counter does, so a
# mismatch is retried.
ok=0
for attempt in 1 2 3 4 5; do
    rm -f "$SHOT"
    xwd -silent -id "$WIN" -out "$TMP/window.xwd" || fail "xwd failed"
    kill -USR1 "$APP"
    for _ in $(seq 50); do [ -s "$SHOT" ] && break; sleep 0.05; done
    sleep 0.1
    # Glyph 5 (F0 80 F0 10 F0): display pixels (0, 0) lit, (1, 1) dark,
    # (3, 3) lit; the key released again, so its square is grey; the dot below.
    if "$CHECK" "$TMP/window.xwd" "$SHOT" 64 64 FF4444 72 72 000000 88 88 FF4444 \
        530 360 777777 300 400 DD3333; then
        ok=1
        break
    fi
    sleep 0.3
done
[ $ok = 1 ] || fail "the window does not show the program's screenshot"

# A larger window (as fullscreen makes it; with no window manager under Xvfb
# the window is resized directly) shows the 4:3 picture whole, scaled by the
# largest whole factor and centred: in 1400 by 1000, twice at (60, 20).
xdotool windowmove "$WIN" 0 0 windowsize "$WIN" 1400 1000
sleep 0.3
# The mouse over the scaled picture still points at frame coordinates:
# window (660, 820) is frame (300, 400), where the dot shows.
xdotool mousemove --window "$WIN" 660 820
ok=0
for attempt in 1 2 3 4 5; do
    sleep 0.5
    rm -f "$SHOT"
    xwd -silent -id "$WIN" -out "$TMP/large.xwd" || fail "xwd failed"
    kill -USR1 "$APP"
    for _ in $(seq 50); do [ -s "$SHOT" ] && break; sleep 0.05; done
    sleep 0.1
    if "$CHECK" --in "$TMP/large.xwd" "$SHOT" 300 400 DD3333 290 400 000000; then ok=1; break; fi
done
[ $ok = 1 ] || fail "the larger window does not show the picture whole and centred"

# Quit through the menu: HOME, four times Down, A.
xdotool key Escape
sleep 0.3
for _ in 1 2 3 4; do xdotool key Down; sleep 0.15; done
xdotool key Return
for _ in $(seq 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
wait "$APP"
status=$?
[ $status = 0 ] || fail "pointchip ended with status $status: $(cat "$TMP/out.log")"
echo "PASS: window shows the screenshot, key 5 taken, scaled and centred in a larger window, Quit ended with status 0"
