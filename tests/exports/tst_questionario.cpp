/*
 * Checks the text tables that QuestionarioWEK writes by loading made-up records into an archive,
 * selecting them with an optional filter, running one table procedure into an in-memory buffer,
 * and comparing the lines with the expected ones. Fixture ties these steps together: its
 * constructor opens the archive, inserts the columns and runs the selection; refresh reruns the
 * selection after further inserts; run captures both the written lines and the progress reports.
 * Two helpers check that the bars of a data row sit under the bars of its header, and read the
 * numbers out of a row. One case generates the whole questionnaire file through GeneraQuestionario
 * and compares it byte for byte with a stored copy.
 */
#include "Database.h"
#include "Files.h"
#include "JOL2000_Main.h"
#include "QuestionarioWEK.h"
#include "TestProgram.h"
#include "Text.h"
#include "WekFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace {

// Twenty records whose columns each run through the classes of one table.
wek::Columns regular()
{
    // Builds k copies of v, so each column below is a run of classes whose lengths add up to
    // twenty records.
    auto n = [](const QString &v, int k) { return QStringList(k, v); };
    wek::Columns c;
    // Birth years are read against an intervention in 2010; 9999 gives a negative age and the
    // empty value gives no age at all.
    c["ANasc"] = QStringList{"9999", "1996", "1995", "1994", "1993", "1992", "1991", "1988", "1983", "1978",
                             "1973", "1968", "1963", "1910", "2010", "",     "1980", "1980", "1980", "1985"};
    // Only the second record is in MI, and intestazione expects the region of the minors to come
    // from it.
    c["SiglaPrv"] = QStringList{"TO", "MI"} + n("TO", 18);
    // Eight codes of "100" and twelve others, so the cittadinanza row expects 8 under Italiana and
    // the other twelve spread over the foreign columns and N.R.
    c["CodCittadinanza"] = n("100", 8) + QStringList{"201", "201", "203", "202", "401", "401",
                                                    "509", "503", "301", "701", "888", "999"};
    // The expected stato civile row is 5, 4, 3, 2 and N.R. 5, with a total of 19. Of the six
    // leftover records ("9" twice, empty twice, NULL, "0"), five reach N.R. and one reaches no
    // column.
    c["StatCiv"] = n("1", 5) + n("2", 4) + n("3", 3) + n("4", 2) + n("9", 2) + n("", 2) + n("NULL", 1) + n("0", 1);
    // The four classes hold 2, 3, 4 and 5 records, and the one "9" plus the five empty values make
    // the N.R. 6 of the expected row.
    c["TitStudio"] = n("1", 2) + n("2", 3) + n("3", 4) + n("4", 5) + n("9", 1) + n("", 5);
    // Classes 1 to 6 take 3, 2, 2, 3, 2 and 2 records. Of the six leftovers ("9" three times,
    // empty twice, one "7"), the expected row puts five in N.R. and totals 19.
    c["CondProf"] = n("1", 3) + n("2", 2) + n("3", 2) + n("4", 3) + n("5", 2) + n("6", 2) + n("9", 3) + n("", 2) +
                    n("7", 1);
    // The five classes hold 4, 4, 4, 3 and 2 records, and the single "9" with the two NULL values
    // makes the N.R. 3.
    c["Certificazione"] = n("1", 4) + n("2", 4) + n("3", 4) + n("4", 3) + n("5", 2) + n("9", 1) + n("NULL", 2);
    // Intervention on 15/3/2010; certificates 0, 7, 8, 29, 17, 25 days before, after it,
    // undated, 5 days before, then 14 days before.
    c["GCer"] = QStringList{"15", "8", "7", "16", "28", "20", "99", "", "10"} + n("1", 11);
    // Day, month and year of the certificate are read together. The eleven trailing records dated
    // 1/3/2010, 14 days before the intervention, make up most of the 12 that the attesa row
    // expects under 8-14.
    c["MCer"] = QStringList{"3", "3", "3", "2", "2", "2", "99", "", "3"} + n("3", 11);
    c["ACer"] = QStringList{"2010", "2010", "2010", "2010", "2010", "2010", "2010", "", "2010"} + n("2010", 11);
    c["Luogo"] = n("1", 4) + n("2", 2) + n("3", 5) + n("4", 3) + n("5", 2) + n("9", 2) + n("", 2);
    // Classes 1 to 5 give the expected 5, 4, 3, 3 and 2, and one "9" with two empty values gives
    // the N.R. 3.
    c["TipoInt"] = n("1", 5) + n("2", 4) + n("3", 3) + n("4", 3) + n("5", 2) + n("9", 1) + n("", 2);
    // Classes 1 to 5 match the expected 6, 4, 3, 2 and 2. The three leftovers, two "9" and one
    // "6", yield N.R. 2 and a total of 19.
    c["TerAnta"] = n("1", 6) + n("2", 4) + n("3", 3) + n("4", 2) + n("5", 2) + n("9", 2) + n("6", 1);
    // Mixes in-range days with 98, 99, NULL, an empty value, a leading-space " 3" and 12. The
    // expected degenza row spreads the twenty records as 3, 3, 2, 3, 1, 1, 4 and N.R. 3.
    c["DurataDeg"] = QStringList{"0", "5", "6", "98", "99", "1", "2", "3", "4", "",
                                 "1", "1", "2", "3",  "0",  "7", "99", "NULL", " 3", "12"};
    // Ten records report no complication, and the "9" and the empty value are the only leftovers,
    // giving the N.R. 2 of a total of 20.
    c["Complicazioni"] = n("1", 10) + n("2", 3) + n("3", 2) + n("4", 1) + n("5", 2) + n("9", 1) + n("", 1);
    // Eighteen complete and two incomplete records, the split that the heading line reports.
    c["DatiOK"] = n("1", 18) + n("0", 2);
    return c;
}

