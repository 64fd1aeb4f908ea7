/*
 * Exercises the text layer on real files and devices. It covers 1252 encoding both ways and line
 * splitting over CR, LF and CR LF, with or without a UTF-8 mark. It also covers text::Writer,
 * whose lines reach their target only through commit() when replacing. Writer cases check several
 * outcomes: an uncommitted replace leaves the old file; a refused folder sync or a full disk gives
 * an Italian message naming the path; protected files and folders are refused at construction. The
 * spia globals are set per row and cleared with azzera(); they give the errno a folder sync meets
 * and count the syncs asked. bytesOf and put read and write whole files around the checks.
 */
#include "Error.h"
#include "ErrorOf.h"
#include "Files.h"
#include "SmallDisk.h"
#include "SpiaFsync.h"
#include "Text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace {

// A device that accepts `room` bytes and then fails.
class FailingDevice : public QIODevice
{
public:
    // Opens itself write-only at once, so every write goes straight to writeData; m_room is the
    // byte budget still left.
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    // Nothing is ever readable: each read reports an error.
    qint64 readData(char *, qint64) override { return -1; }
    // Takes as much of each write as the room allows. With room 5, a 7-byte write returns 5 and
    // leaves room 0. From then on every write returns -1, which QIODevice reports as a failed
    // write.
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_room <= 0)
            return -1;
        const qint64 n = qMin(len, m_room);
        written.append(data, n);
        m_room -= n;
        return n;
    }

private:
    qint64 m_room;
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker instead of an empty array, so it never compares
    // equal to expected empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void put(const QString &path, const QByteArray &b)
{
    QFile f(path);
    // Truncate, so nothing of an earlier file survives past the new bytes.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(b), b.size());
}

} // namespace

class tst_text : public QObject
{
    Q_OBJECT
private slots:
    void ansiRoundTrip()
    {
        // Every character here has one byte in 1252, including €, –, the curly quotes and Ž, which
        // lie in 0x80–0x9F where Latin-1 has none. Hence the byte count equals the character
        // count. Index 5 is é and index 12 is €.
        const QString s = QStringLiteral("perché 1° è € – “x” Ž");
        const QByteArray b = text::toAnsi(s);
        QCOMPARE(b.size(), s.size()); // one byte a character
        QCOMPARE(b.at(5), char(0xE9));
        QCOMPARE(b.indexOf(char(0x80)), 12); // the euro sign
        QCOMPARE(text::fromAnsi(b), s);
        // A character with no 1252 byte becomes a single '?', keeping one byte a character.
        QCOMPARE(text::toAnsi(QStringLiteral("日")), QByteArray("?"));
    }

