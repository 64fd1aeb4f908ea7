// The value rules of the record form's fields, over the form's own field table.
#include "CampiScheda.h"
#include "DatiQ40.h"
#include "RegoleCampo.h"

#include <QtTest/QTest>

using regole_campo::Esito;
// Registers Esito with Qt's meta-type system so it can be used as a QTest data column with
// addColumn<Esito> and be read back with QFETCH.
Q_DECLARE_METATYPE(regole_campo::Esito)

class tst_regolecampo : public QObject
{
    Q_OBJECT

    DatiQ40 campi;

    // Looks up a field by its control name in the loaded table. qFatal stops the whole run when a
    // row names a box the table lacks, so a mistyped name fails loudly before any rule is judged.
    const Campo &campo(const QString &controllo)
    {
        const Campo *c = campi.Item(controllo);
        if (!c)
            qFatal("no field %s", qPrintable(controllo));
        return *c;
    }

private slots:
    // Loads the field table once, for the reference year "2010", before any slot runs. Every row
    // below depends on this load: under it, birth years 1951 to 1999 pass, and the intervention
    // year 2010 passes while 2009 is refused.
    void initTestCase() { campi_scheda::carica(campi, QStringLiteral("2010")); }

    // Gives each row a name made of its box and its text, such as "txtNatiVivi 9". The rows also
    // show the order of the checks: for txtNatiVivi, 99 gives Mancante while 25 gives
    // FuoriIntervallo, so the missing code is recognised apart from the range.
    void giudica_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Esito>("esito");
        const struct {
            const char *box, *value;
            Esito esito;
        } rows[] = {
            // soft limit 9 of the live births: 8 passes, 9 and up to the range end warn
            {"txtNatiVivi", "0", Esito::Accettato},
            {"txtNatiVivi", "8", Esito::Accettato},
            {"txtNatiVivi", "9", Esito::Avviso},
            {"txtNatiVivi", "20", Esito::Avviso},
            {"txtNatiVivi", "99", Esito::Mancante},
            {"txtNatiVivi", "25", Esito::FuoriIntervallo},
            {"txtNatiMorti", "6", Esito::Avviso},
            {"txtNatiMorti", "11", Esito::FuoriIntervallo},
            // length of stay: 90 is in range (over the soft limit 10), 91-98 are capped
            {"txtDurataDeg", "9", Esito::Accettato},
            {"txtDurataDeg", "10", Esito::Avviso},
            {"txtDurataDeg", "90", Esito::Avviso},
            {"txtDurataDeg", "91", Esito::Limitato},
            {"txtDurataDeg", "95", Esito::Limitato},
            {"txtDurataDeg", "98", Esito::Limitato},
            {"txtDurataDeg", "99", Esito::Mancante},
            // mandatory month and year of the intervention have no missing code
            {"txtMInt", "12", Esito::Accettato},
            {"txtMInt", "13", Esito::Obbligatorio},
            {"txtMInt", "0", Esito::Obbligatorio},
            {"txtMInt", "99", Esito::Obbligatorio},
            {"txtMInt", "-1", Esito::Obbligatorio},
            {"txtAInt", "2010", Esito::Accettato},
            {"txtAInt", "2009", Esito::Obbligatorio},
            // years follow the reference year, with their own missing code
            {"txtANasc", "1951", Esito::Accettato},
            {"txtANasc", "1999", Esito::Accettato},
            {"txtANasc", "1950", Esito::FuoriIntervallo},
            {"txtANasc", "2000", Esito::FuoriIntervallo},
            {"txtANasc", "9999", Esito::Mancante},
            {"txtACert", "2009", Esito::Accettato},
            {"txtACert", "2011", Esito::FuoriIntervallo},
            // days and months by their numeric value
            {"txtGInt", "05", Esito::Accettato},
            {"txtGNasc", "0", Esito::FuoriIntervallo},
            {"txtGNasc", "32", Esito::FuoriIntervallo},
            {"txtMCert", "99", Esito::Mancante},
            {"txtSettAmenorrea", "2", Esito::FuoriIntervallo},
            {"txtSettAmenorrea", "26", Esito::Accettato},
            // a text that is no number lies in no range, whatever it begins with
            {"txtNatiVivi", "1a", Esito::FuoriIntervallo},
            {"txtNatiVivi", " 1", Esito::FuoriIntervallo},
            {"txtNatiVivi", "9a", Esito::FuoriIntervallo},
            {"txtNatiVivi", "99x", Esito::FuoriIntervallo},
            {"txtDurataDeg", "95a", Esito::FuoriIntervallo},
            {"txtANasc", "1980.", Esito::FuoriIntervallo},
            {"txtANasc", "1e3", Esito::FuoriIntervallo},
            {"txtMInt", "3a", Esito::Obbligatorio},
        };
        // Adds one row per entry, named by box and value, and converts both C strings from
        // Latin-1.
        for (const auto &r : rows)
            QTest::addRow("%s %s", r.box, r.value)
                << QString::fromLatin1(r.box) << QString::fromLatin1(r.value) << r.esito;
    }
    // Judges the text against the field found by its box name and expects the exact Esito. For
    // example, txtDurataDeg "95" must give Limitato, while "95a" must give FuoriIntervallo.
    void giudica()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(Esito, esito);
        QCOMPARE(regole_campo::giudica(campo(box), value), esito);
    }

    // The condProf column is the text of the professional condition box. The rows show that
    // txtPosProf "0" is valid only when that text is 2 to 6; it is refused for 1, 9 and empty.
    // Boxes that do not depend on it pass "".
    void valido_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("condProf");
        QTest::addColumn<bool>("ok");
        const struct {
            const char *box, *value, *condProf;
            bool ok;
        } rows[] = {
            {"txtStatCiv", "", "", false},
            {"txtStatCiv", "4", "", true},
            {"txtStatCiv", "9", "", true},
            {"txtStatCiv", "5", "", false},
            {"txtStatCiv", "0", "", false},
            // position and branch "0": only when the condition excludes a job
            {"txtPosProf", "0", "1", false},
            {"txtPosProf", "0", "2", true},
            {"txtPosProf", "0", "3", true},
            {"txtPosProf", "0", "4", true},
            {"txtPosProf", "0", "5", true},
            {"txtPosProf", "0", "6", true},
            {"txtPosProf", "0", "9", false},
            {"txtPosProf", "0", "", false},
            {"txtPosProf", "6", "1", true},
            {"txtPosProf", "7", "1", false},
            {"txtRamoAtt", "0", "4", true},
            {"txtRamoAtt", "0", "1", false},
            {"txtRamoAtt", "6", "2", false},
            {"txtAssenso", "0", "", true},
            {"txtAssenso", "5", "", false},
            {"txtUrgenza", "0", "3", false},
            // numbers and years: range or missing code, no cap
            {"txtGInt", "99", "", true},
            {"txtGInt", "", "", false},
            {"txtMInt", "99", "", false},
            {"txtMInt", "12", "", true},
            {"txtMInt", "-1", "", false},
            {"txtAInt", "2010", "", true},
            {"txtAInt", "9999", "", false},
            {"txtANasc", "9999", "", true},
            {"txtANasc", "2005", "", false},
            {"txtDurataDeg", "90", "", true},
            {"txtDurataDeg", "95", "", false},
            {"txtDurataDeg", "99", "", true},
            {"txtNatiVivi", "15", "", true},
            {"txtNatiVivi", "0", "", true},
            // a text that is no number is never valid
            {"txtNatiVivi", "1a", "", false},
            {"txtNatiVivi", "+1", "", false},
            {"txtGInt", "10 ", "", false},
            {"txtANasc", "1980x", "", false},
            {"txtStatCiv", "2a", "", false},
            {"txtAssenso", "0a", "", false},
            {"txtPosProf", "0 ", "3", false},
        };
        for (const auto &r : rows)
            QTest::addRow("%s '%s' cond %s", r.box, r.value, r.condProf)
                << QString::fromLatin1(r.box) << QString::fromLatin1(r.value)
                << QString::fromLatin1(r.condProf) << r.ok;
    }
    // Unlike giudica, valido returns only a yes or no. For example, txtDurataDeg "95" is Limitato
    // under giudica but false here, while the missing code "99" is true; mandatory txtMInt refuses
    // its "99".
    void valido()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, condProf);
        QFETCH(bool, ok);
        QCOMPARE(regole_campo::valido(campo(box), value, condProf), ok);
    }

    // Checks the exact dialog texts, including their "\r\n\r\n" paragraph breaks. The warning
    // names the soft limit minus one: NatiVivi, warned from 9, says "superiore a 8", and
    // DurataDeg, warned from 10, says "superiore a 9". A mandatory field ends with "il dato è
    // Obbligatorio" instead of naming a missing code. messaggioLimite takes no field and always
    // names 90.
    void messaggi()
    {
        QCOMPARE(regole_campo::titolo(campo(QStringLiteral("txtNatiVivi"))),
                 QStringLiteral("JOL-2010 - Campo: NatiVivi"));
        QCOMPARE(regole_campo::messaggioAvviso(campo(QStringLiteral("txtNatiVivi"))),
                 QStringLiteral("Si è immesso un valore superiore a 8"));
        QCOMPARE(regole_campo::messaggioAvviso(campo(QStringLiteral("txtDurataDeg"))),
                 QStringLiteral("Si è immesso un valore superiore a 9"));
        QCOMPARE(regole_campo::messaggioIntervallo(campo(QStringLiteral("txtMInt"))),
                 QStringLiteral("I Valori validi per questo campo vanno da 1 a 12\r\n\r\n"
                                "il dato è Obbligatorio"));
        QCOMPARE(regole_campo::messaggioIntervallo(campo(QStringLiteral("txtANasc"))),
                 QStringLiteral("I Valori validi per questo campo vanno da 1951 a 1999\r\n\r\n"
                                "se il dato è mancante il valore deve essere 9999\r\n\r\n"
                                "vuoi che inserisco codice dato mancante"));
        QCOMPARE(regole_campo::messaggioVuoto(campo(QStringLiteral("txtDurataDeg"))),
                 QStringLiteral("I Valori validi per questo campo vanno da 0 a 90\r\n\r\n"
                                "se il dato è mancante il valore deve essere 99"));
        QCOMPARE(regole_campo::messaggioLimite(),
                 QStringLiteral("Si è immesso un valore superiore a 90 \r\n\r\n"
                                "il dato verrà cambiato al valore massimo"));
    }
};

// Runs without a QApplication, because these rules are judged on the field table alone and no
// widget is created.
QTEST_APPLESS_MAIN(tst_regolecampo)
#include "tst_regolecampo.moc"
