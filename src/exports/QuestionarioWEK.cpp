/*
 * Writes a fixed-width text report of quarterly counts taken from a record archive.
 * GeneraQuestionario opens the archive. Selezione then stores the selection query and copies its
 * rows into the temporary table qrySchedeQ40, which carries the computed age EtaE and the waiting
 * days ggAttesaInt. If that table has rows, an output writer is opened, Intestazione writes the
 * header and Tabelle runs each table in a fixed order. Most tables share the counter array
 * Conteggi: they clear it with azzera, fill it from grouped counts read through gruppi or single
 * scalar queries, and print fixed-width rows built with cella, regola and separatore. Progress
 * goes to the optional Avanzamento callback before each table.
 */
#include "QuestionarioWEK.h"

#include "Database.h"
#include "Error.h"
#include "Text.h"
#include "Vb.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

// A count right-aligned in w characters; a longer one is written whole.
QString cella(qint64 n, int w) { return QString::number(n).rightJustified(w, QLatin1Char(' ')); }

// A horizontal rule larghezza characters wide, with a bar at each end and dashes between them;
// regola(5) gives "|---|".
QString regola(int larghezza)
{
    return QLatin1Char('|') + QString(larghezza - 2, QLatin1Char('-')) + QLatin1Char('|');
}

// The last header line with every character a dash, every inner "|" a "+".
QString separatore(const QString &intestazione)
{
    // Starts as all dashes with the header's length and puts back the bars. For example, "|ab|c|"
    // becomes "|--+-|": the bar at index 0 and the last one stay bars, and the one at index 3
    // becomes "+".
    QString s(intestazione.size(), QLatin1Char('-'));
    for (qsizetype i = 0; i < intestazione.size(); ++i)
        if (intestazione[i] == QLatin1Char('|'))
            s[i] = (i == 0 || i == intestazione.size() - 1) ? QLatin1Char('|') : QLatin1Char('+');
    return s;
}

// A group value read as the index of its counter: a whole number 0 to 20, else -1.
int indice(const QVariant &v)
{
    // The text goes through vb::Val, and the result must be whole and in range. A value read as 7
    // gives 7, while 7.5, -1 or 21 give -1; callers treat -1 as "no counter".
    const double d = vb::Val(v.toString());
    if (d != std::floor(d) || d < 0 || d > 20)
        return -1;
    return int(d);
}

// Both null and empty text go to the N.R. counter 9 in tabellaCodici and are skipped by the
// monthly table.
bool vuotoONullo(const QVariant &v) { return v.isNull() || v.toString().isEmpty(); }

} // namespace

// Jet's literal constants 30438/1000 and 36525/100 are these two doubles.
// Days from the certification to the intervention: the day counts subtracted,
// the intervention month used as it stands, a missing certification day and
// month read as 15 and 6; a negative difference becomes -1.
const QString QuestionarioWEK::W = QStringLiteral(
    "iif(Int((iif(GInt='99','15',GInt)+(MInt*30.438)+(AInt*365.25))-(iif(ggCer='99','15',ggCer)+"
    "(iif(mmCer='99','06',mmCer)*30.438)+(aaCer*365.25)))<0,-1,Int((iif(GInt='99','15',GInt)+"
    "(MInt*30.438)+(AInt*365.25))-(iif(ggCer='99','15',ggCer)+(iif(mmCer='99','06',mmCer)*30.438)+"
    "(aaCer*365.25))))");

// Age in years at the intervention: the intervention date in days minus the birth date in days,
// each divided by 365.25. A missing intervention day or month reads 15 and 6. For a birth on
// 1/1/2000 and an intervention on 1/1/2018, both sides share 1+30.438, so the difference is
// exactly 18. The fraction is kept here; the tables group by Int(EtaE).
const QString QuestionarioWEK::E = QStringLiteral(
    "(iif(GInt='99','15',GInt)+(iif(MInt='99','06',MInt)*30.438)+(AInt*365.25))/365.25"
    "-(ggNasc+(mmNasc*30.438)+(aaNasc*365.25))/365.25");

// A condition on the intervention month, with both bounds inserted as given and unquoted: ("1",
// "3") gives "Val([mint]) Between 1 And 3 ".
QString QuestionarioWEK::filtroMesi(const QString &meseIniziale, const QString &meseFinale)
{
    return QStringLiteral("Val([mint]) Between ") + meseIniziale + QStringLiteral(" And ") +
           meseFinale + QLatin1Char(' ');
}

// testoQrySchede adds its own "Where ", so the keyword is dropped from the caller's filter. Every
// case-sensitive occurrence is removed, wherever it stands: "Where A=1" becomes " A=1".
QString QuestionarioWEK::senzaWhere(const QString &filtro)
{
    return QString(filtro).remove(QStringLiteral("Where"), Qt::CaseSensitive);
}

QString QuestionarioWEK::testoQrySchede(const QString &filtroQuestionario)
{
    // Adds CPNasc and CPRES as numbers read from the place codes. When the first three characters
    // are "000" the last three are read, otherwise the first three: "000123" gives 123 and
    // "045001" gives 45. Empty date parts become "99", which W and E then read as 15 or 6 for days
    // and months.
    QString sql = QStringLiteral(
        "SELECT tabModQ40.*, iif(substr(CodPrvNasc,1,3)='000',Val(substr(CodPrvNasc,-3)),"
        "Val(substr(CodPrvNasc,1,3))) AS CPNasc, iif(substr(CodPrvRes,1,3)='000',"
        "Val(substr(CodPrvRes,-3)),Val(substr(CodPrvRes,1,3))) AS CPRES "
        ", iif(GCer='','99',GCer) AS ggCer, iif(MCer='','99',MCer) AS mmCer, "
        "iif(ACer='','99',ACer) AS aaCer, iif(GNasc='','99',GNasc) AS ggNasc, "
        "iif(MNasc='','99',MNasc) AS mmNasc, iif(ANasc='','99',ANasc) AS aaNasc "
        "From tabModQ40 ");
    // With an empty filter there is no Where clause and every row of tabModQ40 is selected; the
    // ordering is always appended last.
    if (!filtroQuestionario.isEmpty())
        sql += QStringLiteral("Where ") + filtroQuestionario + QLatin1Char(' ');
    sql += QStringLiteral("ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda;");
    return sql;
}

