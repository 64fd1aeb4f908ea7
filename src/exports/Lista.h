#pragma once
// The record list's selection without its window: the place clauses, the WHERE
// text shared with the exports, the stored query's texts, the counters, the
// pickers' rows and the names of the output files.
#include <QList>
#include <QString>

namespace db
{
class Connection;
}

namespace lista
{

// Place clauses. The value goes into SQL text that is stored in the archive, so
// it is written as a string literal with its quotes doubled: whatever it holds,
// it stays one value. The institute compares by its numeric value.
QString clausolaProvincia(const QString &sigla);
QString clausolaUSL(const QString &codice);
QString clausolaIstituto(const QString &codice);

// The selection as a WHERE text: the status part (-1 complete, 0 incomplete,
// 1 none), then the place clause after " AND " or " Where ".
QString listaWhere(qint32 tipoLista, const QString &filtroLuogo);

// The stored query of the selection, and the one the list leaves on closing
// (complete records, no computed columns).
QString sqlSchede(const QString &listaWhere);
QString sqlChiusura();
// The grid's record source.
QString sqlGriglia(const QString &listaWhere);

// A counter's text: "#,0" right-aligned in nine places.
QString testoContatore(qint64 n);

// One entry of a picker: what it shows and the value it stands for.
struct Voce {
    QString testo;
    QString valore;
};
// The provinces, health units and institutes that occur in the records, read
// in one pass over them; the connection is an archive connection (with the
// reference queries).
struct Luoghi {
    QList<Voce> province, unitaSanitarie, istituti;
};
Luoghi luoghi(db::Connection &archivio);

// An institute code as shown and written: eight digits ("01000401").
QString codiceIstituto(const QString &codice);

// The place and status part of an output name: "_Prv_RM_1", "_Asl_101_-1",
// "_Ist_01000401_1"; "" without a place. The first of the three that is not
// empty applies. Characters that cannot stand in a file name become "_".
QString suffissoUscita(const QString &sigla, const QString &usl, const QString &istituto,
                       qint32 tipoLista);
// Output of the fixed-width export: Ombur/<archive><suffix>.txt, Ombur/<archive>.txt
// without a place.
QString fileOmbur(const QString &nomeArchivio, const QString &suffisso);
// Output of the questionnaire: wek/<archive><suffix>.txt, wek/<archive>_A.txt without a place.
QString fileWek(const QString &nomeArchivio, const QString &suffisso);

} // namespace lista
