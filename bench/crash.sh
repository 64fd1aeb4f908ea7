#!/bin/sh
# Kills an import, a compaction and a merge of 200,000 records at random moments,
# 30 times each, and after every kill checks what starting again finds: the
# archive complete or absent, never partial, nothing of the killed run left after
# the start's clean-up, and the same operation then succeeding. Half the merges
# make a new result, half replace the one there.
# Usage: bench/crash.sh [build folder] [records] [kills]
set -u
BUILD=${1:-build}
N=${2:-200000}
RUNS=${3:-30}
DRIVER=$BUILD/bench/bench_crash
[ -x "$DRIVER" ] || { echo "build $DRIVER first (ninja -C $BUILD bench_crash)"; exit 2; }
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

"$DRIVER" prepare "$DIR" "$N" >/dev/null || { echo "prepare failed"; exit 2; }

# How long each operation takes whole (the shorter of two runs), so that the kills
# fall anywhere in it.
ms() { date +%s%N | cut -c1-13; }
IMPORT_MS=999999 COMPACT_MS=999999 MERGE_MS=999999
for _ in 1 2; do
    t0=$(ms); "$DRIVER" import "$DIR" >/dev/null || exit 2; t1=$(ms)
    [ $((t1 - t0)) -lt $IMPORT_MS ] && IMPORT_MS=$((t1 - t0))
    rm -f "$DIR/Dati/grande.Q40" "$DIR/Dati/grande.log"
    t0=$(ms); "$DRIVER" compact "$DIR" >/dev/null || exit 2; t1=$(ms)
    [ $((t1 - t0)) -lt $COMPACT_MS ] && COMPACT_MS=$((t1 - t0))
    t0=$(ms); "$DRIVER" merge "$DIR" >/dev/null || exit 2; t1=$(ms)
    [ $((t1 - t0)) -lt $MERGE_MS ] && MERGE_MS=$((t1 - t0))
done
SHARED=$((N / 2 < 1000 ? N / 2 : 1000))
MERGED=$((2 * N - SHARED))
echo "one import: ${IMPORT_MS} ms, one compaction: ${COMPACT_MS} ms ($N records);" \
     "one merge: ${MERGE_MS} ms ($N + $N records, $MERGED in the result)"

# kill_at OPERATION MS: starts the operation, kills it -9 after a random part of MS
# (a kill may still come after the end on a quiet machine); prints how it ended.
kill_at() {
    "$DRIVER" "$1" "$DIR" >/dev/null 2>&1 &
    pid=$!
    delay=$(awk -v m="$2" -v r="$(od -An -N4 -tu4 /dev/urandom)" 'BEGIN { printf "%.3f", m * (r / 4294967296) / 1000 }')
    sleep "$delay"
    if kill -9 "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null; echo killed; else wait "$pid"; echo finished; fi
}

# redo OPERATION NAME COUNT: runs the operation again; true when starting again
# then finds its archive complete.
redo() { "$DRIVER" "$1" "$DIR" >/dev/null && [ "$("$DRIVER" check "$DIR" "$2" "$3")" = complete ]; }

bad=0
imp_killed=0 imp_finished=0 imp_complete=0 imp_absent=0 imp_redone=0
i=0
while [ $i -lt "$RUNS" ]; do
    i=$((i + 1))
    rm -f "$DIR/Dati/grande.Q40" "$DIR/Dati/grande.log"
    case $(kill_at import "$IMPORT_MS") in killed) imp_killed=$((imp_killed + 1)) ;; *) imp_finished=$((imp_finished + 1)) ;; esac
    state=$("$DRIVER" check "$DIR" grande "$N")
    case $state in
    complete) imp_complete=$((imp_complete + 1)) ;;
    absent)
        imp_absent=$((imp_absent + 1))
        if redo import grande "$N"; then
            imp_redone=$((imp_redone + 1))
        else
            echo "import run $i: the import again failed"; bad=$((bad + 1))
        fi ;;
    *) echo "import run $i: $state"; bad=$((bad + 1)) ;;
    esac
done

cmp_killed=0 cmp_finished=0 cmp_complete=0 cmp_redone=0
i=0
while [ $i -lt "$RUNS" ]; do
    i=$((i + 1))
    case $(kill_at compact "$COMPACT_MS") in killed) cmp_killed=$((cmp_killed + 1)) ;; *) cmp_finished=$((cmp_finished + 1)) ;; esac
    state=$("$DRIVER" check "$DIR" Compatta "$N")
    if [ "$state" = complete ]; then
        cmp_complete=$((cmp_complete + 1))
        if redo compact Compatta "$N"; then
            cmp_redone=$((cmp_redone + 1))
        else
            echo "compaction run $i: the compaction again failed"; bad=$((bad + 1))
        fi
    else
        echo "compaction run $i: $state"; bad=$((bad + 1))
    fi
done

mrg_killed=0 mrg_finished=0 mrg_complete=0 mrg_absent=0 mrg_redone=0
i=0
while [ $i -lt "$RUNS" ]; do
    i=$((i + 1))
    [ $((i % 2)) -eq 1 ] && rm -f "$DIR/Dati/Somma.Q40"
    case $(kill_at merge "$MERGE_MS") in killed) mrg_killed=$((mrg_killed + 1)) ;; *) mrg_finished=$((mrg_finished + 1)) ;; esac
    state=$("$DRIVER" check "$DIR" Somma "$MERGED")
    case $state in
    complete|absent)
        if [ "$state" = complete ]; then mrg_complete=$((mrg_complete + 1)); else mrg_absent=$((mrg_absent + 1)); fi
        if redo merge Somma "$MERGED"; then
            mrg_redone=$((mrg_redone + 1))
        else
            echo "merge run $i: the merge again failed"; bad=$((bad + 1))
        fi ;;
    *) echo "merge run $i: $state"; bad=$((bad + 1)) ;;
    esac
done
leftover=$(ls -A "$DIR/Dati" "$DIR/Dati/.blocchi" 2>/dev/null | grep -v -e '^$' -e ':$' -e '^\.blocchi$' \
    -e '^Compatta\.Q40$' -e '^grande\.Q40$' -e '^grande\.log$' -e '^Somma[AB]\?\.Q40$' | tr '\n' ' ')

echo "import:     $RUNS runs, $imp_killed killed midway, $imp_finished ended before the kill;" \
     "after the kill $imp_complete complete, $imp_absent absent ($imp_redone of them imported again whole)"
echo "compaction: $RUNS runs, $cmp_killed killed midway, $cmp_finished ended before the kill;" \
     "after the kill $cmp_complete complete ($cmp_redone compacted again whole)"
echo "merge:      $RUNS runs, $mrg_killed killed midway, $mrg_finished ended before the kill;" \
     "after the kill $mrg_complete complete, $mrg_absent absent ($mrg_redone merged again whole)"
echo "left in Dati besides the archives: ${leftover:-nothing}"
echo "faults: $bad"
[ "$bad" -eq 0 ]
