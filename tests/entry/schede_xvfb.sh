#!/bin/bash
# Stored records through the real windows of the built program under Xvfb: keys,
# clicks and middle-button pastes go to the shown form (no test hooks), then the
# archive's rows are compared with what the operator typed and saw.
#   tests/entry/schede_xvfb.sh BUILD_DIR [DISPLAY_NUMBER]
# Needs xvfb, xdotool, xclip, sqlite3; ImageMagick's import for the screenshots
# left in the work folder.
source "$(dirname "$0")/xvfb_comune.sh" "${1:-}" "${2:-55}"
db="$work/program/Dati/Prove.Q40"
# The desktop's selection, which the middle button pastes.
selezione() { printf '%s' "$1" | xclip -selection primary; sleep 0.3; }
colonne() { sqlite3 "$db" "SELECT $2 FROM tabModQ40 WHERE NumScheda = '$1'"; }

# The main window: a new archive Prove of 2010.
nuovoArchivio Prove

# Three stored records as an import leaves them: the first with values longer than
# their boxes, the third with an unknown month of birth.
completa="'Prove', ?, '01000401', '205', 'TO', ?, ?, ?, '001272', '058091', '100', ?, '3', '1',
    '4', '2', ?, '0', '0', '0', '1', '8', '9', '10', '3', '2010', '1', '3', '2010', '1', '2', '0',
    '3', '2', '1', '1', ?, '1', ?"
colonneScheda="NomeFile, NumScheda, CodIstCura, CodUSL, SiglaPrv, GNasc, MNasc, ANasc, CodPrvNasc,
    CodPrvRes, CodCittadinanza, StatCiv, TitStudio, CondProf, PosProf, RamoAtt, NatiVivi,
    NatiMorti, AbortSpont, NumJol, EtaGest, SettAmenor, MalfFet, GInt, MInt, AInt, GCer, MCer,
    ACer, Certificazione, Urgenza, Assenso, Luogo, TipoInt, TerAnta, RegRicovero, DurataDeg,
    Complicazioni, DatiOK"