void QuestionarioWEK::Selezione(db::Connection &conn, const QString &filtroQuestionario)
{
    const QString testo = testoQrySchede(filtroQuestionario);
    // Stores the full text, ordering included, under the name qrySchedeQ40 on this connection.
    conn.setQuerySql(QStringLiteral("qrySchedeQ40"), testo);
    // Every table reads the selection once more: a snapshot of the stored query,
    // which shadows it on this connection, spares each of them the view's
    // computed columns, and holds the age E and the waiting days W computed once. Its rows need no
    // order: the one reading that depends on it, the first minor, orders by itself.
    QString corpo = testo;
    // lastIndexOf finds the ORDER BY that testoQrySchede always appends at the end, even if the
    // filter holds the same words. What remains is valid as a subquery.
    corpo.truncate(corpo.lastIndexOf(QStringLiteral("ORDER BY ")));
    // In SQLite a negative cache_size is a size in KiB, so this gives the temp schema a cache of
    // 128 MiB for the snapshot built next.
    conn.exec(QStringLiteral("PRAGMA temp.cache_size = -131072"));
    // Dropping first lets Selezione run more than once on the same connection without failing on
    // an existing table.
    conn.exec(QStringLiteral("DROP TABLE IF EXISTS temp.qrySchedeQ40"));
    // Only the columns the tables read, the most read first: rows are read
    // column by column from their start.
    conn.exec(QStringLiteral("CREATE TEMP TABLE qrySchedeQ40 AS SELECT NumScheda, %1 AS EtaE, "
                             "StatCiv, TitStudio, CondProf, Certificazione, Luogo, TipoInt, TerAnta, "
                             "Complicazioni, Urgenza, Assenso, MInt, SettAmenor, NatiVivi, NatiMorti, "
                             "AbortSpont, NumJol, DurataDeg, CodCittadinanza, CodIstCura, CPRES, MalfFet, "
                             "%2 AS ggAttesaInt, DatiOK, NomeFile, SiglaPrv FROM (%3) AS s")
                  .arg(E, W, corpo));
}

// Keeps only pointers to the connection and the writer, so both must outlive the object;
// GeneraQuestionario creates all three in one scope.
QuestionarioWEK::QuestionarioWEK(db::Connection &conn, text::Writer &out, Avanzamento avanzamento)
    : m_conn(&conn), m_out(&out), m_avanzamento(std::move(avanzamento))
{
}

// Runs the whole export for one request: snapshot, empty check, header, tables and commit. It
// returns NessunDato without touching the output file when the selection is empty.
QuestionarioWEK::Esito QuestionarioWEK::GeneraQuestionario(const Richiesta &richiesta,
                                                           const Avanzamento &avanzamento)
{
    db::Connection conn(richiesta.archivio, db::Connection::Archive);
    Selezione(conn, senzaWhere(richiesta.filtro));

    // The count is taken from the snapshot before the writer is built, so an empty selection
    // leaves any existing report file alone.
    if (conn.scalar(QStringLiteral("SELECT count(*) FROM qrySchedeQ40")).toLongLong() <= 0)
        return Esito::NessunDato;
    text::Writer out(richiesta.file, text::Writer::Replace);
    QuestionarioWEK q(conn, out, avanzamento);
    q.Intestazione(richiesta.anno, richiesta.periodo);
    q.Tabelle();
    // The output is committed only after the header and every table have been written.
    out.commit();
    return Esito::Scritto;
}

// The tables run in this order, and the progress values they pass to inizio rise from 20 to 170.
// Each table resets or overwrites the counters it reads, so no table depends on counts left by the
// one before.
void QuestionarioWEK::Tabelle()
{
    TabellaEta();
    TabellaResidenza();
    TabellaCittadinanza();
    TabellaStatoCivile();
    TabellaTitoloStudio();
    TabellaProfessione();
    TabellaGravidanzePrecedenti();
    TabellaEtaGestazionale();
    TabellaCertificazione();
    TabellaUrgenzaAssenso();
    TabellaAttesaIntervento();
    TabellaLuogoIntervento();
    TabellaTipoIntervento();
    TabellaTerapiaAntalgica();
    TabellaDurataDegenza();
    TabellaComplicanze();
    TabellaAndamentoMensile();
}

// Collects each row as a pair: column 0 is the grouped value, kept as a QVariant so null and empty
// stay distinct, and column 1 is the count, narrowed to qint32.
std::vector<QuestionarioWEK::Gruppo> QuestionarioWEK::gruppi(const QString &sql)
{
    std::vector<Gruppo> g;
    QSqlQuery q = m_conn->exec(sql);
    while (q.next())
        g.push_back({q.value(0), qint32(q.value(1).toLongLong())});
    return g;
}

// An empty callback is skipped, so an export with no progress display still works.
void QuestionarioWEK::inizio(int valore, const QString &didascalia)
{
    if (m_avanzamento)
        m_avanzamento(valore, didascalia);
}

void QuestionarioWEK::riga(const QString &s) { m_out->writeLine(s); }

// Two blank lines and then the title separate each table from the one above.
void QuestionarioWEK::titolo(const QString &s)
{
    riga(QString());
    riga(QString());
    riga(s);
}

// Adds only the listed counters. Each table lists the counters it prints, so codes that land in
// counters without a column are left out of its total; for example somma({1, 2, 9}) ignores
// counters 3 to 8.
qint32 QuestionarioWEK::somma(std::initializer_list<int> indici) const
{
    qint32 t = 0;
    for (int i : indici)
        t += Conteggi[i];
    return t;
}

void QuestionarioWEK::Intestazione(const QString &anno, qint16 periodo)
{
    {
        // Counts in one pass all rows, the rows with DatiOK set, and the rows with DatiOK zero. A
        // null DatiOK makes both comparisons null, and sum skips it, so Complete plus Incomplete
        // can be less than Selezionate. coalesce turns an all-null sum into 0.
        QSqlQuery q = m_conn->exec(QStringLiteral(
            "SELECT count(*), coalesce(sum(DatiOK <> 0), 0), coalesce(sum(DatiOK = 0), 0) "
            "FROM qrySchedeQ40"));
        // An aggregate without GROUP BY always returns exactly one row, so next() needs no check.
        q.next();
        Selezionate = qint32(q.value(0).toLongLong());
        Complete = qint32(q.value(1).toLongLong());
        Incomplete = qint32(q.value(2).toLongLong());
    }
    riga(QStringLiteral("Wek") + QString(79, QLatin1Char(' ')) + QStringLiteral("Dorvane"));
    riga(QString());
    riga(QString());
    riga(QString());
    riga(QStringLiteral("QUESTIONARIO TRIMESTRALE "));
    riga(QStringLiteral("SULL'ANDAMENTO DELLE INTERRUZIONI VOLONTARIE DI GRAVIDANZA (JOL)"));
    for (int i = 0; i < 5; ++i)
        riga(QString());
    riga(QStringLiteral("N° Totale JOL: ") + cella(Selezionate, 5) +
         QStringLiteral("   Schede Complete: ") + cella(Complete, 5) +
         QStringLiteral("   Incomplete: ") + cella(Incomplete, 5) + QStringLiteral("     Anno:  ") +
         anno + QStringLiteral("  Trimestre: ") + QString::number(periodo));
    for (int i = 0; i < 3; ++i)
        riga(QString());
    // The minors line closes the header and reads the snapshot, so it needs Selezione to have run.
    riga(RigaMinorenni());
}

