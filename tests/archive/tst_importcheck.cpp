// The import field table and the check of one value against it.
#include "CampiImport.h"
#include "Database.h"
#include "Importa.h"
#include "TestProgram.h"

#include <QtTest/QTest>

namespace
{
const QString kDurata = QStringLiteral("Si è immesso un valore superiore a 90 \r\n\r\n"
                                       "il dato verrà cambiato al valore massimo");
}

// Qt Test runs each private slot as a test, and each slot ending in _data supplies the rows for
// the slot of the same name, which reads them with QFETCH and compares with QTEST.
class tst_importcheck : public QObject
{
    Q_OBJECT
private slots:
    // Each row picks a year and a field position k and gives the field expected there. The
    // birth-year limits move with the year: 2010 gives 1951 to 1999 and 2008 gives 1949 to 1997.
    // The intervention-year row shows a year typed with a leading blank, " 2009", carried as typed
    // into both limits.
    void table_data()
    {
        QTest::addColumn<QString>("anno");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("numCar");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("mancante");
        QTest::newRow("institute") << "2010" << 1 << "CodIstCura" << 8 << ""
                                   << ""
                                   << "99999999";
        QTest::newRow("birth year 2010") << "2010" << 4 << "ANasc" << 4 << "1951"
                                         << "1999"
                                         << "9999";
        QTest::newRow("birth year 2008") << "2008" << 4 << "ANasc" << 4 << "1949"
                                         << "1997"
                                         << "9999";
        QTest::newRow("place of birth") << "2010" << 5 << "CodComNasc" << 6 << "000201"
                                        << "888888"
                                        << "888888";
        QTest::newRow("intervention year as typed") << " 2009" << 21 << "AInt" << 4 << " 2009"
                                                    << " 2009"
                                                    << "-1";
        QTest::newRow("certification year") << "2010" << 24 << "ACer" << 4 << "2009"
                                            << "2010"
                                            << "9999";
        QTest::newRow("other type") << "2010" << 30 << "TipoIntAltro" << 30 << ""
                                    << ""
                                    << "";
        QTest::newRow("stay") << "2010" << 33 << "DurataDeg" << 2 << "0"
                              << "90"
                              << "99";
        QTest::newRow("last") << "2010" << 34 << "Complicazioni" << 1 << "1"
                              << "5"
                              << "9";
    }
    // A field named "vecchio" is added first so the test can show that CaricaCampiImport empties
    // the table before filling it: the count is exactly 34 and the old name no longer resolves.
    void table()
    {
        QFETCH(QString, anno);
        QFETCH(int, k);
        DatiQ40 t;
        t.Add(QStringLiteral("x"), 1, {}, {}, {}, {}, {}, 0, QStringLiteral("vecchio"));
        CaricaCampiImport(t, anno);
        QCOMPARE(t.Count(), 34);
        QVERIFY(!t.Item(QStringLiteral("vecchio")));
        // Item(k) looks a field up by its position, while Item with a string looks it up by name.
        const Campo *c = t.Item(k);
        QVERIFY(c);
        QTEST(c->Nome, "nome");
        QTEST(int(c->NumCar), "numCar");
        QTEST(c->RangeMin, "min");
        QTEST(c->RangeMax, "max");
        QTEST(c->DatoMancante, "mancante");
        // Built again for another year, the table is replaced, not extended.
        CaricaCampiImport(t, QStringLiteral("2007"));
        QCOMPARE(t.Count(), 34);
    }

