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
source "$(dirname "${BASH_SOURCE[0]}")/typed_keys.sh"

log=$(mktemp)
trap 'rm -f "$log"' EXIT

type_into() {
    : >"$log"
    "$program" "$1" "$words" "$keys" >"$log" 2>/dev/null &
    local pid=$!
    wait_until_ready "$log" "$pid" "$1"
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
