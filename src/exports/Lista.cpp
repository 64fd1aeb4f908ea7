/*
 * Builds the SQL text and file names used by the record list and the exports, and reads the
 * pickers' entries from an archive. Place values are always embedded as quoted literals by
 * letterale. listaWhere joins a status condition and an optional place clause, and its result is
 * fed to sqlSchede and sqlGriglia. luoghi fills a temporary table of the places used by the
 * records, reads three lists through the reference queries, and drops the table again. Institute
 * codes go through codiceIstituto so that pickers and output names agree on the eight-digit form.
 */
#include "Lista.h"

#include "Database.h"
#include "Files.h"
#include "Vb.h"

#include <QSqlQuery>

namespace lista
{

namespace
{

// Quotes a value as an SQL string literal by doubling each single quote, so that O'Neil becomes
// 'O''Neil'.
QString letterale(const QString &valore)
{
    QString v = valore;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The list's order by file name, then record number; leggiId in the grid model uses the same
// order.
const char *const kOrdine = "ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda";

// The records' institutes, each code once.
const char *const kCodiciUsati =
    "(SELECT DISTINCT CodIstCura FROM temp.LuoghiUsati) AS t "
    "INNER JOIN qryIstituti AS i ON t.CodIstCura = i.\"Codice istituto\" ";

// Each result row gives a Voce: column 0 is the text shown and column 1 is the value.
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
    // By value, as the records join the institutes: "1000401" is "01000401".
    return QStringLiteral("(tabModQ40.CodIstCura = CAST(") + letterale(codice) +
           QStringLiteral(" AS INTEGER)) ");
}

// With tipoLista 1, or any other value besides -1 and 0, there is no status part. For example,
// tipoLista 1 with the filter "(tabModQ40.CodUSL = '101') " gives " Where (tabModQ40.CodUSL =
// '101') ". With -1 the place clause follows " AND ".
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

// CPNasc and CPRES take the value of the code's last three characters when its first three are
// '000', and of its first three otherwise: "000123" gives 123 and "058091" gives 58.
QString sqlSchede(const QString &listaWhere)
{
    return QStringLiteral("SELECT tabModQ40.*, "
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

// OK shows 'SI' for any non-zero DatiOK and 'NO' otherwise.
QString sqlGriglia(const QString &listaWhere)
{
    return QStringLiteral("SELECT tabModQ40.*, iif(tabModQ40.DatiOK <> 0, 'SI', 'NO') AS OK ") +
           QStringLiteral("  From tabModQ40 ") + listaWhere + QStringLiteral("  ") +
           QLatin1String(kOrdine) + QLatin1Char(';');
}

QString testoContatore(qint64 n)
{
    // The number is formatted with "#,0" first, then padded to nine characters by the "@" pattern.
    return vb::Format(vb::Format(n, QStringLiteral("#,0")), QStringLiteral("@@@@@@@@@"));
}

Luoghi luoghi(db::Connection &archivio)
{
    // Every record is read once; the three lists join the few places found
    // with the reference queries.
    archivio.exec(QStringLiteral("DROP TABLE IF EXISTS temp.LuoghiUsati"));
    // A leftover table from an earlier run is dropped first, so that this CREATE cannot fail on an
    // existing name.
    archivio.exec(QStringLiteral("CREATE TEMP TABLE LuoghiUsati AS "
                                 "SELECT DISTINCT SiglaPrv, CodIstCura FROM tabModQ40"));
    Luoghi l;
    try {
        // Inner joins drop records whose institute or province is missing from the reference
        // queries. Each province is listed once, as "Comune ( SiglaPrv )".
        l.province =
            leggi(archivio,
                  QStringLiteral(
                      "SELECT coalesce(p.Comune, '') || ' ( ' || coalesce(s.SiglaPrv, '') || ' )', "
                      "coalesce(s.SiglaPrv, '') FROM temp.LuoghiUsati AS s "
                      "INNER JOIN qryIstituti AS i ON s.CodIstCura = i.\"Codice istituto\" "
                      "INNER JOIN qryProvince AS p ON i.\"Codice provincia\" = p.CodProvincia "
                      "GROUP BY s.SiglaPrv, p.Comune "
                      "ORDER BY p.Comune COLLATE ITALIAN, s.SiglaPrv"));
        l.unitaSanitarie =
            leggi(archivio,
                  QStringLiteral(
                      "SELECT i.\"Codice ASL\" || ' - ' || coalesce(a.\"Denominazione USL\", '') "
                      "AS Descrizione, i.\"Codice ASL\" FROM ") +
                      QLatin1String(kCodiciUsati) +
                      QStringLiteral(
                          "INNER JOIN qryASL AS a ON (i.\"Codice regione\" = a.\"Codice Regione\") "
                          "AND (i.\"Codice ASL\" = a.\"Codice ASL\") "
                          "GROUP BY i.\"Codice ASL\", Descrizione "
                          "ORDER BY i.\"Codice ASL\", Descrizione"));
        l.istituti = leggi(
            archivio,
            QStringLiteral(
                "SELECT printf('%08d', i.\"Codice istituto\") || ' (' || "
                "coalesce(i.\"Sigla provincia\", '') || ') - ' || coalesce(i.Denominazione, '') "
                "AS Descrizione, i.\"Codice istituto\" FROM ") +
                QLatin1String(kCodiciUsati) +
                QStringLiteral("GROUP BY i.\"Codice istituto\", Descrizione ORDER BY Descrizione"));
    } catch (...) {
        // The temporary table is dropped even when a read fails, and then the error is passed on.
        archivio.exec(QStringLiteral("DROP TABLE IF EXISTS temp.LuoghiUsati"));
        throw;
    }
    archivio.exec(QStringLiteral("DROP TABLE temp.LuoghiUsati"));
    // Institute values are padded to eight digits to match the form used in output names;
    // clausolaIstituto compares them by numeric value anyway.
    for (Voce &v : l.istituti)
        v.valore = codiceIstituto(v.valore);
    return l;
}

QString codiceIstituto(const QString &codice)
{
    const QString c = codice.trimmed();
    // Empty codes, codes of eight or more characters, and codes with any non-digit, such as "12A",
    // come back trimmed but otherwise unchanged.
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
    // Control characters and the listed separators become "_", so usl "1/2" with tipoLista -1
    // gives "_Asl_1_2_-1".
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
    // An empty suffix becomes "_A", the same ending the period dialog uses for a whole-year run.
    return files::inProgram(QStringLiteral("wek")) + QLatin1Char('/') + nomeArchivio +
           (suffisso.isEmpty() ? QStringLiteral("_A") : suffisso) + QStringLiteral(".txt");
}

} // namespace lista
