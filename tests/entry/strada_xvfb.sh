#!/bin/bash
# The operator's whole road on the record form, through the real windows of the
# built program under Xvfb: keys and clicks go to the shown windows (no test
# hooks), then the archive's rows are compared with what was typed.
#   tests/entry/strada_xvfb.sh BUILD_DIR [DISPLAY_NUMBER]   (93 or :93)
# Needs xvfb, xdotool, sqlite3; ImageMagick's import for the screenshots left in
# the work folder.
source "$(dirname "$0")/xvfb_comune.sh" "${1:-}" "${2:-54}"
db="$work/program/Dati/Strada.Q40"

# The main window: a new archive Strada of 2010.
nuovoArchivio Strada
clic "JOL-2010" 550 370 2 # Modello Q.40

F="Modello Q.40"
NUOVO="347 446"; CANCELLA="436 446"; ESCI="517 446"; PRIMO="19 446"; ULTIMO="609 446"
valori=(01000401 10 3 1980 001 272 058 091 "" 100 2 3 1 4 2 1 0 0 0 1 8 9
        10 3 2010 1 3 2010 1 2 0 3 2 1 1 1 1)
scrivi() { # types the record, leaving out the last $1 boxes
    local n=$(( ${#valori[@]} - $1 )) i
    for ((i = 0; i < n; i++)); do
        [ -n "${valori[$i]}" ] && tasti "${valori[$i]}"
        sleep 0.1
        if ((i + 1 < n)); then xdotool key Tab; sleep 0.15; fi
    done
}

clic "$F" $NUOVO; scrivi 0; shot typed1; clic "$F" $NUOVO; shot stored1
atteso="Strada|000001|01000401|205|TO|10|3|1980|001272|058091|100|2|3|1|4|2|1|0|0|0|1|8|10|3|2010|1|3|2010|1|2|0|3|2||1|1|1|1|1|9"
riga=$(sqlite3 "$db" "SELECT * FROM tabModQ40 WHERE NumScheda = '000001'")
[ "$riga" = "$atteso" ] || fail "first record stored as '$riga'"

clic "$F" $NUOVO; scrivi 1; clic "$F" $NUOVO; shot question
xdotool key Return; sleep 0.8 # "Sì" is the default button
[ "$(sqlite3 "$db" "SELECT DatiOK, quote(Complicazioni) FROM tabModQ40 WHERE NumScheda = '000002'")" = "0|''" ] ||
    fail "second record not stored incomplete"

clic "$F" $PRIMO; clic "$F" 20 216 0.3; tasti 1; sleep 1.5; shot modified # stato civile
clic "$F" $CANCELLA # ANNULLA
[ "$(sqlite3 "$db" "SELECT * FROM tabModQ40 WHERE NumScheda = '000001'")" = "$atteso" ] || fail "undo changed the record"

clic "$F" $ULTIMO; clic "$F" $CANCELLA; xdotool key Return; sleep 0.8
[ "$(sqlite3 "$db" "SELECT NumScheda FROM tabModQ40")" = "000001" ] || fail "second record not deleted"

clic "$F" $ESCI 1.5; shot main
focus=$(xdotool getwindowfocus getwindowname)
[[ "$focus" == *"Strada  -  2010  -  N°Record: 1)" ]] || fail "main window not active or wrong caption: '$focus'"
echo "PASS: the road typed through the windows stored what was typed ($work)"