    // CR, LF and CR LF each end a line, so LF followed by CR is two ends and yields an empty line
    // between. A last line with no end still counts, but a final end adds no empty line after it.
    // The bytes are read as UTF-8 only when they start with the mark, and as 1252 otherwise.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a;b\r\nc\r\n") << QStringList{"a;b", "c"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("no end on last") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("LF ends a line too") << QByteArray("a\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("mixed ends") << QByteArray("a\nb\rc\r\nd\n\re") << QStringList{"a", "b", "c", "d", "", "e"};
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" "citt\xC3\xA0;1\xC2\xB0\r\n")
                                             << QStringList{QStringLiteral("città;1°")};
        QTest::newRow("UTF-8 bytes without the mark stay 1252")
            << QByteArray("citt\xC3\xA0\r\n") << QStringList{QStringLiteral("cittÃ\u00A0")};
        // The mark is dropped before splitting, so a file of the mark alone has no lines, like an
        // empty one.
        QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList{};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("ANSI letters") << QByteArray("citt\xe0\r\n") << QStringList{QStringLiteral("città")};
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(text::splitLines(bytes), lines);
    }

    // 1° and à come out as 1252 bytes, 0x31 0xB0 and 0xE0, each line ended by CR LF.
    void writer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        {
            text::Writer w(path, text::Writer::Replace);
            w.writeLine(QStringLiteral("1°"));
            w.writeLine(QStringLiteral("à"));
            // A replace has not touched the target yet: the lines sit elsewhere until commit()
            // puts them in place.
            QVERIFY(!QFile::exists(path)); // in place only when complete
            w.commit();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1\xb0\r\n\xe0\r\n"));
        f.close();
        {
            // Leaving the scope without commit() discards this replace, so the file still holds
            // the two committed lines.
            text::Writer w(path, text::Writer::Replace);
            w.writeLine(QStringLiteral("abandoned"));
        } // not committed: the old file stays
        QCOMPARE(text::readLines(path), (QStringList{QStringLiteral("1°"), QStringLiteral("à")}));
        {
            // An append also goes uncommitted here, yet the count below grows from 2 to 3:
            // appended lines stay without commit().
            text::Writer w(path, text::Writer::Append);
            w.writeLine(QStringLiteral("x"));
        }
        QCOMPARE(text::readLines(path).size(), 3);
    }

    // A file the writer made is on the disk only with its name in the folder:
    // commit() syncs the folder, and a sync the system refuses is a failed write.
    // A file already there needs no new name; a file system that keeps no folder
    // entries to sync (EINVAL) is no failure.
    void folderSync_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("existed");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("syncs");    // of the folder
        QTest::addColumn<QString>("error"); // "" when committed
        // Expected message prefixes: the first for an append whose folder sync fails, the second
        // for a replace whose folder sync fails.
        const QString write = QStringLiteral("Errore di scrittura del file ");
        const QString folder = QStringLiteral("Impossibile scrivere su disco la cartella ");
        // Only a writer that gives a name new to the folder syncs it. An append to an existing
        // file asks for no sync even with EIO armed, while a replace always does. EINVAL commits
        // as if the sync had worked.
        QTest::newRow("append, new") << int(text::Writer::Append) << false << 0 << 1 << QString();
        QTest::newRow("append, new, sync fails") << int(text::Writer::Append) << false << EIO << 1 << write;
        QTest::newRow("append, there") << int(text::Writer::Append) << true << EIO << 0 << QString();
        QTest::newRow("replace, new") << int(text::Writer::Replace) << false << 0 << 1 << QString();
        QTest::newRow("replace, sync fails") << int(text::Writer::Replace) << true << EIO << 1 << folder;
        QTest::newRow("nothing to sync") << int(text::Writer::Append) << false << EINVAL << 1 << QString();
    }
    void folderSync()
    {
        QFETCH(int, mode);
        QFETCH(bool, existed);
        QFETCH(int, err);
        QFETCH(int, syncs);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        // The existing file is made before the counters are cleared, so its own commit is not
        // counted.
        if (existed) {
            text::Writer w(path, text::Writer::Replace);
            w.writeLine(QStringLiteral("old"));
            w.commit();
        }
        const spia::Ripristina ripristina;
        // Cleared after the setup writer and armed with this row's errno, so only the writer under
        // test meets it.
        spia::azzera();
        spia::errore = err;
        QString got;
        {
            text::Writer w(path, text::Writer::Mode(mode));
            w.writeLine(QStringLiteral("new"));
            // errorOf yields the message of what commit() throws, empty when nothing is thrown.
            got = errorOf([&] { w.commit(); });
        }
        // Counters are read before azzera() clears them again, so the reads below meet no armed
        // errno.
        const int asked = spia::cartelle;
        const bool thisFolder = spia::ultimaSincronizzata(dir.path());
        spia::azzera();
        QCOMPARE(asked, syncs);
        // When a sync was asked, it must be of the folder that holds the file.
        QVERIFY(syncs == 0 || thisFolder);
        if (error.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(got));
        } else {
            // A failed commit names both the kind of failure and the errno's own description.
            QVERIFY2(got.startsWith(error) && got.contains(files::describeErrno(err)), qPrintable(got));
        }
        // In every row the new line reached the file: a sync failure is told after the data are
        // written.
        QVERIFY(text::readLines(path).contains(QStringLiteral("new")));

        spia::errore = err;
        // Called directly, SyncFolder fails only on EIO. Errno 0 and EINVAL both pass, which is
        // why the EINVAL row commits.
        const QString direct = errorOf([&] { files::SyncFolder(dir.path()); });
        spia::azzera();
        QCOMPARE(direct.isEmpty(), err != EIO);
    }

    void writeError()
    {
        // Five bytes of room take "abc\r\n" exactly, so the first line fits and the second finds
        // none.
        FailingDevice dev(5);
        text::Writer w(&dev);
        w.writeLine(QStringLiteral("abc")); // 5 bytes with CR LF
        bool threw = false;
        try {
            // The failure surfaces at writeLine, before any commit(), as a RuntimeError.
            w.writeLine(QStringLiteral("d"));
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
        // The device keeps only the whole first line.
        QCOMPARE(dev.written, QByteArray("abc\r\n"));
    }

    // A disk that fills while the lines go out, wherever the last byte falls:
    // in a chunk written on the way, or in the last one, written only by commit().
    // Replacing, the old file stays byte for byte and no working file is left;
    // appending, the file keeps whole lines only. Below, the room fits the old
    // file's content but not the new.
    void writerOnAFullDisk_data()
    {
        QTest::addColumn<int>("mode");
        // Each line is "riga " and five digits plus CR LF, 12 bytes. So 20000 lines are 240000
        // bytes, 4000 lines are 48000 and 600 lines are 7200.
        QTest::addColumn<int>("lines"); // of 12 bytes with CR LF
        QTest::addColumn<bool>("fits");
        QTest::newRow("replace, fails on the way") << int(text::Writer::Replace) << 20000 << false;
        QTest::newRow("replace, fails in commit") << int(text::Writer::Replace) << 4000 << false;
        QTest::newRow("replace, fits") << int(text::Writer::Replace) << 600 << true;
        QTest::newRow("append, fails on the way") << int(text::Writer::Append) << 20000 << false;
        QTest::newRow("append, fails in commit") << int(text::Writer::Append) << 4000 << false;
    }
    void writerOnAFullDisk()
    {
        QFETCH(int, mode);
        QFETCH(int, lines);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("disco"));
        QVERIFY(QDir().mkpath(folder));
        // Mounts a 1 MiB file system at the folder. Without the rights to mount, the row is
        // skipped rather than failed.
        SmallDisk disk(folder, 1 << 20);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString path = folder + QStringLiteral("/A.txt");
        // 16 bytes, which the fill leaves room for.
        const QByteArray old("earlier export\r\n");
        put(path, old);
        disk.fill(3 * 4096);
        // Free space must fall below the 48000 bytes of 4000 lines, so both failing sizes run out.
        // The 600-line row needs only 7200.
        QVERIFY(disk.free() < 4000 * 12);

        const QString why = errorOf([&] {
            text::Writer w(path, text::Writer::Mode(mode));
            for (int i = 0; i < lines; ++i)
                w.writeLine(QStringLiteral("riga %1").arg(i % 10000, 5, 10, QLatin1Char('0')));
            w.commit();
        });
        // Whatever the outcome, no working file is left beside the target.
        QVERIFY(!QFile::exists(text::Writer::workPath(path)));
        if (fits) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(bytesOf(path).size(), qsizetype(lines) * 12);
            return;
        }
        QVERIFY2(why.contains(QStringLiteral("Spazio esaurito sul disco")), qPrintable(why));
        QVERIFY2(why.contains(path), qPrintable(why));
        const QByteArray now = bytesOf(path);
        if (mode == text::Writer::Replace) {
            QVERIFY(why.contains(QStringLiteral("Il file di prima resta com'era")));
            QCOMPARE(now, old);
        } else {
            QVERIFY(now.startsWith(old));
            // An append that ran out keeps whole lines only: the growth past the old content is a
            // nonzero multiple of 12 ending in CR LF.
            QCOMPARE((now.size() - old.size()) % 12, 0);
            QVERIFY(now.size() > old.size());
            QVERIFY(now.endsWith("\r\n"));
        }
    }

    // With no right to mount, a device that is always full still shows the
    // append road: the failure is told, in Italian, naming the cause.
    void appendToAFullDevice()
    {
        const QString why = errorOf([] {
            // On Linux every write to /dev/full fails with ENOSPC, so the message must hold the
            // file write prefix, the path and that errno's description.
            text::Writer w(QStringLiteral("/dev/full"), text::Writer::Append);
            w.writeLine(QStringLiteral("x"));
            w.commit();
        });
        QVERIFY2(why.startsWith(QStringLiteral("Errore di scrittura del file /dev/full: Spazio esaurito")),
                 qPrintable(why));
    }

    // What the operator protected is neither replaced nor appended to, also for
    // the administrator; a folder is named as such. The new file keeps the
    // permissions of the one it replaces.
    void writerRefuses()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.txt"));
        put(path, "kept\r\n");
        // r--r-----: nobody may write, but the file can still be read.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        for (auto mode : {text::Writer::Replace, text::Writer::Append}) {
            // The writer refuses at construction in both modes, so neither a working file nor an
            // append ever starts.
            const QString why = errorOf([&] { text::Writer w(path, mode); });
            QVERIFY2(why.contains(QStringLiteral("sola lettura")) && why.contains(path), qPrintable(why));
        }
        QCOMPARE(bytesOf(path), QByteArray("kept\r\n"));
        QVERIFY(!errorOf([&] { text::checkWritable(path); }).isEmpty());
        // One nobody may even read is not called read-only.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        for (auto mode : {text::Writer::Replace, text::Writer::Append}) {
            const QString why = errorOf([&] { text::Writer w(path, mode); });
            QVERIFY2(why.contains(QStringLiteral("non si può leggere né scrivere")) &&
                         !why.contains(QStringLiteral("sola lettura")) && why.contains(path),
                     qPrintable(why));
        }
        // Read access is given back so bytesOf can check the content survived.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QCOMPARE(bytesOf(path), QByteArray("kept\r\n"));

        // A folder given as the target is refused with a message that calls it a folder.
        const QString why = errorOf([&] { text::Writer w(dir.path(), text::Writer::Replace); });
        QVERIFY2(why.contains(QStringLiteral("cartella")) && why.contains(dir.path()), qPrintable(why));

        const QString other = dir.filePath(QStringLiteral("B.txt"));
        put(other, "x");
        // Set with chmod so the mode is exact, whatever the process umask.
        QVERIFY(::chmod(QFile::encodeName(other).constData(), 0640) == 0);
        {
            text::Writer w(other, text::Writer::Replace);
            w.writeLine(QStringLiteral("y"));
            w.commit();
        }
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(other).constData(), &st) == 0);
        // After a replace the new file carries the old 0640, not a mode from the umask.
        QCOMPARE(int(st.st_mode & 0777), 0640);
        QCOMPARE(bytesOf(other), QByteArray("y\r\n"));
    }

    // A working file that a stopped run left goes; one that a writer holds stays.
    void leftovers()
    {
        QTemporaryDir dir;
        // workPath gives the name of the working file a writer would use for that target. Here it
        // is made by hand, as a run that stopped would leave it.
        const QString stopped = text::Writer::workPath(dir.filePath(QStringLiteral("A.txt")));
        put(stopped, "half");
        const QString target = dir.filePath(QStringLiteral("B.txt"));
        text::Writer running(target, text::Writer::Replace);
        running.writeLine(QStringLiteral("x"));
        // Removes working files in the folder that no live writer holds: A's goes, B's stays.
        text::Writer::removeLeftovers(dir.path());
        QVERIFY(!QFile::exists(stopped));
        QVERIFY(QFile::exists(text::Writer::workPath(target)));
        running.commit();
        QCOMPARE(bytesOf(target), QByteArray("x\r\n"));
        // Commit renamed B's working file into place, so only B.txt remains.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("B.txt")});
    }

    void files()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
        QVERIFY(!files::FileExists(a));
        QFile f(a);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        QVERIFY(files::FileExists(a));
        // FileExists is false for a folder, and FolderExists is the check for folders.
        QVERIFY(!files::FileExists(dir.path()));
        QVERIFY(files::FolderExists(dir.path()));
        files::CopyFile(a, b);
        auto fails = [](const std::function<void()> &fn) {
            try {
                fn();
            } catch (const RuntimeError &) {
                return true;
            }
            return false;
        };
        // Copy and move both throw when the destination exists, and the source is left where it
        // was.
        QVERIFY(fails([&] { files::CopyFile(a, b); })); // never overwrites
        QVERIFY(fails([&] { files::MoveFile(a, b); })); // nor moves over a file
        QVERIFY(files::FileExists(a));
        files::DeleteFile(b);
        files::MoveFile(a, b);
        QVERIFY(!files::FileExists(a) && files::FileExists(b));
        // Deleting a missing file throws rather than passing silently.
        QVERIFY(fails([&] { files::DeleteFile(a); }));
        const QString sub = dir.filePath(QStringLiteral("Dati"));
        files::CreateFolder(sub);
        QVERIFY(files::FolderExists(sub));
        // Creating a folder that already exists throws too.
        QVERIFY(fails([&] { files::CreateFolder(sub); }));
        QCOMPARE(files::fileName(b), QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(tst_text)
#include "tst_text.moc"
