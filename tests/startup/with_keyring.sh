#!/bin/sh
# Runs a test inside a private session bus with an unlocked GNOME keyring in
# a temporary home folder. When the bus or the daemon cannot start, the test
# still runs, told why through SCRIVET_KEYRING_UNAVAILABLE, and skips.
home=$(mktemp -d)
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  SCRIVET_KEYRING_UNAVAILABLE="dbus-run-session or gnome-keyring-daemon is not installed" "$@"
  exit $?
fi
# --login makes and unlocks the default "login" collection, so that storing
# an item never waits for a password prompt; --start then serves secrets.
exec timeout 120 dbus-run-session -- sh -c '
  if ! printf "scrivet-test" | gnome-keyring-daemon --login >/dev/null 2>&1 ||
     ! gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1; then
    export SCRIVET_KEYRING_UNAVAILABLE="gnome-keyring-daemon could not start"
  fi
  exec "$@"' sh "$@"
