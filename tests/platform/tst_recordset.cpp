/*
 * Exercises Recordset over archives built by makeArchive. fixture() gives five records with chosen
 * codes, flags and texts, and bigArchive() gives many long rows that the set reads only when
 * asked. Each test opens a set with Open or OpenTable, editable when given Optimistic locking and
 * a table name. It then checks positions, textual criteria shared by setFilter and Find, FindEq,
 * edits through AddNew, Update, CancelUpdate and Delete, and batch storage in one transaction. It
 * also checks MoveComplete reasons, rows that leave the SELECT, damaged files and the empty set.
 * Positions are 1-based, and past the last row the set is at EOF with a position that is not
 * positive.
 */
#include "Danni.h"
#include "Database.h"
#include "Error.h"
#include "ErrorOf.h"
#include "Recordset.h"
#include "TestProgram.h"

#include <QtTest/QTest>

#include <functional>
#include <vector>

namespace {

// An archive with five records; codes keep their leading zeros.
std::shared_ptr<db::Connection> fixture(const TestProgram &prog)
{
    const QString path = prog.file(QStringLiteral("r.Q40"));
    makeArchive(path);
    auto c = std::make_shared<db::Connection>(path, db::Connection::Archive);
    const QString ins = QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, TipoIntAltro, DatiOK) "
                                       "VALUES ('r', ?, ?, ?, ?)");
    // Rows 1 and 3 share code 01003001, so criteria on that code expect two hits. DatiOK runs 1,
    // 0, 1, 0, -1, which the criteria read as yes, no, yes, no, yes.
    c->exec(ins, {QStringLiteral("000001"), QStringLiteral("01003001"), QStringLiteral("uno"), 1});
    // The apostrophe in this text is what the doubled-quote criterion and FindEq search for.
    c->exec(ins, {QStringLiteral("000002"), QStringLiteral("02000101"), QStringLiteral("l'altro"), 0});
    c->exec(ins, {QStringLiteral("000003"), QStringLiteral("01003001"), QStringLiteral("Tre"), 1});
    // Row 4 leaves TipoIntAltro null.
    c->exec(ins, {QStringLiteral("000004"), QStringLiteral("99999999"), QString(), 0});
    c->exec(ins, {QStringLiteral("000005"), QStringLiteral("03000201"), QStringLiteral("cinque"), -1});
    return c;
}

// An archive of `n` records "000001" upward, every third one incomplete, each with
// a long free text so that the rows fill many pages.
QString bigArchive(const TestProgram &prog, int n)
{
    const QString path = prog.file(QStringLiteral("big.Q40"));
    makeArchive(path);
    db::Connection c(path);
    // All n inserts run inside one transaction, committed after the loop, through one prepared
    // query whose three values are bound again for each row.
    c.begin();
    QSqlQuery q = c.prepare(QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, TipoIntAltro, DatiOK) "
                                           "VALUES ('big', ?, ?, ?)"));
    for (int i = 1; i <= n; ++i) {
        // Six digits with leading zeros, e.g. 7 becomes 000007, so text order matches numeric
        // order.
        q.bindValue(0, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        // Only row 7 starts with the non-ASCII À, which a case-insensitive range filter later
        // picks out alone.
        q.bindValue(1, (i == 7 ? QStringLiteral("Àncora ") : QStringLiteral("testo ")) + QString(80, QLatin1Char('x')));
        // For n = 300 this gives 100 rows with 0 and 200 with 1; for n = 3000, 1000 and 2000.
        q.bindValue(2, i % 3 == 0 ? 0 : 1);
        db::Connection::run(q);
    }
    c.commit();
    return path;
}

// The same padding as bigArchive, e.g. num(250) is "000250", used to predict NumScheda at a
// position.
QString num(int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); }

// Every fixture row has NomeFile 'r', so this order is by NumScheda alone: 000001 to 000005 at
// positions 1 to 5.
const QString kAll = QStringLiteral("SELECT tabModQ40.NumScheda, tabModQ40.CodIstCura, tabModQ40.TipoIntAltro, "
                                    "tabModQ40.DatiOK FROM tabModQ40 ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda");

} // namespace