// Holds one archive per test case: prog owns the test program's files, conn the open connection,
// and progress every report the procedures make.
class Fixture
{
public:
    // Steps run in order: open the archive, insert count records built from cols, then select them
    // with filtro, so each table works on the selection that the filter defines.
    explicit Fixture(const wek::Columns &cols, int count, const QString &filtro = QString())
    {
        const QString path = prova::apriArchivio(prog, QStringLiteral("Prova"));
        conn = std::make_unique<db::Connection>(path, db::Connection::Archive);
        // cols may be empty with count 0, as in senzaGruppi and celleLarghe, which insert no rows
        // or insert their own rows afterwards.
        wek::insertAll(*conn, cols, count);
        refresh(filtro);
    }
    // Reruns the selection. Tests call it after inserting more rows, before writing a table that
    // must count them.
    void refresh(const QString &filtro = QString()) { QuestionarioWEK::Selezione(*conn, filtro); }
    // The lines one procedure writes.
    QStringList run(void (QuestionarioWEK::*table)())
    {
        // Each call writes into a fresh buffer, so the returned lines belong to this one
        // procedure; progress, by contrast, keeps growing across calls.
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        text::Writer out(&buf);
        // The callback appends each (value, text) report in order, so tests can check what a table
        // announces.
        QuestionarioWEK q(*conn, out, [this](int v, const QString &c) { progress << qMakePair(v, c); });
        (q.*table)();
        const QByteArray bytes = buf.data();
        // Only a warning: the lines are still split and returned, so a missing final CR LF shows
        // in the log and does not fail a comparison by itself.
        if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
            qWarning("last line without CR LF");
        return text::splitLines(bytes);
    }
    TestProgram prog;
    std::unique_ptr<db::Connection> conn;
    // Accumulates over every run call of the same object, which is why single-table tests read
    // progress[0] or check its size.
    QList<QPair<int, QString>> progress;
};

// Every "|" of a data row stands under a "|" of the header above it.
bool aligned(const QString &header, const QString &row)
{
    // Rows of different widths never match. A data row ending in an extra blank must be compared
    // with its header plus one space, as settimaneEta does.
    if (header.size() != row.size())
        return false;
    // Only the bars of the row are checked, so the header may hold extra bars of its own.
    for (qsizetype i = 0; i < row.size(); ++i)
        if (row[i] == QLatin1Char('|') && header[i] != QLatin1Char('|'))
            return false;
    return true;
}

// The whole numbers between the "|" of a row.
QList<int> celle(const QString &row)
{
    // Text between bars is trimmed and read with toInt, which gives 0 for text that is not a
    // number, so callers pass only the part after a row's label.
    QList<int> out;
    // SkipEmptyParts drops the empty pieces before the first bar and after the last bar.
    for (const QString &c : row.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            out << c.trimmed().toInt();
    return out;
}

} // namespace

// Each private slot is one QTest case; each _data slot feeds its rows to the slot of the same name
// without the suffix.
class tst_questionario : public QObject
{
    Q_OBJECT
private slots:
    // Eleven records, of which the expected row totals nine, so two of them land in no column.
    void residenza()
    {
        wek::Columns c;
        // Institute 01000401 is in province 1 (Torino), region 10.
        c["CodPrvRes"] = QStringList{"001078", "001888", "002003", "015146", "000201", "888888",
                                     "000888", "",       "NULL",   "015146", "001078"};
        // The last two records have an empty institute and an unknown one.
        c["CodIstCura"] = QStringList(9, "01000401") + QStringList{"", "99999999"};
        Fixture f(c, 11);
        const QStringList want{
            "", "", " RESIDENZA", " n. donne che hanno ottenuto JOL in:",
            "|----------------------------------------------------------------------|",
            "|provincia di residenza |  altra    |  altra  |        |      |        |",
            "|-----------------------| Provincia | Regione | Estero | N.R. | Totale |",
            "|ASL resid. |ASL diversa|Stessa Reg.|         |        |      |        |",
            "|-----------+-----------+-----------+---------+--------+---------------|",
            "|       0   |       0   |       1   |     1   |     1  |    4 |      9 |",
            "|----------------------------------------------------------------------|",
            "|              2        |",
            "|-----------------------|"};
        // Compares the whole output: two blank lines, the titles, the header, the data row and the
        // sub-total under the resident-province columns.
        QCOMPARE(f.run(&QuestionarioWEK::TabellaResidenza), want);
        // Exactly one progress report, with value 30, for this table.
        QCOMPARE(f.progress, (QList<QPair<int, QString>>{{30, QStringLiteral("Elaborazione Tabella Residenza")}}));
        // want[7] is the header line just above the data separator, and want[9] is the data row.
        QVERIFY(aligned(want[7], want[9]));
    }

    // Abroad whatever the institute; a province the reference lacks only counts
    // when it is the institute's own.
    void residenzaEstero()
    {
        wek::Columns c;
        c["CodPrvRes"] = QStringList{"000201", "000201", "199001"};
        c["CodIstCura"] = QStringList{"", "99999999", "01000401"};
        Fixture f(c, 3);
        // Both 000201 records count under Estero despite their missing or unknown institute. The
        // third record counts in no column, so Totale is 2.
        QCOMPARE(f.run(&QuestionarioWEK::TabellaResidenza)[9],
                 QStringLiteral("|       0   |       0   |       0   |     0   |     2  |    0 |      2 |"));
    }

