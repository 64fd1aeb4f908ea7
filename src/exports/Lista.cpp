#include "Lista.h"

#include "Database.h"
#include "Files.h"
#include "Vb.h"

#include <QSqlQuery>

namespace lista {

namespace {

QString letterale(const QString &valore)
{
    QString v = valore;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

const char *const kOrdine = "ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda";

// The records' institutes, each code once: the joins with the reference
// queries then run over a few hundred codes, not over every record.
const char *const kCodiciUsati = "(SELECT DISTINCT CodIstCura FROM tabModQ40) AS t "
                                 "INNER JOIN qryIstituti AS i ON t.CodIstCura = i.\"Codice istituto\" ";

QList<Voce> leggi(db::Connection &c, const QString &sql)
{
    QList<Voce> voci;
    QSqlQuery q = c.exec(sql);
    while (q.next())
        voci.append({q.value(0).toString(), q.value(1).toString()});
    return voci;
}

} // namespace

QString clausolaProvincia(const QString &sigla)
{
    return QStringLiteral("(tabModQ40.[SiglaPrv]=") + letterale(sigla) + QStringLiteral(") ");
}

QString clausolaUSL(const QString &codice)
{
    return QStringLiteral("(tabModQ40.CodUSL = ") + letterale(codice) + QStringLiteral(") ");
}

QString clausolaIstituto(const QString &codice)
{
    return QStringLiteral("(tabModQ40.CodIstCura = ") + letterale(codice) + QStringLiteral(") ");
}

QString listaWhere(qint32 tipoLista, const QString &filtroLuogo)
{
    QString w;
    if (tipoLista == -1)
        w = QStringLiteral("Where (tabModQ40.DatiOK = True) ");
    else if (tipoLista == 0)
        w = QStringLiteral("Where (tabModQ40.DatiOK = False) ");
    if (!filtroLuogo.isEmpty())
        w += (w.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" AND ")) + filtroLuogo;
    return w;
}

QString sqlSchede(const QString &listaWhere)
{
    return QStringLiteral(
               "SELECT tabModQ40.*, "
               "iif(substr(CodPrvNasc, 1, 3) = '000', Val(substr(CodPrvNasc, -3)), "
               "Val(substr(CodPrvNasc, 1, 3))) AS CPNasc, "
               "iif(substr(CodPrvRes, 1, 3) = '000', Val(substr(CodPrvRes, -3)), "
               "Val(substr(CodPrvRes, 1, 3))) AS CPRES ") +
           QStringLiteral("From tabModQ40 ") + listaWhere + QLatin1String(kOrdine);
}

QString sqlChiusura()
{
    return QStringLiteral("SELECT tabModQ40.* ") + QStringLiteral("From tabModQ40 ") +
           QStringLiteral("Where (((tabModQ40.DatiOK) = True)) ") + QLatin1String(kOrdine);
}

QString sqlGriglia(const QString &listaWhere)
{
    return QStringLiteral("SELECT tabModQ40.*, iif(tabModQ40.DatiOK <> 0, 'SI', 'NO') AS OK ") +
           QStringLiteral("  From tabModQ40 ") + listaWhere + QStringLiteral("  ") +
           QLatin1String(kOrdine) + QLatin1Char(';');
}

Conteggi conta(db::Connection &archivio)
{
    // A record counts as complete for any true value of DatiOK, as the record
    // set's "DatiOK=-1" filter reads it.
    QSqlQuery q = archivio.exec(
        QStringLiteral("SELECT count(*), total(DatiOK <> 0), total(DatiOK = 0) FROM qrySchedeQ40"));
    Conteggi c;
    if (q.next()) {
        c.schede = q.value(0).toLongLong();
        c.complete = q.value(1).toLongLong();
        c.incomplete = q.value(2).toLongLong();
    }
    return c;
}

QString testoContatore(qint64 n)
{
    return vb::Format(vb::Format(n, QStringLiteral("#,0")), QStringLiteral("@@@@@@@@@"));
}

QList<Voce> province(db::Connection &archivio)
{
    return leggi(archivio,
                 QStringLiteral("SELECT coalesce(p.Comune, '') || ' ( ' || coalesce(s.SiglaPrv, '') "
                                "|| ' )', coalesce(s.SiglaPrv, '') "
                                "FROM (SELECT DISTINCT SiglaPrv, CodIstCura FROM tabModQ40) AS s "
                                "INNER JOIN qryIstituti AS i ON s.CodIstCura = i.\"Codice istituto\" "
                                "INNER JOIN qryProvince AS p ON i.\"Codice provincia\" = p.CodProvincia "
                                "GROUP BY s.SiglaPrv, p.Comune "
                                "ORDER BY p.Comune COLLATE ITALIAN, s.SiglaPrv"));
}

QList<Voce> unitaSanitarie(db::Connection &archivio)
{
    return leggi(archivio,
                 QStringLiteral("SELECT i.\"Codice ASL\" || ' - ' || coalesce(a.\"Denominazione USL\", '') "
                                "AS Descrizione, i.\"Codice ASL\" FROM ") +
                     QLatin1String(kCodiciUsati) +
                     QStringLiteral("INNER JOIN qryASL AS a ON (i.\"Codice regione\" = a.\"Codice Regione\") "
                                    "AND (i.\"Codice ASL\" = a.\"Codice ASL\") "
                                    "GROUP BY i.\"Codice ASL\", Descrizione "
                                    "ORDER BY i.\"Codice ASL\", Descrizione"));
}

QList<Voce> istituti(db::Connection &archivio)
{
    QList<Voce> voci = leggi(
        archivio,
        QStringLiteral("SELECT printf('%08d', i.\"Codice istituto\") || ' (' || "
                       "coalesce(i.\"Sigla provincia\", '') || ') - ' || coalesce(i.Denominazione, '') "
                       "AS Descrizione, i.\"Codice istituto\" FROM ") +
            QLatin1String(kCodiciUsati) +
            QStringLiteral("GROUP BY i.\"Codice istituto\", Descrizione ORDER BY Descrizione"));
    for (Voce &v : voci)
        v.valore = codiceIstituto(v.valore);
    return voci;
}

QString codiceIstituto(const QString &codice)
{
    const QString c = codice.trimmed();
    if (c.isEmpty() || c.size() >= 8)
        return c;
    for (QChar ch : c)
        if (!ch.isDigit())
            return c;
    return c.rightJustified(8, QLatin1Char('0'));
}

QString suffissoUscita(const QString &sigla, const QString &usl, const QString &istituto,
                       qint32 tipoLista)
{
    QString luogo;
    if (!sigla.isEmpty())
        luogo = QStringLiteral("_Prv_") + sigla;
    else if (!usl.isEmpty())
        luogo = QStringLiteral("_Asl_") + usl;
    else if (!istituto.isEmpty())
        luogo = QStringLiteral("_Ist_") + codiceIstituto(istituto);
    else
        return QString();
    // Codes come from the registry, where anything may have been typed: a
    // separator must not take the file out of its folder.
    static const QString vietati = QStringLiteral("/\\:*?\"<>|");
    for (QChar &ch : luogo)
        if (ch.unicode() < 0x20 || vietati.contains(ch))
            ch = QLatin1Char('_');
    return luogo + QLatin1Char('_') + QString::number(tipoLista);
}

QString fileOmbur(const QString &nomeArchivio, const QString &suffisso)
{
    return files::inProgram(QStringLiteral("Ombur")) + QLatin1Char('/') + nomeArchivio + suffisso +
           QStringLiteral(".txt");
}

QString fileWek(const QString &nomeArchivio, const QString &suffisso)
{
    return files::inProgram(QStringLiteral("wek")) + QLatin1Char('/') + nomeArchivio +
           (suffisso.isEmpty() ? QStringLiteral("_A") : suffisso) + QStringLiteral(".txt");
}

} // namespace lista
