/*
 * Builds archives full of complete records for the form's tests. completa gives the column values
 * of one record, and aggiungi inserts such a list with a DatiOK flag. crea joins them into a new
 * open archive, and righe counts the rows of any archive.
 */
#pragma once
// Archives of complete records for the record form's tests.
#include "ProvaScheda.h"

#include <QSqlQuery>

namespace schede_prova
{

// The columns of a complete record of a woman of 30, intervention 10/3/2010.
inline QList<QPair<QString, QString>> completa(const QString &nomeFile, int numero)
{
    return {{"NomeFile", nomeFile},
            {"NumScheda", vb::Format(numero, QStringLiteral("000000"))},
            {"CodIstCura", "01000401"},
            {"CodUSL", "205"},
            {"SiglaPrv", "TO"},
            {"GNasc", "10"},
            {"MNasc", "3"},
            {"ANasc", "1980"},
            {"CodPrvNasc", "001272"},
            {"CodPrvRes", "058091"},
            {"CodCittadinanza", "100"},
            {"StatCiv", "2"},
            {"TitStudio", "3"},
            {"CondProf", "1"},
            {"PosProf", "4"},
            {"RamoAtt", "2"},
            {"NatiVivi", "1"},
            {"NatiMorti", "0"},
            {"AbortSpont", "0"},
            {"NumJol", "0"},
            {"EtaGest", "1"},
            {"SettAmenor", "8"},
            {"MalfFet", "9"},
            {"GInt", "10"},
            {"MInt", "3"},
            {"AInt", "2010"},
            {"GCer", "1"},
            {"MCer", "3"},
            {"ACer", "2010"},
            {"Certificazione", "1"},
            {"Urgenza", "2"},
            {"Assenso", "0"},
            {"Luogo", "3"},
            {"TipoInt", "2"},
            {"TerAnta", "1"},
            {"DurataDeg", "1"},
            {"Complicazioni", "1"},
            {"RegRicovero", "1"}};
}

// The column names go into the statement text, while the values are bound in the same order. A
// list from completa plus DatiOK gives 39 names and 39 placeholders.
inline void aggiungi(const QString &path, const QList<QPair<QString, QString>> &colonne,
                     bool datiOK = true)
{
    QStringList nomi, segni;
    QVariantList valori;
    for (const auto &[n, v] : colonne) {
        nomi << n;
        segni << QStringLiteral("?");
        valori << v;
    }
    nomi << QStringLiteral("DatiOK");
    segni << QStringLiteral("?");
    valori << (datiOK ? 1 : 0);
    db::Connection c(path);
    c.exec(QStringLiteral("INSERT INTO tabModQ40 (%1) VALUES (%2)")
               .arg(nomi.join(QLatin1Char(',')), segni.join(QLatin1Char(','))),
           valori);
}

// A new archive `nome` of 2010 in the test program's Dati with `n` complete records,
// made the open archive.
inline QString crea(const ProvaScheda &prova, const QString &nome, int n)
{
    // nuovoArchivio removes any archive of that name first, so the filling always runs. Records
    // are numbered 1 to n, and n = 0 leaves the archive empty.
    return prova.nuovoArchivio(nome, QStringLiteral("2010"), [&](const QString &path) {
        for (int i = 1; i <= n; ++i)
            aggiungi(path, completa(nome, i));
    });
}

inline int righe(const QString &path)
{
    db::Connection c(path);
    QSqlQuery q = c.exec(QStringLiteral("SELECT COUNT(*) FROM tabModQ40"));
    // Returns -1 when the count query returns no row.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace schede_prova
