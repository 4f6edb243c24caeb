#!/usr/bin/env bash
# Fuzzes every libFuzzer program of a build made with -DMOXEL_FUZZ=ON for a
# short time each, from its seed corpus, two at a time. Fails when one finds
# a crash, a hang (6 s: the sanitizers slow code about threefold) or an input
# that takes too much memory (64 MB in one allocation); the input is
# then left in the output folder (printed), to be minimised and kept under
# tests/fuzz/regressions/<reader>/. A reader's tests/fuzz/options/<reader>.options
# (libFuzzer flags, one a line) overrides these limits for it.
#   scripts/fuzz-smoke.sh [BUILD-DIR [SECONDS-PER-TARGET]]
# Fuzzing longer, one reader: see the README.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-asan}"
seconds="${2:-20}"
# The targets write each input to a file: in memory where there is room.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
out="$(mktemp -d "${TMPDIR:-/tmp}/moxel-fuzz-smoke.XXXXXX")"
# A small quarantine keeps the resident size near what the readers use.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32:detect_leaks=0"

# One program per target source.
targets=()
for source in "$root"/tests/fuzz/fuzz_*.cpp; do
  name="$(basename "$source" .cpp)"
  if [[ ! -x "$build/tests/fuzz/$name" ]]; then
    echo "fuzz-smoke: no $build/tests/fuzz/$name (configure with -DMOXEL_FUZZ=ON)" >&2
    exit 1
  fi
  targets+=("$name")
done

# One time-boxed run: new inputs go to a scratch corpus, the kept one is only read.
fuzz_one() {
  local name="$1" reader="${1#fuzz_}" dict=() options=()
  # libFuzzer ends a time-boxed run without running exit handlers: the
  # targets' temporary folders go with the output folder.
  mkdir -p "$out/$reader/corpus" "$out/$reader/tmp"
  if [[ -e "$root/tests/fuzz/dictionaries/$reader.dict" ]]; then dict=(-dict="$root/tests/fuzz/dictionaries/$reader.dict"); fi
  # Given after the common flags: libFuzzer keeps a flag's last value.
  if [[ -e "$root/tests/fuzz/options/$reader.options" ]]; then
    mapfile -t options < <(grep -Ev '^[[:space:]]*(#|$)' "$root/tests/fuzz/options/$reader.options")
  fi
  if TMPDIR="$out/$reader/tmp" QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/$name" \
      -max_total_time="$seconds" -timeout=6 -malloc_limit_mb=64 -rss_limit_mb=512 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$out/$reader/" "${dict[@]}" "${options[@]}" \
      "$out/$reader/corpus" "$root/tests/fuzz/corpus/$reader" >"$out/$reader.log" 2>&1; then
    echo "fuzz-smoke: $reader: $(grep -E '^stat::number_of_executed_units' "$out/$reader.log" | awk '{print $2}') runs, nothing found"
  else
    echo "fuzz-smoke: $reader FAILED: $(grep -E '^(==[0-9]+==ERROR|SUMMARY)' "$out/$reader.log" | head -2 | tr '\n' ' ')"
    echo "fuzz-smoke:   log and input in $out/$reader*"
    return 1
  fi
}
export -f fuzz_one
export build seconds out root

printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'fuzz_one {}'
rm -rf "$out"
