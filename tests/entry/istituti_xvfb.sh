#!/bin/bash
# The institute registry through the real windows of the built program under Xvfb,
# judged by what CodOmbur.dat and the archive hold:
# - an institute of Aggius, province 104 (another Aggius is 090001), chosen as the
#   second of the two in the list, keeps 104001 when stored, when its Comune box is
#   entered and left (no edit: ESCI closes) and when its address alone is modified;
# - an institute added while the record form's institute box is empty is found by
#   the form at once, on each road that opens the registry: the "..." button, Enter
#   on an unknown code and leaving an unknown code (both answered Sì); the last is
#   stored in a record.
#   tests/entry/istituti_xvfb.sh BUILD_DIR [DISPLAY_NUMBER]   (55 or :55)
# Needs xvfb, xdotool, sqlite3; ImageMagick's import for the screenshots left in
# the work folder.
source "$(dirname "$0")/xvfb_comune.sh" "${1:-}" "${2:-55}"
cod="$work/program/CodOmbur.dat"
db="$work/program/Dati/Istituti.Q40"

F="Modello Q.40"; R="Dati Luogo di Intervento"
NUOVO="347 446"; PUNTINI="613 38"; CODICE="567 38"
# the registry's boxes and buttons
R_CODICE="120 41"; R_NOME="430 41"; R_COMUNE="490 89"; R_INDIRIZZO="190 137"
R_NUOVO="195 165"; R_CERCA="320 165"; R_ESCI="570 165"

comune() {
    sqlite3 "$cod" "SELECT \"Codice provincia\", \"Codice comune\", CodPrvCom, \"Denominazione comune\",
                    \"Indirizzo istituto\" FROM Istituti WHERE \"Codice istituto\" = '$1'"
}
chiuso() { # the registry has closed
    local i
    for ((i = 0; i < 30; i++)); do
        [ -z "$(xdotool search --onlyvisible --name "$R" 2>/dev/null || true)" ] && return 0
        sleep 0.1
    done
    return 1
}
domanda() { xdotool search --onlyvisible --name '^JOL-2010$' 2>/dev/null | head -1 || true; }
si() { # answers the question shown with its default button, Sì
    local w
    w=$(finestra '^JOL-2010$')
    [ -n "$w" ] || fail "no question shown ($1)"
    xdotool windowactivate "$w" 2>/dev/null || true
    xdotool windowfocus "$w"; xdotool key Return; sleep 1.2
}
aggiungi() { # in the registry: a new institute with a code and a name, stored, then ESCI
    [ -n "$(finestra "$R")" ] || fail "registry not opened ($1)"
    clic "$R" $R_NUOVO; clic "$R" $R_CODICE 0.3; tasti "$1"
    clic "$R" $R_NOME 0.3; tasti "$2"; clic "$R" $R_NUOVO 1
    [ "$(sqlite3 "$cod" "SELECT Denominazione FROM Istituti WHERE \"Codice istituto\" = '$1'")" = "$2" ] ||
        fail "institute $1 not stored"
    clic "$R" $R_ESCI 1; chiuso || fail "ESCI did not close the registry"
}
trovato() { # the form's box given a code and left by $2: no question, the name shown
    clic "$F" $CODICE 0.4; xdotool key ctrl+a; tasti "$1"; xdotool key "$2"; sleep 1
    [ -z "$(domanda)" ] || { shot "nontrovato$1"; fail "$1 reported as not found after $2"; }
}

nuovoArchivio Istituti
clic "JOL-2010" 550 370 2 # Modello Q.40
clic "$F" $NUOVO
clic "$F" $PUNTINI 1.2
[ -n "$(finestra "$R")" ] || fail "registry not opened"

# Aggius of province 104, the second of its name in the list.
clic "$R" $R_NUOVO; clic "$R" $R_CODICE 0.3; tasti 99000010
clic "$R" $R_NOME 0.3; tasti "OSPEDALE DI AGGIUS"
clic "$R" $R_COMUNE 0.3; xdotool key ctrl+a; tasti Aggius; sleep 0.8
xdotool key Down Down Return; sleep 0.5
clic "$R" $R_INDIRIZZO 0.3; tasti "Via Roma"; shot aggius
clic "$R" $R_NUOVO 1 # SALVA
[ "$(comune 99000010)" = "104|104001|104|Aggius|Via Roma" ] || fail "new institute stored as '$(comune 99000010)'"

# Entering and leaving the Comune box is no edit: ESCI closes without a question.
clic "$R" $R_COMUNE 0.5; clic "$R" $R_INDIRIZZO 0.8; shot entraesci
clic "$R" $R_ESCI 1
chiuso || { shot modificato; fail "entering and leaving the Comune box made an edit"; }
[ "$(comune 99000010)" = "104|104001|104|Aggius|Via Roma" ] || fail "institute changed to '$(comune 99000010)'"

# Its address alone modified.
clic "$F" $PUNTINI 1.2
[ -n "$(finestra "$R")" ] || fail "registry not opened again"
clic "$R" $R_CERCA 1; tasti 99000010; xdotool key Return; sleep 0.8
clic "$R" $R_INDIRIZZO 0.3; xdotool key End; tasti "/A"; sleep 0.5
clic "$R" $R_NUOVO 1 # MODIFICA
[ "$(comune 99000010)" = "104|104001|104|Aggius|Via Roma/A" ] || fail "modified institute stored as '$(comune 99000010)'"
clic "$R" $R_ESCI 1; chiuso || fail "ESCI did not close the registry"

# Added with the form's box empty, found at once: the "..." button.
[ -n "$(finestra "$R" 1)" ] && fail "registry still open"
clic "$F" $PUNTINI 1.2
aggiungi 99000002 "CLINICA AGGIUNTA"
trovato 99000002 Return

# Enter on an unknown code, Sì.
clic "$F" $CODICE 0.4; xdotool key ctrl+a; tasti 12345678; xdotool key Return; sleep 1
si "Enter on 12345678"
aggiungi 99000003 "CLINICA TERZA"
trovato 99000003 Return

# Leaving an unknown code, Sì; then the record is typed on and stored with the code.
clic "$F" $CODICE 0.4; xdotool key ctrl+a; tasti 12345678; xdotool key Tab; sleep 1
si "leaving 12345678"
aggiungi 99000004 "CLINICA QUARTA"
trovato 99000004 Tab
valori=(10 3 1980 001 272 058 091 "" 100 2 3 1 4 2 1 0 0 0 1 8 9
        10 3 2010 1 3 2010 1 2 0 3 2 1 1 1 1)
for ((i = 0; i < ${#valori[@]}; i++)); do
    [ -n "${valori[$i]}" ] && tasti "${valori[$i]}"
    sleep 0.1
    if ((i + 1 < ${#valori[@]})); then xdotool key Tab; sleep 0.15; fi
done
clic "$F" $NUOVO 1.2; shot stored # SALVA
[ "$(sqlite3 "$db" "SELECT CodIstCura, DatiOK FROM tabModQ40")" = "99000004|1" ] ||
    fail "record stored as '$(sqlite3 "$db" "SELECT CodIstCura, DatiOK FROM tabModQ40")'"
echo "PASS: the registry kept Aggius 104001 and the form found each institute added at once ($work)"
