#!/usr/bin/env bash
# Types 1,000 keys with xdotool into the Composition room and into a bare
# QPlainTextEdit, in turn, each in a real window under the X display in
# $DISPLAY (an Xvfb with a window manager, say), and prints one line per run:
# the CPU time per key and a key's median and 95th-percentile time to an idle
# event loop (bench_composition_typing_window).
#
#   DISPLAY=:N bench/composition/typing_window.sh BUILD_DIR [RUNS] [WORDS]
set -euo pipefail

program="$1/bench/composition/bench_composition_typing_window"
runs="${2:-4}"
words="${3:-100000}"
keys=1000

# Letters with a space after every fifth, as in the offscreen benchmark.
text=""
for ((i = 0; i < keys; i++)); do
    if ((i % 6 == 5)); then
        text+=" "
    else
        text+=$(printf "\\$(printf '%03o' $((97 + i % 26)))")
    fi
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT

type_into() {
    : >"$log"
    "$program" "$1" "$words" "$keys" >"$log" 2>/dev/null &
    local pid=$!
    until grep -q '^ready' "$log"; do
        kill -0 "$pid" 2>/dev/null || { echo "$1: the window program ended before it was ready" >&2; return 1; }
        sleep 0.2
    done
    sleep 1
    xdotool type --delay 20 "$text"
    local status=0
    wait "$pid" || status=$?
    printf '%-5s %s (exit %d)\n' "$1" "$(grep '^keys=' "$log" || echo "no result")" "$status"
}

echo "load: $(uptime)"
for ((run = 1; run <= runs; run++)); do
    type_into room
    type_into bare
done