    void gravidanze()
    {
        wek::Columns c;
        // The NATI VIVI row expects 1, 1, 1, 2 and 2 in the five count columns, and 4 under N.R.,
        // for eleven values.
        c["NatiVivi"] = QStringList{"0", "1", "2", "3", "03", "4", "97", "98", "99", "", "NULL"};
        // Five "0" and six "99" values: the ABORTI SPONTANEI row expects 5 under 0 and 6 under
        // N.R.
        c["AbortSpont"] = QStringList(5, "0") + QStringList(6, "99");
        // Nine "1" values plus " 1" give the 10 under 1 in the JOL row, and "x" gives the one N.R.
        c["NumJol"] = QStringList(9, "1") + QStringList{" 1", "x"};
        Fixture f(c, 11);
        // No NatiMorti column is inserted, and the expected row counts all eleven records under 0.
        const QStringList want{
            "", "", " GRAVIDANZE PRECEDENTI",
            "|--------------------------------------------------------------------|",
            "| n° donne con:  |   0   |   1  |   2  |   3  |  >3  | N.R. | Totale |",
            "|----------------+-------+------+------+------+------+------+--------|",
            "|   NATI VIVI    |     1 |    1 |    1 |    2 |    2 |    4 |     11 |",
            "|----------------+-------+------+------+------+------+------+--------|",
            "|  NATI MORTI    |    11 |    0 |    0 |    0 |    0 |    0 |     11 |",
            "|----------------+-------+------+------+------+------+------+--------|",
            "|ABORTI SPONTANEI|     5 |    0 |    0 |    0 |    0 |    6 |     11 |",
            "|----------------+-------+------+------+------+------+------+--------|",
            "|       JOL      |     0 |   10 |    0 |    0 |    0 |    1 |     11 |",
            "|--------------------------------------------------------------------|"};
        QCOMPARE(f.run(&QuestionarioWEK::TabellaGravidanzePrecedenti), want);
        // Only the first report is checked here, with value 80.
        QCOMPARE(f.progress[0], qMakePair(80, QStringLiteral("Elaborazione Tabella Gravidanze Precedenti")));
        QVERIFY(aligned(want[4], want[6]));
    }

    void settimaneEta()
    {
        wek::Columns c;
        // Ages 17, 14, 20, 40, 90, negative, 30, 35, 25 (born 1/1, intervention 15/3/2010).
        c["ANasc"] = QStringList{"1993", "1996", "1990", "1970", "1920", "9999", "1980", "1975", "1985"};
        // Weeks are paired with the ages above. For example, the 17-year-old's week 12 falls in
        // row 11-12 under 15-19, and the 14-year-old's week 8 falls in row <8 under <15.
        c["SettAmenor"] = QStringList{"12", "8", "9", "21", "99", "20", "", "15", "26"};
        // Only the two "1" values count as presences in the closing line.
        c["MalfFet"] = QStringList{"9", "", "NULL", "9", "9", "9", "9", "1", "1"};
        Fixture f(c, 9);
        const QStringList got = f.run(&QuestionarioWEK::TabellaEtaGestazionale);
        QCOMPARE(got.mid(0, 8), (QStringList{
            "", "", " ETA' GESTIONALE E PER ETA' DELLA DONNA",
            "|---------------------------------------------------------------------------------------|",
            "|               |                   Età della donna                                     |",
            "|---------------+-----------------------------------------------------------------------|",
            "|Sett. di gest. |  <15  | 15-19 | 20-24 | 25-29 | 30-34 | 35-39 |  >=40 | N.R. | Totale |",
            "|---------------+-------+-------+-------+-------+-------+-------+-------+------+--------|"}));
        // got[12] is the third data row. Data rows end in a bar and a trailing blank.
        QCOMPARE(got[12], QStringLiteral(
            "|     11-12     |    0  |    1  |    0  |    0  |    0  |    0  |    0  |    0 |      1 | "));
        QCOMPARE(got[22], QStringLiteral(
            "|     Totale    |    1  |    1  |    1  |    1  |    1  |    1  |    2  |    1 |      9 | "));
        // The trailing blank makes the totals row 90 characters long, one more than its header.
        QCOMPARE(got[22].size(), 90);
        // The line after the totals repeats the top border.
        QCOMPARE(got[23], got[3]);
        const QStringList labels{"<8", "9-10", "11-12", "13-15", "16-20", ">21", "N.R.", "Totale"};
        const QList<QList<int>> cells{{1, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 0, 0, 0, 1},
                                      {0, 1, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1, 0, 0, 1},
                                      {0, 0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 1, 0, 2},
                                      {0, 0, 0, 0, 1, 0, 1, 0, 2}, {1, 1, 1, 1, 1, 1, 2, 1, 9}};
        // Rows sit on every other line from 8. Each is followed by the inner separator got[7],
        // except the totals row, which is followed by the outer border got[3].
        for (int r = 0; r < 8; ++r) {
            const QString row = got[8 + 2 * r];
            // The label is the text between the first two bars.
            QCOMPARE(row.section(QLatin1Char('|'), 1, 1).trimmed(), labels[r]);
            // Cells are read from the second bar on, so the label never reaches celle.
            QCOMPARE(celle(row.section(QLatin1Char('|'), 2)), cells[r]);
            // The header gets one blank appended to match the trailing blank of the data rows.
            QVERIFY(aligned(got[6] + QLatin1Char(' '), row));
            QCOMPARE(got[9 + 2 * r], r < 7 ? got[7] : got[3]);
        }
        // Three lines close the output after the table: two blank lines and the count of
        // malformations.
        QCOMPARE(got.mid(24), (QStringList{"", "", " NUMERO PRESENZE MALFORMAZIONI FETALI: 2"}));
        QCOMPARE(f.progress[0], qMakePair(90, QStringLiteral("Elaborazione Tabella Età Gestazionale")));
    }

