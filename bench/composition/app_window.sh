#!/usr/bin/env bash
# The application itself in a real window, a draft of WORDS words open (a
# fresh HOME, the piece written into its store by the typing window
# program): the CPU time it uses idle over ten seconds, then per key while
# xdotool types 1,000 keys into it. The app opens on the Voice Lab's
# introduction (the breathing dot stays on the rail) with the backup offer
# over it: the script dismisses the offer, goes to the draft by the rail's
# feather and clicks into the text, at places that hold for a 1600 x 1000
# screen with openbox placing the one window (SCREENSHOTS=DIR keeps a
# picture of each run to check them). Beside it, the same for a bare
# QPlainTextEdit (the typing window program's "bare"). One line per run and
# program; several app binaries side by side (a build before a change and
# one after it, say), in turn within each run.
#
#   DISPLAY=:N bench/composition/app_window.sh BUILD_DIR RUNS WORDS APP [APP...]
set -euo pipefail

build="$1"
runs="$2"
words="$3"
shift 3
window="$build/bench/composition/bench_composition_typing_window"
hz=$(getconf CLK_TCK)
source "$(dirname "${BASH_SOURCE[0]}")/typed_keys.sh"

# utime + stime of a process, in ms.
cpu_ms() {
    awk -v hz="$hz" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000 / hz }' "/proc/$1/stat"
}

measure() { # name pid
    local pid=$2
    sleep 4
    if [[ "$1" != bare ]]; then
        xdotool mousemove 625 336 click 1 # Not now
        sleep 1
        xdotool mousemove 108 107 click 1 # the feather: the draft
        sleep 3
        xdotool mousemove 576 541 click 1 # into the text
        sleep 3
    fi
    if [[ -n "${SCREENSHOTS:-}" ]]; then
        import -window root "$SCREENSHOTS/$run-${1//\//-}.png"
    fi
    local a b c d
    a=$(cpu_ms "$pid")
    sleep 10
    b=$(cpu_ms "$pid")
    c=$(cpu_ms "$pid")
    xdotool type --delay 20 "$text"
    sleep 1.5
    d=$(cpu_ms "$pid")
    printf '%-28s idleMsPerS=%.1f cpuPerKeyMs=%.3f\n' "$1" "$(echo "($b - $a) / 10" | bc -l)" \
        "$(echo "($d - $c) / $keys" | bc -l)"
}

echo "load: $(uptime)"
for ((run = 1; run <= runs; run++)); do
    for app in "$@"; do
        home=$(mktemp -d)
        HOME="$home" QT_QPA_PLATFORM=offscreen "$window" seed "$words"
        HOME="$home" "$app" >/dev/null 2>&1 &
        pid=$!
        measure "$(basename "$(dirname "$app")")/$(basename "$app")" "$pid"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        rm -rf "$home"
    done
    home=$(mktemp -d)
    log="$home/log"
    HOME="$home" "$window" bare "$words" 100000 >"$log" 2>/dev/null &
    pid=$!
    wait_until_ready "$log" "$pid" bare
    measure bare "$pid"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
done
