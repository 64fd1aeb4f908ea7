/*
 * Pins the vb conversions against fixed cases. Val reads the leading number of a text and gives 0
 * when there is none. CInt gives a value only for a whole text that converts to a 16-bit integer.
 * Int floors, Format applies zero, place and grouping patterns, and connString and pathFromConn
 * turn a database path into a provider string and back.
 */
#include "Vb.h"

#include <QtTest/QTest>

class tst_vb : public QObject
{
    Q_OBJECT
private slots:
    // Blanks before the number are skipped and reading stops at the first character that cannot
    // continue it. An exponent mark with no digits after it is dropped, so "2e" is 2.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "2011" << 2011.0;
        QTest::newRow("blanks") << "   58" << 58.0;
        QTest::newRow("leading zeros") << "058" << 58.0;
        QTest::newRow("trailing text") << "12abc" << 12.0;
        QTest::newRow("decimal") << "3.5x" << 3.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("exponent without digits") << "2e" << 2.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(vb::Val(text), value);
    }

    void cint()
    {
        QCOMPARE(vb::CInt(QStringLiteral("40")).value(), qint16(40));
        QCOMPARE(vb::CInt(QStringLiteral(" -3 ")).value(), qint16(-3));
        QCOMPARE(vb::CInt(QStringLiteral("32767")).value(), qint16(32767));
        // Halves round to the even neighbour: 2.5 gives 2, where 3.5 would give 4.
        QCOMPARE(vb::CInt(QStringLiteral("2.5")).value(), qint16(2)); // half to even
        // Above 32767, and text with trailing letters, give no value at all.
        QVERIFY(!vb::CInt(QStringLiteral("40000")));
        QVERIFY(!vb::CInt(QStringLiteral("abc")));
        QVERIFY(!vb::CInt(QStringLiteral("")));
        QVERIFY(!vb::CInt(QStringLiteral("12a")));
    }

    void intFloor()
    {
        QCOMPARE(vb::Int(2.7), 2.0);
        // Int floors toward minus infinity: -2.3 gives -3, not the -2 of truncation.
        QCOMPARE(vb::Int(-2.3), -3.0);
    }

    void format_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("out");
        // Zeros pad a number to their count but never cut a wider one, and a text that is no
        // number passes through as is. "@" places pad with spaces, on the right after "!" and on
        // the left without it. "#,0" groups thousands with '.', while "#,#" prints nothing for
        // zero.
        QTest::newRow("six zeros") << QVariant(3) << "000000" << "000003";
        QTest::newRow("six zeros text") << QVariant(QStringLiteral("120")) << "000000" << "000120";
        QTest::newRow("four zeros") << QVariant(7) << "0000" << "0007";
        QTest::newRow("three zeros wider") << QVariant(1234) << "000" << "1234";
        QTest::newRow("not a number") << QVariant(QStringLiteral("ab")) << "000" << "ab";
        QTest::newRow("left 6") << QVariant(12) << "!@@@@@@" << "12    ";
        QTest::newRow("left 20") << QVariant(QStringLiteral("GNasc")) << "!@@@@@@@@@@@@@@@@@@@@"
                                 << "GNasc               ";
        QTest::newRow("right 9") << QVariant(QStringLiteral("ab")) << "@@@@@@@@@" << "       ab";
        QTest::newRow("longer than places") << QVariant(QStringLiteral("abcdefgh")) << "!@@@" << "abcdefgh";
        QTest::newRow("grouping") << QVariant(1234567) << "#,0" << "1.234.567";
        QTest::newRow("grouping zero") << QVariant(0) << "#,0" << "0";
        QTest::newRow("hash zero") << QVariant(0) << "#,#" << "";
        QTest::newRow("hash") << QVariant(1500) << "#,#" << "1.500";
    }
    void format()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        QFETCH(QString, out);
        QCOMPARE(vb::Format(value, pattern), out);
    }

    void connectionString()
    {
        const QString c = vb::connString(QStringLiteral("/opt/jol/Dati/Prova.Q40"));
        QCOMPARE(c, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/jol/Dati/Prova.Q40;"
                                   "Persist Security Info=False"));
        // pathFromConn reads back exactly the Data Source given to connString.
        QCOMPARE(vb::pathFromConn(c), QStringLiteral("/opt/jol/Dati/Prova.Q40"));
    }
};

QTEST_GUILESS_MAIN(tst_vb)
#include "tst_vb.moc"
