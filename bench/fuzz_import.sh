#!/usr/bin/env bash
# Fuzzes the import's line splitting and value checks for a bounded time.
# Usage: bench/fuzz_import.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DJOL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzz_import programdata
corpus=build-fuzz/corpus-fuzz_import
mkdir -p "$corpus"
if [ -z "$(ls -A "$corpus")" ]; then
  # Seeds: a header and a good line, one with awkward values, CR-only ends.
  h=$(printf 'c%d;' $(seq 1 33))c34
  good='01000401;15;6;1980;001078;001078;100;1;2;3;0;0;1;0;0;0;1;8;10;3;2010;1;3;2010;1;2;0;3;4;;1;2;1;1'
  printf '2010\r\n%s\r\n%s\r\n' "$h" "$good" >"$corpus/seed-good"
  printf "2009.5\r ;' 1e999;-0;.5;1.0000;99999999;888888;95;120;-3;3a;\xe0\x80\r%s" "$good" >"$corpus/seed-odd"
fi
build-fuzz/bench/fuzz_import -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 "$corpus"
