#pragma once
// An archive with records in two provinces (Torino, Roma), two health units
// (205, 201) and three institutes, complete and not, from two origin files.
#include "ArchivioProva.h"
#include "Database.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

struct SchedaProva {
    const char *nomeFile, *numScheda, *istituto, *usl, *sigla;
    int datiOK;
};

// Rows in the list's order (NomeFile, NumScheda); "A.1" names A's record 000001.
inline const SchedaProva kSchedeProva[] = {
    {"A", "000001", "01000401", "205", "TO", 1}, {"A", "000002", "01000401", "205", "TO", 0},
    {"A", "000003", "01000402", "205", "TO", 1}, {"A", "000004", "12002601", "201", "RM", 1},
    {"A", "000005", "12002601", "201", "RM", 0}, {"A", "000006", "12002601", "201", "RM", 0},
    {"B", "000001", "01000402", "205", "TO", 0},
};

inline void inserisci(const QString &path, const QList<SchedaProva> &schede)
{
    db::Connection c(path);
    c.begin();
    QSqlQuery q = c.prepare(QStringLiteral(
        "INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, CodUSL, SiglaPrv, GNasc, MNasc, "
        "ANasc, CodPrvNasc, CodPrvRes, AInt, MInt, DatiOK) "
        "VALUES (?, ?, ?, ?, ?, '1', '2', '1980', '001272', '058091', '2010', '3', ?)"));
    for (const SchedaProva &s : schede) {
        const QVariantList v = {QString::fromUtf8(s.nomeFile), QString::fromUtf8(s.numScheda),
                                QString::fromUtf8(s.istituto), QString::fromUtf8(s.usl),
                                QString::fromUtf8(s.sigla),    s.datiOK};
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v[i]);
        db::Connection::run(q);
    }
    c.commit();
}

inline QString archivioProva(const TestProgram &prog, const QString &nome, bool vuoto = false)
{
    const QString path = prova::creaArchivio(prog, nome);
    if (!vuoto)
        inserisci(path, QList<SchedaProva>(std::begin(kSchedeProva), std::end(kSchedeProva)));
    return path;
}

// "A.1 A.3 B.1": the records named by origin file and number.
inline QString nomi(const QStringList &nomeFile, const QStringList &numScheda)
{
    QStringList out;
    for (int i = 0; i < nomeFile.size(); ++i)
        out << nomeFile[i] + QLatin1Char('.') + QString::number(numScheda[i].toInt());
    return out.join(QLatin1Char(' '));
}