    void urgenzaAssenso()
    {
        wek::Columns c;
        c["ANasc"] = QStringList{"1993", "1993", "1992", "1994", "9999", "1993", "1980", "1992", "1993", "1993",
                                 "1993", "1992"};
        c["StatCiv"] = QStringList{"1", "2", "1", "1", "1", "4", "1", "NULL", "3", "1", "1", "1"};
        c["Assenso"] = QStringList{"1", "1", "0", "NULL", "9", "", "2", "3", "4", "2", "3", "5"};
        // Urgency counts: "1" four times and "2" four times fill the first two columns, and "9",
        // empty and NULL make N.R. 3. The record with "3" falls outside, so the total is 11.
        c["Urgenza"] = QStringList{"1", "1", "2", "9", "", "NULL", "3", "2", "2", "2", "1", "1"};
        Fixture f(c, 12);
        const QStringList want{
            "", "", " URGENZA                               ASSENSO PER LE MINORENNI",
            "|---------------------------------| |------------------------------------------------------|",
            "| urgenti |  non  | N.R. | Totale | |genitori| giudice|  mancante |mancante| N.R. | Totale |",
            "|         |urgenti|      |        | |        |tutelare|per urgenza| JOL>90 |      |        |",
            "|---------+-------+------+--------| |--------+--------+-----------+--------+------+--------|",
            "|      4  |     4 |    3 |    11  | |     1  |     1  |       1   |     1  |    2 |      6 |",
            "|---------------------------------| |------------------------------------------------------|"};
        QCOMPARE(f.run(&QuestionarioWEK::TabellaUrgenzaAssenso), want);
        // The consent title starts at column 39, above the second table printed beside the first.
        QCOMPARE(want[2].indexOf(QStringLiteral("ASSENSO")), 39);
        // want[5] is the last header line and want[7] the data row of both tables side by side.
        QVERIFY(aligned(want[5], want[7]));
        QCOMPARE(f.progress[0], qMakePair(110, QStringLiteral("Elaborazione Tabella Urgenza")));
    }

    // Two-digit urgency codes have no column: adults with codes 11 to 20 add to
    // no cell, neither of the urgency table nor of the consent table beside it.
    void urgenzaADueCifre()
    {
        wek::Columns c;
        c["ANasc"] = QStringList{"1980", "1980", "1980", "1980", "1993"};
        c["Assenso"] = QStringList{"0", "0", "0", "0", "1"};
        c["Urgenza"] = QStringList{"11", "12", "14", "19", "1"};
        Fixture f(c, 5);
        const QStringList got = f.run(&QuestionarioWEK::TabellaUrgenzaAssenso);
        // Only the last record, born in 1993 with code 1, is counted: 1 urgent and 1 under
        // genitori.
        QCOMPARE(got[7], QStringLiteral("|      1  |     0 |    0 |     1  | |     1  |     0  |       0   |     0  |    0 |      1 |"));
    }

    void andamentoMensile()
    {
        wek::Columns c;
        // March gets "3" and "03", May gets "5" and December gets "12". Of the others, two are
        // counted in the not-recorded line.
        c["MInt"] = QStringList{"3", "03", "99", "0", "5", "", "NULL", "12", "13"};
        Fixture f(c, 9);
        const QStringList want{
            "", "", " ANDAMENTO MENSILE  1° TRIMESTRE          ANDAMENTO MENSILE  2° TRIMESTRE    ",
            "|-----------------------------------|    |-----------------------------------|",
            "|  GENNAIO  |  FEBBRAIO |   MARZO   |    |   APRILE  |   MAGGIO  |  GIUGNO   |",
            "|-----------+-----------+-----------|    |-----------+-----------+-----------|",
            "|        0  |       0   |       2   |    |        0  |        1  |       0   |",
            "|-----------------------------------|    |-----------------------------------|",
            "|                   2               |    |                   1               |",
            "|-----------------------------------|    |-----------------------------------|",
            "", "", " ANDAMENTO MENSILE  3° TRIMESTRE          ANDAMENTO MENSILE  4° TRIMESTRE",
            "|-----------------------------------|    |-----------------------------------|",
            "|   LUGLIO  |   AGOSTO  | SETTEMBRE |    |  OTTOBRE  |  NOVEMBRE | DICEMBRE  |",
            "|-----------+-----------+-----------|    |-----------+-----------+-----------|",
            "|        0  |       0   |       0   |    |        0  |        0  |       1   |",
            "|-----------------------------------|    |-----------------------------------|",
            "|                   0               |    |                   1               |",
            "|-----------------------------------|    |-----------------------------------|",
            "", "Numero casi con mese intervento non rilevato ( 99 ) = 2"};
        QCOMPARE(f.run(&QuestionarioWEK::TabellaAndamentoMensile), want);
        // The first title line is 77 characters wide, with the second quarter's title at column
        // 42. The title line of the other pair has no trailing blanks.
        QCOMPARE(want[2].size(), 77);
        QCOMPARE(want[2].indexOf(QStringLiteral("ANDAMENTO"), 5), 42);
        QCOMPARE(f.progress[0], qMakePair(170, QStringLiteral("Elaborazione Tabella Andamento Mensile")));
    }

