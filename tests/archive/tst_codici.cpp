// The reference database as built: the places, provinces and codes that were valid
// on the forms of 2010 to 2019, and an import of a file coded with the lists of 2010.
#include "Archivio.h"
#include "Database.h"
#include "Importa.h"
#include "JOL2000_Main.h"
#include "MainState.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "Text.h"
#include "frmMain.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

using namespace JOL2000_Main;

namespace
{

// One value of the first row of `sql`; an invalid QVariant when there is no row.
QVariant scalar(db::Connection &c, const QString &sql, const QVariantList &params = {})
{
    // Only column 0 of the first row is read, so a query that matches nothing gives an invalid
    // QVariant instead of an error, and the caller's comparison then fails on that value.
    QSqlQuery q = c.exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

// This is meant for single "SELECT count(*)" statements. They always return one row, so the result
// is that number. A query with no row would read as 0, since toLongLong of an invalid QVariant is
// 0.
qint64 count(db::Connection &c, const QString &sql)
{
    return scalar(c, sql).toLongLong();
}

} // namespace

// init gives each slot a fresh TestProgram and cleanup drops it. cleanup first resets the main
// state, so globals such as the archive name and NumRecord set by one slot do not carry into the
// next.
class tst_codici : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgram> prog;

private slots:
    void init() { prog = std::make_unique<TestProgram>(); }
    void cleanup()
    {
        resetMainState();
        prog.reset();
    }

    // A municipality is found by the import's place check under every code it had
    // in the span, and qryComuni gives it with the province and region of that code.
    void places_data()
    {
        // Each row gives a code and the name, province and region that qryComuni must return. The
        // province is the code's first three digits read as a number: "090047" gives 90 and
        // "025052" gives 25.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("province");
        QTest::addColumn<int>("region");
        // Olbia appears under two codes with two provinces, 104 and 90. Both codes must be present
        // in the lists at the same time.
        QTest::newRow("Olbia-Tempio, code of 2010") << "104017" << "Olbia" << 104 << 200;
        QTest::newRow("Olbia, code of 2020") << "090047" << "Olbia" << 90 << 200;
        QTest::newRow("Carbonia-Iglesias") << "107001" << "Buggerru" << 107 << 200;
        QTest::newRow("Medio Campidano") << "106001" << "Arbus" << 106 << 200;
        QTest::newRow("Ogliastra") << "105001" << "Arzana" << 105 << 200;
        QTest::newRow("dissolved in 2014") << "037004" << "Bazzano" << 37 << 80;
        QTest::newRow("dissolved in 2014, Parma") << "034043" << "Trecasali" << 34 << 80;
        QTest::newRow("dissolved at the end of 2019") << "022027" << "Brez" << 22 << 42;
        QTest::newRow("before moving to Udine") << "025052" << "Sappada" << 25 << 50;
        QTest::newRow("after moving to Udine") << "030189" << "Sappada" << 30 << 60;
        QTest::newRow("Rome") << "058091" << "Roma" << 58 << 120;
    }
    // The same code is checked in three places: the import's Codici loaded from the reference
    // database, the archive view qryComuni, and the residence table reached through the archive
    // connection.
    void places()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        importa::Codici codici;
        // carica returns its load problems. An empty list is required before luogo's answer below
        // means anything.
        QCOMPARE(codici.carica(db::referencePath()), QStringList());
        QVERIFY(codici.luogo(code));

