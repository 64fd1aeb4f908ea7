// The cross-field rules at save, without the form: every date of the edge cases
// with the messages, corrections and verdict they must give.
#include "Incrociati.h"

#include <QtTest/QTest>

using namespace incrociati;

namespace
{

// A woman of 30 with nothing to object to; each case changes what it tests.
Dati base()
{
    // Born 10/3/1980 and treated 10/3/2010, so exactly 30, certified on 1/3/2010 before the
    // intervention, with 10 weeks under EtaGest 1; the rows below show that consent 0 and StatCiv
    // 2 raise nothing at this age.
    Dati d;
    // The comma operator runs the assignments left to right as one statement, so one line sets one
    // whole date.
    d.GNasc = "10", d.MNasc = "3", d.ANasc = "1980";
    d.GInt = "10", d.MInt = "3", d.AInt = "2010";
    d.GCer = "1", d.MCer = "3", d.ACer = "2010";
    d.StatCiv = "2", d.TitStudio = "3", d.Assenso = "0";
    d.EtaGest = "1", d.SettAmenor = "10", d.Certificazione = "1";
    return d;
}

// Only the birth date changes; a row that also needs another intervention or certification day
// sets it separately.
void nascita(Dati &d, const char *g, const char *m, const char *a)
{
    d.GNasc = g, d.MNasc = m, d.ANasc = a;
}

// One line per step: "A:<first part>", "E:<first part>@<box>/<tab>", "C:<box>=<text>".
QStringList passi(const Esito &e)
{
    // Each step is cut to its first paragraph so the expected lists stay short; testi() compares
    // the full texts.
    QStringList out;
    for (const Passo &p : e.passi) {
        // section() with index 0 returns the text before the first CR LF CR LF, or the whole text
        // when there is no separator.
        const QString primo = p.testo.section(QStringLiteral("\r\n\r\n"), 0, 0);
        switch (p.tipo) {
        case Passo::Avviso:
            out << "A:" + primo;
            break;
        case Passo::Errore:
            // The two-string arg() fills %1 and %2 in one pass, and the separate arg() then fills
            // %3 with the tab index.
            out << QStringLiteral("E:%1@%2/%3").arg(primo, p.casella).arg(p.scheda);
            break;
        case Passo::Correzione:
            out << QStringLiteral("C:%1=%2").arg(p.casella, p.valore);
            break;
        }
    }
    return out;
}

// These are shared expected lines for several rows, and they are compared exactly, so every
// character and space must match the produced messages.
const char *const kMinore14 = "A:L'Età della donna risulta essere minore di 14 anni";
const char *const kTra11e14 = "A:L'Età della donna risulta essere compresa tra 11 e 14 anni";
const char *const kTra14e17 = "A:L'Età della donna risulta essere compresa tra 14 e 17 anni";
const char *const kTra49e59 = "A:L'Età della donna risulta essere compresa tra 49 e 59 anni";
const char *const kNascitaIgnota = "A:L'Anno di Nascita risulta Sconosciuto";
const char *const kStudioIgnoto = "A:L'Anno di Nascita o il Titolo di Studio risultano Sconosciuti";
const char *const kAssensoIgnoto =
    "A:L'Anno di Nascita o l'Assenso per la Minore risultano Sconosciuti";
const char *const kMaggiorenne = "A:Il Soggetto risulta essere maggiorenne";
const char *const kGestIgnota = "A:L'Età Gestazionale o le Settimane Amennorea risultano Sconosciuti";
const char *const kCertIgnota =
    "A:L'Anno di Nascita  o l'Anno di Certificazione risultano Sconosciuti";
const char *const kMinoreAssenso =
    "E:Il soggetto risulta Minorenne e l'Assenso è uguale a 0@txtAssenso/1";

} // namespace

// Registering Dati as a metatype lets it be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Dati)

