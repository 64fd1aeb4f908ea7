/*
 * Exercises the DatiQ40 field table: entries from fill are found by control name whatever the
 * letter case, or by a 1-based position. Removals renumber what is left and drop its key. A failed
 * add or remove throws RuntimeError and leaves the table as it was.
 */
#include "DatiQ40.h"
#include "Error.h"

#include <QtTest/QTest>

namespace {
// Adds three fields in a fixed order, so position 1 is CodIstCura, 2 is GInt and 3 is MInt; the
// last argument is the control name used as lookup key.
void fill(DatiQ40 &t)
{
    t.Add(QStringLiteral("CodIstCura"), 8, QString(), QString(), QString(), QStringLiteral("99999999"),
          QStringLiteral("Codice Istituto"), 0, QStringLiteral("txtCodIstituto"));
    t.Add(QStringLiteral("GInt"), 2, QStringLiteral("1"), QStringLiteral("31"), QString(), QStringLiteral("99"),
          QStringLiteral("Giorno Intervento"), 1, QStringLiteral("txtGInt"));
    t.Add(QStringLiteral("MInt"), 2, QStringLiteral("1"), QStringLiteral("12"), QString(), QStringLiteral("-1"),
          QStringLiteral("Mese Intervento"), 1, QStringLiteral("txtMInt"));
}
// Collects field names in range-for order, so a test can check that iteration follows insertion
// order after removals.
QStringList order(const DatiQ40 &t)
{
    QStringList out;
    for (const Campo &c : t)
        out << c.Nome;
    return out;
}
} // namespace

class tst_datiq40 : public QObject
{
    Q_OBJECT
private slots:
    void lookups()
    {
        DatiQ40 t;
        fill(t);
        QCOMPARE(t.Count(), 3);
        // Adding fields does not set DatiOK; a freshly filled table still reports it false.
        QVERIFY(!t.DatiOK);
        QCOMPARE(t.Item(QStringLiteral("TXTGINT"))->Descrizione, QStringLiteral("Giorno Intervento"));
        QCOMPARE(t.Item(QStringLiteral("TXTGINT"))->Controllo, QStringLiteral("txtGInt"));
        // Position 2 is GInt, whose eighth Add argument was 1.
        QCOMPARE(t.Item(2)->STab, qint16(1));
        QVERIFY(!t.Item(QStringLiteral("cbNuovo")));
        // Positions outside 1..Count() give a null pointer rather than throwing, as an unknown key
        // does.
        QVERIFY(!t.Item(0));
        QVERIFY(!t.Item(t.Count() + 1));
    }

    void removeAndOrder()
    {
        DatiQ40 t;
        fill(t);
        // Removing position 1 shifts GInt to position 1 and drops the txtCodIstituto key along
        // with its entry.
        t.Remove(1);
        QCOMPARE(t.Item(1)->Nome, QStringLiteral("GInt"));
        QVERIFY(!t.Item(QStringLiteral("txtCodIstituto")));
        QCOMPARE(order(t), (QStringList{QStringLiteral("GInt"), QStringLiteral("MInt")}));
        t.Remove(QStringLiteral("TXTMINT"));
        QCOMPARE(order(t), QStringList{QStringLiteral("GInt")});
        bool threw = false;
        try {
            // The same key was removed above, so this second removal has nothing to find and
            // throws.
            t.Remove(QStringLiteral("txtMInt"));
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
        while (t.Count() > 0)
            t.Remove(1);
        QCOMPARE(t.Count(), 0);
    }

    void duplicateKeyLeavesTable()
    {
        DatiQ40 t;
        fill(t);
        bool threw = false;
        try {
            // The control name differs from GInt's only in letter case, which the duplicate check
            // ignores.
            t.Add(QStringLiteral("Altro"), 1, QString(), QString(), QString(), QString(), QString(), 0,
                  QStringLiteral("txtgint"));
        } catch (const RuntimeError &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(t.Count(), 3);
        QCOMPARE(t.Item(QStringLiteral("txtGInt"))->Nome, QStringLiteral("GInt"));
        QCOMPARE(order(t), (QStringList{QStringLiteral("CodIstCura"), QStringLiteral("GInt"), QStringLiteral("MInt")}));
    }
};

QTEST_GUILESS_MAIN(tst_datiq40)
#include "tst_datiq40.moc"
