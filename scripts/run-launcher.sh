#!/usr/bin/env bash
# Builds Moxel and runs it on the sample applications. With a display it opens
# the launcher there; without one it runs under Xvfb, saves a screenshot to
# moxel-screenshot.png (or the path given as the first argument) and quits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"

sample_root="$root/build/sample-root"
if [ -x "$root/build/tools/make_sample_apps" ]; then
  rm -rf "$sample_root"
  "$root/build/tools/make_sample_apps" "$sample_root" >/dev/null
else
  mkdir -p "$sample_root/System/Applications" "$sample_root/Applications"
fi
export MOXEL_SYSTEM_ROOT="$sample_root"
# Settings and the hidden list of this run stay in the build folder.
export XDG_CONFIG_HOME="$root/build/sample-config"
mkdir -p "$XDG_CONFIG_HOME"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/src/Moxel"
fi

shot="${1:-$root/moxel-screenshot.png}"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$launcher_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" "$root/build/src/Moxel" &
launcher_pid=$!
sleep "${MOXEL_SCREENSHOT_DELAY:-4}"
DISPLAY="$display" import -window root "$shot"
echo "Screenshot saved to $shot"
