/*
 * Checks the db layer against real SQLite files. archiveVersion reads an archive's layout from its
 * column counts, and Connection refuses files it cannot use. describe turns engine failures into
 * Italian messages, and journal tests cover recovery of interrupted writes. install and makeWay
 * refuse to displace a file that is in use or read-only, and further tests cover stored queries,
 * reference tables, SQL functions, the ITALIAN collation and compact. Fixtures are built with
 * db::Connection itself through makeLayout, makeRows and rowsOf, or taken from the program folder
 * TestProgram supplies.
 */
#include "Crash.h"
#include "Database.h"
#include "Error.h"
#include "ErrorOf.h"
#include "FailingDisk.h"
#include "Files.h"
#include "TestProgram.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <sqlite3.h>
#include <functional>
#include <unistd.h>

namespace {

// An archive-like file with `cols` columns in tabModQ40 and a tabInfo of 3 or 4 columns.
void makeLayout(const QString &path, int cols, int infoCols, const QString &versione)
{
    QFile f(path);
    // The empty file must exist first, because Connection never creates a missing file, as
    // badFiles checks.
    f.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
    f.close();
    db::Connection c(path);
    QStringList defs;
    // Columns are named c0, c1, ...; only their count matters to archiveVersion, as the version
    // rows show.
    for (int i = 0; i < cols; ++i)
        defs << QStringLiteral("c%1 TEXT").arg(i);
    c.exec(QStringLiteral("CREATE TABLE tabModQ40 (%1)").arg(defs.join(QLatin1Char(','))));
    // A 3-column tabInfo has no Versione column, so the versione argument is ignored for it.
    if (infoCols == 3) {
        c.exec(QStringLiteral("CREATE TABLE tabInfo (AnnoRil TEXT, Operatore TEXT, DataCrea TEXT)"));
        c.exec(QStringLiteral("INSERT INTO tabInfo VALUES ('2007', 'x', 'y')"));
    } else {
        c.exec(QStringLiteral("CREATE TABLE tabInfo (AnnoRil TEXT, Operatore TEXT, DataCrea TEXT, Versione TEXT)"));
        c.exec(QStringLiteral("INSERT INTO tabInfo VALUES ('2007', 'x', 'y', ?)"), {versione});
    }
}

// A database of `n` rows "<word><i>" in one table.
void makeRows(const QString &path, const QString &word, int n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.close();
    db::Connection c(path);
    c.exec(QStringLiteral("CREATE TABLE t (x)"));
    // The recursive CTE counts 1..n and stores word followed by the number: word "old" with n 3
    // gives old1, old2, old3. Parameters bind in textual order, n first and word second.
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO t SELECT ? || i FROM n"),
           {n, word});
}

// How many rows of t, and how many of them begin with `word`; the file checked whole.
QPair<int, int> rowsOf(const QString &path, const QString &word)
{
    // Opened read-only, so reading here cannot repair or rewrite the file beyond what the engine
    // does on its own.
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    // integrity_check yields the single text "ok" for a sound file; anything else returns -1
    // counts, which never equal the counts the tests expect.
    if (c.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"))
        return {-1, -1};
    // The second count uses a prefix LIKE, so equal counts mean every row came from the same
    // makeRows call.
    return {c.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(),
            c.scalar(QStringLiteral("SELECT count(*) FROM t WHERE x LIKE ? || '%'"), {word}).toInt()};
}

} // namespace

