#include "Database.h"
#include "JOL2000_Main.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "Vb.h"
#include "frmMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &b)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

// Every value of every row, with its storage type, in row order.
QStringList dump(const QString &path)
{
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    const QStringList cols = c.columnNames(QStringLiteral("tabModQ40"));
    QStringList parts;
    for (const QString &col : cols)
        parts << QStringLiteral("typeof(\"%1\") || ':' || coalesce(hex(\"%1\"), '')").arg(col);
    QSqlQuery q = c.exec(QStringLiteral("SELECT %1 FROM tabModQ40 ORDER BY rowid").arg(parts.join(QStringLiteral(" || '|' || "))));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

void fill(const QString &path, int n)
{
    db::Connection c(path);
    c.begin();
    QSqlQuery q = c.prepare(QStringLiteral(
        "INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, GNasc, TipoIntAltro, DatiOK) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= n; ++i) {
        q.bindValue(0, QStringLiteral("Grande"));
        q.bindValue(1, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindValue(2, QStringLiteral("01003001"));
        q.bindValue(3, i % 7 == 0 ? QString() : QString::number(i % 31 + 1));
        q.bindValue(4, i % 5 == 0 ? QStringLiteral("perché %1°").arg(i) : QStringLiteral(""));
        q.bindValue(5, i % 2);
        db::Connection::run(q);
    }
    c.commit();
    // Deleted rows leave free pages for the compaction to drop.
    c.exec(QStringLiteral("DELETE FROM tabModQ40 WHERE 0"));
}

void layout(const QString &path, int cols, const QString &versione)
{
    writeBytes(path, QByteArray());
    db::Connection c(path);
    QStringList defs;
    for (int i = 0; i < cols; ++i)
        defs << QStringLiteral("c%1 TEXT").arg(i);
    c.exec(QStringLiteral("CREATE TABLE tabModQ40 (%1)").arg(defs.join(QLatin1Char(','))));
    c.exec(QStringLiteral("CREATE TABLE tabInfo (AnnoRil TEXT, Operatore TEXT, DataCrea TEXT, Versione TEXT)"));
    c.exec(QStringLiteral("INSERT INTO tabInfo VALUES ('2004', 'x', 'y', ?)"), {versione});
}

const QString kRefusal = QStringLiteral(" L'ARCHIVIO CHE SI STA APRENDO E' STATO CREATO CON: \r\n\r\n%1\r\n\r\n"
                                        " USARE LA VERSIONE APPROPRIATA PER APRIRLO ");

} // namespace

class tst_apri : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> prog;
    frmMain *f = nullptr;
    ui::ScriptedDialogs *d = nullptr;
    QString caption;

    // Opens the archive "Primo" the normal way, as the one open before each case.
    void openFirst()
    {
        const QString p = prog->file(QStringLiteral("Dati/Primo.Q40"));
        makeArchive(p, QStringLiteral("2010"));
        fill(p, 3);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(NomeArchivio, QStringLiteral("Primo"));
        QCOMPARE(NumRecord, 3);
        caption = f->windowTitle();
        d->shown.clear();
    }

    void expectUnchanged()
    {
        QCOMPARE(NomeArchivio, QStringLiteral("Primo"));
        QCOMPARE(AnnoArchivio, QStringLiteral("2010"));
        QCOMPARE(NumRecord, 3);
        QCOMPARE(ConnArchivio, vb::connString(prog->file(QStringLiteral("Dati/Primo.Q40"))));
        QCOMPARE(f->windowTitle(), caption);
        QVERIFY(f->cbQ40->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!d->unexpected);
    }

private slots:
    void init()
    {
        prog = std::make_unique<TestProgram>();
        QDir().mkpath(prog->dati());
        NomeArchivio.clear();
        AnnoArchivio.clear();
        ConnArchivio.clear();
        NumRecord = 0;
        f = frmMain::instance();
        d = &ui::ScriptedDialogs::install();
        openFirst();
    }
    void cleanup()
    {
        frmMain::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        prog.reset();
    }

    void dialogAndCancel()
    {
        d->choose(QString());
        f->cbApri->click();
        QCOMPARE(d->shown.size(), 1);
        const ui::FileRequest &r = d->last().file;
        QCOMPARE(r.title, QStringLiteral("JOL-2010.01  -  Apri Archivio"));
        QCOMPARE(r.filter, QStringLiteral("Modelli Q.40 (*.Q40)|*.Q40"));
        QCOMPARE(r.defaultExt, QStringLiteral(".Q40"));
        QCOMPARE(r.initialFolder, prog->dati() + QLatin1Char('/'));
        expectUnchanged();
    }

    void refusedVersions_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("versione");
        QTest::addColumn<QString>("line");
        QTest::newRow("38 columns") << 38 << "" << " JOL-2004 ";
        QTest::newRow("39 columns, 2007.04") << 39 << "2007.04" << " JOL-2007 ";
        QTest::newRow("40 columns, 2009.01") << 40 << "2009.01" << " JOL-2009.01 ";
        QTest::newRow("41 columns") << 41 << "2010.01" << "  ";
    }
    void refusedVersions()
    {
        QFETCH(int, cols);
        QFETCH(QString, versione);
        QFETCH(QString, line);
        const QString p = prog->file(QStringLiteral("Dati/Vecchio.Q40"));
        layout(p, cols, versione);
        const QByteArray before = bytesOf(p);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages(), QStringList{kRefusal.arg(line)});
        QCOMPARE(d->last().icon, ui::Icon::Critical);
        QCOMPARE(d->last().title, QStringLiteral("JOL-2010"));
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QByteArray random(8192, '\0');
        QRandomGenerator gen(42);
        for (char &c : random)
            c = char(gen.bounded(256));
        QTest::newRow("text") << QByteArray("NomeFile;NumScheda\r\n1;2\r\n") << "non è un archivio";
        QTest::newRow("empty") << QByteArray() << "tabInfo";
        QTest::newRow("random bytes") << random << "non è un archivio";
        QTest::newRow("SQLite without tables") << QByteArray("sqlite-empty") << "tabInfo";
    }
    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString p = prog->file(QStringLiteral("Dati/Strano.Q40"));
        if (content == "sqlite-empty") {
            writeBytes(p, QByteArray());
            execSql(p, QStringLiteral("CREATE TABLE altro (x)"));
        } else {
            writeBytes(p, content);
        }
        const QByteArray before = bytesOf(p);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(d->last().text.contains(says), qPrintable(d->last().text));
        QCOMPARE(d->last().icon, ui::Icon::Critical);
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);
        QCOMPARE(QDir(prog->dati()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    }

    void lockedFile()
    {
        const QString p = prog->file(QStringLiteral("Dati/Occupato.Q40"));
        makeArchive(p);
        db::Connection other(p);
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.exec(QStringLiteral("INSERT INTO tabModQ40 (NomeFile) VALUES ('x')"));
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(d->last().text.contains(QStringLiteral("bloccato")), qPrintable(d->last().text));
        expectUnchanged();
        other.rollback();
        QVERIFY(QFile::exists(p));
    }

    void outsideDati()
    {
        const QString p = prog->file(QStringLiteral("Altrove.Q40"));
        makeArchive(p);
        const QByteArray before = bytesOf(p);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY(d->last().text.contains(QStringLiteral("cartella Dati")));
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);
        QVERIFY(!QFile::exists(prog->file(QStringLiteral("Dati/Altrove.Q40"))));
    }

    void leftoverTmp()
    {
        const QString p = prog->file(QStringLiteral("Dati/Secondo.Q40"));
        makeArchive(p, QStringLiteral("2011"));
        const QByteArray before = bytesOf(p);
        writeBytes(prog->file(QStringLiteral("Dati/Secondo.tmp")), "leftover");
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(d->last().text.contains(QStringLiteral("esiste già")), qPrintable(d->last().text));
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);
        QCOMPARE(bytesOf(prog->file(QStringLiteral("Dati/Secondo.tmp"))), QByteArray("leftover"));
    }

    void failedCompactionPutsArchiveBack()
    {
        // The header, schema and tabInfo read well; a data page further on is broken,
        // which only the compaction reads.
        const QString p = prog->file(QStringLiteral("Dati/Guasto.Q40"));
        makeArchive(p);
        fill(p, 2000);
        QByteArray b = bytesOf(p);
        const int page = 4096;
        QVERIFY(b.size() > 20 * page);
        for (int i = b.size() - 8 * page; i < b.size() - 2 * page; ++i)
            b[i] = char(0xA5);
        writeBytes(p, b);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        expectUnchanged();
        QCOMPARE(bytesOf(p), b);
        QVERIFY(!QFile::exists(prog->file(QStringLiteral("Dati/Guasto.tmp"))));
    }

    void openAndCompact()
    {
        const QString p = prog->file(QStringLiteral("Dati/Grande.Q40"));
        makeArchive(p, QStringLiteral("2012"));
        fill(p, 1000);
        execSql(p, QStringLiteral("CREATE TABLE scarto (x)"));
        execSql(p, QStringLiteral("INSERT INTO scarto SELECT randomblob(100000)"));
        execSql(p, QStringLiteral("DROP TABLE scarto"));
        const QStringList rows = dump(p);
        const qint64 sizeBefore = QFileInfo(p).size();
        d->choose(p);
        f->cbApri->click();
        QVERIFY2(d->messages().isEmpty(), qPrintable(d->messages().join(QLatin1Char('\n'))));
        QCOMPARE(NomeArchivio, QStringLiteral("Grande"));
        QCOMPARE(AnnoArchivio, QStringLiteral("2012"));
        QCOMPARE(NumRecord, 1000); // complete and incomplete alike
        QCOMPARE(f->windowTitle(), QStringLiteral("JOL-2010.01  -  ( Grande  -  2012  -  N°Record: 1000)"));
        QCOMPARE(dump(p), rows);
        QVERIFY(QFileInfo(p).size() < sizeBefore);
        QVERIFY(!QFile::exists(prog->file(QStringLiteral("Dati/Grande.tmp"))));
        QCOMPARE(db::archiveVersion(p), QStringLiteral("JOL-2010.01"));
        QVERIFY(!QApplication::overrideCursor());

        // Opening the open archive again compacts and recounts it.
        execSql(p, QStringLiteral("DELETE FROM tabModQ40 WHERE DatiOK = 0"));
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(NumRecord, 500);
    }
};

QTEST_MAIN(tst_apri)
#include "tst_apri.moc"
