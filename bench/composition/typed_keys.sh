# What the window scripts share, read with `source`: the 1,000 keys they
# type with xdotool (letters with a space after every fifth, as in the
# offscreen benchmark) in $text, and the wait for the typing window program
# to say it is ready.
keys=1000
text=""
for ((i = 0; i < keys; i++)); do
    if ((i % 6 == 5)); then
        text+=" "
    else
        text+=$(printf "\\$(printf '%03o' $((97 + i % 26)))")
    fi
done

# Until the program `pid`, writing to `log`, says it is ready; fails when it
# ends first.
wait_until_ready() { # log pid name
    until grep -q '^ready' "$1"; do
        kill -0 "$2" 2>/dev/null || { echo "$3: the window program ended before it was ready" >&2; return 1; }
        sleep 0.2
    done
}