class tst_database : public QObject
{
    Q_OBJECT
private slots:
    void version_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("infoCols");
        QTest::addColumn<QString>("versione");
        QTest::addColumn<QString>("expected");
        // Layouts of 37 and 38 columns map to fixed names. For 39 and 40 columns with a Versione
        // column, the result is JOL- followed by it. A 39-column file with a 3-column tabInfo
        // reads as JOL-2007.01, and 41 columns, a layout not known, gives an empty string rather
        // than an error.
        QTest::newRow("37") << 37 << 3 << "" << "JOL-2000";
        QTest::newRow("38") << 38 << 3 << "" << "JOL-2004";
        QTest::newRow("39, 3-column info") << 39 << 3 << "" << "JOL-2007.01";
        QTest::newRow("39, 4-column info") << 39 << 4 << "2007.03" << "JOL-2007.03";
        QTest::newRow("40") << 40 << 4 << "2009.01" << "JOL-2009.01";
        QTest::newRow("41") << 41 << 4 << "2010.01" << "";
    }
    void version()
    {
        QFETCH(int, cols);
        QFETCH(int, infoCols);
        QFETCH(QString, versione);
        QFETCH(QString, expected);
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("a.Q40"));
        makeLayout(path, cols, infoCols, versione);
        QCOMPARE(db::archiveVersion(path), expected);
    }

    void templateIsCurrentVersion()
    {
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("n.Q40"));
        makeArchive(path);
        db::Connection c(path);
        // The template from makeArchive has the 40-column layout, with NomeFile first and DatiOK
        // and MalfFet last, and archiveVersion names it JOL-2010.01.
        QCOMPARE(c.columnCount(QStringLiteral("tabModQ40")), 40);
        QCOMPARE(c.columnCount(QStringLiteral("tabInfo")), 4);
        const QStringList names = c.columnNames(QStringLiteral("tabModQ40"));
        QCOMPARE(names.value(0), QStringLiteral("NomeFile"));
        QCOMPARE(names.value(38), QStringLiteral("DatiOK"));
        QCOMPARE(names.value(39), QStringLiteral("MalfFet"));
        QCOMPARE(db::archiveVersion(path), QStringLiteral("JOL-2010.01"));
    }

    void badFiles()
    {
        TestProgram prog;
        const QString text = prog.file(QStringLiteral("text.Q40"));
        {
            QFile f(text);
            f.open(QIODevice::WriteOnly);
            // Plain text is not an SQLite file, so the version check fails with the not-an-archive
            // message.
            f.write("NomeFile;NumScheda\r\nnot a database at all, just some text\r\n");
        }
        QVERIFY(errorOf([&] { db::archiveVersion(text); }).contains(QStringLiteral("non è un archivio")));

        const QString noInfo = prog.file(QStringLiteral("noinfo.Q40"));
        // An empty file plus a tabModQ40 table is a database without tabInfo; the failure must
        // name that table.
        QFile(noInfo).open(QIODevice::WriteOnly);
        execSql(noInfo, QStringLiteral("CREATE TABLE tabModQ40 (a TEXT)"));
        QVERIFY(errorOf([&] { db::archiveVersion(noInfo); }).contains(QStringLiteral("tabInfo")));

        const QString noRow = prog.file(QStringLiteral("norow.Q40"));
        // The program folder's vuoto.dat, copied under an archive name, is refused too with a
        // message naming tabInfo.
        QFile::copy(prog.file(QStringLiteral("vuoto.dat")), noRow);
        QVERIFY(errorOf([&] { db::archiveVersion(noRow); }).contains(QStringLiteral("tabInfo")));

        // Opening never creates a missing file.
        const QString missing = prog.file(QStringLiteral("missing.Q40"));
        QVERIFY(!errorOf([&] { db::Connection c(missing); }).isEmpty());
        QVERIFY(!QFile::exists(missing));
    }

    // The failures an operator can meet read in Italian, without the engine's
    // English saying the same again.
    void italianFailures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("italian");
        QTest::newRow("full disk") << SQLITE_FULL << "database or disk is full" << "Spazio esaurito sul disco";
        QTest::newRow("damaged") << SQLITE_CORRUPT << "database disk image is malformed" << "è danneggiato";
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << "unable to open database file" << "Impossibile aprire";
        QTest::newRow("I/O, extended code") << SQLITE_IOERR_WRITE << "disk I/O error" << "Errore di lettura o scrittura";
        QTest::newRow("code lost, words kept") << 0 << "database or disk is full" << "Spazio esaurito sul disco";
        QTest::newRow("not a database") << SQLITE_NOTADB << "file is not a database" << "non è un archivio";
        QTest::newRow("column gone") << SQLITE_ERROR << "no such column: tabModQ40.MalfFet"
                                     << "Nel file manca la colonna tabModQ40.MalfFet";
        QTest::newRow("table gone") << SQLITE_ERROR << "no such table: tabInfo" << "Nel file manca la tabella tabInfo";
        QTest::newRow("locked") << SQLITE_BUSY << "database is locked" << "bloccato da un altro programma";
        QTest::newRow("read-only") << SQLITE_READONLY << "attempt to write a readonly database" << "sola lettura";
        QTest::newRow("name too long, words only") << 0 << "File name too long" << "Nome del file troppo lungo";
    }
    void italianFailures()
    {
        QFETCH(int, code);
        QFETCH(QString, engine);
        QFETCH(QString, italian);
        // describe takes an engine result code and its English text; the code-0 rows show the
        // English words alone are enough to choose the Italian message, and SQLITE_IOERR_WRITE
        // shows extended codes map like their primary code.
        const QString d = db::describe(code, engine);
        QVERIFY2(d.contains(italian), qPrintable(d));
        // Neither the English text nor a parenthesised addition may appear, so the message is
        // Italian only.
        QVERIFY2(!d.contains(engine) && !d.contains(QLatin1Char('(')), qPrintable(d));
    }
    void nameTooLongAndDamagedFile()
    {
        QTemporaryDir dir;
        // A 300-character name is longer than file systems usually allow for one name, so opening
        // fails with the name-too-long message.
        const QString longName = dir.filePath(QString(300, QLatin1Char('a')) + QStringLiteral(".Q40"));
        const QString e = errorOf([&] { db::Connection c(longName); });
        QVERIFY2(e.contains(QStringLiteral("Nome del file troppo lungo")), qPrintable(e));

        // A file whose pages are broken: the engine's complaint arrives in Italian.
        const QString p = dir.filePath(QStringLiteral("rotto.Q40"));
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            db::Connection c(p);
            c.exec(QStringLiteral("CREATE TABLE t (x)"));
            // 2000 rows of 200 random bytes fill many pages, so the bytes overwritten below hold
            // table data; the block closes the connection before the file is touched.
            c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                  "INSERT INTO t SELECT randomblob(200) FROM n"));
        }
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Overwrites 16384 bytes starting at byte 12288 with a constant byte, breaking those pages
        // so the full-table scan below reports the file as damaged.
        f.seek(4096 * 3);
        f.write(QByteArray(4096 * 4, char(0x5A)));
        f.close();
        const QString m = errorOf([&] {
            db::Connection c(p);
            c.exec(QStringLiteral("SELECT count(*), sum(length(x)) FROM t"));
        });
        QVERIFY2(m.contains(QStringLiteral("danneggiato")), qPrintable(m));
    }

    // A crash in the middle of a write leaves the file half written and its journal
    // beside it. Whoever reads it next finds it as it was before that write, a
    // read-only reader too; and a file put in its place never gets that journal.
    void crashJournal_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("read-only reading") << "read";
        QTest::newRow("replaced") << "replace";
        QTest::newRow("gone, a new file in its place") << "new";
    }
    void crashJournal()
    {
        QFETCH(QString, road);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("Hot.Q40"));
        makeRows(p, QStringLiteral("old"), 3000);
        // crashMidWrite leaves the file half updated with its hot journal beside it, as the
        // comment above describes.
        QVERIFY(crashMidWrite(p, QStringLiteral("UPDATE t SET x = randomblob(300)")));
        const QString journal = p + QStringLiteral("-journal");
        if (road == QLatin1String("read")) {
            // A read-only reader still sees all 3000 old rows: the interrupted update is rolled
            // back from the journal.
            QCOMPARE(rowsOf(p, QStringLiteral("old")), qMakePair(3000, 3000));
        } else {
            const QString fresh = dir.filePath(QStringLiteral("nuovo.tmp"));
            makeRows(fresh, QStringLiteral("new"), 20);
            if (road == QLatin1String("new")) {
                // Only the archive goes, its journal stays behind, so install with Place::New must
                // not let that journal apply to the fresh file.
                QFile::remove(p); // the operator threw the archive away, its journal stayed
                db::install(fresh, p, db::Place::New);
            } else {
                db::install(fresh, p, db::Place::Replace);
            }
            // install moves the fresh file into place, so nothing is left under its old name.
            QVERIFY(!QFile::exists(fresh));
            QCOMPARE(rowsOf(p, QStringLiteral("new")), qMakePair(20, 20));
        }
        // In all three roads the journal is gone: rolled back on reading, or removed so it never
        // meets a replacement file.
        QVERIFY(!QFile::exists(journal));
    }

    // The file in place is never given up while another program is writing it, nor
    // when it is read-only: the new file stays where it was. Writing it is holding
    // its write lock, whatever lock the writer has come to: the reserved one lets
    // readers in, and the journal may not be made yet.
    void installRefused_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<bool>("write");
        QTest::newRow("exclusive") << "BEGIN EXCLUSIVE" << true;
        QTest::newRow("reserved, journal made") << "BEGIN IMMEDIATE" << true;
        QTest::newRow("reserved, nothing written yet") << "BEGIN IMMEDIATE" << false;
    }
    void installRefused()
    {
        QFETCH(QString, begin);
        QFETCH(bool, write);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("a.Q40")), fresh = dir.filePath(QStringLiteral("a.tmp"));
        makeRows(p, QStringLiteral("old"), 100);
        makeRows(fresh, QStringLiteral("new"), 5);
        const QString journal = p + QStringLiteral("-journal");
        {
            // The second connection holds the lock chosen by begin for the whole block; rollback
            // at its end releases it before the checks that follow.
            db::Connection other(p);
            other.exec(begin);
            if (write)
                other.exec(QStringLiteral("UPDATE t SET x = 'half'"));
            // In rollback-journal mode the journal appears only once a page is written, so without
            // the update it does not exist yet.
            QCOMPARE(QFile::exists(journal), write);
            for (const auto &step : std::initializer_list<std::function<void()>>{
                     [&] { db::makeWay(p); }, [&] { db::install(fresh, p, db::Place::Replace); }}) {
                const QString e = errorOf(step);
                QVERIFY2(e.contains(QStringLiteral("in uso da un altro programma")) && e.contains(p), qPrintable(e));
                QCOMPARE(QFile::exists(journal), write);
                QVERIFY(QFile::exists(fresh));
            }
            other.rollback();
        }
        // After the rollback the old 100 rows are intact and the journal has been cleaned up.
        QCOMPARE(rowsOf(p, QStringLiteral("old")), qMakePair(100, 100));
        QVERIFY(!QFile::exists(journal));
        // Place::New refuses a destination that already exists.
        QVERIFY(!errorOf([&] { db::install(fresh, p, db::Place::New); }).isEmpty());

        // With only read permission, Replace fails with the read-only message, and both files stay
        // as they were.
        QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QString e = errorOf([&] { db::install(fresh, p, db::Place::Replace); });
        QVERIFY2(e.contains(QStringLiteral("sola lettura")), qPrintable(e));
        QCOMPARE(rowsOf(p, QStringLiteral("old")), qMakePair(100, 100));
        QVERIFY(QFile::exists(fresh));

        // A file nobody may read is not called read-only.
        QVERIFY(QFile::setPermissions(p, {}));
        const QString closed = errorOf([&] { db::install(fresh, p, db::Place::Replace); });
        QVERIFY2(closed.contains(QStringLiteral("non si può leggere")) && !closed.contains(QStringLiteral("sola lettura")),
                 qPrintable(closed));
        // Read permission comes back so rowsOf can open the file and confirm it was left alone.
        QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner));
        QCOMPARE(rowsOf(p, QStringLiteral("old")), qMakePair(100, 100));
        QVERIFY(QFile::exists(fresh));
    }

    // A read-only file with an interrupted write cannot be brought back: said in
    // Italian with the file and what to do, and the file is left as it is.
    void recoverReadOnly()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("ro.Q40"));
        makeRows(p, QStringLiteral("old"), 3000);
        QVERIFY(crashMidWrite(p, QStringLiteral("UPDATE t SET x = randomblob(300)")));
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes are saved so the check below can show the failed open left the file byte for
        // byte unchanged.
        const QByteArray before = f.readAll();
        f.close();
        QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // The administrator can write despite the permissions, so the engine would roll back the
        // journal and the test would not apply.
        if (::geteuid() == 0)
            QSKIP("the administrator writes a read-only file: the engine rolls it back");
        // Recovering the hot journal needs write access; with none, the read-only open fails
        // naming the file and telling the operator to allow writing.
        const QString e = errorOf([&] { db::Connection c(p, db::Connection::Plain, db::Connection::ReadOnly); });
        QVERIFY2(e.contains(p) && e.contains(QStringLiteral("Consentirne la scrittura")), qPrintable(e));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(QFile::exists(p + QStringLiteral("-journal")));
    }

    // A failure names the file it met, whichever it is: the reference database is
    // no archive.
    void failureNamesTheFile()
    {
        TestProgram prog;
        const QString ref = db::referencePath();
        // While disk is alive, the update below fails with the full-disk message.
        FailingDisk disk(0);
        const QString e = errorOf([&] {
            db::Connection c(ref);
            c.exec(QStringLiteral("UPDATE Istituti SET Denominazione = Denominazione || 'x'"));
        });
        // The message names the reference file and, as it is not an archive, never calls it one.
        QVERIFY2(e.startsWith(QStringLiteral("Spazio esaurito sul disco: il file ") + ref), qPrintable(e));
        QVERIFY2(!e.contains(QStringLiteral("archivio")), qPrintable(e));
    }

    void computedColumns()
    {
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("a.Q40"));
        makeArchive(path);
        db::Connection c(path);
        const QString ins = QStringLiteral(
            "INSERT INTO tabModQ40 (NomeFile, NumScheda, CodPrvNasc, CodPrvRes, GNasc, ANasc, GCer, DatiOK) "
            "VALUES ('a', ?, ?, ?, ?, ?, '', ?)");
        // Row 1 has no GNasc and GCer is empty; both read as "99" in the view, while ANasc "9999"
        // passes through. Its CodPrvNasc "000250" reads as 250 and CodPrvRes "058091" as 58.
        c.exec(ins, {QStringLiteral("000001"), QStringLiteral("000250"), QStringLiteral("058091"),
                     QString(), QStringLiteral("9999"), 1});
        c.exec(ins, {QStringLiteral("000002"), QStringLiteral("888888"), QStringLiteral("000888"),
                     QStringLiteral("7"), QStringLiteral("1980"), 1});
        // DatiOK 0 marks this row incomplete, so the stored selection leaves it out.
        c.exec(ins, {QStringLiteral("000003"), QStringLiteral("001001"), QStringLiteral("001001"),
                     QStringLiteral("7"), QStringLiteral("1980"), 0});
        QSqlQuery q = c.exec(QStringLiteral("SELECT NumScheda, CPNasc, CPRES, ggNasc, aaNasc, ggCer FROM qrySchedeQ40"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 250);
        QCOMPARE(q.value(2).toInt(), 58);
        QCOMPARE(q.value(3).toString(), QStringLiteral("99"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("9999"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("99"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 888);
        QCOMPARE(q.value(2).toInt(), 888);
        QCOMPARE(q.value(3).toString(), QStringLiteral("7"));
        QVERIFY(!q.next()); // incomplete records are not in the stored selection
    }

    void storedQuerySql()
    {
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("a.Q40"));
        makeArchive(path);
        {
            db::Connection c(path);
            // querySql returns the stored text of a named query; setQuerySql stores new text that
            // survives closing and reopening.
            QVERIFY(c.querySql(QStringLiteral("qrySchedeQ40")).startsWith(QStringLiteral("SELECT tabModQ40.*")));
            c.setQuerySql(QStringLiteral("qrySchedeQ40"),
                          QStringLiteral("SELECT tabModQ40.* FROM tabModQ40 WHERE DatiOK = 0"));
            // A broken text leaves the stored query as it was.
            bool threw = false;
            try {
                // Text that does not parse is rejected with RuntimeError, and the previous text is
                // kept, as the reopened connection shows.
                c.setQuerySql(QStringLiteral("qrySchedeQ40"), QStringLiteral("SELECT FROM WHERE"));
            } catch (const RuntimeError &) {
                threw = true;
            }
            QVERIFY(threw);
        }
        db::Connection again(path);
        QCOMPARE(again.querySql(QStringLiteral("qrySchedeQ40")),
                 QStringLiteral("SELECT tabModQ40.* FROM tabModQ40 WHERE DatiOK = 0"));
    }

    void referenceQueries()
    {
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("a.Q40"));
        makeArchive(path);
        // The Archive mode makes the reference tables reachable, as the cod. schema below and the
        // CodOmbur.dat test show.
        db::Connection c(path, db::Connection::Archive);
        for (const char *v : {"qryIstituti", "qryProvince", "qryASL", "qryComuni", "qryCodContinenti"})
            QVERIFY2(c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(v))).toInt() > 0, v);
        // Rome by its historical province number, with its name.
        QSqlQuery p = c.exec(QStringLiteral("SELECT CodRegione, Comune FROM qryProvince WHERE CodProvincia = 58"));
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toInt(), 120);
        QVERIFY(p.value(1).toString().startsWith(QStringLiteral("Roma")));
        // Italian nationality is continent group 0.
        QCOMPARE(c.scalar(QStringLiteral("SELECT CodContinente FROM qryCodContinenti WHERE CodCittadinanza = '100'")).toInt(), 0);
        // An institute code joins by its numeric value, leading zeros or not.
        const QString code = c.scalar(QStringLiteral("SELECT \"Codice istituto\" FROM cod.Istituti LIMIT 1")).toString();
        QCOMPARE(code.size(), 8);
        // toLongLong drops any leading zeros, so the stored code can be shorter than the
        // 8-character reference code and must still join once.
        c.exec(QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura) VALUES ('a', '000001', ?)"),
               {QString::number(code.toLongLong())});
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tabModQ40 INNER JOIN qryIstituti "
                                         "ON tabModQ40.CodIstCura = qryIstituti.[Codice istituto]")).toInt(), 1);
    }

    void referenceFollowsProgramFolder()
    {
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("a.Q40"));
        makeArchive(path);
        // Without CodOmbur.dat in the program folder an Archive connection fails naming that file,
        // and does not create it.
        QFile::remove(prog.file(QStringLiteral("CodOmbur.dat")));
        QVERIFY(errorOf([&] { db::Connection c(path, db::Connection::Archive); }).contains(QStringLiteral("CodOmbur.dat")));
        QVERIFY(!QFile::exists(prog.file(QStringLiteral("CodOmbur.dat"))));
    }

    void sqlFunctions()
    {
        TestProgram prog;
        // vuoto.dat serves only as an open database to evaluate expressions in; no table is read.
        db::Connection c(prog.file(QStringLiteral("vuoto.dat")), db::Connection::Plain, db::Connection::ReadOnly);
        // Left and Right are quoted because both are SQL keywords. Val skips leading spaces and
        // stops at the first non-digit, with 'abc' giving 0 and NULL staying NULL; Int(-2.5)
        // rounds down to -3. Left, Right and Mid count characters, not bytes, so the accented à
        // counts once; Mid is 1-based and, without a length, runs to the end.
        QSqlQuery q = c.exec(QStringLiteral(
            "SELECT Val(' 12ab'), Val('abc'), Val(NULL) IS NULL, Int(-2.5), \"Left\"('città', 4), "
            "\"Right\"('città', 3), Mid('città', 2, 3), Mid('abc', 2)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 12);
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), -3);
        QCOMPARE(q.value(4).toString(), QStringLiteral("citt"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("ttà"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("itt"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("bc"));
        // Italian order: accents and letter case as a reader expects.
        QSqlQuery o = c.exec(QStringLiteral(
            "SELECT x FROM (SELECT 'Zola' AS x UNION SELECT 'àbaco' UNION SELECT 'Abete' UNION SELECT 'bosco') "
            "ORDER BY x COLLATE ITALIAN"));
        QStringList order;
        while (o.next())
            order << o.value(0).toString();
        QCOMPARE(order, (QStringList{QStringLiteral("àbaco"), QStringLiteral("Abete"), QStringLiteral("bosco"),
                                     QStringLiteral("Zola")}));
    }

    void compaction()
    {
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("a.Q40"));
        makeArchive(path);
        // The accented value checks that compact carries non-ASCII text over unchanged.
        execSql(path, QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, TipoIntAltro) VALUES ('a', '000001', 'perché')"));
        const QString out = prog.file(QStringLiteral("b.Q40"));
        // compact writes a new file at out from the archive at path.
        db::compact(path, out);
        db::Connection c(out);
        QCOMPARE(c.scalar(QStringLiteral("SELECT TipoIntAltro FROM tabModQ40")).toString(), QStringLiteral("perché"));
        QVERIFY(!errorOf([&] { db::compact(path, out); }).isEmpty()); // never over an existing file
    }
};

// Runs the tests without a GUI application, as the db layer needs none.
QTEST_GUILESS_MAIN(tst_database)
#include "tst_database.moc"