class tst_incrociati : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an intervention date followed by a birth date, and the range the float
    // returned by Eta must fall in.
    void eta_data()
    {
        QTest::addColumn<QList<int>>("date"); // Di Mi Yi Db Mb Yb
        QTest::addColumn<float>("da");        // da < Eta < a, or Eta == da when equal
        QTest::addColumn<float>("a");
        // On an exact birthday, 2010 − 1999 gives exactly 11, so Eta must return the whole number
        // with no fractional drift.
        QTest::newRow("11 exactly") << QList<int>{10, 3, 2010, 10, 3, 1999} << 11.0f << 11.0f;
        QTest::newRow("14 exactly") << QList<int>{10, 3, 2010, 10, 3, 1996} << 14.0f << 14.0f;
        QTest::newRow("18 exactly") << QList<int>{10, 3, 2010, 10, 3, 1992} << 18.0f << 18.0f;
        QTest::newRow("59 exactly") << QList<int>{10, 3, 2010, 10, 3, 1951} << 59.0f << 59.0f;
        // Born 31/12/1999 and treated 1/1/2010 is ten years and one day, a little above 10 and
        // under 10.01.
        QTest::newRow("just above 10") << QList<int>{1, 1, 2010, 31, 12, 1999} << 10.0f << 10.01f;
        // Born 11/3/1997 and treated 10/3/2010 is one day short of 13, so the result must lie
        // strictly between 12.99 and 13.
        QTest::newRow("just below 13") << QList<int>{10, 3, 2010, 11, 3, 1997} << 12.99f << 13.0f;
        QTest::newRow("just below 60") << QList<int>{31, 12, 2010, 1, 1, 1951} << 59.99f << 60.0f;
    }
    void eta()
    {
        QFETCH(QList<int>, date);
        QFETCH(float, da);
        QFETCH(float, a);
        const float e = Eta(date[0], date[1], date[2], date[3], date[4], date[5]);
        // Equal bounds ask for exact float equality, so a birthday that came out as 10.9999
        // instead of 11 would fail here.
        if (da == a)
            QCOMPARE(e, da);
        else
            QVERIFY2(e > da && e < a, qPrintable(QString::number(double(e), 'g', 9)));
    }

    // newRow copies d into the row, so d can be changed afterwards to build the next row from the
    // same starting point.
    void blocchi_data()
    {
        QTest::addColumn<Dati>("dati");
        QTest::addColumn<QStringList>("attesi");
        QTest::addColumn<bool>("ok");

        QTest::newRow("nothing to say") << base() << QStringList() << true;
        {
            Dati d = base();
            nascita(d, "31", "12", "1999");
            // This gives an age of about 10.003, yet the row expects no age error, only the
            // under-14 notice and the civil status correction; certification on 20/12/2009 stays
            // before the intervention.
            d.GInt = "1", d.MInt = "1", d.GCer = "20", d.MCer = "12", d.ACer = "2009";
            d.Assenso = "1", d.TitStudio = "1";
            QTest::newRow("just above 10, married: made nubile")
                << d << QStringList{kMinore14, "C:txtStatCiv=1"} << true;
        }
        {
            Dati d = base();
            nascita(d, "10", "3", "1999");
            d.Assenso = "1", d.TitStudio = "1";
            // Under 14 with StatCiv 2, the 11–14 notice comes first, then the under-14 notice,
            // then the correction to 1.
            QTest::newRow("11 exactly, married")
                << d << QStringList{kTra11e14, kMinore14, "C:txtStatCiv=1"} << true;
            // With StatCiv already 1 the under-14 notice disappears together with the correction,
            // because that notice announces the change.
            d.StatCiv = "1";
            QTest::newRow("11 exactly, nubile") << d << QStringList{kTra11e14} << true;
        }
        {
            Dati d = base();
            nascita(d, "10", "3", "1996");
            // At exactly 14 both the 11–14 and the 14–17 notices appear; StatCiv 3 is reported
            // but, unlike 2 under 14, it is not corrected.
            d.Assenso = "1", d.TitStudio = "2", d.StatCiv = "3";
            QTest::newRow("14 exactly, separated: told, not changed")
                << d << QStringList{kTra11e14, kTra14e17} << true;
        }
        {
            Dati d = base();
            nascita(d, "10", "3", "1998");
            d.Assenso = "1", d.TitStudio = "2", d.StatCiv = "1";
            // TitStudio 2 at 12 is an error on the tab-0 box; the verdict turns false and no step
            // follows it.
            QTest::newRow("12 exactly, middle school: error, checks end")
                << d
                << QStringList{kTra11e14,
                               "E:Il Soggetto risulta avere un'Età tra 11 e 12 anni@txtTitStudio/0"}
                << false;
            d.TitStudio = "1";
            QTest::newRow("12 exactly, elementary") << d << QStringList{kTra11e14} << true;
        }
        {
            Dati d = base();
            // Born 11/3/1997 gives 12.997 years: past 12, so TitStudio 4 raises no education
            // error.
            nascita(d, "11", "3", "1997");
            d.Assenso = "1", d.TitStudio = "4", d.StatCiv = "1";
            QTest::newRow("just below 13: any education")
                << d << QStringList{kTra11e14} << true;
        }
        {
            Dati d = base();
            // At 18 exactly, consent 0 raises no minor error and consent 2 is not reset, while at
            // 30 consent 2 is reset (see the adult row).
            nascita(d, "10", "3", "1992");
            d.TitStudio = "3";
            QTest::newRow("18 exactly, consent 0") << d << QStringList() << true;
            d.Assenso = "2";
            QTest::newRow("18 exactly, consent 2") << d << QStringList() << true;
        }
        {
            Dati d = base();
            nascita(d, "10", "3", "1951");
            // At 59 exactly the 49–59 notice appears, yet at 59.997 on the next row nothing is
            // said.
            QTest::newRow("59 exactly") << d << QStringList{kTra49e59} << true;
            nascita(d, "1", "1", "1951");
            d.GInt = "31", d.MInt = "12";
            QTest::newRow("just below 60") << d << QStringList() << true;
            // The intervention is still 31/12/2010 from the row above, so this birth gives 70.997
            // years and the later one 5.997.
            nascita(d, "1", "1", "1940");
            QTest::newRow("above 59: error, checks end")
                << d
                << QStringList{"E:L'Età della donna risulta essere maggiore di 59 anni@txtGNasc/0"}
                << false;
            nascita(d, "1", "1", "2005");
            QTest::newRow("below 11: error, checks end")
                << d
                << QStringList{"E:L'Età della donna risulta essere minore di 11 anni@txtGNasc/0"}
                << false;
        }
        {
            Dati d = base();
            d.Assenso = "2";
            QTest::newRow("adult with consent 2: consent becomes 0")
                << d << QStringList{kMaggiorenne, "C:txtAssenso=0"} << true;
        }
        {
            Dati d = base();
            nascita(d, "10", "3", "1994");
            // At 16 with consent 0, the consent error does not stop the checks: the unknown-weeks
            // notice still follows and the verdict is false.
            d.StatCiv = "1", d.SettAmenor = "99";
            QTest::newRow("minor with consent 0, weeks unknown")
                << d << QStringList{kMinoreAssenso, kGestIgnota} << false;
            // EtaGest 1 allows the base's 10 weeks but not 15, so a second error lands on
            // txtEtaGest.
            d.SettAmenor = "15";
            QTest::newRow("minor with consent 0, 15 weeks in the first 90 days")
                << d
                << QStringList{kMinoreAssenso,
                               "E:Le Informazioni sull'Età Gestazionale e sulle Settimane "
                               "Amenorrea@txtEtaGest/0"}
                << false;
        }
        {
            Dati d = base();
            // Under EtaGest 2, 20 weeks raises nothing.
            d.EtaGest = "2", d.SettAmenor = "20";
            QTest::newRow("beyond 90 days: weeks not checked") << d << QStringList() << true;
        }
        {
            Dati d = base();
            // Certified on 11/3/2010, the day after the intervention: the date error alone is
            // reported, and the Certificazione 5 mismatch is never reached.
            d.GCer = "11";
            d.Certificazione = "5";
            QTest::newRow("certified after the intervention: later blocks do not run")
                << d
                << QStringList{"E:La Data di Certificazione deve essere minore o uguale alla "
                               "Data di intervento@txtGCert/1"}
                << false;
            // Day 99 counts as the 15th, so 15/2/2010 is a valid date before the intervention, and
            // type 5 with a valid date becomes an error on txtCertificazione.
            d.GCer = "99", d.MCer = "2";
            QTest::newRow("missing certification day counts as the 15th")
                << d
                << QStringList{"E:La Certificazione risulta Mancante per Periodo@"
                               "txtCertificazione/1"}
                << false;
        }
        {
            Dati d = base();
            // An unknown certification year turns the type 5 mismatch into a notice, and the
            // record is still accepted.
            d.ACer = "9999", d.Certificazione = "5";
            QTest::newRow("certification year unknown") << d << QStringList{kCertIgnota} << true;
        }
        {
            Dati d = base();
            // Year 9999 counts as unknown and gives three notices in a fixed order; the verdict
            // stays true.
            d.ANasc = "9999";
            QTest::newRow("birth year unknown: three notices")
                << d << QStringList{kNascitaIgnota, kStudioIgnoto, kAssensoIgnoto} << true;
            // With 9 in the three fields and a known birth year, the birth-year notice drops out
            // and the gestation notice takes its place.
            d.ANasc = "1980", d.TitStudio = "9", d.Assenso = "9", d.EtaGest = "9";
            QTest::newRow("education, consent, gestation unknown")
                << d << QStringList{kStudioIgnoto, kAssensoIgnoto, kGestIgnota} << true;
        }
        {
            Dati d = base();
            nascita(d, "99", "99", "1999"); // 15 June 1999: 10.74 years at the intervention
            d.Assenso = "1", d.TitStudio = "1", d.StatCiv = "1";
            // Even at 10.74 years no age error is expected, and Assenso 1, TitStudio 1 and StatCiv
            // 1 keep the other rules silent.
            QTest::newRow("missing birth day and month count as mid-June")
                << d << QStringList() << true;
        }
        // Days their month does not have: reported on the day box, nothing else runs.
        {
            Dati d = base();
            // The error names the date as typed and sits on the day box of tab 0.
            nascita(d, "31", "4", "1980");
            QTest::newRow("31 April of birth")
                << d << QStringList{"E:La Data di Nascita 31/4/1980 non esiste@txtGNasc/0"}
                << false;
            // With an unknown year the impossible day is not judged; only the unknown-year notices
            // come.
            nascita(d, "31", "4", "9999");
            QTest::newRow("31 April of an unknown year")
                << d << QStringList{kNascitaIgnota, kStudioIgnoto, kAssensoIgnoto} << true;
        }
        {
            Dati d = base();
            // The certification moves to 1/2 so that only the impossible intervention day can be
            // reported.
            d.GInt = "30", d.MInt = "2", d.GCer = "1", d.MCer = "2";
            QTest::newRow("30 February of the intervention")
                << d << QStringList{"E:La Data di Intervento 30/2/2010 non esiste@txtGInt/1"}
                << false;
        }
        {
            Dati d = base();
            d.GCer = "29", d.MCer = "2", d.ACer = "2009";
            QTest::newRow("29 February of a common year")
                << d
                << QStringList{"E:La Data di Certificazione 29/2/2009 non esiste@txtGCert/1"}
                << false;
            // 1980 is a leap year, so 29/2 is valid, and certification on 1/2/2009 keeps every
            // rule silent.
            nascita(d, "29", "2", "1980");
            d.GCer = "1";
            QTest::newRow("29 February of a leap year") << d << QStringList() << true;
        }
        // A date with an unknown part is no date of the calendar to judge: the day
        // its month might not have is no error, and the record goes on to be stored.
        const struct {
            const char *nome, *g, *m, *a;
            bool nascita;
            QStringList attesi;
        } ignote[] = {
            {"31 of an unknown birth month", "31", "99", "1980", true, {}},
            {"29 February of an unknown birth year", "29", "2", "9999", true,
             {kNascitaIgnota, kStudioIgnoto, kAssensoIgnoto}},
            {"31 of an unknown certification month", "31", "99", "2009", false, {}},
            {"29 February of an unknown certification year", "29", "2", "9999", false,
             {kCertIgnota}},
        };
        for (const auto &r : ignote) {
            Dati d = base();
            if (r.nascita)
                nascita(d, r.g, r.m, r.a);
            else
                d.GCer = r.g, d.MCer = r.m, d.ACer = r.a;
            QTest::newRow(r.nome) << d << r.attesi << true;
        }
    }
    // The steps are compared in order first, then the final verdict.
    void blocchi()
    {
        QFETCH(Dati, dati);
        QFETCH(QStringList, attesi);
        QFETCH(bool, ok);
        const Esito e = controlla(dati);
        QCOMPARE(passi(e), attesi);
        QCOMPARE(e.DatiOK, ok);
    }

    // The parts of each message in order, joined by CR LF CR LF.
    void testi()
    {
        // Born 1940 with the base intervention of 2010 is above 59; the error's text has three
        // paragraphs.
        Dati d = base();
        nascita(d, "1", "1", "1940");
        QCOMPARE(controlla(d).passi.at(0).testo,
                 QStringLiteral("L'Età della donna risulta essere maggiore di 59 anni\r\n\r\n"
                                "Questo dato non è Ammissibile si prega di corregere la data di "
                                "nascita o di intervento\r\n\r\n"
                                "oppure mettere la Data di Nascita come dato mancante"));
        nascita(d, "10", "3", "1996");
        d.Assenso = "1", d.TitStudio = "2";
        // At 14 exactly with StatCiv 2, the first two steps are the 11–14 and the 14–17 notices.
        Esito e = controlla(d);
        QCOMPARE(e.passi.at(0).testo,
                 QStringLiteral("L'Età della donna risulta essere compresa tra 11 e 14 anni\r\n\r\n"
                                "verificare la correttezza dei dati\r\n\r\n"
                                "la scheda sara comunque salvata"));
        QCOMPARE(e.passi.at(1).testo,
                 QStringLiteral("L'Età della donna risulta essere compresa tra 14 e 17 anni\r\n\r\n"
                                "nello stato civile risulta sposata/vedova/separata \r\n\r\n"
                                "verificare la correttezza dei dati"));
        nascita(d, "10", "3", "1998");
        d.TitStudio = "3", d.StatCiv = "2";
        // At 12 with TitStudio 3 and StatCiv 2, the under-14 notice is step 1 and the education
        // error step 3, so notices and the correction come before the error.
        e = controlla(d);
        QCOMPARE(e.passi.at(1).testo,
                 QStringLiteral("L'Età della donna risulta essere minore di 14 anni\r\n\r\n"
                                "lo stato civile verrà modificata a nubile (1)"));
        QCOMPARE(e.passi.at(3).testo,
                 QStringLiteral("Il Soggetto risulta avere un'Età tra 11 e 12 anni\r\n\r\n"
                                "e il Titolo di Studio risulta superiore a Nessuno o "
                                "Elementari\r\n\r\n"
                                "Questo dato non è ammissibile si prega di Corregerlo"));
        d = base();
        // Consent 3 in an adult gets the same reset to 0 as consent 2.
        d.Assenso = "3";
        QCOMPARE(controlla(d).passi.at(0).testo,
                 QStringLiteral("Il Soggetto risulta essere maggiorenne\r\n\r\n"
                                "quindi non ha bisogno dell'assenso dei genitori\r\n\r\n"
                                "Questo dato verrà messo a 0"));
        d = base();
        d.Certificazione = "5";
        QCOMPARE(controlla(d).passi.at(0).testo,
                 QStringLiteral("La Certificazione risulta Mancante per Periodo\r\n\r\n"
                                "Però la Data di Certificazione è Valida\r\n\r\n"
                                "Cambiare il tipo di Certificazione o mettere la Data di "
                                "certificazione a 9999"));
        d = base();
        // The certification moves to 1/4 so the impossible intervention day is reported first; the
        // message states how many days April 2010 has.
        d.GInt = "31", d.MInt = "4", d.GCer = "1", d.MCer = "4";
        QCOMPARE(controlla(d).passi.at(0).testo,
                 QStringLiteral("La Data di Intervento 31/4/2010 non esiste\r\n\r\n"
                                "il mese di aprile 2010 ha 30 giorni\r\n\r\n"
                                "Correggere il giorno: la scheda non è stata salvata"));
    }
};

// Neither Eta nor controlla needs widgets, so no application object is created.
QTEST_APPLESS_MAIN(tst_incrociati)
#include "tst_incrociati.moc"
