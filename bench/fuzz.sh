#!/usr/bin/env bash
# Builds the fuzz targets with clang, the project's libraries instrumented with them
# (build-fuzz/), and runs one for a bounded time on one core.
# Usage: bench/fuzz.sh TARGET [SECONDS]   (TARGET: fuzz_apri, fuzz_import; default 60 s)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target}
secs=${2:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DJOL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target "$target" programdata
corpus=build-fuzz/corpus-$target
mkdir -p "$corpus"
# The seeds are written again at every run, so that a corpus kept from an older run has them too.
case $target in
fuzz_apri)
  # The empty template is refused (no year); an archive as the program makes it, with a few
  # records, goes through the version check, the write test, the compaction and the count.
  cp build-fuzz/program/vuoto.dat "$corpus/seed-template"
  cp build-fuzz/program/vuoto.dat "$corpus/seed-archivio"
  sqlite3 "$corpus/seed-archivio" \
    "INSERT INTO tabInfo VALUES ('2010', 'fuzz', '2010-01-01 00:00:00', '2010.01');
     INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, GInt, MInt, AInt, DatiOK)
       VALUES ('fuzz', '000001', '01000401', '1', '3', '2010', 1),
              ('fuzz', '000002', '01000401', '2', '3', '2010', 0);"
  ;;
fuzz_import)
  # A header and a good line, one with awkward values, CR-only ends.
  h=$(printf 'c%d;' $(seq 1 33))c34
  good='01000401;15;6;1980;001078;001078;100;1;2;3;0;0;1;0;0;0;1;8;10;3;2010;1;3;2010;1;2;0;3;4;;1;2;1;1'
  printf '2010\r\n%s\r\n%s\r\n' "$h" "$good" >"$corpus/seed-good"
  printf "2009.5\r ;' 1e999;-0;.5;1.0000;99999999;888888;95;120;-3;3a;\xe0\x80\r%s" "$good" >"$corpus/seed-odd"
  ;;
esac
build-fuzz/bench/"$target" -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus"
