#!/bin/bash
# First launches under a real window manager: each launch starts a fresh Xvfb screen, openbox on it, and
# a second later the program with a throwaway LUMIVANE_HOME (so that every launch is a first launch,
# which fills the screen). Once the window has settled it compares the window with the frame openbox put
# around it and with the screen's work area, and says "fills" or what it found instead.
#
#   tools/first-launch-check.sh [launches] [WIDTHxHEIGHT] [seconds the window manager starts before]
#
# Needs xvfb, openbox, xdotool and x11-utils (tools/debian-packages.txt) and a built program in build/.
# With PICTURES=folder it also leaves a picture of each screen there (ffmpeg). Exits 1 when a launch
# didn't fill the screen.
set -u
launches=${1:-9}
size=${2:-1920x1080}
lead=${3:-1}
here=$(cd "$(dirname "$0")/.." && pwd)
program=${PROGRAM:-$here/build/src/app/lumivane}
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 2; }

failed=0
for ((n = 1; n <= launches; n++)); do
    display=
    for candidate in $(seq 90 190); do
        [ -e /tmp/.X$candidate-lock ] || { display=:$candidate; break; }
    done
    [ -n "$display" ] || { echo "no free display" >&2; exit 2; }
    home=$(mktemp -d)
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=$display openbox >/dev/null 2>&1 &
    wm=$!
    sleep "$lead"
    DISPLAY=$display LUMIVANE_HOME=$home QT_QPA_PLATFORM=xcb "$program" >"$home/output.log" 2>&1 &
    app=$!
    window=
    for _ in $(seq 300); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Lumivane$' 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    verdict="no window"
    if [ -n "$window" ]; then
        sleep "${SETTLE:-5}"
        read -r cx cy cw ch < <(DISPLAY=$display xwininfo -id "$window" |
            awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
        read -r left right top bottom < <(DISPLAY=$display xprop -id "$window" _NET_FRAME_EXTENTS |
            sed 's/.*= //; s/,//g')
        read -r ax ay aw ah < <(DISPLAY=$display xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4)
        frame="$((cx - left)),$((cy - top)) $((cw + left + right))x$((ch + top + bottom))"
        area="$ax,$ay ${aw}x$ah"
        if [ "$frame" = "$area" ]; then
            verdict="fills: window ${cw}x$ch in frame $frame"
        else
            verdict="DOESN'T FILL: window $cx,$cy ${cw}x$ch, frame $frame, work area $area"
        fi
        if [ -n "${PICTURES:-}" ]; then
            mkdir -p "$PICTURES"
            ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$display" -frames:v 1 "$PICTURES/first-launch-$n.png"
        fi
    fi
    [[ $verdict == fills* ]] || failed=$((failed + 1))
    echo "launch $n: $verdict"
    kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
    kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    rm -rf "$home"
done
echo "$((launches - failed)) of $launches launches filled the screen"
[ "$failed" -eq 0 ]
