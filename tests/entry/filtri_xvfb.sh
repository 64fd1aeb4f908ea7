#!/bin/bash
# The status filters, the move buttons after them and the Delete key, through the
# real windows of the built program under Xvfb: which record a move reached is
# judged by the record CANCELLA then deletes, and the Delete key by what is stored.
#   tests/entry/filtri_xvfb.sh BUILD_DIR [DISPLAY_NUMBER]   (63 or :63)
# Needs xvfb, xdotool, sqlite3; ImageMagick's import for the screenshots left in
# the work folder.
source "$(dirname "$0")/xvfb_comune.sh" "${1:-}" "${2:-63}"
db="$work/program/Dati/Filtri.Q40"

# A stored record $1 of the archive, complete when $2 is 1.
scheda() {
    sqlite3 "$db" "INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, CodUSL, SiglaPrv,
        GNasc, MNasc, ANasc, CodPrvNasc, CodPrvRes, CodCittadinanza, StatCiv, TitStudio,
        CondProf, PosProf, RamoAtt, NatiVivi, NatiMorti, AbortSpont, NumJol, EtaGest,
        SettAmenor, MalfFet, GInt, MInt, AInt, GCer, MCer, ACer, Certificazione, Urgenza,
        Assenso, Luogo, TipoInt, TerAnta, DurataDeg, Complicazioni, RegRicovero, DatiOK)
        VALUES ('Filtri', printf('%06d', $1), '01000401', '205', 'TO', '10', '3', '1980',
        '001272', '058091', '100', '2', '3', '1', '4', '2', '1', '0', '0', '0', '1', '8', '9',
        '10', '3', '2010', '1', '3', '2010', '1', '2', '0', '3', '2', '1', '1', '1', '1', $2)"
}
schede() { sqlite3 "$db" "SELECT group_concat(NumScheda, ' ') FROM tabModQ40"; }

nuovoArchivio Filtri
for i in 1 2 3 4 5 6 7 8 9; do scheda $i $((i % 2)); done # 1, 3, 5, 7, 9 complete
clic "JOL-2010" 550 370 2 # Modello Q.40

F="Modello Q.40"
NUOVO="347 446"; CANCELLA="436 446"; PRIMO="19 446"; SUCC="573 446"; ULTIMO="609 446"
TUTTE="92 446"; COMPLETE="122 446"; INCOMPLETE="153 446"
STATCIV="20 216"; MESE="169 154"
cancella() { clic "$F" $CANCELLA; xdotool key Return; sleep 1; } # "Sì" is the default

# From the last record, COMPLETE shows the first complete one; next reaches the second.
clic "$F" $ULTIMO; clic "$F" $COMPLETE 1.2; shot complete
clic "$F" $SUCC; cancella
[ "$(schede)" = "000001 000002 000004 000005 000006 000007 000008 000009" ] ||
    fail "next after COMPLETE did not reach the second complete record: $(schede)"

# From the last record, TUTTE shows the first of all; next reaches the second.
clic "$F" $ULTIMO; clic "$F" $TUTTE 1.2; shot tutte
clic "$F" $SUCC; cancella
[ "$(schede)" = "000001 000004 000005 000006 000007 000008 000009" ] ||
    fail "next after TUTTE did not reach the second record: $(schede)"

# A filter that finds nothing: the panels are off, a click in a box is no edit, and
# TUTTE is browsed at once.
sqlite3 "$db" "UPDATE tabModQ40 SET DatiOK = 1"
clic "$F" $ULTIMO; clic "$F" $INCOMPLETE 1.5; shot vuota
clic "$F" $STATCIV; tasti 3; sleep 0.5
clic "$F" $TUTTE 1.2; shot tutte_dopo_vuota
clic "$F" $SUCC; cancella
[ "$(schede)" = "000001 000005 000006 000007 000008 000009" ] ||
    fail "next after an empty filter and TUTTE did not reach the second record: $(schede)"

# Delete empties a one-digit code box and takes away a digit of a number box.
clic "$F" $PRIMO
clic "$F" $STATCIV; xdotool key Delete; sleep 0.5
clic "$F" $MESE; xdotool key Home; sleep 0.3; xdotool key Delete; tasti 5; sleep 0.5
shot canc
clic "$F" $NUOVO 1.2; xdotool key Return; sleep 1 # MODIFICA; stored incomplete
riga=$(sqlite3 "$db" "SELECT quote(StatCiv), MNasc, DatiOK FROM tabModQ40 WHERE NumScheda = '000001'")
[ "$riga" = "''|5|0" ] || fail "Delete: record 1 stored as '$riga'"
echo "PASS: filters, moves and the Delete key through the windows ($work)"
