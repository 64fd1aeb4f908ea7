/*
 * Tests the lista functions behind the record list and the exports. listaWhere and the clausola
 * helpers turn a completeness type (1 all, -1 complete, 0 incomplete) and a place clause into a
 * WHERE text, and sqlSchede or sqlChiusura turn it into the stored qrySchedeQ40 query. luoghi
 * fills the place pickers, suffissoUscita, fileOmbur and fileWek name output files, and
 * ModelloSchede pages the selection into a grid. Each test gets a fresh TestProgram and sample
 * archive "A"; selezionati and conta read back which records a WHERE picks and what the stored
 * query counts.
 */
#include "Database.h"
#include "Files.h"
#include "Lista.h"
#include "ListaFixture.h"
#include "ModelloSchede.h"
#include "TestProgram.h"

#include <QSqlQuery>
#include <QtTest/QTest>

namespace
{

// Runs the clause directly on the table, so the selection is checked apart from the stored query.
// An empty clause selects every record.
QString selezionati(db::Connection &c, const QString &where)
{
    QStringList f, n;
    QSqlQuery q = c.exec(QStringLiteral("SELECT NomeFile, NumScheda FROM tabModQ40 ") + where +
                         QStringLiteral(" ORDER BY NomeFile, NumScheda"));
    while (q.next()) {
        f << q.value(0).toString();
        n << q.value(1).toString();
    }
    // nomi joins file names and numbers into the form the expected strings use, such as "A.1 A.3".
    return nomi(f, n);
}

// The rows of the stored query as it now stands: all, complete, incomplete.
QList<qint64> conta(db::Connection &c)
{
    // SQLite's total() returns 0.0 rather than NULL over no rows, so an empty selection reads as
    // 0, 0, 0.
    QSqlQuery q = c.exec(
        QStringLiteral("SELECT count(*), total(DatiOK <> 0), total(DatiOK = 0) FROM qrySchedeQ40"));
    q.next();
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
}

QString voci(const QList<lista::Voce> &v)
{
    QStringList out;
    for (const lista::Voce &x : v)
        out << x.testo + QStringLiteral(" = ") + x.valore;
    return out.join(QStringLiteral(" | "));
}

} // namespace

class tst_lista : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgram> prog;
    // Path of archive "A", rebuilt for each test so inserted records never carry over.
    QString path;

