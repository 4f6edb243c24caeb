#!/usr/bin/env bash
# Builds the launcher alone (no tests, fuzz runners or benchmarks) and runs it
# on the sample applications. With a display it opens the launcher there;
# without one it runs under a private Xvfb, saves a screenshot to
# moxel-screenshot.png (or the path given as the first argument) and quits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --parallel "$(nproc)" --target Moxel make_sample_apps

sample_root="$root/build/sample-root"
rm -rf "$sample_root"
"$root/build/tools/make_sample_apps" "$sample_root" >/dev/null
export MOXEL_SYSTEM_ROOT="$sample_root"
# Settings and the hidden list of this run stay in the build folder.
export XDG_CONFIG_HOME="$root/build/sample-config"
mkdir -p "$XDG_CONFIG_HOME"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/src/moxel"
fi

shot="${1:-$root/moxel-screenshot.png}"
work="$(mktemp -d)"
launcher_pid="" xvfb_pid=""
trap '[ -z "$launcher_pid" ] || kill "$launcher_pid" 2>/dev/null || true
      [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
      rm -rf "$work"' EXIT
# Xvfb picks a free display number itself and writes it once it serves
# clients; its errors go to the terminal.
Xvfb -displayfd 3 -noreset -screen 0 1440x900x24 -nolisten tcp 3>"$work/display" </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not report its display" >&2; exit 1; }
display=":$(head -n1 "$work/display")"
# No session bus: a launcher running on the user's own display would
# otherwise be asked to come forward, and this one would end at once.
DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" "$root/build/src/moxel" &
launcher_pid=$!
sleep "${MOXEL_SCREENSHOT_DELAY:-4}"
DISPLAY="$display" import -window root "$shot"
# The launcher first (SIGTERM quits it as Ctrl+Q does), then its display:
# a display stopped under it would end it with Qt's "The X11 connection
# broke", and its last lines would come after this script's.
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
stop "$launcher_pid"
launcher_pid=""
stop "$xvfb_pid"
xvfb_pid=""
echo "Screenshot saved to $shot"
