#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one for a bounded time.
# Usage: bench/fuzz.sh TARGET [SECONDS]   (TARGET: fuzz_apri, fuzz_import, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target}
secs=${2:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DJOL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target "$target" programdata
mkdir -p build-fuzz/corpus-"$target"
if [ "$target" = fuzz_apri ] && [ -z "$(ls -A build-fuzz/corpus-"$target")" ]; then
  cp build-fuzz/program/vuoto.dat build-fuzz/corpus-"$target"/seed-template
fi
build-fuzz/bench/"$target" -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 build-fuzz/corpus-"$target"