class tst_recordset : public QObject
{
    Q_OBJECT

    void filtraECerca(bool editable)
    {
        QFETCH(QString, criteria);
        QFETCH(QStringList, rows);
        TestProgram prog;
        Recordset rs;
        // The editable form names the lock type and the table to write; the read-only form gives
        // only the connection and the SQL.
        if (editable)
            rs.Open(fixture(prog), kAll, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
        else
            rs.Open(fixture(prog), kAll);
        rs.setFilter(criteria);
        QStringList seen;
        for (; !rs.IsEOF(); rs.MoveNext())
            seen << rs.Fields(QStringLiteral("NumScheda")).toString();
        QCOMPARE(seen, rows);
        // RecordCount counts only the rows the filter lets through.
        QCOMPARE(rs.RecordCount(), int(rows.size()));
        // The "cleared" row has no criterion to search with, so it stops after the filter check.
        if (criteria.isEmpty())
            return;
        // Find gives the same rows, one after the other, from the first.
        rs.setFilter(QString());
        rs.MoveFirst();
        QStringList found;
        // The first Find passes 0 so that the first row itself can match; later ones pass 1 to
        // start after the row just found. When no match is left, Find returns false and the set is
        // at EOF.
        while (rs.Find(criteria, found.isEmpty() ? 0 : 1))
            found << rs.Fields(QStringLiteral("NumScheda")).toString();
        QCOMPARE(found, rows);
        QVERIFY(rs.IsEOF());
    }

private slots:
    void navigation()
    {
        TestProgram prog;
        Recordset rs;
        rs.Open(fixture(prog), kAll, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
        QCOMPARE(rs.RecordCount(), 5);
        // Open lands on row 1, and field names match whatever their case.
        QCOMPARE(rs.AbsolutePosition(), 1);
        QCOMPARE(rs.Fields(QStringLiteral("numscheda")).toString(), QStringLiteral("000001"));
        rs.MoveLast();
        QCOMPARE(rs.AbsolutePosition(), 5);
        rs.MoveNext();
        QVERIFY(rs.IsEOF());
        QVERIFY(rs.AbsolutePosition() <= 0);
        rs.MoveFirst();
        // Move(2) counts from row 1 and lands on row 3.
        rs.Move(2);
        QCOMPARE(rs.Fields(0).toString(), QStringLiteral("000003"));
        // From row 3, two steps back reach row 1, and the third passes before it, to BOF.
        rs.MovePrevious();
        rs.MovePrevious();
        rs.MovePrevious();
        QVERIFY(rs.IsBOF());
        rs.setAbsolutePosition(4);
        QCOMPARE(rs.Fields(0).toString(), QStringLiteral("000004"));
    }

    void findAndFilter_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QStringList>("rows");
        // An unquoted number compares numerically, so it matches the text 01003001 despite the
        // leading zero. Quoted, the same digits compare as text and match nothing.
        QTest::newRow("number finds leading zeros") << "[CodIstCura] = 1003001" << QStringList{"000001", "000003"};
        QTest::newRow("quoted compares as text") << "[CodIstCura] = '1003001'" << QStringList{};
        QTest::newRow("quoted exact") << "CodIstCura = '01003001'" << QStringList{"000001", "000003"};
        QTest::newRow("text ignores case") << "[TipoIntAltro] = 'TRE'" << QStringList{"000003"};
        // A doubled quote stands for one quote inside the value.
        QTest::newRow("quote in value") << "[TipoIntAltro] = 'l''altro'" << QStringList{"000002"};
        // A yes flag is any nonzero value: -1 matches the rows holding 1 and -1, and True does the
        // same. False matches the rows holding 0.
        QTest::newRow("yes flag, 1 or -1") << "DatiOK=-1" << QStringList{"000001", "000003", "000005"};
        QTest::newRow("True") << "[DatiOK] = True" << QStringList{"000001", "000003", "000005"};
        QTest::newRow("no flag") << "DatiOK = False" << QStringList{"000002", "000004"};
        QTest::newRow("joined by and") << "[CodIstCura] = 1003001 and [NumScheda] = '000003'" << QStringList{"000003"};
        QTest::newRow("qualified name") << "tabModQ40.NumScheda = '000005'" << QStringList{"000005"};
        QTest::newRow("cleared") << "" << QStringList{"000001", "000002", "000003", "000004", "000005"};
    }
    // The same criteria on a set that keeps its rows and on one that reads them when asked.
    void findAndFilter() { filtraECerca(true); }
    // The read-only slot reuses the same data rows.
    void findAndFilterReadOnly_data() { findAndFilter_data(); }
    void findAndFilterReadOnly() { filtraECerca(false); }
    void structuredFindKeepsValuesAsData()
    {
        TestProgram prog;
        Recordset rs;
        rs.Open(fixture(prog), kAll, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
        // FindEq takes the value as data, so the quote needs no doubling; row 000002 is at
        // position 2.
        QVERIFY(rs.FindEq(QStringLiteral("TipoIntAltro"), QStringLiteral("l'altro")));
        QCOMPARE(rs.AbsolutePosition(), 2);
        rs.MoveFirst();
        // The text is compared literally, so it matches no row instead of widening the condition,
        // and the failed search leaves the set at EOF.
        QVERIFY(!rs.FindEq(QStringLiteral("TipoIntAltro"), QStringLiteral("x' or '1'='1")));
        QVERIFY(rs.IsEOF());
        rs.MoveFirst();
        // A number given to FindEq matches the text code 02000101, as the unquoted criterion does.
        QVERIFY(rs.FindEq(QStringLiteral("CodIstCura"), 2000101));
        QCOMPARE(rs.AbsolutePosition(), 2);
        bool threw = false;
        try {
            // A textual filter of this form is refused with a RuntimeError instead of being
            // applied.
            rs.setFilter(QStringLiteral("[TipoIntAltro] = 'x' or 1=1"));
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void editing()
    {
        TestProgram prog;
        auto conn = fixture(prog);
        Recordset rs;
        rs.Open(conn, kAll, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
        rs.setAbsolutePosition(3);
        // Moving to a row does not start an edit; setting a field does, and Update stores it, as
        // the direct query on the connection shows.
        QCOMPARE(rs.EditMode(), int(Recordset::adEditNone));
        rs.setField(QStringLiteral("TipoIntAltro"), QStringLiteral("cambiato"));
        QCOMPARE(rs.EditMode(), int(Recordset::adEditInProgress));
        rs.Update();
        QCOMPARE(conn->scalar(QStringLiteral("SELECT TipoIntAltro FROM tabModQ40 WHERE NumScheda = '000003'")).toString(),
                 QStringLiteral("cambiato"));

        // AddNew then CancelUpdate: back on the row current before, nothing stored.
        rs.AddNew();
        QCOMPARE(rs.EditMode(), int(Recordset::adEditAdd));
        rs.setField(QStringLiteral("NumScheda"), QStringLiteral("000006"));
        rs.CancelUpdate();
        QCOMPARE(rs.AbsolutePosition(), 3);
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), QStringLiteral("000003"));
        // The table still holds five rows.
        QCOMPARE(conn->scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt(), 5);

        // AddNew then Update: a new last row, defaults read back.
        rs.AddNew();
        rs.setField(QStringLiteral("NumScheda"), QStringLiteral("000006"));
        rs.Update();
        // The added row becomes the sixth and current row.
        QCOMPARE(rs.RecordCount(), 6);
        QCOMPARE(rs.AbsolutePosition(), 6);
        QCOMPARE(rs.Fields(QStringLiteral("DatiOK")).toInt(), 0);

        // Delete of the last row: no current row, the previous one is reachable.
        rs.MoveLast();
        rs.Delete();
        // Both the set and the table drop back to five rows.
        QCOMPARE(rs.RecordCount(), 5);
        QCOMPARE(conn->scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt(), 5);
        rs.MoveNext();
        QVERIFY(rs.IsEOF());
        rs.MovePrevious();
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), QStringLiteral("000005"));

        // Delete in the middle: the next move lands on the row that followed.
        rs.setAbsolutePosition(2);
        rs.Delete();
        rs.MoveNext();
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), QStringLiteral("000003"));

