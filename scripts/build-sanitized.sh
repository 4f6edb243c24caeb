#!/usr/bin/env bash
# Configures and builds Moxel, its tests and tools with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, with clang, and the fuzz
# targets as libFuzzer programs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOXEL_SANITIZE=ON -DMOXEL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++
cmake --build "$root/build-asan" --parallel "$(nproc)"
