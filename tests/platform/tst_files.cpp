// Files and folders, the claims on them, and the Italian words for their failures.
#include "Crash.h"
#include "Error.h"
#include "ErrorOf.h"
#include "Files.h"
#include "Lock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <QDir>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <cstring>

namespace {

void write(const QString &path, const QByteArray &b)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_files : public QObject
{
    Q_OBJECT
private slots:
    void moveNeverReplaces()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
        write(a, "uno");
        write(b, "due");
        QVERIFY(errorOf([&] { files::MoveFile(a, b); }).contains(QStringLiteral("esiste già")));
        QCOMPARE(read(a), QByteArray("uno"));
        QCOMPARE(read(b), QByteArray("due"));
        QFile::remove(b);
        files::MoveFile(a, b);
        QCOMPARE(read(b), QByteArray("uno"));
        QVERIFY(!QFile::exists(a));
    }

    void replaceSwapsWhole()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.tmp")), b = dir.filePath(QStringLiteral("a.Q40"));
        write(a, "nuovo");
        write(b, "vecchio");
        files::SyncFile(a);
        files::ReplaceFile(a, b);
        QCOMPARE(read(b), QByteArray("nuovo"));
        QVERIFY(!QFile::exists(a));
        QVERIFY(!errorOf([&] { files::ReplaceFile(a, b); }).isEmpty());
        QCOMPARE(read(b), QByteArray("nuovo"));
    }

    // A copy that cannot be written whole says why in the system's own terms
    // (never Qt's "Unknown error"), names both files and leaves no half copy; a
    // whole copy keeps the permissions.
    void copyFails()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("vuoto.dat")), b = dir.filePath(QStringLiteral("X.Q40"));
        write(a, QByteArray(200000, 'x'));
        QVERIFY(QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        QString e;
        {
            // The disk fills after 64 KB, as far as this program can tell.
            struct rlimit old;
            ::getrlimit(RLIMIT_FSIZE, &old);
            struct rlimit small = old;
            small.rlim_cur = 65536;
            const auto prev = std::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &small);
            e = errorOf([&] { files::CopyFile(a, b); });
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, prev);
        }
        QVERIFY2(e.startsWith(QStringLiteral("Impossibile copiare ") + a + QStringLiteral(" in ") + b), qPrintable(e));
        QVERIFY2(e.contains(files::describeErrno(EFBIG)), qPrintable(e));
        QVERIFY(!QFile::exists(b));
        files::CopyFile(a, b);
        QCOMPARE(read(b), read(a));
        QCOMPARE(QFile::permissions(b), QFile::permissions(a));
        QVERIFY(errorOf([&] { files::CopyFile(a, b); }).contains(QStringLiteral("esiste già")));
    }

    // Read-only by the system's refusal or by permissions that give writing to no
    // one, which the administrator's programs would pass over.
    void readOnly()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("a.Q40"));
        write(p, "x");
        QVERIFY(!files::isReadOnly(p));
        QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(files::isReadOnly(p));
        QVERIFY(!files::isReadOnly(dir.filePath(QStringLiteral("none"))));
        // Unreadable the same way: mode 000 is so for the administrator too.
        QVERIFY(!files::isUnreadable(p));
        QVERIFY(QFile::setPermissions(p, {}));
        QVERIFY(files::isUnreadable(p));
        QVERIFY(!files::isUnreadable(dir.filePath(QStringLiteral("none"))));
    }

    void italianWords_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("italian");
        QTest::newRow("full") << ENOSPC << "Spazio esaurito sul disco";
        QTest::newRow("too long") << ENAMETOOLONG << "Nome del file troppo lungo";
        QTest::newRow("denied") << EACCES << "Accesso negato";
        QTest::newRow("read-only") << EROFS << "Il disco è in sola lettura";
        QTest::newRow("device") << EIO << "Errore di lettura o scrittura sul disco";
    }
    // The Italian names the cause: the system's English is left out, and kept
    // only for a failure the Italian cannot name.
    void italianWords()
    {
        QFETCH(int, err);
        QFETCH(QString, italian);
        const QString system = QString::fromLocal8Bit(std::strerror(err));
        QCOMPARE(files::describeErrno(err), italian);
        const QString qt = QStringLiteral("Cannot open /x/y for output: ") + system;
        QCOMPARE(files::describeText(qt), italian);
        QCOMPARE(files::describeText(QStringLiteral("something else")), QStringLiteral("something else"));
        const QString other = QString::fromLocal8Bit(std::strerror(EBUSY));
        QCOMPARE(files::describeErrno(EBUSY), QStringLiteral("Errore del sistema (") + other + QLatin1Char(')'));
    }

    void lockClaims()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral(".a.lck"));
        {
            auto first = files::Lock::acquire(p, QStringLiteral("occupato"));
            QVERIFY(QFile::exists(p));
            QVERIFY(files::Lock::held(p));
            // This program asking again shares the claim ...
            QCOMPARE(files::Lock::acquire(p, QStringLiteral("occupato")), first);
            // ... any other holder is refused with the caller's words.
            QCOMPARE(errorOf([&] { files::Lock other(p, QStringLiteral("occupato")); }), QStringLiteral("occupato"));
        }
        QVERIFY(!files::Lock::held(p));
        QVERIFY(!QFile::exists(p));
        // A lock file left by a program that died holds no lock: it does not block.
        write(p, "12345\n");
        files::Lock again(p, QStringLiteral("occupato"));
        QVERIFY(QFile::exists(p));
    }

    // Claims of programs that died go; claims held, here or by another program, stay.
    void staleClaims()
    {
        QTemporaryDir dir;
        const QString dead = dir.filePath(QStringLiteral("morto.lck"));
        const QString mine = dir.filePath(QStringLiteral("mio.lck")), other = dir.filePath(QStringLiteral("altro.lck"));
        QVERIFY(crashDuring([&] {
            files::Lock l(dead, QStringLiteral("occupato"));
            crashNow();
        }));
        QVERIFY(QFile::exists(dead));
        auto held = files::Lock::acquire(mine, QStringLiteral("occupato"));
        files::Lock another(other, QStringLiteral("occupato")); // as another program holds it
        write(dir.filePath(QStringLiteral("note.txt")), "x");
        files::Lock::removeStale(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"altro.lck", "mio.lck", "note.txt"}));
    }
};

QTEST_GUILESS_MAIN(tst_files)
#include "tst_files.moc"