        // A set opened without a lock type and table name refuses setField with a RuntimeError.
        Recordset ro;
        ro.Open(conn, kAll);
        bool threw = false;
        try {
            ro.setField(QStringLiteral("TipoIntAltro"), QStringLiteral("x"));
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void updateBatchIsOneTransaction()
    {
        TestProgram prog;
        auto conn = fixture(prog);
        {
            Recordset rs;
            // WHERE 0 opens the table with no rows. In BatchOptimistic mode each Update only
            // queues the added row, so the table gets no 'b' rows until UpdateBatch.
            rs.OpenTable(conn, QStringLiteral("tabModQ40"), QStringLiteral("WHERE 0"), {}, Recordset::BatchOptimistic);
            for (int i = 1; i <= 2000; ++i) {
                rs.AddNew();
                rs.setField(QStringLiteral("NomeFile"), QStringLiteral("b"));
                rs.setField(QStringLiteral("NumScheda"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
                // i % 2 is 1 for the 1000 odd values of i, so the stored flags sum to 1000.
                rs.setField(QStringLiteral("DatiOK"), i % 2);
                rs.Update();
            }
            QCOMPARE(conn->scalar(QStringLiteral("SELECT count(*) FROM tabModQ40 WHERE NomeFile = 'b'")).toInt(), 0);
            rs.UpdateBatch();
        }
        QCOMPARE(conn->scalar(QStringLiteral("SELECT count(*) FROM tabModQ40 WHERE NomeFile = 'b'")).toInt(), 2000);
        QCOMPARE(conn->scalar(QStringLiteral("SELECT sum(DatiOK) FROM tabModQ40 WHERE NomeFile = 'b'")).toInt(), 1000);

        // One failing row stores none of the batch.
        Recordset rs;
        rs.OpenTable(conn, QStringLiteral("tabModQ40"), QStringLiteral("WHERE 0"), {}, Recordset::BatchOptimistic);
        for (int i = 1; i <= 10; ++i) {
            rs.AddNew();
            rs.setField(QStringLiteral("NomeFile"), QStringLiteral("c"));
            // Row 7 has a null DatiOK, which the column refuses, so UpdateBatch throws and none of
            // the ten rows is stored.
            rs.setField(QStringLiteral("DatiOK"), i == 7 ? QVariant() : QVariant(1)); // NOT NULL
            rs.Update();
        }
        bool threw = false;
        try {
            rs.UpdateBatch();
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(conn->scalar(QStringLiteral("SELECT count(*) FROM tabModQ40 WHERE NomeFile = 'c'")).toInt(), 0);
    }

    void moveCompleteReasons()
    {
        TestProgram prog;
        Recordset rs;
        QList<int> reasons;
        // The handler is set before Open, so Open's own move is recorded as the first reason.
        rs.setMoveComplete([&](int reason, Recordset &) { reasons << reason; });
        rs.Open(fixture(prog), kAll, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
        rs.MoveFirst();
        rs.MoveNext();
        rs.MovePrevious();
        rs.MoveLast();
        rs.Move(-1);
        rs.Find(QStringLiteral("[NumScheda] = '000001'"));
        rs.setFilter(QStringLiteral("DatiOK=-1"));
        rs.Requery();
        rs.AddNew();
        rs.CancelUpdate();
        // Eleven reasons come from Open plus ten calls. Move(-1), Find and setFilter each report
        // the plain adRsnMove, and CancelUpdate after AddNew reports adRsnUndoAddNew.
        QCOMPARE(reasons, (QList<int>{Recordset::adRsnMove, Recordset::adRsnMoveFirst, Recordset::adRsnMoveNext,
                                      Recordset::adRsnMovePrevious, Recordset::adRsnMoveLast, Recordset::adRsnMove,
                                      Recordset::adRsnMove, Recordset::adRsnMove, Recordset::adRsnRequery,
                                      Recordset::adRsnAddNew, Recordset::adRsnUndoAddNew}));
    }

    void manyRowsReadWhenAsked()
    {
        // More rows than the set keeps at once: each position shows its own row,
        // forward, backward and by jumps, also after rows were deleted and added.
        TestProgram prog;
        auto conn = std::make_shared<db::Connection>(bigArchive(prog, 300), db::Connection::Archive);
        Recordset rs;
        rs.OpenTable(conn, QStringLiteral("tabModQ40"), QStringLiteral("ORDER BY NomeFile, NumScheda"));
        QCOMPARE(rs.RecordCount(), 300);
        // Walking forward, position i must hold num(i).
        for (int i = 1; !rs.IsEOF(); rs.MoveNext(), ++i)
            QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(i));
        rs.MoveLast();
        for (int i = 300; !rs.IsBOF(); rs.MovePrevious(), --i)
            QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(i));
        // Jumps in any order and distance must still show the row of that position.
        for (int p : {250, 3, 140, 299, 1, 77}) {
            rs.setAbsolutePosition(p);
            // Field index 1 holds NumScheda in this table's column order, as the comparison with
            // num(p) requires.
            QCOMPARE(rs.Fields(1).toString(), num(p));
        }

        // This deletes 000010.
        rs.setAbsolutePosition(10);
        rs.Delete();
        rs.setAbsolutePosition(19); // row 20 now
        rs.Delete();
        // The new row 000301 sorts after 000300, so it is expected last in the walk below.
        rs.AddNew();
        rs.setField(QStringLiteral("NomeFile"), QStringLiteral("big"));
        rs.setField(QStringLiteral("NumScheda"), num(301));
        rs.Update();
        // The expected list is 1 to 301 without 10 and 20, which makes 299 numbers.
        QStringList attese;
        for (int i = 1; i <= 301; ++i)
            if (i != 10 && i != 20)
                attese << num(i);
        QStringList viste;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            viste << rs.Fields(QStringLiteral("NumScheda")).toString();
        QCOMPARE(viste, attese);

        // Criteria over all rows: text beyond ASCII ignores case, a yes flag, and the
        // row added meanwhile, which the table's order no longer reaches first.
        rs.setFilter(QStringLiteral("[TipoIntAltro] >= 'àNCORA' and [TipoIntAltro] < 'ÀNCORB'"));
        // Only row 7's text starts with À, so the range, compared ignoring case, holds that row
        // alone.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(7));
        rs.setFilter(QStringLiteral("DatiOK=-1"));
        // Of the 200 rows with flag 1, rows 10 and 20 (neither a multiple of 3) were deleted. Row
        // 301 was added without DatiOK and is not counted, leaving 198.
        QCOMPARE(rs.RecordCount(), 200 - 2);
        // Criteria given as field/value pairs, here matching only the added row.
        rs.setFilter(Recordset::Criteria{{QStringLiteral("NumScheda"), num(301)}});
        QCOMPARE(rs.RecordCount(), 1);
        rs.setFilter(QString());
        rs.MoveFirst();
        QVERIFY(rs.FindEq(QStringLiteral("NumScheda"), num(301)));
        // The added row is last; 301 numbers minus two deleted rows put it at 299.
        QCOMPARE(rs.AbsolutePosition(), 299);
        rs.MoveFirst();
        QVERIFY(rs.Find(QStringLiteral("[NumScheda] = 250")));
        // Unquoted 250 compares as a number with 000250, which sits at 248 because two earlier
        // rows were deleted.
        QCOMPARE(rs.AbsolutePosition(), 248);
        QCOMPARE(conn->scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt(), 299);
    }

    void findGoesForwardFromTheCurrentRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("as opened") << "opened";
        QTest::newRow("under a filter") << "filtered";
        QTest::newRow("after deletes and additions") << "edited";
        QTest::newRow("a complete set, one record made incomplete") << "changed";
    }
    void findGoesForwardFromTheCurrentRow()
    {
        // On a set that reads its rows when asked, successive finds give the rows
        // that meet the criterion in the set's order, near ones and far ones (more
        // rows than a find reads at once), then no row: past the last one.
        QFETCH(QString, how);
        TestProgram prog;
        // 3000 rows, with flag 0 at the multiples of 3.
        auto conn = std::make_shared<db::Connection>(bigArchive(prog, 3000), db::Connection::Archive);
        Recordset rs;
        QString tail = QStringLiteral("ORDER BY NomeFile, NumScheda");
        if (how == QLatin1String("changed"))
            tail = QStringLiteral("WHERE DatiOK <> 0 ") + tail;
        rs.OpenTable(conn, QStringLiteral("tabModQ40"), tail);
        if (how == QLatin1String("filtered")) {
            rs.setFilter(QStringLiteral("[NumScheda] >= '000500'"));
        } else if (how == QLatin1String("edited")) {
            // Deleting at 699 first, then 3, then 2 removes 000699, 000003 and 000002, because
            // each delete leaves the later-used, lower positions in place.
            for (int p : {699, 3, 2}) {
                rs.setAbsolutePosition(p);
                rs.Delete();
            }
            for (int i : {3001, 3002}) {
                rs.AddNew();
                rs.setField(QStringLiteral("NomeFile"), QStringLiteral("big"));
                rs.setField(QStringLiteral("NumScheda"), num(i));
                rs.setField(QStringLiteral("TipoIntAltro"), QStringLiteral("nuova"));
                // 3001 gets flag 0, so the DatiOK = False and NUOVA searches must reach it past
                // all older rows.
                rs.setField(QStringLiteral("DatiOK"), i == 3001 ? 0 : 1);
                rs.Update();
            }
        } else if (how == QLatin1String("changed")) {
            // Row 1499 leaves the set's SELECT: the set keeps it with the values written.
            rs.setAbsolutePosition(1000);
            // In the complete-only set, position 1000 is 000001499: 1499 numbers minus their 499
            // multiples of 3 leaves 1000 rows.
            QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(1499));
            rs.setField(QStringLiteral("DatiOK"), 0);
            rs.setField(QStringLiteral("TipoIntAltro"), QStringLiteral("nuova"));
            rs.Update();
        }
        struct Row
        {
            QString num, testo;
            bool ok;
        };
        std::vector<Row> rows;
        // This snapshot of the whole set in its order predicts each criterion's results, with
        // position i + 1 for index i.
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            rows.push_back(Row{rs.Fields(QStringLiteral("NumScheda")).toString(),
                               rs.Fields(QStringLiteral("TipoIntAltro")).toString(),
                               rs.Fields(QStringLiteral("DatiOK")).toInt() != 0});
        // Each criterion is paired with a predicate that answers the same on a snapshot row.
        // 'nessuna' matches nothing, so that search must end at EOF at once.
        const std::vector<std::pair<QString, std::function<bool(const Row &)>>> criteria = {
            {QStringLiteral("DatiOK = False"), [](const Row &r) { return !r.ok; }},
            {QStringLiteral("[NumScheda] = '000700'"), [](const Row &r) { return r.num == num(700); }},
            {QStringLiteral("[NumScheda] = '002900'"), [](const Row &r) { return r.num == num(2900); }},
            {QStringLiteral("[TipoIntAltro] = 'NUOVA'"), [](const Row &r) { return r.testo == "nuova"; }},
            {QStringLiteral("[NumScheda] = '002900' and DatiOK = True"), [](const Row &r) { return r.num == num(2900) && r.ok; }},
            {QStringLiteral("[NumScheda] = 'nessuna'"), [](const Row &) { return false; }},
        };
        for (const auto &[criterion, meets] : criteria) {
            QList<int> expected;
            for (int i = 0; i < int(rows.size()); ++i)
                if (meets(rows[std::size_t(i)]))
                    expected << i + 1;
            QList<int> found;
            rs.MoveFirst();
            while (rs.Find(criterion, found.isEmpty() ? 0 : 1)) {
                found << rs.AbsolutePosition();
                // Each row found must also meet the predicate when read at its found position.
                QVERIFY(meets(Row{rs.Fields(QStringLiteral("NumScheda")).toString(),
                                  rs.Fields(QStringLiteral("TipoIntAltro")).toString(),
                                  rs.Fields(QStringLiteral("DatiOK")).toInt() != 0}));
            }
            QCOMPARE(found, expected);
            QVERIFY(rs.IsEOF());
            QVERIFY(rs.AbsolutePosition() <= 0);
            // A row before the current one is not found.
            if (!expected.isEmpty()) {
                // From the last match, skipping it finds nothing more. From the first match with
                // skip 0, the current row itself is found.
                rs.setAbsolutePosition(expected.last());
                QVERIFY(!rs.Find(criterion, 1));
                QVERIFY(rs.IsEOF());
                rs.setAbsolutePosition(expected.first());
                QVERIFY(rs.Find(criterion));
                QCOMPARE(rs.AbsolutePosition(), expected.first());
            }
        }
        rs.MoveFirst();
        // rows[1] is the second row, so FindEq from the first lands on position 2. With skip 1 it
        // then reaches the last row's number at the end of the set.
        QVERIFY(rs.FindEq(QStringLiteral("NumScheda"), rows[1].num));
        QCOMPARE(rs.AbsolutePosition(), 2);
        QVERIFY(rs.FindEq(QStringLiteral("NumScheda"), rows.back().num, 1));
        QCOMPARE(rs.AbsolutePosition(), int(rows.size()));
    }

    void changedRowKeepsItsValues()
    {
        // A row changed so that the set's SELECT no longer gives it stays in the set
        // with the values written, and the criteria judge it by them.
        TestProgram prog;
        auto conn = fixture(prog);
        Recordset rs;
        rs.Open(conn, kAll, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
        // This selects only rows with a nonzero DatiOK: 000001, 000003 and 000005.
        Recordset complete;
        complete.Open(conn,
                      QStringLiteral("SELECT tabModQ40.NumScheda, tabModQ40.TipoIntAltro, tabModQ40.DatiOK "
                                     "FROM tabModQ40 WHERE (tabModQ40.DatiOK <> 0) ORDER BY tabModQ40.NumScheda;"),
                      {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
        QCOMPARE(complete.RecordCount(), 3);
        // The first row, 000001, gets flag 0, so the SELECT would no longer give it.
        complete.setField(QStringLiteral("DatiOK"), 0);
        complete.setField(QStringLiteral("TipoIntAltro"), QStringLiteral("rivisto"));
        complete.Update();
        // After moving to the end and back, 000001 is still first and still shows the values
        // written.
        complete.MoveLast();
        complete.MoveFirst();
        QCOMPARE(complete.RecordCount(), 3);
        QCOMPARE(complete.Fields(QStringLiteral("NumScheda")).toString(), QStringLiteral("000001"));
        QCOMPARE(complete.Fields(QStringLiteral("TipoIntAltro")).toString(), QStringLiteral("rivisto"));
        QCOMPARE(complete.Fields(QStringLiteral("DatiOK")).toInt(), 0);
        complete.setFilter(QStringLiteral("DatiOK = False"));
        // Among the three rows, only 000001 now has flag 0.
        QCOMPARE(complete.RecordCount(), 1);
        QCOMPARE(complete.Fields(QStringLiteral("NumScheda")).toString(), QStringLiteral("000001"));
        // A row still given by the SELECT is read as the table now holds it.
        complete.setFilter(QString());
        // Position 2 is 000003, which the SELECT still gives after this edit.
        complete.setAbsolutePosition(2);
        complete.setField(QStringLiteral("TipoIntAltro"), QStringLiteral("tre"));
        complete.Update();
        complete.MoveFirst();
        complete.setAbsolutePosition(2);
        QCOMPARE(complete.Fields(QStringLiteral("TipoIntAltro")).toString(), QStringLiteral("tre"));
        QCOMPARE(conn->scalar(QStringLiteral("SELECT TipoIntAltro FROM tabModQ40 WHERE NumScheda = '000003'")).toString(),
                 QStringLiteral("tre"));
    }

    void damagedFile_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("afterOpen");
        // The "editable" column chooses the read-only open, named kept in the rows, or the
        // editable one, named read when asked. Damage while open is tried only on the latter.
        QTest::newRow("kept, damaged before") << false << false;
        QTest::newRow("read when asked, damaged before") << true << false;
        QTest::newRow("read when asked, damaged while open") << true << true;
    }
    void damagedFile()
    {
        // Rows the file cannot give are never taken for all the rows: the failure
        // is told, in Italian, with the file's name.
        QFETCH(bool, editable);
        QFETCH(bool, afterOpen);
        TestProgram prog;
        const QString path = bigArchive(prog, 3000);
        const auto danneggiato = [&path](const QString &d) {
            return d.contains(QStringLiteral("Il file dell'archivio è danneggiato")) && d.contains(path);
        };
        if (!afterOpen)
            danneggia(path, QStringLiteral("tabModQ40"), 0.5, 0.6);
        auto conn = std::make_shared<db::Connection>(path);
        Recordset rs;
        const auto apri = [&] {
            if (editable)
                rs.Open(conn, kAll, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));
            else
                rs.Open(conn, kAll);
        };
        if (!afterOpen) {
            const QString d = errorOf(apri);
            QVERIFY2(danneggiato(d), qPrintable(d));
            // A failed open leaves the set closed, with RecordCount -1.
            QVERIFY(!rs.State());
            QCOMPARE(rs.RecordCount(), -1);
            return;
        }
        apri();
        // All 3000 rows are counted before any damage.
        QCOMPARE(rs.RecordCount(), 3000);
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(1));
        danneggia(path, QStringLiteral("tabModQ40"), 0.5, 0.6);
        // After the damage, reading this position must fail with the damage message. A filter,
        // which reads every row, must fail the same way.
        rs.setAbsolutePosition(1650);
        QString d = errorOf([&] { rs.Fields(QStringLiteral("NumScheda")); });
        QVERIFY2(danneggiato(d), qPrintable(d));
        d = errorOf([&] { rs.setFilter(QStringLiteral("[TipoIntAltro] = 'x'")); });
        QVERIFY2(danneggiato(d), qPrintable(d));
        // A find reads the rows on its way only: a near row is found, a way through
        // the damage tells it, never takes it for no row.
        rs.setAbsolutePosition(1);
        // From row 1, the first flag-0 row is 000003, the first multiple of 3.
        QVERIFY(rs.Find(QStringLiteral("DatiOK = False")));
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(3));
        // Skipping the current row 3, FindEq reaches 000040 at position 40.
        QVERIFY(rs.FindEq(QStringLiteral("NumScheda"), num(40), 1));
        QCOMPARE(rs.AbsolutePosition(), 40);
        rs.setAbsolutePosition(2990);
        // From 2990, skipping it, the next flag-0 row is 2991, a multiple of 3.
        QVERIFY(rs.Find(QStringLiteral("DatiOK = False"), 1));
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(2991));
        rs.setAbsolutePosition(1);
        // A value found in no row makes the search go on through the damage, so it must throw
        // instead of returning false.
        d = errorOf([&] { rs.FindEq(QStringLiteral("TipoIntAltro"), QStringLiteral("nessuna")); });
        QVERIFY2(danneggiato(d), qPrintable(d));
        rs.setAbsolutePosition(2999);
        // A row beyond the damage still reads.
        QCOMPARE(rs.Fields(QStringLiteral("NumScheda")).toString(), num(2999));
    }

    void emptySet()
    {
        TestProgram prog;
        Recordset rs;
        // The bound value 'none' matches no NomeFile, so the set opens empty.
        rs.OpenTable(fixture(prog), QStringLiteral("tabModQ40"), QStringLiteral("WHERE NomeFile = ?"), {QStringLiteral("none")});
        QCOMPARE(rs.RecordCount(), 0);
        // BOF and EOF hold at once, and reading a field throws.
        QVERIFY(rs.IsBOF() && rs.IsEOF());
        QVERIFY(rs.AbsolutePosition() <= 0);
        bool threw = false;
        try {
            rs.Fields(QStringLiteral("NumScheda"));
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

QTEST_GUILESS_MAIN(tst_recordset)
#include "tst_recordset.moc"