        makeArchive(prog->file(QStringLiteral("a.Q40")));
        db::Connection c(prog->file(QStringLiteral("a.Q40")), db::Connection::Archive);
        // The code is bound as an int, so "090047" is looked up as 90047. The text form with its
        // leading zero is kept for the residence table at the end.
        QSqlQuery q = c.exec(
            QStringLiteral("SELECT CodProvincia, CodRegione, Comune FROM qryComuni WHERE CodComune = ?"),
            {code.toInt()});
        QVERIFY(q.next());
        QTEST(q.value(0).toInt(), "province");
        QTEST(q.value(1).toInt(), "region");
        QCOMPARE(q.value(2).toString(), name);
        // A second row would mean the view returns the same municipality code twice.
        QVERIFY(!q.next());
        // The "cod." schema prefix reads the reference residence list through the archive
        // connection. There the code is bound as text, with its leading zeros.
        QCOMPARE(scalar(c, QStringLiteral("SELECT Comune FROM cod.Comuni_Residenza WHERE CodComune = ?"),
                        {code})
                     .toString(),
                 name);
    }

    // The provinces that ceased in 2016 are listed with their letters, their region and
    // a row for the province as a whole; codes never used are still refused.
    void ceasedProvinces_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sigla");
        QTest::addColumn<QString>("name");
        QTest::newRow("104") << 104 << "OT" << "Olbia-Tempio";
        QTest::newRow("105") << 105 << "OG" << "Ogliastra";
        QTest::newRow("106") << 106 << "VS" << "Medio Campidano";
        QTest::newRow("107") << 107 << "CI" << "Carbonia-Iglesias";
    }
    void ceasedProvinces()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        // The province code is padded to three digits because the reference tables key provinces
        // as text: 104 stays "104", while 90 would become "090".
        const QString ppp = QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
        // The reference database is opened Plain and ReadOnly, so this slot cannot change the file
        // that the other slots load.
        db::Connection ref(db::referencePath(), db::Connection::Plain, db::Connection::ReadOnly);
        QSqlQuery q = ref.exec(QStringLiteral("SELECT Sigla, CodRegione, Provincia FROM Lista_Province "
                                              "WHERE CodProvincia = ?"),
                               {ppp});
        QVERIFY(q.next());
        QTEST(q.value(0).toString(), "sigla");
        // All four ceased provinces must carry region 200, the same region places_data expects for
        // their municipalities.
        QCOMPARE(q.value(1).toString(), QStringLiteral("200"));
        QCOMPARE(q.value(2).toString(), name);
        // ppp + "888" is the key of the row for the province as a whole, for example "104888" for
        // Olbia-Tempio. That row must carry the province's own name.
        QCOMPARE(scalar(ref, QStringLiteral("SELECT Comune FROM Comuni_Residenza WHERE CodComune = ?"),
                        {ppp + QStringLiteral("888")})
                     .toString(),
                 name);

        makeArchive(prog->file(QStringLiteral("a.Q40")));
        db::Connection c(prog->file(QStringLiteral("a.Q40")), db::Connection::Archive);
        // qryProvince takes the province code as a plain int (104), not the padded text used in
        // the reference tables.
        QCOMPARE(scalar(c, QStringLiteral("SELECT Comune FROM qryProvince WHERE CodProvincia = ?"), {code})
                     .toString(),
                 name);

        importa::Codici codici;
        QCOMPARE(codici.carica(db::referencePath()), QStringList());
        QVERIFY(codici.luogo(ppp + QStringLiteral("888")));
        // Another suffix on the same three digits must fail. This shows that luogo does not accept
        // a place on its province prefix alone.
        QVERIFY(!codici.luogo(ppp + QStringLiteral("999")));
    }

    // Every place has its province, every province its region, no key twice, and the
    // residence list holds every municipality under the same name.
    void consistent()
    {
        // Each query counts the rows that break one rule, so every expected value is 0 and a
        // failure shows how many rows are wrong.
        db::Connection ref(db::referencePath(), db::Connection::Plain, db::Connection::ReadOnly);
        // These are municipalities whose province is missing, whose region differs from their
        // province's region, or whose code does not begin with their province code. For example,
        // "104017" must belong to province "104".
        QCOMPARE(count(ref, QStringLiteral(
                                "SELECT count(*) FROM Comuni_Aborto AS a LEFT JOIN Lista_Province AS p "
                                "ON p.CodProvincia = a.CodProvincia "
                                "WHERE p.CodProvincia IS NULL OR p.CodRegione <> a.CodRegione "
                                "OR substr(a.CodComune, 1, 3) <> a.CodProvincia")),
                 0);
        // This is the LEFT JOIN anti-join pattern: a province whose region code is not in Regioni
        // gets a NULL Cod_Regione and is counted.
        QCOMPARE(count(ref, QStringLiteral("SELECT count(*) FROM Lista_Province AS p LEFT JOIN Regioni AS r "
                                           "ON r.Cod_Regione = p.CodRegione WHERE r.Cod_Regione IS NULL")),
                 0);
        // This is the reverse check: a region with no province would be counted here.
        QCOMPARE(count(ref, QStringLiteral("SELECT count(*) FROM Regioni AS r WHERE NOT EXISTS "
                                           "(SELECT 1 FROM Lista_Province AS p WHERE p.CodRegione = r.Cod_Regione)")),
                 0);
        // "IS NULL" catches a municipality that is missing from the residence list. "<>" catches
        // one that is listed under another spelling.
        QCOMPARE(count(ref, QStringLiteral("SELECT count(*) FROM Comuni_Aborto AS a LEFT JOIN Comuni_Residenza AS r "
                                           "ON r.CodComune = a.CodComune "
                                           "WHERE r.Comune IS NULL OR r.Comune <> a.Comune")),
                 0);
        // Every province needs its "888" row. The key is built by concatenating text, which
        // matches only because CodProvincia is stored as three-digit padded text.
        QCOMPARE(count(ref, QStringLiteral("SELECT count(*) FROM Lista_Province AS p WHERE NOT EXISTS "
                                           "(SELECT 1 FROM Comuni_Residenza AS r "
                                           "WHERE r.CodComune = p.CodProvincia || '888')")),
                 0);
        // Every Italian place code of the residence list is a municipality or a province.
        QCOMPARE(count(ref, QStringLiteral(
                                "SELECT count(*) FROM Comuni_Residenza AS r WHERE r.CodComune NOT LIKE '000%' "
                                "AND r.CodComune <> '888888' AND NOT EXISTS (SELECT 1 FROM Comuni_Aborto AS a "
                                "WHERE a.CodComune = r.CodComune) AND NOT EXISTS (SELECT 1 FROM Lista_Province AS p "
                                "WHERE p.CodProvincia || '888' = r.CodComune)")),
                 0);
        // Each entry is "table|key expression". The key may be an expression, as for the health
        // units, whose key is the region code and the unit code joined by '/'. Double-quoted
        // identifiers allow spaces and accented letters.
        const QStringList keys = {
            QStringLiteral("Comuni_Residenza|CodComune"), QStringLiteral("Comuni_Aborto|CodComune"),
            QStringLiteral("Cittadinanze|CodCittadinanza"), QStringLiteral("Istituti|\"Codice istituto\""),
            QStringLiteral("\"Unità Sanitarie Locali\"|\"Codice Regione\" || '/' || \"Codice ASL\""),
            QStringLiteral("Lista_Province|CodProvincia"), QStringLiteral("Lista_Province|Sigla"),
            QStringLiteral("Regioni|Cod_Regione")};
        for (const QString &k : keys) {
            // The table name is the part before the first '|'.
            const QString table = k.section(QLatin1Char('|'), 0, 0);
            // With no end argument, section takes everything after the first '|'. So a key that
            // contains the SQL || operator stays whole.
            const QString key = k.section(QLatin1Char('|'), 1);
            // count(*) minus count(DISTINCT upper(key)) is the number of duplicate keys, ignoring
            // case, so "og" and "OG" count as the same key. count(DISTINCT) also skips NULLs, so a
            // NULL key raises the result too. Table and key are inserted with arg, not bound,
            // because they are identifiers and expressions.
            QCOMPARE(count(ref, QStringLiteral("SELECT count(*) - count(DISTINCT upper(%1)) FROM %2").arg(key, table)),
                     0);
        }
        // The 107 provinces of 2020 and the four that ceased in 2016.
        QCOMPARE(count(ref, QStringLiteral("SELECT count(*) FROM Lista_Province")), 111);
        // The first check makes every municipality's province a listed one. With 111 distinct
        // values here as well, each of the 111 provinces, ceased ones included, has at least one
        // municipality.
        QCOMPARE(count(ref, QStringLiteral("SELECT count(DISTINCT CodProvincia) FROM Comuni_Aborto")), 111);
    }

    // The missing-data codes of the form are rows of their tables, named so that an
    // operator reads them as "not given".
    void missingCodes()
    {
        // The checks go through the same Codici lookups the import uses. The residence query in
        // consistent() leaves "888888" and codes beginning with "000" out of its province rule.
        importa::Codici codici;
        QCOMPARE(codici.carica(db::referencePath()), QStringList());
        QVERIFY(codici.istituto(u"99999999"));
        QVERIFY(codici.cittadinanza(QStringLiteral("888")));
        QVERIFY(codici.luogo(QStringLiteral("888888")));
        QVERIFY(codici.luogo(QStringLiteral("000888")));

        db::Connection ref(db::referencePath(), db::Connection::Plain, db::Connection::ReadOnly);
        // Names with spaces are double-quoted identifiers. The code is compared as text here, but
        // as a number in the archive view below.
        QSqlQuery q = ref.exec(QStringLiteral(
            "SELECT Denominazione, \"Codice regione\", \"Codice ASL\", \"Sigla provincia\", \"Codice comune\" "
            "FROM Istituti WHERE \"Codice istituto\" = '99999999'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Istituto non indicato"));
        // Columns 1 to 4 must be NULL: region, health unit, province letters and municipality.
        for (int i = 1; i < 5; ++i)
            QVERIFY(q.value(i).isNull());
        // It has no province or region to compare a residence with, not a province 0.
        makeArchive(prog->file(QStringLiteral("a.Q40")));
        db::Connection c(prog->file(QStringLiteral("a.Q40")), db::Connection::Archive);
        // NULL is required, not 0. A join or conversion that turned the missing province into 0
        // would fail here.
        q = c.exec(QStringLiteral("SELECT \"Codice provincia\", \"Codice regione\", \"Codice ASL\" "
                                  "FROM qryIstituti WHERE \"Codice istituto\" = 99999999"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull() && q.value(1).isNull() && q.value(2).isNull());
        QCOMPARE(scalar(ref, QStringLiteral("SELECT Cittadinanza FROM Cittadinanze WHERE CodCittadinanza = '888'"))
                     .toString(),
                 QStringLiteral("Non indicata"));
    }

    // A file of 2010, coded with the lists of that year, is stored whole: every
    // record complete, nothing logged but the count.
    void importOf2010()
    {
        // The state is reset before the scripted dialogs are installed, because init only creates
        // the program and does not reset the globals.
        resetMainState();
        // The scripted dialogs supply the file choice and the typed year given below. The viewer
        // records any file the import opens, and this slot expects none.
        ui::ScriptedDialogs &dlg = ui::ScriptedDialogs::install();
        ui::RecordingViewer &viewer = ui::RecordingViewer::install();
        // Institute, birth (d, m, y, place), residence, nationality, then the rest of the form.
        const QString tail = QStringLiteral(
            "1;2;3;0;0;1;0;0;0;1;8;10;3;2010;1;3;2010;1;2;0;3;4;;1;2;1;1");
        // The header must have exactly 34 fields. Its names are labels only.
        const QStringList lines = {
            QStringLiteral("Istituto;GN;MN;AN;Nascita;Residenza;Citt;SC;TS;CP;PP;RA;NV;NM;AS;NJ;EG;SA;GI;MI;AI;"
                           "GC;MC;AC;Cert;Urg;Ass;Luogo;Tipo;Altro;Ter;Reg;Deg;Compl"),
            QStringLiteral("01000401;15;6;1980;104017;104011;100;") + tail,  // Olbia-Tempio
            QStringLiteral("99999999;2;11;1975;037004;034043;888;") + tail,  // dissolved in 2014
            QStringLiteral("20090602;30;1;1990;107009;106888;201;") + tail,  // Carbonia-Iglesias, Medio Campidano
            QStringLiteral("01000401;9;9;1970;105001;000888;888;") + tail,   // Ogliastra, abroad
        };
        // The file is written outside the data folder, but the archive is still made there under
        // the file's name, "lista2010".
        QTemporaryDir elsewhere;
        const QString src = elsewhere.filePath(QStringLiteral("lista2010.csv"));
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each line is converted with text::toAnsi and ended with CR LF. The enclosing block
            // closes f before the import opens the file.
            for (const QString &l : lines)
                f.write(text::toAnsi(l) + "\r\n");
        }
        // cbImporta_Click runs the whole import before it returns, so everything below checks its
        // finished result.
        dlg.choose(src).type(QStringLiteral("2010"));
        frmMain::instance()->cbImporta_Click();

        QVERIFY(!dlg.unexpected);
        QVERIFY(dlg.messages().isEmpty());
        QVERIFY(viewer.opened.isEmpty());
        QFile log(importa::logPath(QStringLiteral("lista2010")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log holds only the closing count, so none of the four lines produced a problem
        // entry.
        QCOMPARE(log.readAll(), QByteArray("\r\nNumero di Record Importati: 4\r\n"));

        db::Connection c(archivio::pathOf(QStringLiteral("lista2010")));
        // NumScheda order is the order of the lines in the file.
        QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM tabModQ40 ORDER BY NumScheda"));
        for (int n = 1; n < lines.size(); ++n) {
            QVERIFY(q.next());
            const QStringList values = lines[n].split(QLatin1Char(';'));
            // Column 1 is the record number as six zero-padded digits. Line n gives "00000n",
            // which fits the four lines here.
            QCOMPARE(q.value(1).toString(), QStringLiteral("00000%1").arg(n));
            for (int k = 1; k <= 34; ++k)
                QCOMPARE(q.value(k == 1 ? 2 : k + 3).toString(), values[k - 1]);
            QCOMPARE(q.value(QStringLiteral("DatiOK")).toInt(), 1);
        }
        QVERIFY(!q.next());
        // The global record counter must agree with the four stored rows.
        QCOMPARE(NumRecord, 4);
    }
};

QTEST_MAIN(tst_codici)
#include "tst_codici.moc"