riga() { # NumScheda GNasc MNasc ANasc StatCiv NatiVivi DurataDeg DatiOK
    local v="$completa" x
    for x in "$@"; do v=${v/\?/\'$x\'}; done
    sqlite3 "$db" "INSERT INTO tabModQ40 ($colonneScheda) VALUES ($v)"
}
riga 000001 10 3 19800 12 100 120 0
riga 000002 10 3 1980 2 1 1 1
riga 000003 31 99 1980 2 1 1 0
[ "$(sqlite3 "$db" "SELECT COUNT(*) FROM tabModQ40")" = 3 ] || fail "records not added"
clic "JOL-2010" 550 370 2 # Modello Q.40

F="Modello Q.40"
NUOVO="347 446"; ESCI="517 446"; SUCC="574 446"
NJOL="198 403"; NATIVIVI="107 382"; NATIMORTI="198 382"; STATCIV="21 217"; COMBO="479 176"

# 1. Values longer than their boxes are shown whole and stored again as they were.
shot lunghi
clic "$F" $NJOL 0.5; tasti 1; sleep 0.5
clic "$F" $NUOVO; shot domanda1
xdotool key Return; sleep 0.8 # "Sì": stored as incomplete
[ "$(colonne 000001 "ANasc, StatCiv, NatiVivi, DurataDeg, NumJol, DatiOK")" = "19800|12|100|120|1|0" ] ||
    fail "record 1 stored as '$(colonne 000001 "ANasc, StatCiv, NatiVivi, DurataDeg, NumJol, DatiOK")'"

# 2. The middle button pastes through the key filter: "1a" is refused whole, "3" goes in.
clic "$F" $SUCC
clic "$F" $NATIVIVI 0.5; xdotool key BackSpace; sleep 0.3
selezione 1a; clic "$F" $NATIVIVI 0.5 2; shot incollato1a
clic "$F" $NUOVO; shot domanda2 # NATI VIVI is empty
xdotool key Escape; sleep 0.8 # "No": nothing stored, back to the box
[ "$(colonne 000002 "NatiVivi, DatiOK")" = "1|1" ] || fail "record 2 changed by a refused paste"
selezione 3; clic "$F" $NATIVIVI 0.5 2
clic "$F" $STATCIV 0.5 2; shot incollato3 # "Separata o divorziata"
clic "$F" $NUOVO 1.2
[ "$(colonne 000002 "NatiVivi, StatCiv, DatiOK")" = "3|3|1" ] ||
    fail "record 2 stored as '$(colonne 000002 "NatiVivi, StatCiv, DatiOK")'"

# 3. A nationality chosen in the list is a change: ESCI is off, MODIFICA stores it.
clic "$F" $COMBO 0.5; xdotool key Down; sleep 0.8; shot lista
clic "$F" $ESCI
[ -n "$(finestra "$F")" ] || fail "ESCI left a changed record"
clic "$F" $NUOVO 1.2
[ "$(colonne 000002 "CodCittadinanza <> '100', DatiOK")" = "1|1" ] ||
    fail "record 2 kept nationality '$(colonne 000002 "CodCittadinanza")'"

# 4. A soft limit warns once: Tab again moves on; a click on MODIFICA after the warning stores.
clic "$F" $NATIMORTI 0.5; tasti 6; xdotool key Tab; sleep 0.8; shot avviso
xdotool key Return; sleep 0.5 # the warning, once
xdotool key Tab; sleep 0.8
clic "$F" $NATIVIVI 0.5; tasti 9
clic "$F" $NUOVO; xdotool key Return; sleep 0.5 # the click gave the warning
clic "$F" $NUOVO 1.2
[ "$(colonne 000002 "NatiMorti, NatiVivi, DatiOK")" = "6|9|1" ] ||
    fail "record 2 stored as '$(colonne 000002 "NatiMorti, NatiVivi, DatiOK")'"

# 5. An unknown month of birth lets the 31st pass: the record is stored complete.
clic "$F" $SUCC
clic "$F" $NJOL 0.5; tasti 1; sleep 0.5
clic "$F" $NUOVO 1.2
[ "$(colonne 000003 "GNasc, MNasc, NumJol, DatiOK")" = "31|99|1|1" ] ||
    fail "record 3 stored as '$(colonne 000003 "GNasc, MNasc, NumJol, DatiOK")'"

# 6. Half a place code is missing: the record is stored incomplete with what was typed.
valori=(01000401 10 3 1980 888 "" 058 091 "" 100 2 3 1 4 2 1 0 0 0 1 8 9
        10 3 2010 1 3 2010 1 2 0 3 2 1 1 1 1)
scrivi() {
    local n=${#valori[@]} i
    for ((i = 0; i < n; i++)); do
        [ -n "${valori[$i]}" ] && tasti "${valori[$i]}"
        sleep 0.1
        if ((i + 1 < n)); then xdotool key Tab; sleep 0.15; fi
    done
}
clic "$F" $NUOVO; scrivi; clic "$F" $NUOVO; shot domanda6
xdotool key Return; sleep 0.8
[ "$(colonne 000004 "quote(CodPrvNasc), CodPrvRes, DatiOK")" = "'888   '|058091|0" ] ||
    fail "record 4 stored as '$(colonne 000004 "quote(CodPrvNasc), CodPrvRes, DatiOK")'"
valori[4]=001; valori[5]=272; valori[6]=000; valori[7]=""
clic "$F" $NUOVO; scrivi; clic "$F" $NUOVO
xdotool key Return; sleep 0.8
[ "$(colonne 000005 "CodPrvNasc, quote(CodPrvRes), DatiOK")" = "001272|'000   '|0" ] ||
    fail "record 5 stored as '$(colonne 000005 "CodPrvNasc, quote(CodPrvRes), DatiOK")'"

clic "$F" $ESCI 1.5
[ -z "$(finestra "$F" 1)" ] || fail "the form did not close"
echo "PASS: the stored records hold what was typed and seen ($work)"
