// Files and folders, the claims on them, and the Italian words for their failures.
#include "Error.h"
#include "Files.h"
#include "Lock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cerrno>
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

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RuntimeError &e) {
        return e.description();
    }
    return QString();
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

    void italianWords_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("italian");
        QTest::newRow("full") << ENOSPC << "Spazio esaurito sul disco";
        QTest::newRow("too long") << ENAMETOOLONG << "Nome del file troppo lungo";
        QTest::newRow("denied") << EACCES << "Accesso negato";
        QTest::newRow("read-only") << EROFS << "Il disco è in sola lettura";
        QTest::newRow("device") << EIO << "Errore di lettura o scrittura";
    }
    void italianWords()
    {
        QFETCH(int, err);
        QFETCH(QString, italian);
        const QString system = QString::fromLocal8Bit(std::strerror(err));
        QVERIFY(files::describeErrno(err).startsWith(italian));
        QVERIFY(files::describeErrno(err).endsWith(QStringLiteral("(") + system + QStringLiteral(")")));
        const QString qt = QStringLiteral("Cannot open /x/y for output: ") + system;
        QCOMPARE(files::describeText(qt), files::describeErrno(err).section(QStringLiteral(" ("), 0, 0) +
                                              QStringLiteral(" (") + qt + QStringLiteral(")"));
        QCOMPARE(files::describeText(QStringLiteral("something else")), QStringLiteral("something else"));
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
};

QTEST_GUILESS_MAIN(tst_files)
#include "tst_files.moc"