// Counts the rows with an age strictly between 0 and 18. The region shown is the one for the
// province code of the first such row, taking rows in file-name and card-number order with case
// ignored.
QString QuestionarioWEK::RigaMinorenni()
{
    // The snapshot holds the selection already: the filter is not applied twice.
    const QString da = QStringLiteral("FROM qrySchedeQ40 WHERE EtaE < 18 AND EtaE > 0");
    // An age of exactly 18.0 or above is not a minor; an age of 17.9 counts.
    const qint64 n = m_conn->scalar(QStringLiteral("SELECT count(*) ") + da).toLongLong();
    // With no minors the count is printed 4 wide and the region reads "Nessuna"; otherwise the
    // count is 5 wide.
    if (n < 1)
        return QStringLiteral("N° donne età inferiore a 18 anni: ") + cella(0, 4) +
               QStringLiteral("    Regione o Provincia Autonoma: Nessuna");

    QSqlQuery primo = m_conn->exec(QStringLiteral("SELECT SiglaPrv ") + da +
                                   QStringLiteral(" ORDER BY NomeFile COLLATE NOCASE, NumScheda COLLATE NOCASE LIMIT 1"));
    primo.next();
    const QString sigla = primo.value(0).toString(); // a null sign looks up ''
    // The province code is passed as a bound parameter. When the province or its region is not
    // found, the result is null and the line reads "Sconosciuta".
    const QVariant regione = m_conn->scalar(
        QStringLiteral("SELECT Regioni.Regione FROM cod.Lista_Province INNER JOIN cod.Regioni "
                       "ON Lista_Province.CodRegione = Regioni.Cod_Regione "
                       "WHERE Lista_Province.Sigla = ?"),
        {sigla});
    return QStringLiteral("N° donne età inferiore a 18 anni: ") + cella(n, 5) +
           QStringLiteral("   Regione o Provincia Autonoma: ") +
           (regione.isNull() ? QStringLiteral("Sconosciuta") : regione.toString());
}

// ---------------------------------------------------------------------------
// Regular tables

void QuestionarioWEK::tabellaCodici(const QString &colonna, int ultimo)
{
    // Adds grouped counts for one code column into the counters, so the caller must clear them
    // first. Null or empty values go to counter 9; a code read by indice goes to its own counter
    // if it is at most ultimo. In StatCiv, "3" adds to counter 3 and "9" also lands in counter 9.
    // Codes such as "7" land in counters no column prints, so they stay out of the total.
    for (const Gruppo &g : gruppi(QStringLiteral("SELECT %1, Count(NumScheda) AS NumCasi "
                                                 "FROM qrySchedeQ40 GROUP BY %1 ORDER BY %1")
                                      .arg(colonna))) {
        if (vuotoONullo(g.valore)) {
            Conteggi[9] += g.casi;
        } else {
            // A code without a counter of its own is counted nowhere, like a code
            // without a column.
            const int i = indice(g.valore);
            if (i >= 0 && i <= ultimo)
                Conteggi[i] += g.casi;
        }
    }
}

// Ages are grouped by whole year and each group is mapped to a column. The columns are 1 for ages
// 1 to 14, 2 to 6 for ages 15 to 19, 7 to 12 for the five-year bands and for ages 45 to 99, and 13
// for N.R. The variable sub also collects ages 15 to 19 for the line under the table.
void QuestionarioWEK::TabellaEta()
{
    azzera();
    inizio(20, QStringLiteral("Elaborazione Tabella Età"));
    qint32 sub = 0;
    const QString sql = QStringLiteral("SELECT Int(EtaE) AS EtaDonna, Count(NumScheda) AS NumCasi "
                                       "FROM qrySchedeQ40 GROUP BY Int(EtaE) ORDER BY Int(EtaE)");
    for (const Gruppo &g : gruppi(sql)) {
        // Age 0 and a null age (a date part missing altogether) have no class of
        // their own: they are not recorded, like the ages below 0 and above 99.
        const double a = g.valore.isNull() ? -1 : g.valore.toDouble();
        int k;
        if (a < 1)
            k = 13;
        else if (a <= 14)
            k = 1;
        else if (a <= 19) {
            // Single-year columns: age 15 gives 15-13 = 2 and age 19 gives 6, matching the
            // header's "15" to "19" cells.
            k = int(a) - 13;
            sub += g.casi;
        } else if (a <= 24)
            k = 7;
        else if (a <= 29)
            k = 8;
        else if (a <= 34)
            k = 9;
        else if (a <= 39)
            k = 10;
        else if (a <= 44)
            k = 11;
        else if (a <= 99)
            k = 12;
        else
            k = 13;
        // For example, a group of age 17 with 4 cases adds 4 to counter 4 and to sub; a group of
        // age 47 goes to counter 12 (">=45"); age 120 goes to N.R.
        Conteggi[k] += g.casi;
    }
    qint32 tot = 0;
    // The total runs over counters 1 to 13, so it includes N.R. and equals the snapshot's row
    // count.
    for (int i = 1; i <= 13; ++i)
        tot += Conteggi[i];

    riga(QStringLiteral(" ETA'"));
    riga(regola(87));
    const QString h = QStringLiteral("| <15 |  15 |  16 |  17 |  18 |  19 |20-24|25-29|30-34|35-39|40-44| "
                                     ">=45| N.R.|  Tot. |");
    riga(h);
    riga(separatore(h));
    QString r = QStringLiteral("|");
    // Twelve cells 4 wide, then N.R. 4 wide and the total 5 wide, each followed by " |" to line up
    // under the header.
    for (int i = 1; i <= 12; ++i)
        r += cella(Conteggi[i], 4) + QStringLiteral(" |");
    r += cella(Conteggi[13], 4) + QStringLiteral(" | ") + cella(tot, 5) + QStringLiteral(" |");
    riga(r);
    riga(regola(87));
    // The sum for ages 15 to 19 is printed centered beneath those columns.
    riga(QStringLiteral("      |            ") + cella(sub, 5) + QStringLiteral("            |"));
    riga(QStringLiteral("      |-----------------------------|"));
}

