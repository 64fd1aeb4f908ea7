#include "Error.h"
#include "Files.h"
#include "Text.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// A device that accepts `room` bytes and then fails.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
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

} // namespace

class tst_text : public QObject
{
    Q_OBJECT
private slots:
    void ansiRoundTrip()
    {
        const QString s = QStringLiteral("perché 1° è € – “x” Ž");
        const QByteArray b = text::toAnsi(s);
        QCOMPARE(b.size(), s.size()); // one byte a character
        QCOMPARE(b.at(5), char(0xE9));
        QCOMPARE(b.indexOf(char(0x80)), 12); // the euro sign
        QCOMPARE(text::fromAnsi(b), s);
        QCOMPARE(text::toAnsi(QStringLiteral("日")), QByteArray("?"));
    }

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

    void writer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        {
            text::Writer w(path, text::Writer::Replace);
            w.writeLine(QStringLiteral("1°"));
            w.writeLine(QStringLiteral("à"));
            QVERIFY(!QFile::exists(path)); // in place only when complete
            w.commit();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1\xb0\r\n\xe0\r\n"));
        f.close();
        {
            text::Writer w(path, text::Writer::Replace);
            w.writeLine(QStringLiteral("abandoned"));
        } // not committed: the old file stays
        QCOMPARE(text::readLines(path), (QStringList{QStringLiteral("1°"), QStringLiteral("à")}));
        {
            text::Writer w(path, text::Writer::Append);
            w.writeLine(QStringLiteral("x"));
        }
        QCOMPARE(text::readLines(path).size(), 3);
    }

    void writeError()
    {
        FailingDevice dev(5);
        text::Writer w(&dev);
        w.writeLine(QStringLiteral("abc")); // 5 bytes with CR LF
        bool threw = false;
        try {
            w.writeLine(QStringLiteral("d"));
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(dev.written, QByteArray("abc\r\n"));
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
        QVERIFY(fails([&] { files::CopyFile(a, b); })); // never overwrites
        QVERIFY(fails([&] { files::MoveFile(a, b); })); // nor moves over a file
        QVERIFY(files::FileExists(a));
        files::DeleteFile(b);
        files::MoveFile(a, b);
        QVERIFY(!files::FileExists(a) && files::FileExists(b));
        QVERIFY(fails([&] { files::DeleteFile(a); }));
        const QString sub = dir.filePath(QStringLiteral("Dati"));
        files::CreateFolder(sub);
        QVERIFY(files::FolderExists(sub));
        QVERIFY(fails([&] { files::CreateFolder(sub); }));
        QCOMPARE(files::fileName(b), QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(tst_text)
#include "tst_text.moc"
