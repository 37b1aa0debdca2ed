#!/bin/sh
# A stand-in for the `claude` command-line tool in tests. Each run records
# how it was started (arguments, environment, working folder, standard input,
# process id) in a new folder runs/<n> of its scenario folder, then plays a
# script of the scenario: output, errors, pauses, an exit status or a hang.
# The script is the first of phrases/<k> whose phrase the standard input or
# the system prompt (--system-prompt) contains and that has a use left (each
# use claimed with mkdir, so runs at the same time never share one); the
# scenario's own script otherwise.
scenario='@SCENARIO@'
n=1
while ! mkdir "$scenario/runs/$n" 2>/dev/null; do n=$((n + 1)); done
run="$scenario/runs/$n"
echo $$ > "$run/pid"
i=0
system=
previous=
for argument in "$@"; do
    printf '%s' "$argument" > "$run/argument.$i"
    [ "$previous" = --system-prompt ] && system=$argument
    previous=$argument
    i=$((i + 1))
done
echo "$i" > "$run/argument-count"
env -0 > "$run/environment"
pwd -P > "$run/working-folder"
[ -e "$scenario/leave-input" ] || cat > "$run/input"
script="$scenario/script"
if [ -d "$scenario/phrases/1" ]; then
    input=
    if [ -e "$run/input" ]; then
        input=$(cat "$run/input"; echo x)
        input=${input%x}
    fi
    k=1
    while [ -d "$scenario/phrases/$k" ]; do
        choice="$scenario/phrases/$k"
        phrase=$(cat "$choice/phrase"; echo x)
        phrase=${phrase%x}
        found=
        case "$input" in *"$phrase"*) found=yes ;; esac
        case "$system" in *"$phrase"*) found=yes ;; esac
        if [ -n "$found" ]; then
            if [ -e "$choice/times" ]; then
                times=$(cat "$choice/times")
                use=1
                while [ "$use" -le "$times" ] && ! mkdir "$choice/use.$use" 2>/dev/null; do use=$((use + 1)); done
                taken=$([ "$use" -le "$times" ] && echo yes)
            else
                taken=yes
            fi
            if [ -n "$taken" ]; then
                script="$choice/script"
                cp "$choice/phrase" "$run/phrase"
                break
            fi
        fi
        k=$((k + 1))
    done
fi
. "$script"