void QuestionarioWEK::TabellaCittadinanza()
{
    azzera();
    inizio(40, QStringLiteral("Elaborazione Tabella Cittadinanza"));
    // The LEFT JOIN keeps rows whose citizenship code has no continent. Their continent is null,
    // and they all fall into one group, which goes to N.R. (counter 9).
    for (const Gruppo &g : gruppi(QStringLiteral(
             "SELECT qryCodContinenti.CodContinente, Count(qrySchedeQ40.NumScheda) AS NumCasi "
             "FROM qrySchedeQ40 LEFT JOIN qryCodContinenti "
             "ON qrySchedeQ40.CodCittadinanza = qryCodContinenti.CodCittadinanza "
             "GROUP BY qryCodContinenti.CodContinente"))) {
        const double v = g.valore.isNull() ? -1 : vb::Val(g.valore.toString());
        // Whole values 0 to 8 take their own counter; anything else, including fractions and
        // out-of-range codes, goes to 9.
        const int k = (v >= 0 && v <= 8 && v == std::floor(v)) ? int(v) : 9;
        Conteggi[k] += g.casi;
    }
    // Every counter from 0 to 9 enters the total, so it equals the row count.
    const qint32 tot = somma({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const QString alto = QStringLiteral(
        "|Italiana|                             Straniera                           | N.R. | Totale |");
    const QString h = QStringLiteral(
        "|        | Europa |  Europei  |        |  Nord |Centro-Sud|      |         |      |        |");
    titolo(QStringLiteral(" CITTADINANZA"));
    riga(regola(92));
    riga(alto);
    riga(separatore(alto));
    riga(QStringLiteral(
        "|        |   Est  |Altri Paesi| Africa |America|  America | Asia | Oceania |      |        |"));
    riga(h);
    riga(separatore(h));
    // Column order: counter 0, then 2, then counters 1 and 3 together in one cell, then 4 to 8,
    // N.R. and the total.
    riga(QStringLiteral("|  ") + cella(Conteggi[0], 5) + QStringLiteral(" |  ") + cella(Conteggi[2], 4) +
         QStringLiteral("  |    ") + cella(Conteggi[1] + Conteggi[3], 4) + QStringLiteral("   |  ") +
         cella(Conteggi[4], 4) + QStringLiteral("  |  ") + cella(Conteggi[5], 4) + QStringLiteral(" |   ") +
         cella(Conteggi[6], 4) + QStringLiteral("   | ") + cella(Conteggi[7], 4) + QStringLiteral(" |  ") +
         cella(Conteggi[8], 4) + QStringLiteral("   | ") + cella(Conteggi[9], 4) + QStringLiteral(" |  ") +
         cella(tot, 5) + QStringLiteral(" |"));
    riga(regola(92));
}

void QuestionarioWEK::TabellaStatoCivile()
{
    azzera();
    inizio(50, QStringLiteral("Elaborazione Tabella Stato Civile"));
    tabellaCodici(QStringLiteral("StatCiv"));
    // The four printed codes plus N.R.; codes 5 to 8 and 0 are counted by tabellaCodici but
    // printed nowhere.
    const qint32 tot = somma({1, 2, 3, 4, 9});
    const QString h = QStringLiteral("|        |           |divorziate|        |      |        |");
    titolo(QStringLiteral(" STATO CIVILE"));
    riga(regola(58));
    riga(QStringLiteral("| nubili | coniugate | separate | vedove | N.R. | Totale |"));
    riga(h);
    riga(separatore(h));
    riga(QStringLiteral("|  ") + cella(Conteggi[1], 4) + QStringLiteral("  |    ") + cella(Conteggi[2], 4) +
         QStringLiteral("   |   ") + cella(Conteggi[3], 4) + QStringLiteral("   |  ") + cella(Conteggi[4], 4) +
         QStringLiteral("  | ") + cella(Conteggi[9], 4) + QStringLiteral(" |  ") + cella(tot, 5) +
         QStringLiteral(" |"));
    riga(regola(58));
}

void QuestionarioWEK::TabellaTitoloStudio()
{
    azzera();
    inizio(60, QStringLiteral("Elaborazione Tabella Titolo di Studio"));
    tabellaCodici(QStringLiteral("TitStudio"));
    // As in the other coded tables, the total covers only the codes with a column plus N.R.
    const qint32 tot = somma({1, 2, 3, 4, 9});
    const QString h = QStringLiteral("| elementare | inferiore  |  superiore |        |      |        |");
    titolo(QStringLiteral(" TITOLO DI STUDIO"));
    riga(regola(65));
    riga(QStringLiteral("| nessuno o  | lic. media | lic. media | laurea | N.R. | Totale |"));
    riga(h);
    riga(separatore(h));
    riga(QStringLiteral("|    ") + cella(Conteggi[1], 4) + QStringLiteral("    |    ") + cella(Conteggi[2], 4) +
         QStringLiteral("    |     ") + cella(Conteggi[3], 4) + QStringLiteral("   |  ") +
         cella(Conteggi[4], 4) + QStringLiteral("  | ") + cella(Conteggi[9], 4) + QStringLiteral(" |  ") +
         cella(tot, 5) + QStringLiteral(" |"));
    riga(regola(65));
}

void QuestionarioWEK::TabellaProfessione()
{
    azzera();
    inizio(70, QStringLiteral("Elaborazione Tabella Professione"));
    tabellaCodici(QStringLiteral("CondProf"));
    // Six professional codes have columns here, so counters 1 to 6 and 9 form the total.
    const qint32 tot = somma({1, 2, 3, 4, 5, 6, 9});
    const QString h = QStringLiteral(
        "|          |           |occupazione|           |           |professionale|      |        |");
    titolo(QStringLiteral(" PROFESSIONE "));
    riga(regola(90));
    riga(QStringLiteral(
        "|          |           | in cerca  |           |           |   altra     |      |        |"));
    riga(QStringLiteral(
        "| occupata |disoccupata| di prima  | casalinga |studentessa| condizione  | N.R. | Totale |"));
    riga(h);
    riga(separatore(h));
    riga(QStringLiteral("|   ") + cella(Conteggi[1], 4) + QStringLiteral("   |    ") + cella(Conteggi[2], 4) +
         QStringLiteral("   |    ") + cella(Conteggi[3], 4) + QStringLiteral("   |    ") +
         cella(Conteggi[4], 4) + QStringLiteral("   |    ") + cella(Conteggi[5], 4) +
         QStringLiteral("   |     ") + cella(Conteggi[6], 4) + QStringLiteral("    | ") +
         cella(Conteggi[9], 4) + QStringLiteral(" |  ") + cella(tot, 5) + QStringLiteral(" |"));
    riga(regola(90));
}

void QuestionarioWEK::TabellaCertificazione()
{
    azzera();
    inizio(100, QStringLiteral("Elaborazione Tabella Certificazione"));
    tabellaCodici(QStringLiteral("Certificazione"));
    // Five certification codes plus N.R. make up the total.
    const qint32 tot = somma({1, 2, 3, 4, 5, 9});
    const QString h = QStringLiteral(
        "|             |  fiducia  |   ginecologico   | struttura | vita della donna|      |        |");
    titolo(QStringLiteral(" CERTIFICAZIONI RILASCIATE DA"));
    riga(regola(92));
    riga(QStringLiteral(
        "| consultorio | medico di |servizio ostetrico|   altra   |mancante pericolo| N.R. | Totale |"));
    riga(h);
    riga(separatore(h));
    riga(QStringLiteral("|     ") + cella(Conteggi[1], 4) + QStringLiteral("    |   ") + cella(Conteggi[2], 4) +
         QStringLiteral("    |       ") + cella(Conteggi[3], 4) + QStringLiteral("       |    ") +
         cella(Conteggi[4], 4) + QStringLiteral("   |       ") + cella(Conteggi[5], 4) +
         QStringLiteral("      | ") + cella(Conteggi[9], 4) + QStringLiteral(" |  ") + cella(tot, 5) +
         QStringLiteral(" |"));
    riga(regola(92));
}

void QuestionarioWEK::TabellaAttesaIntervento()
{
    azzera();
    inizio(120, QStringLiteral("Elaborazione Tabella Attesa dell'Intervento"));
    // ggAttesaInt comes from W, which turns any negative difference into -1.
    for (const Gruppo &gr : gruppi(QStringLiteral("SELECT ggAttesaInt, Count(NumScheda) AS NumCasi "
                                                  "FROM qrySchedeQ40 GROUP BY ggAttesaInt"))) {
        // k starts at the ">28" column, so a non-null value above 28 days keeps it. A value below
        // 1, meaning W's -1 or zero days, goes to N.R.
        int k = 5;
        if (!gr.valore.isNull()) {
            // For example, 10 days passes d <= 7 but meets d <= 14 and goes to column 2, "8-14".
            const double d = gr.valore.toDouble();
            if (d < 1)
                k = 9;
            else if (d <= 7)
                k = 1;
            else if (d <= 14)
                k = 2;
            else if (d <= 21)
                k = 3;
            else if (d <= 28)
                k = 4;
        }
        Conteggi[k] += gr.casi;
    }
    // The five day bands and N.R. make up the total.
    const qint32 tot = somma({1, 2, 3, 4, 5, 9});
    const QString h = QStringLiteral("|N° giorni|   <8 | 8-14 | 15-21 | 22-28 |  >28 | N.R. | Totale |");
    titolo(QStringLiteral(" ATTESA DELL 'INTERVENTO"));
    riga(QStringLiteral(
        " N° donne  che hanno aspettato dalla data della certificazione a quella dell'intervento."));
    riga(regola(64));
    riga(h);
    riga(separatore(h));
    riga(QStringLiteral("| N° donne| ") + cella(Conteggi[1], 4) + QStringLiteral(" | ") + cella(Conteggi[2], 4) +
         QStringLiteral(" | ") + cella(Conteggi[3], 4) + QStringLiteral("  | ") + cella(Conteggi[4], 4) +
         QStringLiteral("  | ") + cella(Conteggi[5], 4) + QStringLiteral(" | ") + cella(Conteggi[9], 4) +
         QStringLiteral(" |  ") + cella(tot, 5) + QStringLiteral(" |"));
    riga(regola(64));
}

void QuestionarioWEK::TabellaLuogoIntervento()
{
    azzera();
    inizio(130, QStringLiteral("Elaborazione Tabella Luogo di Intervento"));
    // Luogo code 2 has no column of its own; when printed, it is merged with the N.R. count.
    tabellaCodici(QStringLiteral("Luogo"));
    const qint32 tot = somma({1, 2, 3, 4, 5, 9});
    const QString h = QStringLiteral("|  pubblico*  |  di cura | di cura | struttura |      |        |");
    titolo(QStringLiteral(" LUOGO DELL 'INTERVENTO"));
    riga(regola(64));
    riga(QStringLiteral("| ambulatorio | istituto |  casa   |   altra   | N.R. | Totale |"));
    riga(h);
    riga(separatore(h));
    // Printed columns are counters 1, 3, 4 and 5, then counters 2 and 9 together under N.R.; the
    // total still counts code 2 once.
    riga(QStringLiteral("|     ") + cella(Conteggi[1], 4) + QStringLiteral("    |   ") + cella(Conteggi[3], 4) +
         QStringLiteral("   |   ") + cella(Conteggi[4], 4) + QStringLiteral("  |    ") + cella(Conteggi[5], 4) +
         QStringLiteral("   | ") + cella(Conteggi[2] + Conteggi[9], 4) + QStringLiteral(" |  ") + cella(tot, 5) +
         QStringLiteral(" |"));
    riga(regola(64));
    riga(QStringLiteral(" * strutture al di fuori dell'ospedale o della casa di cura"));
}

void QuestionarioWEK::TabellaTipoIntervento()
{
    azzera();
    inizio(140, QStringLiteral("Elaborazione Tabella Tipo Intervento"));
    tabellaCodici(QStringLiteral("TipoInt"));
    const qint32 tot = somma({1, 2, 3, 4, 5, 9});
    const QString h =
        QStringLiteral("| raschiamento | karman | isterosuzione | Farmacologico |  altro  | N.R. | Totale |");
    titolo(QStringLiteral(" TIPO DI INTERVENTO"));
    riga(regola(83));
    riga(h);
    riga(separatore(h));
    // The widths follow each header cell, for example 9 under "Farmacologico", so the digits line
    // up.
    riga(QStringLiteral("|     ") + cella(Conteggi[1], 5) + QStringLiteral("    |  ") + cella(Conteggi[2], 5) +
         QStringLiteral(" |      ") + cella(Conteggi[3], 5) + QStringLiteral("    |  ") + cella(Conteggi[4], 9) +
         QStringLiteral("    | ") + cella(Conteggi[5], 5) + QStringLiteral("   |") + cella(Conteggi[9], 5) +
         QStringLiteral(" |  ") + cella(tot, 5) + QStringLiteral(" |"));
    riga(regola(83));
}

void QuestionarioWEK::TabellaTerapiaAntalgica()
{
    azzera();
    inizio(150, QStringLiteral("Elaborazione Tabella Terapia Antalgica"));
    tabellaCodici(QStringLiteral("TerAnta"));
    // Five technique codes plus N.R. make up the total.
    const qint32 tot = somma({1, 2, 3, 4, 5, 9});
    const QString h = QStringLiteral("|  generale |   locale  |           |       |         |      |        |");
    titolo(QStringLiteral(" TERAPIA ANTALGICA"));
    riga(regola(71));
    riga(QStringLiteral("| anestesia | anestesia | analgesia | altra | nessuna | N.R. | Totale |"));
    riga(h);
    riga(separatore(h));
    riga(QStringLiteral("|   ") + cella(Conteggi[1], 5) + QStringLiteral("   |   ") + cella(Conteggi[2], 4) +
         QStringLiteral("    |    ") + cella(Conteggi[3], 4) + QStringLiteral("   |  ") + cella(Conteggi[4], 4) +
         QStringLiteral(" |  ") + cella(Conteggi[5], 4) + QStringLiteral("   | ") + cella(Conteggi[9], 4) +
         QStringLiteral(" |  ") + cella(tot, 5) + QStringLiteral(" |"));
    riga(regola(71));
}

void QuestionarioWEK::TabellaDurataDegenza()
{
    azzera();
    inizio(160, QStringLiteral("Elaborazione Tabella Durata della Degenza"));
    // Grouped by the days as recorded, each group then read as a number (an
    // empty text reads 0).
    for (const Gruppo &g : gruppi(QStringLiteral("SELECT DurataDeg, Count(NumScheda) AS NumCasi "
                                                 "FROM qrySchedeQ40 GROUP BY DurataDeg"))) {
        // k starts at N.R. A non-null value reads through Val: below 1 goes to counter 0, 1 to 5
        // go to their own day (2.5 goes to 2), and 6 to 98 go to the ">=6" column. Values between
        // 5 and 6, and values above 98, stay in N.R.
        int k = 9;
        if (!g.valore.isNull()) {
            const double v = vb::Val(g.valore.toString());
            if (v < 1)
                k = 0;
            else if (v <= 5)
                k = int(v);
            else if (v >= 6 && v <= 98)
                k = 6;
        }
        Conteggi[k] += g.casi;
    }
    // Counter 0 is the "<1" column and is part of the total here.
    const qint32 tot = somma({0, 1, 2, 3, 4, 5, 6, 9});
    const QString h =
        QStringLiteral("|   <1  |    1  |    2  |    3  |    4  |    5  |  >=6  | N.R. | Totale |");
    titolo(QStringLiteral(" DURATA DELLA DEGENZA"));
    riga(QStringLiteral(" (se inferiore a 24 ore include il pernottamento,  si considera 1 giorno)"));
    riga(regola(73));
    riga(h);
    riga(separatore(h));
    // The first cell is 5 wide and the next six are 4 wide after " |  ", as the header's spacing
    // requires.
    QString r = QStringLiteral("| ") + cella(Conteggi[0], 5);
    for (int i = 1; i <= 6; ++i)
        r += QStringLiteral(" |  ") + cella(Conteggi[i], 4);
    r += QStringLiteral(" |") + cella(Conteggi[9], 5) + QStringLiteral(" |  ") + cella(tot, 5) + QStringLiteral(" |");
    riga(r);
    riga(regola(73));
}

void QuestionarioWEK::TabellaComplicanze()
{
    azzera();
    inizio(170, QStringLiteral("Elaborazione Tabella Complicanze Immediate"));
    tabellaCodici(QStringLiteral("Complicazioni"));
    // Five complication codes plus N.R. make up the total.
    const qint32 tot = somma({1, 2, 3, 4, 5, 9});
    // The top and bottom rule, with its one inner bar placed to match this table's first column.
    const QString propria = QStringLiteral("|---------|---------------------------------------------------------|");
    const QString h = QStringLiteral("| nessuna | emorragia | infezione | decesso | altra | N.R. | Totale |");
    titolo(QStringLiteral(" COMPLICANZE IMMEDIATE"));
    riga(propria);
    riga(h);
    riga(separatore(h));
    riga(QStringLiteral("|  ") + cella(Conteggi[1], 5) + QStringLiteral("  |    ") + cella(Conteggi[2], 4) +
         QStringLiteral("   |    ") + cella(Conteggi[3], 4) + QStringLiteral("   |   ") + cella(Conteggi[4], 4) +
         QStringLiteral("  |  ") + cella(Conteggi[5], 4) + QStringLiteral(" | ") + cella(Conteggi[9], 4) +
         QStringLiteral(" |  ") + cella(tot, 5) + QStringLiteral(" |"));
    riga(propria);
}

// ---------------------------------------------------------------------------
// Special tables

namespace {
// The FROM clause shared by the same-region and other-region counts. Both joins are inner, so a
// row whose institute or residence province has no match is counted by neither of those queries.
const char *const kResidenzaDa =
    "FROM (qrySchedeQ40 INNER JOIN qryIstituti ON qrySchedeQ40.CodIstCura = qryIstituti.\"Codice istituto\") "
    "INNER JOIN qryProvince ON qrySchedeQ40.CPRES = qryProvince.CodProvincia ";
} // namespace

// Fills counters 1 and 3 to 6 with five separate counts, each assigned rather than added. The
// categories are: the institute in the residence province, another province of the same region,
// another region, abroad (CPRES from 200), and missing (888, null or 0).
void QuestionarioWEK::TabellaResidenza()
{
    azzera();
    inizio(30, QStringLiteral("Elaborazione Tabella Residenza"));
    // CPRES is a number (the province or foreign-state number read from the
    // place code), so its bounds compare by value; the institute codes join by
    // their value as well.
    const QString conta = QStringLiteral("SELECT Count(qrySchedeQ40.NumScheda) AS NumCasi ");
    // Each entry pairs a counter with the query that sets it, so all five are filled by the one
    // loop below.
    const struct
    {
        int contatore;
        QString sql;
    } query[] = {
        {1, conta + QStringLiteral("FROM qrySchedeQ40 INNER JOIN qryIstituti "
                                   "ON qrySchedeQ40.CodIstCura = qryIstituti.\"Codice istituto\" "
                                   "WHERE qryIstituti.\"Codice provincia\" = qrySchedeQ40.CPRES "
                                   "AND qrySchedeQ40.CPRES <> 888 AND qrySchedeQ40.CPRES IS NOT NULL")},
        {3, conta + QLatin1String(kResidenzaDa) +
                QStringLiteral("WHERE qryIstituti.\"Codice regione\" = qryProvince.CodRegione "
                               "AND qryIstituti.\"Codice provincia\" <> qrySchedeQ40.CPRES "
                               "AND qrySchedeQ40.CPRES <> 888 AND qrySchedeQ40.CPRES IS NOT NULL")},
        {4, conta + QLatin1String(kResidenzaDa) +
                QStringLiteral("WHERE qryIstituti.\"Codice regione\" <> qryProvince.CodRegione "
                               "AND qrySchedeQ40.CPRES <> 888 AND qrySchedeQ40.CPRES IS NOT NULL "
                               "AND qrySchedeQ40.CPRES < 200")},
        {5, conta + QStringLiteral("FROM qrySchedeQ40 WHERE qrySchedeQ40.CPRES > 199 AND "
                                   "qrySchedeQ40.CPRES <> 888 AND qrySchedeQ40.CPRES IS NOT NULL")},
        {6, conta + QStringLiteral("FROM qrySchedeQ40 WHERE qrySchedeQ40.CPRES = 888 OR "
                                   "qrySchedeQ40.CPRES IS NULL OR qrySchedeQ40.CPRES = 0")},
    };
    for (const auto &q : query)
        Conteggi[q.contatore] = qint32(m_conn->scalar(q.sql).toLongLong());
    // The total adds the five counts, so a row matching none of the conditions, or dropped by a
    // join, is in no column.
    const qint32 tot = somma({1, 3, 4, 5, 6});

    titolo(QStringLiteral(" RESIDENZA"));
    riga(QStringLiteral(" n. donne che hanno ottenuto JOL in:"));
    riga(regola(72));
    riga(QStringLiteral("|provincia di residenza |  altra    |  altra  |        |      |        |"));
    riga(QStringLiteral("|-----------------------| Provincia | Regione | Estero | N.R. | Totale |"));
    riga(QStringLiteral("|ASL resid. |ASL diversa|Stessa Reg.|         |        |      |        |"));
    riga(QStringLiteral("|-----------+-----------+-----------+---------+--------+---------------|"));
    // The two local-health-authority columns are printed as 0. The same-province count (counter 1)
    // is printed on the extra line under them.
    riga(QStringLiteral("|    ") + cella(0, 4) + QStringLiteral("   |    ") + cella(0, 4) + QStringLiteral("   |    ") +
         cella(Conteggi[3], 4) + QStringLiteral("   |  ") + cella(Conteggi[4], 4) + QStringLiteral("   |  ") +
         cella(Conteggi[5], 4) + QStringLiteral("  | ") + cella(Conteggi[6], 4) + QStringLiteral(" |  ") +
         cella(tot, 5) + QStringLiteral(" |"));
    riga(regola(72));
    riga(QStringLiteral("|          ") + cella(Conteggi[1], 5) + QStringLiteral("        |"));
    riga(QStringLiteral("|-----------------------|"));
}

void QuestionarioWEK::TabellaGravidanzePrecedenti()
{
    // Builds a four-row table, one row per earlier-pregnancy column, from a single grouping over
    // all four columns. Counts are kept in conti and copied into Conteggi one row at a time.
    inizio(80, QStringLiteral("Elaborazione Tabella Gravidanze Precedenti"));
    const char *const etichette[] = {"|   NATI VIVI    | ", "|  NATI MORTI    | ", "|ABORTI SPONTANEI| ",
                                     "|       JOL      | "};
    // One grouping by the four values as recorded; each value then gets the
    // class of its row: the number with two digits for 0 to 3 (an empty text
    // stays empty), "04" for 4 to 97, "05" for the missing-data code "99", none
    // otherwise. Empty, "05" and no class are N.R., and so is a value that is
    // no count (letters, a sign, a fraction).
    qint32 conti[4][6] = {};
    QSqlQuery q = m_conn->exec(QStringLiteral(
        "SELECT NatiVivi, NatiMorti, AbortSpont, NumJol, Count(NumScheda) AS NumCasi FROM qrySchedeQ40 "
        "GROUP BY NatiVivi, NatiMorti, AbortSpont, NumJol"));
    // Each group adds its count to exactly one class in each of the four rows, so every row totals
    // the snapshot's row count.
    while (q.next()) {
        const qint32 casi = qint32(q.value(4).toLongLong());
        for (int r = 0; r < 4; ++r) {
            int k = 5;
            if (!q.value(r).isNull()) {
                const QString v = q.value(r).toString();
                const double n = vb::Val(v);
                // A value with a sign, a point or letters fails this test. So "-1" and "2.5" go to
                // N.R. even though Val reads them below 4.
                const bool cifre = std::all_of(v.begin(), v.end(), [](QChar ch) {
                    return ch.isDigit() || ch == QLatin1Char(' ');
                });
                // For example, "3" gives class 3, "12" gives class 4 (">3"), and "99" gives N.R.
                if (n < 4)
                    k = (!v.isEmpty() && cifre) ? int(n) : 5;
                else if (n < 98)
                    k = 4;
            }
            conti[r][k] += casi;
        }
    }

    const QString rule = regola(70);
    const QString sep = QStringLiteral("|----------------+-------+------+------+------+------+------+--------|");
    titolo(QStringLiteral(" GRAVIDANZE PRECEDENTI"));
    riga(rule);
    riga(QStringLiteral("| n° donne con:  |   0   |   1  |   2  |   3  |  >3  | N.R. | Totale |"));
    riga(sep);
    for (int r = 0; r < 4; ++r) {
        azzera();
        // Clearing first and then copying row r into counters 0 to 5 lets somma and cella work on
        // this row as on any other table.
        std::copy(std::begin(conti[r]), std::end(conti[r]), Conteggi.begin());
        const qint32 tot = somma({0, 1, 2, 3, 4, 5});
        QString row = QString::fromLatin1(etichette[r]) + cella(Conteggi[0], 5);
        for (int i = 1; i <= 5; ++i)
            row += QStringLiteral(" | ") + cella(Conteggi[i], 4);
        row += QStringLiteral(" |  ") + cella(tot, 5) + QStringLiteral(" |");
        riga(row);
        // Inner rows are followed by the "+" separator; the last row closes the table with the
        // plain rule.
        riga(r < 3 ? sep : rule);
    }
}

void QuestionarioWEK::TabellaEtaGestazionale()
{
    // A cross table of week classes by age classes. Index 9 is N.R. and index 10 holds the row and
    // column totals; index 8 and the rest stay unused. It uses its own array and leaves Conteggi
    // untouched.
    qint32 T[16][16] = {};
    inizio(90, QStringLiteral("Elaborazione Tabella Età Gestazionale"));
    const QString sql = QStringLiteral("SELECT Int(EtaE) AS EtaDonna, SettAmenor, Count(NumScheda) AS NumCasi "
                                       "FROM qrySchedeQ40 GROUP BY Int(EtaE), SettAmenor "
                                       "ORDER BY Int(EtaE), SettAmenor");
    QSqlQuery q = m_conn->exec(sql);
    // Each group adds its count to its cell, to the totals of its week class and its age class,
    // and to the grand total, so every total row and column agrees.
    while (q.next()) {
        const qint32 n = qint32(q.value(2).toLongLong());
        // Ages and weeks without a class of their own (age 0 or above 90, no age;
        // weeks 91 to 98, above 99, empty or not a number) are not recorded, so
        // that every group lands in one cell and the totals add up.
        int a = 9;
        if (!q.value(0).isNull()) {
            const double e = q.value(0).toDouble();
            if (e >= 1 && e <= 14)
                a = 1;
            else if (e >= 15 && e <= 19)
                a = 2;
            else if (e >= 20 && e <= 24)
                a = 3;
            else if (e >= 25 && e <= 29)
                a = 4;
            else if (e >= 30 && e <= 34)
                a = 5;
            else if (e >= 35 && e <= 39)
                a = 6;
            else if (e >= 40 && e <= 90)
                a = 7;
        }
        int w = 9;
        bool numero = false;
        const double s = q.value(1).toString().trimmed().toDouble(&numero);
        if (numero) {
            // For example, 11 weeks fails s <= 10 and meets s <= 12, giving class 3 ("11-12"). Any
            // number below 9, negatives included, gives class 1.
            if (s < 9)
                w = 1;
            else if (s <= 10)
                w = 2;
            else if (s <= 12)
                w = 3;
            else if (s <= 15)
                w = 4;
            else if (s <= 20)
                w = 5;
            else if (s <= 90)
                w = 6;
        }
        T[a][w] += n;
        T[10][w] += n;
        T[a][10] += n;
        T[10][10] += n;
    }
    titolo(QStringLiteral(" ETA' GESTIONALE E PER ETA' DELLA DONNA"));
    const QString rule = regola(89);
    const QString sep = QStringLiteral(
        "|---------------+-------+-------+-------+-------+-------+-------+-------+------+--------|");
    riga(rule);
    riga(QStringLiteral(
        "|               |                   Età della donna                                     |"));
    riga(QStringLiteral(
        "|---------------+-----------------------------------------------------------------------|"));
    riga(QStringLiteral(
        "|Sett. di gest. |  <15  | 15-19 | 20-24 | 25-29 | 30-34 | 35-39 |  >=40 | N.R. | Totale |"));
    riga(sep);
    const struct
    {
        int w;
        const char *etichetta;
    } righe[] = {{1, "|      <8       | "}, {2, "|      9-10     | "}, {3, "|     11-12     | "},
                 {4, "|     13-15     | "}, {5, "|     16-20     | "}, {6, "|      >21      | "},
                 {9, "|      N.R.     | "}, {10, "|     Totale    | "}};
    // Rows are printed for week classes 1 to 6, then N.R. and the totals. Each row has cells for
    // age classes 1 to 7, then N.R. and the row total.
    for (const auto &r : righe) {
        QString row = QString::fromLatin1(r.etichetta);
        for (int a = 1; a <= 7; ++a)
            row += cella(T[a][r.w], 4) + QStringLiteral("  | ");
        row += cella(T[9][r.w], 4) + QStringLiteral(" |  ") + cella(T[10][r.w], 5) + QStringLiteral(" | ");
        riga(row);
        riga(r.w == 10 ? rule : sep);
    }
    // Malformations are counted by comparing the text "1" exactly.
    const qint64 m = m_conn->scalar(QStringLiteral("SELECT count(*) FROM qrySchedeQ40 WHERE MalfFet = '1'")).toLongLong();
    riga(QString());
    riga(QString());
    riga(QStringLiteral(" NUMERO PRESENZE MALFORMAZIONI FETALI: ") + QString::number(m));
}

// Prints two tables side by side: urgency on the left, with counters 1, 2 and 9 plus their total
// in counter 10, and consent for minors on the right, with counters 11 to 14 and 19.
void QuestionarioWEK::TabellaUrgenzaAssenso()
{
    azzera();
    inizio(110, QStringLiteral("Elaborazione Tabella Urgenza"));
    // Counters 10 to 20 belong to the consent table: a two-digit urgency code,
    // which has no column, must not add to them.
    tabellaCodici(QStringLiteral("Urgenza"), 9);
    // Unmarried minors: the whole age below 18, negative ages included.
    for (const Gruppo &g : gruppi(QStringLiteral("SELECT Assenso, Count(NumScheda) AS NumCasi FROM qrySchedeQ40 "
                                                 "WHERE Int(EtaE) < 18 AND StatCiv <> '2' "
                                                 "GROUP BY Assenso ORDER BY Assenso"))) {
        // A null consent code is skipped, while an empty one is counted as N.R. in counter 19.
        if (g.valore.isNull())
            continue; // no code: in no column
        if (g.valore.toString().isEmpty()) {
            Conteggi[19] += g.casi;
            continue;
        }
        const int c = indice(g.valore);
        // Code c goes to counter 10 + c, so 1 goes to 11 and 9 goes to 19, joining the empty
        // values. Codes 5 to 8 go to counters 15 to 18, which are neither printed nor summed.
        if (c > 0 && c <= 9)
            Conteggi[10 + c] += g.casi;
    }
    // Counter 10 is free to hold the urgency total, because c > 0 keeps consent codes away from
    // it.
    Conteggi[10] = somma({1, 2, 9});
    const qint32 assenso = somma({11, 12, 13, 14, 19});

    titolo(QStringLiteral(" URGENZA                               ASSENSO PER LE MINORENNI"));
    const QString rule = QStringLiteral(
        "|---------------------------------| |------------------------------------------------------|");
    riga(rule);
    riga(QStringLiteral(
        "| urgenti |  non  | N.R. | Totale | |genitori| giudice|  mancante |mancante| N.R. | Totale |"));
    riga(QStringLiteral(
        "|         |urgenti|      |        | |        |tutelare|per urgenza| JOL>90 |      |        |"));
    riga(QStringLiteral(
        "|---------+-------+------+--------| |--------+--------+-----------+--------+------+--------|"));
    riga(QStringLiteral("|  ") + cella(Conteggi[1], 5) + QStringLiteral("  | ") + cella(Conteggi[2], 5) +
         QStringLiteral(" |") + cella(Conteggi[9], 5) + QStringLiteral(" | ") + cella(Conteggi[10], 5) +
         QStringLiteral("  | |  ") + cella(Conteggi[11], 4) + QStringLiteral("  |  ") + cella(Conteggi[12], 4) +
         QStringLiteral("  |    ") + cella(Conteggi[13], 4) + QStringLiteral("   |  ") + cella(Conteggi[14], 4) +
         QStringLiteral("  | ") + cella(Conteggi[19], 4) + QStringLiteral(" |  ") + cella(assenso, 5) +
         QStringLiteral(" |"));
    riga(rule);
}

void QuestionarioWEK::TabellaAndamentoMensile()
{
    azzera();
    inizio(170, QStringLiteral("Elaborazione Tabella Andamento Mensile"));
    // Count(NomeFile) counts only rows with a non-null file name.
    for (const Gruppo &g : gruppi(QStringLiteral("SELECT MInt, Count(NomeFile) AS NumCasi FROM qrySchedeQ40 "
                                                 "GROUP BY MInt ORDER BY MInt"))) {
        const QString m = g.valore.toString();
        // The exact texts "99" and "0" are the "not recorded" count printed at the end. Another
        // spelling such as "00" reads as 0 in indice and has no column.
        if (!g.valore.isNull() && (m == QLatin1String("99") || m == QLatin1String("0"))) {
            Conteggi[20] += g.casi;
        } else if (!vuotoONullo(g.valore)) {
            // A month outside 1 to 12 has no column and is counted nowhere.
            const int i = indice(g.valore);
            if (i >= 1 && i <= 12)
                Conteggi[i] += g.casi;
        }
    }
    // Quarter totals are kept in counters 15 to 18, after the months and before the not-recorded
    // counter 20.
    Conteggi[15] = somma({1, 2, 3});
    Conteggi[16] = somma({4, 5, 6});
    Conteggi[17] = somma({7, 8, 9});
    Conteggi[18] = somma({10, 11, 12});

    const QString rule = QStringLiteral("|-----------------------------------|    |-----------------------------------|");
    const QString sep = QStringLiteral("|-----------+-----------+-----------|    |-----------+-----------+-----------|");
    // Six month cells from counter k onward: mesi(1) prints January to June and mesi(7) prints
    // July to December.
    auto mesi = [this](int k) {
        return QStringLiteral("|   ") + cella(Conteggi[k], 6) + QStringLiteral("  |  ") + cella(Conteggi[k + 1], 6) +
               QStringLiteral("   |  ") + cella(Conteggi[k + 2], 6) + QStringLiteral("   |    |   ") +
               cella(Conteggi[k + 3], 6) + QStringLiteral("  |   ") + cella(Conteggi[k + 4], 6) +
               QStringLiteral("  |  ") + cella(Conteggi[k + 5], 6) + QStringLiteral("   |");
    };
    // Two quarter totals side by side: trimestri(15) prints counters 15 and 16, and trimestri(17)
    // prints counters 17 and 18.
    auto trimestri = [this](int k) {
        return QStringLiteral("|            ") + cella(Conteggi[k], 8) + QStringLiteral("               |    |            ") +
               cella(Conteggi[k + 1], 8) + QStringLiteral("               |");
    };
    titolo(QStringLiteral(" ANDAMENTO MENSILE  1° TRIMESTRE          ANDAMENTO MENSILE  2° TRIMESTRE    "));
    riga(rule);
    riga(QStringLiteral("|  GENNAIO  |  FEBBRAIO |   MARZO   |    |   APRILE  |   MAGGIO  |  GIUGNO   |"));
    riga(sep);
    riga(mesi(1));
    riga(rule);
    riga(trimestri(15));
    riga(rule);
    titolo(QStringLiteral(" ANDAMENTO MENSILE  3° TRIMESTRE          ANDAMENTO MENSILE  4° TRIMESTRE"));
    riga(rule);
    riga(QStringLiteral("|   LUGLIO  |   AGOSTO  | SETTEMBRE |    |  OTTOBRE  |  NOVEMBRE | DICEMBRE  |"));
    riga(sep);
    riga(mesi(7));
    riga(rule);
    riga(trimestri(17));
    riga(rule);
    riga(QString());
    // The month-not-recorded count is printed as a plain number, not padded like the table cells.
    riga(QStringLiteral("Numero casi con mese intervento non rilevato ( 99 ) = ") + QString::number(Conteggi[20]));
}
