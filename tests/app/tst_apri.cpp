/*
 * Tests opening an archive with the "Apri Archivio" button of frmMain. Before each case, init
 * builds a fresh TestProgram, clears the archive globals and installs scripted dialogs. It then
 * opens "Primo" the normal way, so every case starts with an archive already open. Each case
 * scripts the file dialog with choose, clicks cbApri, and checks three things: the messages shown,
 * that the open archive's state survived (expectUnchanged), and that the files on disk kept their
 * bytes. main also serves as a second process when JOL_TEST_HOLD is set: it claims an archive's
 * lock so the cases can test opening from two copies.
 */
#include "Archivio.h"
#include "Crash.h"
#include "Database.h"
#include "FailingDisk.h"
#include "Files.h"
#include "Error.h"
#include "ErrorOf.h"
#include "Lock.h"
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
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest/QTest>

#include <unistd.h>

using namespace JOL2000_Main;

namespace {

// Reads the whole file so a case can compare bytes before and after an opening. A file that cannot
// be opened gives an empty array.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Truncates the file and writes the bytes; an empty array leaves a zero-length file, which SQLite
// opens as an empty database.
void writeBytes(const QString &path, const QByteArray &b)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

// Every value of every row, with its storage type, in row order.
QStringList dump(const QString &path)
{
    // One connection per snapshot, closed on return, so it holds nothing open while the program
    // works on the file.
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    const QStringList cols = c.columnNames(QStringLiteral("tabModQ40"));
    QStringList parts;
    for (const QString &col : cols)
        parts << QStringLiteral("typeof(\"%1\") || ':' || coalesce(hex(\"%1\"), '')").arg(col);
    // All columns of a row joined with '|' into one string, in rowid order, so two snapshots
    // compare equal only if every row, value and order match.
    QSqlQuery q = c.exec(QStringLiteral("SELECT %1 FROM tabModQ40 ORDER BY rowid").arg(parts.join(QStringLiteral(" || '|' || "))));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

// Inserts n rows in a single transaction whose values vary with i, so that compaction and recounts
// have varied data to keep intact.
void fill(const QString &path, int n)
{
    db::Connection c(path);
    c.begin();
    QSqlQuery q = c.prepare(QStringLiteral(
        "INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, GNasc, TipoIntAltro, DatiOK) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= n; ++i) {
        q.bindValue(0, QStringLiteral("Grande"));
        // Zero-padded to six digits: i = 7 gives "000007".
        q.bindValue(1, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindValue(2, QStringLiteral("01003001"));
        // Every seventh row gets a null QString, which binds as NULL; the others get i % 31 + 1,
        // so i = 3 gives "4".
        q.bindValue(3, i % 7 == 0 ? QString() : QString::number(i % 31 + 1));
        // Every fifth row gets accented text, the rest an empty string, so both non-ASCII text and
        // '' must survive a compaction.
        q.bindValue(4, i % 5 == 0 ? QStringLiteral("perché %1°").arg(i) : QStringLiteral(""));
        // DatiOK alternates with i: odd rows get 1 and even rows 0. Of 1000 rows, 500 therefore
        // have DatiOK = 0, which openAndCompact relies on.
        q.bindValue(5, i % 2);
        db::Connection::run(q);
    }
    c.commit();
    // Deleted rows leave free pages for the compaction to drop.
    c.exec(QStringLiteral("DELETE FROM tabModQ40 WHERE 0"));
}

// Builds a bare database with a tabModQ40 of `cols` TEXT columns c0, c1, … and a tabInfo row
// carrying `versione`. The version check then sees exactly that column count and version.
void layout(const QString &path, int cols, const QString &versione)
{
    // Emptying the file first makes the connection start from a fresh database.
    writeBytes(path, QByteArray());
    db::Connection c(path);
    QStringList defs;
    for (int i = 0; i < cols; ++i)
        defs << QStringLiteral("c%1 TEXT").arg(i);
    c.exec(QStringLiteral("CREATE TABLE tabModQ40 (%1)").arg(defs.join(QLatin1Char(','))));
    c.exec(QStringLiteral("CREATE TABLE tabInfo (AnnoRil TEXT, Operatore TEXT, DataCrea TEXT, Versione TEXT)"));
    // The version is bound as a parameter, so the 38-column row can store an empty string.
    c.exec(QStringLiteral("INSERT INTO tabInfo VALUES ('2004', 'x', 'y', ?)"), {versione});
}

// The refusal text; %1 receives the line that names the edition, with the CRLF pairs compared
// exactly.
const QString kRefusal = QStringLiteral(" L'ARCHIVIO CHE SI STA APRENDO E' STATO CREATO CON: \r\n\r\n%1\r\n\r\n"
                                        " USARE LA VERSIONE APPROPRIATA PER APRIRLO ");

} // namespace

// Test case for opening archives. prog owns the program folder; f and d point into objects that
// init creates and cleanup destroys; caption is the title saved after opening "Primo".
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
        // Primo is built with year 2010 and three rows. expectUnchanged later checks exactly those
        // values.
        const QString p = prog->file(QStringLiteral("Dati/Primo.Q40"));
        makeArchive(p, QStringLiteral("2010"));
        fill(p, 3);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(NomeArchivio, QStringLiteral("Primo"));
        QCOMPARE(NumRecord, 3);
        caption = f->windowTitle();
        // Forgets the dialogs of this opening, so each case counts only the messages of its own
        // clicks.
        d->shown.clear();
    }

    // What a refused or cancelled opening must leave alone: the archive globals, the connection
    // string and the caption. It also checks that cbQ40 is still on, that no busy cursor is left
    // set and that no unscripted dialog appeared.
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
        // The Dati folder must exist before the first archive is made in it.
        QDir().mkpath(prog->dati());
        // The globals outlive a case, so they are cleared before the opening that sets them again.
        NomeArchivio.clear();
        AnnoArchivio.clear();
        ConnArchivio.clear();
        NumRecord = 0;
        f = frmMain::instance();
        d = &ui::ScriptedDialogs::install();
        // Every case therefore begins with Primo open and d->shown empty.
        openFirst();
    }
    void cleanup()
    {
        // Unloading comes first, and any deletion it deferred is run before the program folder is
        // dropped, so the window is gone before its files are.
        frmMain::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        prog.reset();
    }