    // The second quarter: only its months and its total; a million in one month.
    void andamentoTrimestre()
    {
        wek::Columns c;
        c["MInt"] = QStringList{"4", "06", "99", "0", "3"};
        // The filter keeps months 04 to 06, so "3" counts in no quarter, and nothing reaches the
        // not-recorded line.
        Fixture f(c, 5, QStringLiteral("Val([mint]) Between 04 And 06 "));
        // The recursive CTE yields i from 1 to 999999 and inserts that many May records under file
        // "B", each with its own NumScheda.
        f.conn->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
            "INSERT INTO tabModQ40 (NomeFile, NumScheda, MInt, DatiOK) SELECT 'B', i, '5', 1 FROM n"));
        // The selection is rerun after the bulk insert and before the table is written.
        f.refresh(QStringLiteral("Val([mint]) Between 04 And 06 "));
        const QStringList got = f.run(&QuestionarioWEK::TabellaAndamentoMensile);
        // April gets 1, May gets 999999 and June gets 1 from "06".
        QCOMPARE(got[6], QStringLiteral("|        0  |       0   |       0   |    |        1  |   999999  |       1   |"));
        // The quarter total is 1 + 999999 + 1 = 1000001, which fills the total cell.
        QCOMPARE(got[8], QStringLiteral("|                   0               |    |             1000001               |"));
        // The third quarter is all zeros, since the filter keeps nothing outside April to June.
        QCOMPARE(got[16], QStringLiteral("|        0  |       0   |       0   |    |        0  |        0  |       0   |"));
        QCOMPARE(got.last(), QStringLiteral("Numero casi con mese intervento non rilevato ( 99 ) = 0"));
        // One more May record from file "C" brings May to 1000000, a seven-digit count.
        f.conn->exec(QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, MInt, DatiOK) VALUES ('C', 1, '5', 1)"));
        f.refresh(QStringLiteral("Val([mint]) Between 04 And 06 "));
        // The seven-digit count widens its cell by one character and pushes the rest of the row to
        // the right.
        QCOMPARE(f.run(&QuestionarioWEK::TabellaAndamentoMensile)[6],
                 QStringLiteral("|        0  |       0   |       0   |    |        1  |   1000000  |       1   |"));
    }

    // The whole file of the twenty records, line by line, against the expected one.
    // The run reads its request alone: the module state names other things.
    void questionarioCompleto()
    {
        TestProgram prog;
        const QString path = prova::apriArchivio(prog, QStringLiteral("Prova"));
        {
            // The connection lives only inside this block, so it is closed before
            // GeneraQuestionario opens the same archive by path.
            db::Connection c(path);
            wek::insertAll(c, regular(), 20);
        }
        const QString file = prog.file(QStringLiteral("wek/Prova_A.txt"));
        const QString altro = prog.file(QStringLiteral("wek/Altro_3.txt"));
        // Module state is set to another archive, year, period and file. The run must ignore all
        // of it and use only the request it is passed.
        ConnArchivio = vb::connString(prog.file(QStringLiteral("Dati/Altro.Q40")));
        AnnoArchivio = QStringLiteral("1999");
        PeriodoQuestionario = 3;
        FileQuestionario = altro;
        QList<int> valori;
        QCOMPARE(
            QuestionarioWEK::GeneraQuestionario({path, file, QStringLiteral("2010"), 0, QString()},
                                                [&](int v, const QString &) { valori << v; }),
            QuestionarioWEK::Esito::Scritto);
        // Sixteen steps of 10 from 20 to 170, then 170 once more.
        QCOMPARE(valori, (QList<int>{20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 170}));
        // Writing to the path in FileQuestionario would create this file, so its absence shows
        // that the module state was not used.
        QVERIFY(!QFile::exists(altro));
        QFile got(file), want(TestProgram::fixture(QStringLiteral("questionario_A.txt")));
        QVERIFY(got.open(QIODevice::ReadOnly) && want.open(QIODevice::ReadOnly));
        const QByteArray g = got.readAll(), w = want.readAll();
        // On a mismatch, the actual output is kept in the temp directory so it can be compared by
        // hand.
        if (g != w)
            QFile::copy(file, QDir::temp().filePath(QStringLiteral("questionario_A.actual.txt")));
        // Line lists are compared first, so a difference is reported line by line. The byte
        // comparison then also catches line endings and encoding.
        QCOMPARE(text::splitLines(g), text::splitLines(w));
        QCOMPARE(g, w);
    }

    void filtroSenzaWhere_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("atteso");
        // An empty filter stays empty.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("quarter") << "Val([mint]) Between 04 And 06 " << "Val([mint]) Between 04 And 06 ";
        // A leading "Where" is removed, leaving the blank that followed it.
        QTest::newRow("complete") << "Where (tabModQ40.DatiOK = True) " << " (tabModQ40.DatiOK = True) ";
        // Every "Where" is removed, including a trailing one, while the blanks around it stay.
        QTest::newRow("place") << "Where (tabModQ40.DatiOK = False)  AND (x) Where"
                               << " (tabModQ40.DatiOK = False)  AND (x) ";
        // Matching is case sensitive, so "where" and "WHERE" stay.
        QTest::newRow("case") << " where WHERE x" << " where WHERE x";
    }
    void filtroSenzaWhere()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, atteso);
        QCOMPARE(QuestionarioWEK::senzaWhere(filtro), atteso);
    }

    void etaTabella()
    {
        // Unlike the other tables, the output starts at the title without two blank lines, and it
        // ends with the sub-total 5 = 1+1+1+1+1 under the columns 15 to 19.
        Fixture f(regular(), 20);
        const QStringList got = f.run(&QuestionarioWEK::TabellaEta);
        const QStringList want{
            " ETA'",
            "|-------------------------------------------------------------------------------------|",
            "| <15 |  15 |  16 |  17 |  18 |  19 |20-24|25-29|30-34|35-39|40-44| >=45| N.R.|  Tot. |",
            "|-----+-----+-----+-----+-----+-----+-----+-----+-----+-----+-----+-----+-----+-------|",
            "|   1 |   1 |   1 |   1 |   1 |   1 |   1 |   2 |   4 |   1 |   1 |   1 |   4 |    20 |",
            "|-------------------------------------------------------------------------------------|",
            "      |                5            |",
            "      |-----------------------------|"};
        QCOMPARE(got, want);
        // One report, with value 20.
        QCOMPARE(f.progress, (QList<QPair<int, QString>>{{20, QStringLiteral("Elaborazione Tabella Età")}}));
    }

    void tabelleRegolari_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("progresso");
        QTest::addColumn<QStringList>("want");
        // Each row gives the index into the tables array, the expected progress value and the full
        // expected output.
        QTest::newRow("cittadinanza") << 0 << 40 << QStringList{
            "", "", " CITTADINANZA",
            "|------------------------------------------------------------------------------------------|",
            "|Italiana|                             Straniera                           | N.R. | Totale |",
            "|--------+-----------------------------------------------------------------+------+--------|",
            "|        |   Est  |Altri Paesi| Africa |America|  America | Asia | Oceania |      |        |",
            "|        | Europa |  Europei  |        |  Nord |Centro-Sud|      |         |      |        |",
            "|--------+--------+-----------+--------+-------+----------+------+---------+------+--------|",
            "|      8 |     2  |       2   |     2  |     1 |      1   |    1 |     1   |    2 |     20 |",
            "|------------------------------------------------------------------------------------------|"};
        QTest::newRow("stato civile") << 1 << 50 << QStringList{
            "", "", " STATO CIVILE",
            "|--------------------------------------------------------|",
            "| nubili | coniugate | separate | vedove | N.R. | Totale |",
            "|        |           |divorziate|        |      |        |",
            "|--------+-----------+----------+--------+------+--------|",
            "|     5  |       4   |      3   |     2  |    5 |     19 |",
            "|--------------------------------------------------------|"};
        QTest::newRow("titolo di studio") << 2 << 60 << QStringList{
            "", "", " TITOLO DI STUDIO",
            "|---------------------------------------------------------------|",
            "| nessuno o  | lic. media | lic. media | laurea | N.R. | Totale |",
            "| elementare | inferiore  |  superiore |        |      |        |",
            "|------------+------------+------------+--------+------+--------|",
            "|       2    |       3    |        4   |     5  |    6 |     20 |",
            "|---------------------------------------------------------------|"};
        QTest::newRow("professione") << 3 << 70 << QStringList{
            "", "", " PROFESSIONE ",
            "|----------------------------------------------------------------------------------------|",
            "|          |           | in cerca  |           |           |   altra     |      |        |",
            "| occupata |disoccupata| di prima  | casalinga |studentessa| condizione  | N.R. | Totale |",
            "|          |           |occupazione|           |           |professionale|      |        |",
            "|----------+-----------+-----------+-----------+-----------+-------------+------+--------|",
            "|      3   |       2   |       2   |       3   |       2   |        2    |    5 |     19 |",
            "|----------------------------------------------------------------------------------------|"};
        QTest::newRow("certificazione") << 4 << 100 << QStringList{
            "", "", " CERTIFICAZIONI RILASCIATE DA",
            "|------------------------------------------------------------------------------------------|",
            "| consultorio | medico di |servizio ostetrico|   altra   |mancante pericolo| N.R. | Totale |",
            "|             |  fiducia  |   ginecologico   | struttura | vita della donna|      |        |",
            "|-------------+-----------+------------------+-----------+-----------------+------+--------|",
            "|        4    |      4    |          4       |       3   |          2      |    3 |     20 |",
            "|------------------------------------------------------------------------------------------|"};
        QTest::newRow("attesa") << 5 << 120 << QStringList{
            "", "", " ATTESA DELL 'INTERVENTO",
            " N° donne  che hanno aspettato dalla data della certificazione a quella dell'intervento.",
            "|--------------------------------------------------------------|",
            "|N° giorni|   <8 | 8-14 | 15-21 | 22-28 |  >28 | N.R. | Totale |",
            "|---------+------+------+-------+-------+------+------+--------|",
            "| N° donne|    2 |   12 |    1  |    1  |    2 |    2 |     20 |",
            "|--------------------------------------------------------------|"};
        QTest::newRow("luogo") << 6 << 130 << QStringList{
            "", "", " LUOGO DELL 'INTERVENTO",
            "|--------------------------------------------------------------|",
            "| ambulatorio | istituto |  casa   |   altra   | N.R. | Totale |",
            "|  pubblico*  |  di cura | di cura | struttura |      |        |",
            "|-------------+----------+---------+-----------+------+--------|",
            "|        4    |      5   |      3  |       2   |    6 |     20 |",
            "|--------------------------------------------------------------|",
            " * strutture al di fuori dell'ospedale o della casa di cura"};
        QTest::newRow("tipo") << 7 << 140 << QStringList{
            "", "", " TIPO DI INTERVENTO",
            "|---------------------------------------------------------------------------------|",
            "| raschiamento | karman | isterosuzione | Farmacologico |  altro  | N.R. | Totale |",
            "|--------------+--------+---------------+---------------+---------+------+--------|",
            "|         5    |      4 |          3    |          3    |     2   |    3 |     20 |",
            "|---------------------------------------------------------------------------------|"};
        QTest::newRow("terapia") << 8 << 150 << QStringList{
            "", "", " TERAPIA ANTALGICA",
            "|---------------------------------------------------------------------|",
            "| anestesia | anestesia | analgesia | altra | nessuna | N.R. | Totale |",
            "|  generale |   locale  |           |       |         |      |        |",
            "|-----------+-----------+-----------+-------+---------+------+--------|",
            "|       6   |      4    |       3   |     2 |     2   |    2 |     19 |",
            "|---------------------------------------------------------------------|"};
        QTest::newRow("degenza") << 9 << 160 << QStringList{
            "", "", " DURATA DELLA DEGENZA",
            " (se inferiore a 24 ore include il pernottamento,  si considera 1 giorno)",
            "|-----------------------------------------------------------------------|",
            "|   <1  |    1  |    2  |    3  |    4  |    5  |  >=6  | N.R. | Totale |",
            "|-------+-------+-------+-------+-------+-------+-------+------+--------|",
            "|     3 |     3 |     2 |     3 |     1 |     1 |     4 |    3 |     20 |",
            "|-----------------------------------------------------------------------|"};
        QTest::newRow("complicanze") << 10 << 170 << QStringList{
            "", "", " COMPLICANZE IMMEDIATE",
            "|---------|---------------------------------------------------------|",
            "| nessuna | emorragia | infezione | decesso | altra | N.R. | Totale |",
            "|---------+-----------+-----------+---------+-------+------+--------|",
            "|     10  |       3   |       2   |      1  |     2 |    2 |     20 |",
            "|---------|---------------------------------------------------------|"};
    }
    void tabelleRegolari()
    {
        QFETCH(int, which);
        QFETCH(int, progresso);
        QFETCH(QStringList, want);
        using T = void (QuestionarioWEK::*)();
        // The order must match the which column of the _data rows: 0 is citizenship and 10 is
        // complications.
        const T tables[] = {&QuestionarioWEK::TabellaCittadinanza,     &QuestionarioWEK::TabellaStatoCivile,
                            &QuestionarioWEK::TabellaTitoloStudio,     &QuestionarioWEK::TabellaProfessione,
                            &QuestionarioWEK::TabellaCertificazione,   &QuestionarioWEK::TabellaAttesaIntervento,
                            &QuestionarioWEK::TabellaLuogoIntervento,  &QuestionarioWEK::TabellaTipoIntervento,
                            &QuestionarioWEK::TabellaTerapiaAntalgica, &QuestionarioWEK::TabellaDurataDegenza,
                            &QuestionarioWEK::TabellaComplicanze};
        Fixture f(regular(), 20);
        QCOMPARE(f.run(tables[which]), want);
        // Each table reports exactly once.
        QCOMPARE(f.progress.size(), 1);
        QCOMPARE(f.progress[0].first, progresso);
        QVERIFY(f.progress[0].second.startsWith(QStringLiteral("Elaborazione Tabella ")));
        // The data row lines up with the header line above its separator.
        const qsizetype sep = want.lastIndexOf(QRegularExpression(QStringLiteral("\\|-.*\\+.*")));
        // The line above the separator is the last header line, and the line below it is the data
        // row.
        QVERIFY(aligned(want[sep - 1], want[sep + 1]));
    }

    // Counts of 10,000 and more are written whole and push the row to the right;
    // a selection whose values are all empty lands in N.R.
    void celleLarghe()
    {
        wek::Columns c;
        Fixture f(c, 0);
        // One transaction around the 10,000 inserts.
        f.conn->begin();
        for (int i = 0; i < 10000; ++i)
            wek::insert(*f.conn, i + 1, {{"StatCiv", ""}, {"ANasc", "1995"}});
        f.conn->commit();
        // The selection runs after the commit, so all 10,000 records are counted.
        f.refresh();
        const QStringList civ = f.run(&QuestionarioWEK::TabellaStatoCivile);
        // The five digits of N.R. widen its cell and shift the Totale cell one place to the right.
        QCOMPARE(civ[7], QStringLiteral("|     0  |       0   |      0   |     0  | 10000 |  10000 |"));
        const QStringList eta = f.run(&QuestionarioWEK::TabellaEta);
        // All records land under 15, and the five digits fill the cell with no leading blank.
        QCOMPARE(eta[4], QStringLiteral("|   0 |10000 |   0 |   0 |   0 |   0 |   0 |   0 |   0 |   0 |   0 |   0 |   0 | "
                                        "10000 |"));
        // The sub-total under the columns 15 to 19 is written whole, centred in its span.
        QCOMPARE(eta[6], QStringLiteral("      |            10000            |"));
    }

    // An empty selection writes every table with zeros.
    void senzaGruppi()
    {
        Fixture f(wek::Columns(), 0);
        const QStringList lines = f.run(&QuestionarioWEK::TabellaComplicanze);
        // Zeros in every cell, Totale included.
        QCOMPARE(lines[6], QStringLiteral("|      0  |       0   |       0   |      0  |     0 |    0 |      0 |"));
    }

    void intestazione()
    {
        Fixture f(regular(), 20);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        text::Writer out(&buf);
        // Built without a progress callback, since only the header lines are checked.
        QuestionarioWEK q(*f.conn, out);
        // Year "2010" and quarter 0, which the totals line prints back.
        q.Intestazione(QStringLiteral("2010"), 0);
        const QStringList lines = text::splitLines(buf.data());
        // Sixteen lines, with blank lines between the title, totals and minors lines.
        QCOMPARE(lines.size(), 16);
        // 3 + 79 + 7 = 89 characters.
        QCOMPARE(lines[0], QStringLiteral("Wek") + QString(79, ' ') + QStringLiteral("Dorvane"));
        QCOMPARE(lines[0].size(), 89);
        QCOMPARE(lines[4], QStringLiteral("QUESTIONARIO TRIMESTRALE "));
        QCOMPARE(lines[5], QStringLiteral("SULL'ANDAMENTO DELLE INTERRUZIONI VOLONTARIE DI GRAVIDANZA (JOL)"));
        for (int i : {1, 2, 3, 6, 7, 8, 9, 10, 12, 13, 14})
            QVERIFY(lines[i].isEmpty());
        // 20 records, 18 with DatiOK "1" and 2 with "0".
        QCOMPARE(lines[11], QStringLiteral("N° Totale JOL:    20   Schede Complete:    18   Incomplete:     2     "
                                           "Anno:  2010  Trimestre: 0"));
        // Ages 14.2, 15.2, 16.2, 17.2 and 0.2 are minors; the first of them lives in MI.
        QCOMPARE(lines[15], QStringLiteral("N° donne età inferiore a 18 anni:     5   Regione o Provincia Autonoma: "
                                           "LOMBARDIA"));
        // The region label starts at column 42 whatever the width of the count.
        QCOMPARE(lines[15].indexOf(QStringLiteral("Regione")), 42);
        // Windows-1252, one byte for "°" and "à".
        QVERIFY(buf.data().contains("N\xB0 donne et\xE0 inferiore"));
    }

    void minorenni_data()
    {
        QTest::addColumn<QStringList>("anni");
        QTest::addColumn<QStringList>("sigle");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("riga");
        // Born 15/3: at the intervention of 15/3/2010 an exact number of years, or near it.
        QTest::newRow("none") << QStringList{"1992", "9999", ""} << QStringList{"MI", "MI", "MI"} << ""
                              << "N° donne età inferiore a 18 anni:    0    Regione o Provincia Autonoma: Nessuna";
        // 1993 and 1994 give 17 and 16. The region follows TO of the first minor, not MI of the
        // second.
        QTest::newRow("two") << QStringList{"1980", "1993", "1994"} << QStringList{"MI", "TO", "MI"} << ""
                             << "N° donne età inferiore a 18 anni:     2   Regione o Provincia Autonoma: PIEMONTE";
        // The filter keeps only the MI records, leaving the 1994 minor alone.
        QTest::newRow("filtered") << QStringList{"1980", "1993", "1994"} << QStringList{"MI", "TO", "MI"}
                                  << "(tabModQ40.SiglaPrv = 'MI')"
                                  << "N° donne età inferiore a 18 anni:     1   Regione o Provincia Autonoma: LOMBARDIA";
        // A NULL sign gives Sconosciuta.
        QTest::newRow("unknown sign") << QStringList{"1993"} << QStringList{"NULL"} << ""
                                      << "N° donne età inferiore a 18 anni:     1   Regione o Provincia Autonoma: "
                                         "Sconosciuta";
    }
    void minorenni()
    {
        QFETCH(QStringList, anni);
        QFETCH(QStringList, sigle);
        QFETCH(QString, filtro);
        QFETCH(QString, riga);
        wek::Columns c;
        c["ANasc"] = anni;
        c["SiglaPrv"] = sigle;
        // Births fall on 15/3, the day of the intervention, so the ages are whole years or close
        // to them.
        c["GNasc"] = QStringList(anni.size(), "15");
        c["MNasc"] = QStringList(anni.size(), "3");
        Fixture f(c, anni.size(), filtro);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        text::Writer out(&buf);
        QuestionarioWEK q(*f.conn, out);
        // RigaMinorenni returns the line as a string, so it is compared directly and not read from
        // the buffer.
        QCOMPARE(q.RigaMinorenni(), riga);
        QCOMPARE(riga.indexOf(QStringLiteral("Regione")), 42);
    }

    // 17.9 years is a minor, 18.0 is not, nor are 0.0 and negative ages.
    void etaMinore()
    {
        wek::Columns c;
        // Intervention 15/3/2010: born 15/3/1992 is 18.0; born 16/4/1992 is 17.9;
        // born on the day of the intervention is 0.0.
        c["GNasc"] = QStringList{"15", "16", "15", "1"};
        c["MNasc"] = QStringList{"3", "4", "3", "1"};
        c["ANasc"] = QStringList{"1992", "1992", "2010", "9999"};
        Fixture f(c, 4);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        text::Writer out(&buf);
        QuestionarioWEK q(*f.conn, out);
        // Only the record born on 16/4/1992 counts, so the count is 1.
        QVERIFY(q.RigaMinorenni().startsWith(QStringLiteral("N° donne età inferiore a 18 anni:     1 ")));
    }
};

// Generates main, which runs every private slot of tst_questionario as a test case.
QTEST_MAIN(tst_questionario)
#include "tst_questionario.moc"