private slots:
    void init()
    {
        prog = std::make_unique<TestProgram>();
        path = archivioProva(*prog, QStringLiteral("A"));
    }
    void cleanup() { prog.reset(); }

    void listaWhere_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("luogo");
        QTest::addColumn<QString>("where");
        const QString rm = lista::clausolaProvincia(QStringLiteral("RM"));
        const QString ist = lista::clausolaIstituto(QStringLiteral("12002601"));
        // Type 1 adds no completeness clause, and a place clause alone gets a leading " Where ".
        // With both, they are joined by " AND ", and the institute code is compared as an integer.
        QTest::newRow("all") << 1 << QString() << QString();
        QTest::newRow("complete") << -1 << QString() << "Where (tabModQ40.DatiOK = True) ";
        QTest::newRow("incomplete") << 0 << QString() << "Where (tabModQ40.DatiOK = False) ";
        QTest::newRow("all, province") << 1 << rm << " Where (tabModQ40.[SiglaPrv]='RM') ";
        QTest::newRow("complete, institute")
            << -1 << ist
            << "Where (tabModQ40.DatiOK = True)  AND (tabModQ40.CodIstCura = CAST('12002601' AS INTEGER)) ";
        QTest::newRow("incomplete, unit")
            << 0 << lista::clausolaUSL(QStringLiteral("205"))
            << "Where (tabModQ40.DatiOK = False)  AND (tabModQ40.CodUSL = '205') ";
    }
    void listaWhere()
    {
        QFETCH(int, tipo);
        QFETCH(QString, luogo);
        QFETCH(QString, where);
        QCOMPARE(lista::listaWhere(tipo, luogo), where);
    }

    void whereSelectsAndCounts_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("luogo");
        QTest::addColumn<QString>("righe");
        QTest::addColumn<QList<qint64>>("conti");
        // Archive "A" holds seven records, A.1–A.6 and B.1, with 3 complete. Rome's three records
        // have one complete, which gives the counts 3, 1, 2.
        QTest::newRow("all") << 1 << QString() << "A.1 A.2 A.3 A.4 A.5 A.6 B.1"
                             << QList<qint64>{7, 3, 4};
        QTest::newRow("complete") << -1 << QString() << "A.1 A.3 A.4" << QList<qint64>{3, 3, 0};
        QTest::newRow("incomplete")
            << 0 << QString() << "A.2 A.5 A.6 B.1" << QList<qint64>{4, 0, 4};
        QTest::newRow("Roma") << 1 << lista::clausolaProvincia(QStringLiteral("RM"))
                              << "A.4 A.5 A.6" << QList<qint64>{3, 1, 2};
        QTest::newRow("Torino, complete") << -1 << lista::clausolaProvincia(QStringLiteral("TO"))
                                          << "A.1 A.3" << QList<qint64>{2, 2, 0};
        QTest::newRow("unit 205, incomplete") << 0 << lista::clausolaUSL(QStringLiteral("205"))
                                              << "A.2 B.1" << QList<qint64>{2, 0, 2};
        QTest::newRow("institute, all") << 1 << lista::clausolaIstituto(QStringLiteral("01000402"))
                                        << "A.3 B.1" << QList<qint64>{2, 1, 1};
        QTest::newRow("empty selection")
            << -1 << lista::clausolaUSL(QStringLiteral("999")) << "" << QList<qint64>{0, 0, 0};
    }
    void whereSelectsAndCounts()
    {
        QFETCH(int, tipo);
        QFETCH(QString, luogo);
        QFETCH(QString, righe);
        QFETCH(QList<qint64>, conti);
        db::Connection c(path);
        const QString where = lista::listaWhere(tipo, luogo);
        QCOMPARE(selezionati(c, where), righe);
        c.setQuerySql(QStringLiteral("qrySchedeQ40"), lista::sqlSchede(where));
        // The stored text must read back exactly as written.
        QCOMPARE(c.querySql(QStringLiteral("qrySchedeQ40")), lista::sqlSchede(where));
        QCOMPARE(conta(c), conti);
        // The stored query keeps the computed province columns for the exports.
        QSqlQuery q = c.exec(QStringLiteral("SELECT CPNasc, CPRES FROM qrySchedeQ40"));
        // An empty selection has no row, so the columns are checked only when records are
        // selected.
        if (conti[0]) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toInt(), 58);
        }
    }

    void quotesStayInsideTheValue()
    {
        // Codes come from the registry and from records: a quote is part of the
        // value and nothing in it reaches the query as SQL.
        inserisci(path, {{"C", "000001", "01000401", "2'5", "R'", 1}});
        db::Connection c(path);
        // A quote inside a value is doubled, so R' becomes 'R''' and stays inside the literal.
        QCOMPARE(lista::clausolaProvincia(QStringLiteral("R'")),
                 QStringLiteral("(tabModQ40.[SiglaPrv]='R''') "));
        QCOMPARE(
            selezionati(c, lista::listaWhere(1, lista::clausolaProvincia(QStringLiteral("R'")))),
            QStringLiteral("C.1"));
        QCOMPARE(selezionati(c, lista::listaWhere(-1, lista::clausolaUSL(QStringLiteral("2'5")))),
                 QStringLiteral("C.1"));
        const QString attacco = QStringLiteral("x') OR (1=1");
        // SQL-shaped text in each place clause must select nothing, both directly and through the
        // stored query.
        for (const QString &w : {lista::clausolaProvincia(attacco), lista::clausolaUSL(attacco),
                                 lista::clausolaIstituto(attacco)}) {
            QCOMPARE(selezionati(c, lista::listaWhere(1, w)), QString());
            c.setQuerySql(QStringLiteral("qrySchedeQ40"),
                          lista::sqlSchede(lista::listaWhere(1, w)));
            QCOMPARE(conta(c)[0], 0);
        }
        const QString drop = QStringLiteral("'); DROP TABLE tabModQ40; --");
        c.setQuerySql(QStringLiteral("qrySchedeQ40"),
                      lista::sqlSchede(lista::listaWhere(0, lista::clausolaUSL(drop))));
        // The table must still exist after a code containing a statement separator is stored.
        QVERIFY(c.hasTable(QStringLiteral("tabModQ40")));
    }

    void closingQuerySelectsCompleteRecords()
    {
        db::Connection c(path);
        c.setQuerySql(QStringLiteral("qrySchedeQ40"), lista::sqlChiusura());
        QCOMPARE(
            c.querySql(QStringLiteral("qrySchedeQ40")),
            QStringLiteral("SELECT tabModQ40.* From tabModQ40 Where (((tabModQ40.DatiOK) = True)) "
                           "ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda"));
        // The closing query keeps only complete records: 3 of the 7, none incomplete.
        QCOMPARE(conta(c), (QList<qint64>{3, 3, 0}));
    }

    void pickersListTheRecordsOwnPlaces()
    {
        db::Connection c(path, db::Connection::Archive);
        // Pickers list only the places that records use, each shown with its code as value.
        QCOMPARE(voci(lista::luoghi(c).province),
                 QStringLiteral("Roma ( RM ) = RM | Torino ( TO ) = TO"));
        QCOMPARE(voci(lista::luoghi(c).unitaSanitarie),
                 QStringLiteral("201 - ROMA 1 = 201 | 205 - TO5 = 205"));
        // Institute codes come out of the reference query as numbers: shown and
        // bound with their eight digits, each institute once even when the
        // records write its code without the leading zero.
        inserisci(path, {{"C", "000001", "1000401", "205", "TO", 1}});
        QCOMPARE(voci(lista::luoghi(c).istituti),
                 QStringLiteral("01000401 (TO) - OSPEDALE MAGGIORE = 01000401 | "
                                "01000402 (TO) - OSPEDALE SANTA CROCE = 01000402 | "
                                "12002601 (RM) - OSPEDALE SANTO SPIRITO = 12002601"));
    }

    void pickersOfAnEmptyArchive()
    {
        const QString vuoto = archivioProva(*prog, QStringLiteral("Vuoto"), true);
        db::Connection c(vuoto, db::Connection::Archive);
        const lista::Luoghi l = lista::luoghi(c);
        QVERIFY(l.province.isEmpty());
        QVERIFY(l.unitaSanitarie.isEmpty());
        QVERIFY(l.istituti.isEmpty());
        c.setQuerySql(QStringLiteral("qrySchedeQ40"), lista::sqlSchede(QString()));
        QCOMPARE(conta(c), (QList<qint64>{0, 0, 0}));
        // An empty archive yields empty pickers and zero counts, and zero is still right-aligned.
        QCOMPARE(lista::testoContatore(0), QStringLiteral("        0"));
    }

    void counterText()
    {
        QCOMPARE(lista::testoContatore(7), QStringLiteral("        7"));
        QCOMPARE(lista::testoContatore(100000), QStringLiteral("  100.000"));
        QCOMPARE(lista::testoContatore(1234567890), QStringLiteral("1.234.567.890"));
    }

    // The suffix uses the province first, then the unit, then the institute padded to eight
    // digits, followed by the type. Without a place, the Ombur name is just the archive name while
    // the WEK name becomes A_A.txt, and a '/' in a code turns into '_'.
    void outputNames_data()
    {
        QTest::addColumn<QString>("sigla");
        QTest::addColumn<QString>("usl");
        QTest::addColumn<QString>("ist");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("ombur");
        QTest::addColumn<QString>("wek");
        QTest::newRow("province, all") << "RM"
                                       << ""
                                       << "" << 1 << "A_Prv_RM_1.txt"
                                       << "A_Prv_RM_1.txt";
        QTest::newRow("unit, complete") << ""
                                        << "101"
                                        << "" << -1 << "A_Asl_101_-1.txt"
                                        << "A_Asl_101_-1.txt";
        QTest::newRow("institute as a number") << ""
                                               << ""
                                               << "1000401" << 0 << "A_Ist_01000401_0.txt"
                                               << "A_Ist_01000401_0.txt";
        QTest::newRow("province first") << "TO"
                                        << "205"
                                        << "01000401" << 1 << "A_Prv_TO_1.txt"
                                        << "A_Prv_TO_1.txt";
        QTest::newRow("no place") << ""
                                  << ""
                                  << "" << -1 << "A.txt"
                                  << "A_A.txt";
        QTest::newRow("separator in a code") << ""
                                             << "../x"
                                             << "" << 1 << "A_Asl_.._x_1.txt"
                                             << "A_Asl_.._x_1.txt";
    }
    void outputNames()
    {
        QFETCH(QString, sigla);
        QFETCH(QString, usl);
        QFETCH(QString, ist);
        QFETCH(int, tipo);
        QFETCH(QString, ombur);
        QFETCH(QString, wek);
        const QString s = lista::suffissoUscita(sigla, usl, ist, tipo);
        QCOMPARE(lista::fileOmbur(QStringLiteral("A"), s),
                 prog->file(QStringLiteral("Ombur/")) + ombur);
        QCOMPARE(lista::fileWek(QStringLiteral("A"), s), prog->file(QStringLiteral("wek/")) + wek);
    }

    void modelReadsPagesOnDemand()
    {
        QList<SchedaProva> molte;
        QList<QByteArray> numeri;
        for (int i = 1; i <= 600; ++i)
            numeri << QByteArray::number(i).rightJustified(6, '0');
        for (int i = 0; i < 600; ++i)
            molte.append({"M", numeri[i].constData(), "01000401", "205", "TO", i % 2});
        inserisci(path, molte);
        auto c = std::make_shared<db::Connection>(path);
        ModelloSchede m;
        m.imposta(c, lista::listaWhere(-1, lista::clausolaProvincia(QStringLiteral("TO"))));
        QCOMPARE(m.rowCount(), 2 + 300);
        QCOMPARE(m.complete(), 2 + 300);
        QCOMPARE(m.columnCount(), 35);
        // No page is read until a cell is asked for.
        QCOMPARE(m.pagineLette(), 0);
        QCOMPARE(m.testo(0, 1), QStringLiteral("A"));
        QCOMPARE(m.testo(301, 2), QStringLiteral("000600"));
        QCOMPARE(m.testo(301, 0), QStringLiteral("SI"));
        // Rows 0 and 301 fall on different pages, so exactly two pages have been read.
        QCOMPARE(m.pagineLette(), 2);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" OK"));
        QCOMPARE(m.headerData(18, Qt::Horizontal).toString(), QStringLiteral("N°JOL"));
        QCOMPARE(m.headerData(34, Qt::Horizontal).toString(), QStringLiteral("Comp."));
        QCOMPARE(ModelloSchede::campo(7), QStringLiteral("CodPrvNasc"));
        QCOMPARE(m.testo(0, 7), QStringLiteral("001272"));

        // No statement stays open: another connection writes while the grid is shown.
        {
            db::Connection altra(path);
            // The writes go through a second connection while the model is open; they succeed only
            // if the model holds no statement open.
            altra.exec(QStringLiteral("UPDATE tabModQ40 SET DatiOK = 0 WHERE NomeFile = 'A'"));
            altra.setQuerySql(QStringLiteral("qrySchedeQ40"), lista::sqlChiusura());
        }
        // After the refresh the records of "A" are incomplete and the closing query drops them,
        // leaving the 300 complete "M" records.
        m.Refresh();
        QCOMPARE(m.rowCount(), 300);
        QCOMPARE(m.testo(0, 1), QStringLiteral("M"));
        QCOMPARE(m.testo(0, 0), QStringLiteral("SI"));
        // chiudi releases the selection, leaving an empty model.
        m.chiudi();
        QCOMPARE(m.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_lista)
#include "tst_lista.moc"
