#!/usr/bin/env bash
# Builds Moxel and runs every test, headless, in four phases: the normal
# build and its tests, then the same sources built again with clang and the
# sanitizers and every test run there, then each reader fuzzed for a while.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
phase() { printf '\n==== build-and-test: %s\n' "$*"; }

phase "1/4 packages and the normal build (build/)"
"$root/scripts/build.sh"
phase "2/4 every test of the normal build"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
phase "3/4 the sanitizer build with clang (build-asan/) and every test in it"
"$root/scripts/test-sanitized.sh"
phase "4/4 fuzzing every reader of outside bytes"
"$root/scripts/fuzz-smoke.sh" "$root/build-asan"
phase "passed"