    void dialogAndCancel()
    {
        // An empty choice acts as a cancelled dialog.
        d->choose(QString());
        f->cbApri->click();
        QCOMPARE(d->shown.size(), 1);
        const ui::FileRequest &r = d->last().file;
        QCOMPARE(r.title, QStringLiteral("JOL-2010.01  -  Apri Archivio"));
        QCOMPARE(r.filter, QStringLiteral("Modelli Q.40 (*.Q40)|*.Q40"));
        QCOMPARE(r.defaultExt, QStringLiteral(".Q40"));
        // The dialog starts in Dati, given with a trailing slash.
        QCOMPARE(r.initialFolder, prog->dati() + QLatin1Char('/'));
        expectUnchanged();
    }

    // Each row pairs a column count and a stored Versione with the line the refusal names. Even 41
    // columns with the current version is refused, and its line is blank.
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
        // The snapshot lets the last check prove that the refusal wrote nothing to the file.
        const QByteArray before = bytesOf(p);
        d->choose(p);
        f->cbApri->click();
        // Exactly one message, and its whole text must match.
        QCOMPARE(d->messages(), QStringList{kRefusal.arg(line)});
        QCOMPARE(d->last().icon, ui::Icon::Critical);
        QCOMPARE(d->last().title, QStringLiteral("JOL-2010"));
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);
    }

    // Each row gives a file's content and a fragment its refusal must contain.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QByteArray random(8192, '\0');
        // A fixed seed, so the "random" bytes are the same on every run.
        QRandomGenerator gen(42);
        for (char &c : random)
            c = char(gen.bounded(256));
        QTest::newRow("text") << QByteArray("NomeFile;NumScheda\r\n1;2\r\n") << "non è un archivio";
        QTest::newRow("empty") << QByteArray() << "tabInfo";
        QTest::newRow("random bytes") << random << "non è un archivio";
        // A marker, not content: badFiles turns it into a real SQLite database holding one
        // unrelated table.
        QTest::newRow("SQLite without tables") << QByteArray("sqlite-empty") << "tabInfo";
    }
    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString p = prog->file(QStringLiteral("Dati/Strano.Q40"));
        // Creates a valid database that lacks the archive's tables, so the refusal must come from
        // the missing tabInfo.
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
        // englishCause must find nothing in the message text.
        QVERIFY2(englishCause(d->last().text).isEmpty(), qPrintable(d->last().text));
        QCOMPARE(d->last().icon, ui::Icon::Critical);
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);
        // No .tmp copy is left in Dati after a refused file.
        QCOMPARE(QDir(prog->dati()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    }

    // What the dialog can hand over that is no archive of "Dati" to open: a file of
    // another extension (it would be renamed), a name that no archive may have, a
    // link (its file would be replaced by a copy), a file nobody may read (which is
    // not a read-only one). Each is refused, and "Dati" and the file stay as they were.
    void refusedFiles_data()
    {
        // Each row gives a file name in Dati and a fragment its refusal must contain.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        const QString ext = QStringLiteral("non è un archivio: gli archivi hanno l'estensione .Q40");
        QTest::newRow("another extension") << "Copia.bak" << ext;
        QTest::newRow("a name of four letters") << "A.db" << ext;
        QTest::newRow("no name") << ".Q40" << "Il nome dell'archivio è vuoto";
        QTest::newRow("hidden") << ".Nascosto.Q40" << "non può cominciare con un punto";
        // 240 letters plus the extension, beyond the 222-letter limit that tst_frmmain checks.
        QTest::newRow("240 letters") << QString(240, QLatin1Char('a')) + QStringLiteral(".Q40")
                                     << "Nome troppo lungo";
        QTest::newRow("link") << "Remoto.Q40" << "è un collegamento a un altro file";
        QTest::newRow("mode 000") << "Chiuso.Q40" << "non si può leggere";
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, says);
        const QString p = prog->file(QStringLiteral("Dati/") + name);
        // Two rows need set-up the others lack: a symbolic link, and a file with no permissions at
        // all.
        const bool link = name == QLatin1String("Remoto.Q40"), chiuso = name == QLatin1String("Chiuso.Q40");
        // For the link, the real archive lives outside Dati, and p only points to it.
        const QString target = link ? prog->file(QStringLiteral("Remoto.Q40")) : p;
        makeArchive(target);
        fill(target, 2);
        if (link)
            QVERIFY(QFile::link(target, p));
        const QByteArray before = bytesOf(target);
        // Permissions are cleared only after the snapshot, since bytesOf needs to read the file.
        if (chiuso)
            QVERIFY(QFile::setPermissions(p, {}));
        // Hidden and system entries are listed too, so a stray dot-file or journal would show up
        // as a change.
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList dati = QDir(prog->dati()).entryList(all);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(d->last().text.contains(says), qPrintable(d->last().text));
        QVERIFY2(!d->last().text.contains(QStringLiteral("sola lettura")), qPrintable(d->last().text));
        QCOMPARE(d->last().icon, ui::Icon::Critical);
        expectUnchanged();
        // The same listing proves that nothing was renamed, copied or created in Dati.
        QCOMPARE(QDir(prog->dati()).entryList(all), dati);
        QCOMPARE(QFileInfo(p).isSymLink(), link);
        if (chiuso) {
            // The User bits reflect the current user's own access, so they are masked out. What
            // remains are the file's own bits, which must still be none.
            QCOMPARE(QFile::permissions(p) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::Permissions());
            // Read and write are given back so that bytesOf and the folder's removal can reach the
            // file.
            QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QCOMPARE(bytesOf(target), before);
    }

    void lockedFile()
    {
        const QString p = prog->file(QStringLiteral("Dati/Occupato.Q40"));
        makeArchive(p);
        db::Connection other(p);
        // BEGIN IMMEDIATE takes SQLite's write lock. The uncommitted insert keeps it held while
        // the program tries to open the file.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.exec(QStringLiteral("INSERT INTO tabModQ40 (NomeFile) VALUES ('x')"));
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(d->last().text.contains(QStringLiteral("bloccato")), qPrintable(d->last().text));
        QVERIFY2(englishCause(d->last().text).isEmpty(), qPrintable(d->last().text));
        expectUnchanged();
        // Releases the lock; the file must still be there, because the refused opening neither
        // moved nor removed it.
        other.rollback();
        QVERIFY(QFile::exists(p));
    }

    void outsideDati()
    {
        // An archive outside Dati must be refused and must not be copied into Dati.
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

    // What an interrupted compaction leaves beside the archive is only a partial
    // copy: it is dropped and the archive opens.
    void leftoverTmp()
    {
        const QString p = prog->file(QStringLiteral("Dati/Secondo.Q40"));
        makeArchive(p, QStringLiteral("2011"));
        fill(p, 10);
        const QStringList rows = dump(p);
        // Leftovers under the compaction's working names, beside a good archive.
        writeBytes(prog->file(QStringLiteral("Dati/Secondo.tmp")), "leftover");
        writeBytes(prog->file(QStringLiteral("Dati/Secondo.tmp-journal")), "leftover");
        d->choose(p);
        f->cbApri->click();
        QVERIFY2(d->messages().isEmpty(), qPrintable(d->messages().join(QLatin1Char('\n'))));
        QCOMPARE(NomeArchivio, QStringLiteral("Secondo"));
        QCOMPARE(NumRecord, 10);
        // The compaction that the opening runs keeps every value and the row order.
        QCOMPARE(dump(p), rows);
        // Only the two archives remain: both leftovers were removed.
        QCOMPARE(QDir(prog->dati()).entryList(QDir::Files), (QStringList{"Primo.Q40", "Secondo.Q40"}));
    }

    // A copy standing without its archive (an earlier edition moved the archive
    // away while compacting) is offered back, never silently shadowed.
    void orphanCopy_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restored") << true;
        QTest::newRow("kept aside") << false;
    }
    void orphanCopy()
    {
        QFETCH(bool, restore);
        // Only the .tmp copy exists, with no Orfano.Q40 beside it.
        const QString tmp = prog->file(QStringLiteral("Dati/Orfano.tmp"));
        makeArchive(tmp, QStringLiteral("2010"));
        fill(tmp, 5);
        const QStringList rows = dump(tmp);
        // The answer is given to the offer to restore, then the file dialog is cancelled. The
        // offer therefore comes before the dialog.
        d->answer(restore ? ui::Answer::Yes : ui::Answer::No).choose(QString());
        f->cbApri->click();
        QCOMPARE(d->shown.first().kind, ui::Shown::Message);
        QVERIFY2(d->shown.first().text.contains(QStringLiteral("Orfano.tmp")), qPrintable(d->shown.first().text));
        QCOMPARE(d->shown.first().buttons, ui::Buttons::YesNo);
        expectUnchanged();
        const QString p = prog->file(QStringLiteral("Dati/Orfano.Q40"));
        // Yes makes the copy the archive again; No leaves the copy where it is.
        QCOMPARE(QFile::exists(p), restore);
        QCOMPARE(QFile::exists(tmp), !restore);
        if (restore) {
            QCOMPARE(dump(p), rows);
            d->choose(p);
            f->cbApri->click();
            QCOMPARE(NomeArchivio, QStringLiteral("Orfano"));
            QCOMPARE(NumRecord, 5);
        } else {
            // The name stays taken: no new archive hides the copy.
            d->shown.clear();
            // The lowercase "orfano" still meets the kept copy, because archive names compare
            // without case.
            d->type(QStringLiteral("orfano")).type(QStringLiteral("2010")).answer(ui::Answer::Ok);
            f->cbNuovo->click();
            QCOMPARE(d->messages(), QStringList{QStringLiteral("Esiste già un file di dati con quel nome")});
            QVERIFY(!QFile::exists(prog->file(QStringLiteral("Dati/orfano.Q40"))));
        }
    }

    // A write cut short by a crash left its journal: the opening rolls it back
    // instead of refusing the file as read-only for ever.
    void interruptedWrite()
    {
        const QString p = prog->file(QStringLiteral("Dati/Caduto.Q40"));
        // The crash is staged on a separate file, and its state is copied to p.
        const QString live = prog->file(QStringLiteral("vivo.Q40"));
        makeArchive(live);
        fill(live, 300);
        const QStringList rows = dump(live);
        {
            db::Connection c(live);
            c.exec(QStringLiteral("PRAGMA cache_size = 2")); // dirty pages reach the file early
            c.begin();
            // A 300-byte blob in each of the 300 rows makes the update far larger than the
            // two-page cache.
            c.exec(QStringLiteral("UPDATE tabModQ40 SET TipoIntAltro = randomblob(300)"));
            QVERIFY(QFile::exists(live + QStringLiteral("-journal")));
            // The state a crash would leave: the file half written, its journal beside it.
            QVERIFY(QFile::copy(live, p));
            QVERIFY(QFile::copy(live + QStringLiteral("-journal"), p + QStringLiteral("-journal")));
            // The rollback only matters for the live file; p keeps the crashed state.
            c.rollback();
        }
        d->choose(p);
        f->cbApri->click();
        QVERIFY2(d->messages().isEmpty(), qPrintable(d->messages().join(QLatin1Char('\n'))));
        QCOMPARE(NumRecord, 300);
        // Rolling back the journal must restore the rows exactly as they were before the update.
        QCOMPARE(dump(p), rows);
        QVERIFY(!QFile::exists(p + QStringLiteral("-journal")));
    }

    // A compaction that meets a full disk at any point leaves the archive exactly
    // as it was, no copy and no journal; with room again the same opening succeeds.
    void fullDisk_data()
    {
        // Fraction of the archive's size that may still be written before the disk reports full.
        QTest::addColumn<double>("share"); // of the archive's size that still fits
        QTest::newRow("nothing fits") << 0.0;
        QTest::newRow("a tenth") << 0.1;
        QTest::newRow("half") << 0.5;
        QTest::newRow("all but the last page") << 0.97;
    }
    void fullDisk()
    {
        QFETCH(double, share);
        const QString p = prog->file(QStringLiteral("Dati/Pieno.Q40"));
        makeArchive(p);
        fill(p, 3000);
        const QByteArray before = bytesOf(p);
        {
            // The limit is a byte count: a 409600-byte archive at 0.1 allows 40960 bytes. The
            // scope ends before the checks, so the disk has room again afterwards.
            FailingDisk disk(qint64(before.size() * share));
            d->choose(p);
            f->cbApri->click();
            // At least one write must have hit the limit, or the case would test nothing.
            QVERIFY(disk.failures() > 0);
        }
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(d->last().text.contains(QStringLiteral("Spazio esaurito sul disco")), qPrintable(d->last().text));
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);
        // No copy and no journal remain: only the two archives are in Dati.
        QCOMPARE(QDir(prog->dati()).entryList(QDir::Files), (QStringList{"Pieno.Q40", "Primo.Q40"}));

        // The same file opens once the disk has room.
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(NomeArchivio, QStringLiteral("Pieno"));
        QCOMPARE(NumRecord, 3000);
    }

    // What the dialog lists, the program opens: the extension in any case.
    void extensionCase()
    {
        // The extension is in lowercase, and the dialog still lists the file.
        const QString p = prog->file(QStringLiteral("Dati/low.q40"));
        makeArchive(p);
        fill(p, 4);
        d->choose(p);
        f->cbApri->click();
        QVERIFY2(d->messages().isEmpty(), qPrintable(d->messages().join(QLatin1Char('\n'))));
        QCOMPARE(NomeArchivio, QStringLiteral("low"));
        QCOMPARE(NumRecord, 4);
        // Opening renames the file to the .Q40 form, and archivePath reports the new name.
        QVERIFY(QFile::exists(prog->file(QStringLiteral("Dati/low.Q40"))));
        QVERIFY(!QFile::exists(p));
        QCOMPARE(archivePath(), prog->file(QStringLiteral("Dati/low.Q40")));
    }

    // Another copy of the program holding an archive open: refused before
    // anything is read or moved; once that copy is gone, the archive opens.
    void secondCopy()
    {
        const QString p = prog->file(QStringLiteral("Dati/Condiviso.Q40"));
        makeArchive(p);
        fill(p, 20);
        const QByteArray before = bytesOf(p);
        // Starts this test binary again with JOL_TEST_HOLD set, so its main takes the holder
        // branch.
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The value is "folder|name", given in lowercase, so the lock on "Condiviso" must be taken
        // without regard to case.
        env.insert(QStringLiteral("JOL_TEST_HOLD"), prog->dati() + QStringLiteral("|condiviso"));
        other.setProcessEnvironment(env);
        other.start(QCoreApplication::applicationFilePath(), {});
        // Waits up to ten seconds for the holder's first line before trying to open.
        QVERIFY(other.waitForReadyRead(10000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("held"));

        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(d->last().text.contains(QStringLiteral("aperto in un'altra copia del programma")),
                 qPrintable(d->last().text));
        expectUnchanged();
        QCOMPARE(bytesOf(p), before);

        // Killed, it leaves its lock file behind; the kernel has dropped the lock.
        other.kill();
        QVERIFY(other.waitForFinished(10000));
        d->choose(p);
        f->cbApri->click();
        // shown was not cleared, so the one message is the earlier refusal; the second opening
        // added none.
        QVERIFY2(d->messages().size() == 1, qPrintable(d->messages().join(QLatin1Char('\n'))));
        QCOMPARE(NomeArchivio, QStringLiteral("Condiviso"));
        QCOMPARE(NumRecord, 20);
    }

    // The open archive is held: another copy cannot take it while it is open,
    // and can as soon as another archive takes its place.
    void openArchiveHeld()
    {
        // Launches a holder for `nome`, returns the first line it prints ("held" or "busy"), then
        // kills it so its lock goes.
        auto tryFromOutside = [&](const QString &nome) {
            QProcess other;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("JOL_TEST_HOLD"), prog->dati() + QLatin1Char('|') + nome);
            other.setProcessEnvironment(env);
            other.start(QCoreApplication::applicationFilePath(), {});
            other.waitForReadyRead(10000);
            const QByteArray said = other.readLine().trimmed();
            other.kill();
            other.waitForFinished(10000);
            return said;
        };
        // This test process holds Primo while it is open, whatever case the name is given in.
        QCOMPARE(tryFromOutside(QStringLiteral("PRIMO")), QByteArray("busy"));
        const QString p = prog->file(QStringLiteral("Dati/Altro.Q40"));
        makeArchive(p);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(NomeArchivio, QStringLiteral("Altro"));
        // Opening Altro released Primo, and now holds Altro.
        QCOMPARE(tryFromOutside(QStringLiteral("Primo")), QByteArray("held"));
        QCOMPARE(tryFromOutside(QStringLiteral("altro")), QByteArray("busy"));
    }

    // A read-only archive is refused, named, and left exactly as it is: its
    // permissions, its content, even the journal of an interrupted write. One
    // that cannot even be read is refused the same way, not called read-only.
    void readOnly_data()
    {
        // crash adds the journal of an interrupted write; unreadable removes the read bits as
        // well.
        QTest::addColumn<bool>("crash");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("plain") << false << false;
        QTest::newRow("with the journal of a crash") << true << false;
        QTest::newRow("no reading either") << false << true;
    }
    void readOnly()
    {
        QFETCH(bool, crash);
        QFETCH(bool, unreadable);
        const QString p = prog->file(QStringLiteral("Dati/Sola.Q40"));
        makeArchive(p);
        fill(p, 300);
        if (crash)
            QVERIFY(crashMidWrite(p, QStringLiteral("UPDATE tabModQ40 SET TipoIntAltro = randomblob(300)")));
        // journal is empty when no crash was staged, and the check below then expects no journal
        // to appear.
        const QByteArray before = bytesOf(p), journal = bytesOf(p + QStringLiteral("-journal"));
        // Read for everyone, or no bits at all.
        const auto ro = unreadable ? QFileDevice::Permissions()
                                   : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(p, ro));
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        const QString atteso = unreadable ? QStringLiteral("L'archivio Sola non si può leggere")
                                          : QStringLiteral("L'archivio Sola è in sola lettura");
        QVERIFY2(d->last().text.startsWith(atteso), qPrintable(d->last().text));
        // A readable file's message must say "sola lettura"; an unreadable file's message must
        // not.
        QVERIFY2(unreadable != d->last().text.contains(QStringLiteral("sola lettura")), qPrintable(d->last().text));
        QVERIFY2(d->last().text.contains(p), qPrintable(d->last().text));
        expectUnchanged();
        // The file's own bits (what this user may do is left out: the administrator may all).
        QCOMPARE(QFile::permissions(p) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::Permissions(ro));
        if (unreadable)
            QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner));
        QCOMPARE(bytesOf(p), before);
        QCOMPARE(bytesOf(p + QStringLiteral("-journal")), journal);
        QVERIFY(!QFile::exists(prog->file(QStringLiteral("Dati/Sola.tmp"))));
    }

    // The journal of an archive that is gone (thrown away after a crash cut one of
    // its writes short) is no part of a new archive of that name, whether made new
    // or imported: the new one opens as it was written.
    void journalOfAGoneArchive_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("new archive") << false;
        QTest::newRow("import") << true;
    }
    void journalOfAGoneArchive()
    {
        QFETCH(bool, import);
        const QString p = prog->file(QStringLiteral("Dati/Rinato.Q40"));
        makeArchive(p, QStringLiteral("2012"));
        fill(p, 300);
        // The journal of a cut-short write stays behind, then the archive itself is removed.
        QVERIFY(crashMidWrite(p, QStringLiteral("UPDATE tabModQ40 SET TipoIntAltro = randomblob(300)")));
        QVERIFY(QFile::remove(p));
        if (import) {
            QStringList h;
            // A header of 34 columns, C1 to C34, followed by one data row.
            for (int i = 1; i <= 34; ++i)
                h << QStringLiteral("C%1").arg(i);
            const QString csv = prog->file(QStringLiteral("Rinato.csv"));
            writeBytes(csv, h.join(QLatin1Char(';')).toLatin1() +
                                "\r\n01000401;1;1;1980;001078;001078;100;1;2;3;0;0;1;0;0;0;1;8;1;1;2010;1;3;"
                                "2010;1;2;0;3;4;;1;2;1;1\r\n");
            ui::RecordingViewer::install();
            d->choose(csv).type(QStringLiteral("2010"));
            f->cbImporta->click();
        } else {
            d->type(QStringLiteral("Rinato")).type(QStringLiteral("2010"));
            f->cbNuovo->click();
        }
        QVERIFY2(d->messages().isEmpty(), qPrintable(d->messages().join(QLatin1Char('\n'))));
        QCOMPARE(NomeArchivio, QStringLiteral("Rinato"));
        // Only Rinato.Q40 matches Rinato.Q40*, so the old journal is gone.
        QCOMPARE(QDir(prog->dati()).entryList({QStringLiteral("Rinato.Q40*")}, QDir::Files), QStringList{"Rinato.Q40"});
        archivio::verifica(p);
        QCOMPARE(archivio::readAnnoRil(p), QStringLiteral("2010"));
        // An import of one row gives one record; a new archive gives none.
        QCOMPARE(archivio::countRecords(p), import ? 1 : 0);
    }

    void failedCompactionPutsArchiveBack()
    {
        // The header, schema and tabInfo read well; a data page further on is broken,
        // which only the compaction reads.
        const QString p = prog->file(QStringLiteral("Dati/Guasto.Q40"));
        makeArchive(p);
        fill(p, 2000);
        QByteArray b = bytesOf(p);
        // The damage assumes pages of 4096 bytes.
        const int page = 4096;
        // More than 20 pages, so the damaged span lies well past the header and schema.
        QVERIFY(b.size() > 20 * page);
        // Fills the six pages that end two pages before the file's end. In a 100-page file that is
        // bytes 92×4096 up to 98×4096.
        for (int i = b.size() - 8 * page; i < b.size() - 2 * page; ++i)
            b[i] = char(0xA5);
        writeBytes(p, b);
        d->choose(p);
        f->cbApri->click();
        QCOMPARE(d->messages().size(), 1);
        QVERIFY2(englishCause(d->last().text).isEmpty(), qPrintable(d->last().text));
        expectUnchanged();
        // The file must equal the damaged bytes: the archive is put back exactly as it was chosen.
        QCOMPARE(bytesOf(p), b);
        QVERIFY(!QFile::exists(prog->file(QStringLiteral("Dati/Guasto.tmp"))));
    }

    void openAndCompact()
    {
        const QString p = prog->file(QStringLiteral("Dati/Grande.Q40"));
        makeArchive(p, QStringLiteral("2012"));
        fill(p, 1000);
        // A 100000-byte row in a table that is then dropped leaves free pages, so compaction must
        // shrink the file.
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
        // NumRecord counts every row, whatever its DatiOK.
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

// Started again by the test as "another copy of the program": it claims an
// archive of the folder in JOL_TEST_HOLD ("folder|name"), says whether it got
// it, and holds it until killed.
int main(int argc, char **argv)
{
    // Set only when secondCopy or openArchiveHeld starts this binary as a holder.
    const QString hold = qEnvironmentVariable("JOL_TEST_HOLD");
    if (!hold.isEmpty()) {
        QCoreApplication app(argc, argv);
        // The program folder is the parent of Dati: "/t/prog/Dati" gives "/t/prog".
        files::setProgramFolder(QFileInfo(hold.section(QLatin1Char('|'), 0, 0)).absolutePath());
        std::shared_ptr<files::Lock> l;
        try {
            // l keeps the lock for the life of the process; a RuntimeError means another process
            // holds the archive.
            l = archivio::blocca(hold.section(QLatin1Char('|'), 1));
            fputs("held\n", stdout);
        } catch (const RuntimeError &) {
            fputs("busy\n", stdout);
        }
        // Flushing lets the parent's waitForReadyRead see the answer at once.
        fflush(stdout);
        // Waits until killed, so the lock stays held.
        for (;;)
            pause();
    }
    // Otherwise the test runs, with a QApplication because it drives widgets.
    QApplication app(argc, argv);
    tst_apri t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_apri.moc"
