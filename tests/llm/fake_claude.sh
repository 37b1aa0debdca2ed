#!/bin/sh
# A stand-in for the `claude` command-line tool in tests. Each run records
# how it was started (arguments, environment, working folder, standard input,
# process id) in a new folder runs/<n> of its scenario folder, then plays the
# scenario's script: output, errors, pauses, an exit status or a hang.
scenario='@SCENARIO@'
n=1
while ! mkdir "$scenario/runs/$n" 2>/dev/null; do n=$((n + 1)); done
run="$scenario/runs/$n"
echo $$ > "$run/pid"
i=0
for argument in "$@"; do
    printf '%s' "$argument" > "$run/argument.$i"
    i=$((i + 1))
done
echo "$i" > "$run/argument-count"
env -0 > "$run/environment"
pwd -P > "$run/working-folder"
[ -e "$scenario/leave-input" ] || cat > "$run/input"
. "$scenario/script"