    // k is the field position, valore is the input, messaggio is what CheckCampo returns (empty
    // means accepted), and dopo is valore after the call, because CheckCampo takes it by reference
    // and may rewrite it.
    void check_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("dopo"); // the value after the check
        // A null QString stands for acceptance, so every accepted row compares against it.
        const QString ok;
        // Numbers: range, missing code, leading-number rule.
        QTest::newRow("empty PosProf") << 11 << "" << ok << "";
        QTest::newRow("empty DurataDeg") << 33 << "" << ok << "";
        QTest::newRow("empty StatCiv") << 8 << ""
                                       << "Valore non valido [1 - 4]"
                                       << "";
        // Only the leading number is judged, so "3a" reads as 3, falls inside [1 - 4] and is kept
        // unchanged.
        QTest::newRow("3a reads as 3") << 8 << "3a" << ok << "3a";
        // The field's missing code passes even outside the range: 9 for StatCiv and 99 for GNasc.
        QTest::newRow("StatCiv missing 9") << 8 << "9" << ok << "9";
        QTest::newRow("GNasc missing 99") << 2 << "99" << ok << "99";
        QTest::newRow("GNasc 32") << 2 << "32"
                                  << "Valore non valido [1 - 31]"
                                  << "32";
        QTest::newRow("MInt 99") << 20 << "99"
                                 << "Valore non valido [1 - 12]"
                                 << "99";
        // -1 is accepted for MInt and AInt, while 99 is refused for MInt.
        QTest::newRow("MInt -1") << 20 << "-1" << ok << "-1";
        QTest::newRow("AInt -1") << 21 << "-1" << ok << "-1";
        QTest::newRow("AInt 2010") << 21 << "2010" << ok << "2010";
        // For 2010 AInt allows only [2010 - 2010], whereas ACer starts a year earlier at 2009.
        QTest::newRow("AInt 2009") << 21 << "2009"
                                   << "Valore non valido [2010 - 2010]"
                                   << "2009";
        QTest::newRow("ACer 2009") << 24 << "2009" << ok << "2009";
        QTest::newRow("ACer 9999") << 24 << "9999" << ok << "9999";
        QTest::newRow("ACer 2008") << 24 << "2008"
                                   << "Valore non valido [2009 - 2010]"
                                   << "2008";
        QTest::newRow("ANasc 1951") << 4 << "1951" << ok << "1951";
        QTest::newRow("ANasc 2000") << 4 << "2000"
                                    << "Valore non valido [1951 - 1999]"
                                    << "2000";
        // check() also requires that nothing reaches the report callback, so this row shows that
        // 15 brings neither a message nor a report.
        QTest::newRow("NatiVivi above warning") << 13 << "15" << ok << "15";
        QTest::newRow("TipoInt 5") << 29 << "5"
                                   << "Valore non valido [1 - 4]"
                                   << "5";
        QTest::newRow("Assenso 0") << 27 << "0" << ok << "0";
        // The length of stay is cut to 90.
        QTest::newRow("stay 95") << 33 << "95" << kDurata << "90";
        QTest::newRow("stay 120") << 33 << "120" << kDurata << "90";
        QTest::newRow("stay 99 missing") << 33 << "99" << ok << "99";
        QTest::newRow("stay 90") << 33 << "90" << ok << "90";
        QTest::newRow("stay -3") << 33 << "-3"
                                 << "Valore non valido [0 - 90]"
                                 << "-3";
        // Look-ups, with the value as data.
        QTest::newRow("nationality") << 7 << "100" << ok << "100";
        QTest::newRow("nationality absent") << 7 << "777"
                                            << "Il valore non è valido"
                                            << "777";
        QTest::newRow("nationality quote") << 7 << "10'0"
                                           << "Il valore non è valido"
                                           << "10'0";
        QTest::newRow("nationality blank") << 7 << " 100"
                                           << "Il valore non è valido"
                                           << " 100";
        QTest::newRow("place") << 5 << "001078" << ok << "001078";
        QTest::newRow("place 888888 listed") << 6 << "888888" << ok << "888888";
        // For this field a failed look-up reports the field's range [000201 - 888888], and 888888
        // passes for k 6 because it is listed.
        QTest::newRow("place absent") << 6 << "001999"
                                      << "Valore non valido [000201 - 888888]"
                                      << "001999";
        QTest::newRow("place quote") << 5 << "' OR 1=1 --"
                                     << "Valore non valido [000201 - 888888]"
                                     << "' OR 1=1 --";
        QTest::newRow("institute") << 1 << "01000401" << ok << "01000401";
        // The institute code matches without its leading zero and with surrounding blanks. Letters
        // or trailing text fail, unlike the leading-number reading of "3a". The field has empty
        // limits, so its refusal reads "[ - ]".
        QTest::newRow("institute as number") << 1 << "1000401" << ok << "1000401";
        QTest::newRow("institute blanks") << 1 << " 1000401 " << ok << " 1000401 ";
        QTest::newRow("institute absent") << 1 << "1000499"
                                          << "Valore non valido [ - ]"
                                          << "1000499";
        QTest::newRow("institute empty") << 1 << ""
                                         << "Valore non valido [ - ]"
                                         << "";
        QTest::newRow("institute letters") << 1 << "abc"
                                           << "Valore non valido [ - ]"
                                           << "abc";
        QTest::newRow("institute trailing text") << 1 << "1000401x"
                                                 << "Valore non valido [ - ]"
                                                 << "1000401x";
        // 99999999 is the institute field's missing code, so it passes without a look-up.
        QTest::newRow("institute missing code") << 1 << "99999999" << ok << "99999999";
        // Free text in TipoIntAltro is accepted verbatim, semicolon and quote included.
        QTest::newRow("free text") << 30 << "a;b'c" << ok << "a;b'c";
        // A position beyond the 34 fields returns no message and leaves the value untouched.
        QTest::newRow("position out of table") << 35 << "x" << ok << "x";
    }
    // Each row builds the 2010 table and loads the codes from the reference database. An empty
    // list from carica means no table failed to load. Verifica is given the table, the codes and a
    // callback that collects reports.
    void check()
    {
        QFETCH(int, k);
        QFETCH(QString, valore);
        TestProgram prog;
        DatiQ40 t;
        CaricaCampiImport(t, QStringLiteral("2010"));
        importa::Codici codici;
        QCOMPARE(codici.carica(db::referencePath()), QStringList());
        QStringList avvisi;
        // The lambda captures avvisi by reference, and both live in the same scope as v, so the
        // callback never outlives its list.
        const importa::Verifica v(t, codici, [&](const QString &d) { avvisi << d; });
        QTEST(v.CheckCampo(qint16(k), valore), "messaggio");
        QTEST(valore, "dopo");
        QVERIFY(avvisi.isEmpty());
    }

    // A look-up that cannot be made is told once, and the value counts as failed:
    // nothing passes for checked without its check.
    void lookupUnavailable()
    {
        TestProgram prog;
        DatiQ40 t;
        CaricaCampiImport(t, QStringLiteral("2010"));
        importa::Codici codici;
        // Dropping the Cittadinanze table before loading makes exactly one table fail, and carica
        // reports that failure in its return list instead of stopping.
        execSql(db::referencePath(), QStringLiteral("DROP TABLE Cittadinanze"));
        const QStringList guasti = codici.carica(db::referencePath());
        QCOMPARE(guasti.size(), 1);
        QVERIFY(!codici.disponibile(importa::Codici::Cittadinanze));
        // Only the failed table is marked unavailable, so the other look-ups keep working.
        QVERIFY(codici.disponibile(importa::Codici::Istituti));

        // The loader's caller reports the failure; the check does not repeat it.
        QStringList avvisi;
        const importa::Verifica v(t, codici, [&](const QString &d) { avvisi << d; });
        const QString nonVerificabile =
            QStringLiteral("Valore non verificabile: la tabella dei codici non è disponibile");
        QString val = QStringLiteral("777");
        // A value that cannot be looked up is refused with its own message instead of passing, and
        // the callback stays quiet because the failure has already been returned by carica.
        QCOMPARE(v.CheckCampo(7, val), nonVerificabile);
        QVERIFY(avvisi.isEmpty());
        QString inst = QStringLiteral("01000401");
        QCOMPARE(v.CheckCampo(1, inst), QString()); // its own table is there

        // Never loaded at all: the first check tells why, the next ones stay quiet.
        importa::Codici mai;
        // Over a Codici never loaded, the first check sends one report through the callback and
        // the second sends none, so avvisi ends with a single entry.
        const importa::Verifica w(t, mai, [&](const QString &d) { avvisi << d; });
        QCOMPARE(w.CheckCampo(1, inst), nonVerificabile);
        QCOMPARE(w.CheckCampo(1, inst), nonVerificabile);
        QCOMPARE(avvisi.size(), 1);
    }

    // esito is stored as an int, and giudicaAnno's result is cast to int in year(), so both sides
    // compare as plain numbers.
    void year_data()
    {
        QTest::addColumn<QString>("risposta");
        QTest::addColumn<int>("esito");
        using importa::Anno;
        QTest::newRow("2010") << "2010" << int(Anno::Valido);
        // Only 2010 is valid: 2009 and earlier are too low and 2011 is too high. Surrounding
        // blanks are allowed, but trailing text, as in "2010a", makes the answer non-numeric.
        QTest::newRow("2009: the least year is the one the refusal names")
            << "2009" << int(Anno::TroppoBasso);
        QTest::newRow("2007") << "2007" << int(Anno::TroppoBasso);
        QTest::newRow("blanks") << " 2010 " << int(Anno::Valido);
        QTest::newRow("2011") << "2011" << int(Anno::TroppoAlto);
        QTest::newRow("2006") << "2006" << int(Anno::TroppoBasso);
        QTest::newRow("empty") << "" << int(Anno::NonNumerico);
        QTest::newRow("letters") << "duemila" << int(Anno::NonNumerico);
        QTest::newRow("trailing text") << "2010a" << int(Anno::NonNumerico);
        QTest::newRow("large") << "99999" << int(Anno::TroppoAlto);
    }
    void year()
    {
        QFETCH(QString, risposta);
        QTEST(int(importa::giudicaAnno(risposta)), "esito");
    }

    // Only a header of exactly 34 fields is valid, the same count the field table holds; 33 and 35
    // are both refused.
    void header_data()
    {
        QTest::addColumn<int>("campi");
        QTest::addColumn<bool>("valida");
        QTest::newRow("33") << 33 << false;
        QTest::newRow("34") << 34 << true;
        QTest::newRow("35") << 35 << false;
        QTest::newRow("1") << 1 << false;
    }
    void header()
    {
        QFETCH(int, campi);
        QStringList parole;
        // Builds campi distinct words joined by ';', so the field count is the only thing that
        // varies.
        for (int i = 0; i < campi; ++i)
            parole << QStringLiteral("parola%1").arg(i);
        QTEST(importa::intestazioneValida(parole.join(QLatin1Char(';'))), "valida");
    }

    void split()
    {
        // dividi splits on ';' and keeps empty fields and blanks, so " a ;;b;" gives four parts,
        // including the trailing empty one. A null string still gives one field.
        QCOMPARE(importa::dividi(QStringLiteral(" a ;;b;")), (QStringList{" a ", "", "b", ""}));
        QCOMPARE(importa::dividi(QString()), QStringList{QString()});
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_importcheck)
#include "tst_importcheck.moc"
