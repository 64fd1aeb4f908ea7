#!/bin/bash
# Archive names and files through the real windows of the built program under
# Xvfb: names that no archive may have, in "Nuovo Archivio" and in the merge, and
# files that "Apri Archivio" refuses; then what "Dati" holds is compared.
#   tests/app/archivi_xvfb.sh BUILD_DIR [DISPLAY_NUMBER]   (65 or :65)
# Needs xvfb, xdotool, sqlite3; ImageMagick's import for the screenshots left in
# the work folder.
source "$(dirname "$0")/../entry/xvfb_comune.sh" "${1:-}" "${2:-65}"
D="$work/program/Dati"
M="JOL-2010"
nascosti() { ls -A "$D" 2>/dev/null | grep '^\.' | grep -v '^\.blocchi$' || true; }
sha() { sha256sum "$1" | cut -d' ' -f1; }
# The answer to the message box that is up, after its picture.
ok() { shot "$1"; xdotool key Return; sleep 0.6; }

# Nuovo Archivio: a hidden name and a name too long are refused before the year.
for nome in ".somma-Mio" ".." "$(printf 'a%.0s' {1..240})"; do
    clic "$M" 85 370
    tasti "$nome"; xdotool key Return; sleep 0.8
    ok "nuovo_${nome:0:10}"
done
[ -z "$(ls -A "$D" 2>/dev/null | grep -v '^\.blocchi$' || true)" ] || fail "Nuovo made: $(ls -A "$D")"

nuovoArchivio Mio
nuovoArchivio Altro
sqlite3 "$D/Mio.Q40" "INSERT INTO tabModQ40 (NomeFile, NumScheda, DatiOK) VALUES ('Mio', '000001', 1)"
sqlite3 "$D/Altro.Q40" "INSERT INTO tabModQ40 (NomeFile, NumScheda, DatiOK) VALUES ('Altro', '000001', 1)"

# The merge: both archives chosen, then three result names.
clic "$M" 395 370 1.2
S=$(finestra "Somma Archivi")
[ -n "$S" ] || fail "no merge window"
xdotool windowmove "$S" 0 0; sleep 0.5
clic "Somma Archivi" 60 46 0.3 1; xdotool click --repeat 2 1; sleep 0.8
clic "Somma Archivi" 60 46 0.3 1; xdotool click --repeat 2 1; sleep 0.8
shot somma_scelti
lungo=$(printf 'b%.0s' {1..222})
for nome in "x-journal" "${lungo}b" "$lungo"; do
    clic "Somma Archivi" 300 259 0.3
    xdotool key ctrl+a; tasti "$nome"; sleep 0.3
    clic "Somma Archivi" 462 120 1.5
    [ "$nome" = "$lungo" ] || ok "somma_${nome:0:10}"
done
[ -z "$(nascosti)" ] || fail "hidden files left: $(nascosti)"
[ ! -e "$D/x-journal.Q40" ] && [ ! -e "$D/${lungo}b.Q40" ] || fail "a refused result was made"
[ "$(sqlite3 "$D/$lungo.Q40" "SELECT group_concat(NomeFile) FROM (SELECT NomeFile FROM tabModQ40 ORDER BY 1)")" = "Altro,Mio" ] ||
    fail "the merge of the longest name did not hold both records"
xdotool windowmove "$S" 900 700; sleep 0.3

# Apri Archivio: the longest name that a merge makes opens.
apri() { clic "$M" 240 370 1.5; tasti "$1"; xdotool key Return; sleep 1.5; }
apri "$D/$lungo.Q40"
caption=$(xdotool getwindowname "$(finestra "$M")")
[[ "$caption" == *"$lungo  -  2010  -  N°Record: 2)" ]] || fail "longest name not opened: '$caption'"

# Files it refuses, each left as it was: another extension, a name of four
# letters, a link, a file nobody may read.
cp "$D/Mio.Q40" "$D/Copia.bak"; cp "$D/Mio.Q40" "$D/A.db"; cp "$D/Mio.Q40" "$work/Remoto.Q40"
ln -s "$work/Remoto.Q40" "$D/Remoto.Q40"
cp "$D/Mio.Q40" "$D/Chiuso.Q40"; chmod 000 "$D/Chiuso.Q40"
prima=$(sha "$D/Mio.Q40")
for f in Copia.bak A.db Remoto.Q40 Chiuso.Q40; do
    apri "$D/$f"
    ok "apri_$f"
    [ "$(sha "$D/$f")" = "$prima" ] || fail "$f changed"
done
[ -L "$D/Remoto.Q40" ] || fail "the link was replaced"
[ "$(stat -c %a "$D/Chiuso.Q40")" = 0 ] || fail "the mode of Chiuso.Q40 changed"
[ -z "$(nascosti)" ] || fail "hidden files left: $(nascosti)"
[ ! -e "$D/Copia.Q40" ] && [ ! -e "$D/A.Q40" ] || fail "a refused file was renamed"
caption=$(xdotool getwindowname "$(finestra "$M")")
[[ "$caption" == *"$lungo  -  2010  -  N°Record: 2)" ]] || fail "the open archive changed: '$caption'"
ls -A "$D" | sed 's/^/Dati: /'
echo "PASS: names and files refused through the windows, Dati as it was ($work)"
