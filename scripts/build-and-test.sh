#!/usr/bin/env bash
# Builds Moxel and runs every test, headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
"$root/scripts/test-sanitized.sh"
"$root/scripts/fuzz-smoke.sh" "$root/build-asan"
