#!/usr/bin/env bash
# Builds the sanitizer build and runs every test in it, headless. The first
# report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer
# stops the test that met it, and the run fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build-sanitized.sh"
cd "$root/build-asan"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
