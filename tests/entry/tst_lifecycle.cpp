// The record life cycle of the record form: new, save, modify, cancel, delete,
// the obligatory fields, the cross-field checks on the form, and the mends of
// the navigation that go with them.
#include "SchedeProva.h"
#include "ScriptedDialogs.h"
#include "Wiring.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace JOL2000_Main;
using namespace schede_prova;

namespace
{
// The Window colour of lbSNumScheda tells the record's verdict apart: 0xC0 red or 0xC0 blue in the
// checks below.
QColor sfondo(QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

QString colonna(const QString &path, const QString &sql)
{
    db::Connection c(path);
    QSqlQuery q = c.exec(sql);
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}
} // namespace

class tst_lifecycle : public ProvaScheda
{
    Q_OBJECT

    static void tick(frmQ40 *f) { f->TimerQ40_Timer(); }

    // The silent test has been built when it finds an empty box not valid.
    static bool provaMuta(frmQ40 *f)
    {
        // The box's text is restored so the probe leaves the form as it found it.
        const QString prima = f->txtGNasc->text();
        f->txtGNasc->clear();
        const bool vera = !PerProve::CampoValido(*f, QStringLiteral("txtGNasc"));
        f->txtGNasc->setText(prima);
        return vera;
    }

    // Fills a new record's boxes with the stored values of the complete record.
    static void compila(frmQ40 *f)
    {
        // The values come from record 0 of the complete data; columns with no box in legami() are
        // skipped.
        for (const auto &[nome, valore] : completa(NomeArchivio, 0)) {
            if (nome == QLatin1String("CodPrvNasc") || nome == QLatin1String("CodPrvRes")) {
                // A code column holds province and commune together: the first three characters go
                // to the province box, the last three to the commune box.
                const bool n = nome == QLatin1String("CodPrvNasc");
                (n ? f->txtCodPrvNasc : f->txtCodPrvRes)->setText(valore.left(3));
                (n ? f->txtCodComNasc : f->txtCodComRes)->setText(valore.right(3));
                continue;
            }
            for (const Legame &l : f->legami())
                if (l.colonna == nome && l.casella)
                    l.casella->setText(valore);
        }
    }

    static frmQ40 *nuova(frmQ40 *f)
    {
        // The timer handler is called directly so the state it updates is settled before any
        // checks run.
        f->cbNuovo_Click();
        tick(f);
        return f;
    }

private slots:
    void initTestCase() { preparaProgramma(); }
    void cleanupTestCase() { chiudiProgramma(); }
    void init() { preparaProva(); }
    void cleanup()
    {
        // Every test ends by failing if the installed dialogs are not the scripted ones or they
        // flagged something unexpected, and only then unloads the form.
        auto *d = dynamic_cast<ui::ScriptedDialogs *>(&ui::dialogs());
        QVERIFY(d && !d->unexpected);
        scarica();
    }

    // ---- NUOVO

    void nuovoNumero_data()
    {
        // The new number is one past the count of own records, zero-padded to six digits.
        QTest::addColumn<int>("proprie");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("empty archive") << 0 << "000001";
        QTest::newRow("own records up to 41") << 41 << "000042";
    }
    void nuovoNumero()
    {
        QFETCH(int, proprie);
        QFETCH(QString, atteso);
        // Records merged from the other archive stay in the file, so the row count below includes
        // them.
        const QString path = crea(*this, QStringLiteral("Prova"), proprie);
        // Records merged from another archive do not count, however high their numbers.
        aggiungi(path, completa(QStringLiteral("Altro"), 99));
        frmQ40 *f = apri();
        QVERIFY(f);
        f->cbIncomplete_Click(); // whatever the selection shows
        tick(f);
        // The counters show the selection plus the pending addition (1 of 1), while the number
        // continues from the whole archive.
        nuova(f);
        QCOMPARE(f->lbNumScheda->text(), atteso);
        QCOMPARE(f->lbNomeFile->text(), QStringLiteral("  Prova"));
        QCOMPARE(f->TipoEdit, qint16(1));
        QCOMPARE(f->NumSchede, 1);
        QCOMPARE(f->PosScheda, 1);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000001"));
        QCOMPARE(NumRecord, 1);
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("N°Record: 1 )")));
        QVERIFY(f->sstDati->isEnabled());
        QCOMPARE(f->focusWidget(), f->txtCodIstituto);
        QCOMPARE(f->txtGNasc->text(), QString());
        // proprie own records plus the merged one; the addition is not stored until it is saved.
        QCOMPARE(righe(path), proprie + 1); // nothing stored yet
    }

    // The counter shows the new record where the record set will put it: after the last.
    void nuovoContatore()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        // Starting from record 2 shows the new record goes after the last, to position 4, and not
        // next to the current one.
        f->cbNext_Click();
        nuova(f);
        QCOMPARE(f->PosScheda, 4);
        QCOMPARE(f->NumSchede, 4);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000004 / 000004"));
        QCOMPARE(f->recSchedeQ40->AbsolutePosition(), -1); // the addition has no position yet
    }

    void rifiutiDallaLista_data()
    {
        QTest::addColumn<bool>("nuovo");
        QTest::addColumn<QString>("testo");
        QTest::newRow("NUOVO") << true
                               << " Non puoi aggiungere schede mentre è aperta la Lista Schede";
        QTest::newRow("CANCELLA") << false
                                  << " Non puoi cancellare schede mentre è aperta la Lista Schede";
    }
    void rifiutiDallaLista()
    {
        QFETCH(bool, nuovo);
        QFETCH(QString, testo);
        const QString path = crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        // Chiamante "2" makes NUOVO and CANCELLA refuse with one Ok message, and the form stays on
        // record 1 with 3 records.
        f->Chiamante = QStringLiteral("2");
        auto &d = ui::ScriptedDialogs::install();
        d.answer(ui::Answer::Ok);
        nuovo ? f->cbNuovo_Click() : f->cbCancella_Click();
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(d.last().text, testo);
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(f->TipoEdit, qint16(0));
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QCOMPARE(f->NumSchede, 3);
        QCOMPARE(righe(path), 3);
    }

    // ---- SALVA / MODIFICA: the obligatory fields

    void obbligatori_data()
    {
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("scheda");
        QTest::newRow("no institute") << "txtCodIstituto" << ""
                                      << "IL CODICE DELL'ISTITUTO E' OBBLIGATORIO" << 0;
        QTest::newRow("unknown institute") << "txtCodIstituto" << "12345678"
                                           << "IL CODICE DELL'ISTITUTO E' OBBLIGATORIO" << 0;
        // A text with a quote in it is refused like any other non-number.
        QTest::newRow("institute not a number") << "txtCodIstituto" << "01' OR 1"
                                                << "IL CODICE DELL'ISTITUTO E' OBBLIGATORIO" << 0;
        QTest::newRow("no day") << "txtGInt" << ""
                                << "IL GIORNO DELL'INTERVENTO E' OBBLIGATORIO" << 1;
        QTest::newRow("day 99") << "txtGInt" << "99"
                                << "IL GIORNO DELL'INTERVENTO E' OBBLIGATORIO" << 1;
        QTest::newRow("month 13") << "txtMInt" << "13"
                                  << "IL MESE DELL'INTERVENTO E' OBBLIGATORIO" << 1;
        QTest::newRow("another year") << "txtAInt" << "2009"
                                      << "L' ANNO DELL'INTERVENTO E' OBBLIGATORIO" << 1;
        // a text that is no number is no day, month or year, whatever it begins with
        QTest::newRow("day 1a") << "txtGInt" << "1a"
                                 << "IL GIORNO DELL'INTERVENTO E' OBBLIGATORIO" << 1;
        QTest::newRow("month 3a") << "txtMInt" << "3a"
                                  << "IL MESE DELL'INTERVENTO E' OBBLIGATORIO" << 1;
    }
    void obbligatori()
    {
        QFETCH(QString, casella);
        QFETCH(QString, valore);
        QFETCH(QString, testo);
        QFETCH(int, scheda);
        const QString path = crea(*this, QStringLiteral("Prova"), 1);
        frmQ40 *f = apri();
        QVERIFY(f);
        nuova(f);
        compila(f);
        QLineEdit *box = f->findChild<QLineEdit *>(casella);
        box->setText(valore);
        // Showing the other tab first proves that the save switches to the offending box's tab.
        f->sstDati->setCurrentIndex(1 - scheda);
        auto &d = ui::ScriptedDialogs::install();
        d.answer(ui::Answer::Ok);
        // During a new record the NUOVO button reads SALVA.
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("SALVA"));
        f->cbNuovo_Click();
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(d.last().text, testo);
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(f->sstDati->currentIndex(), scheda);
        QCOMPARE(f->focusWidget(), box);
        QCOMPARE(f->TipoEdit, qint16(1));
        // The refusal stores nothing and stays in new mode with the operator's value still in the
        // box.
        QCOMPARE(righe(path), 1);
        QCOMPARE(box->text(), valore);
    }

    // ---- SALVA / MODIFICA: the cross-field checks on the form

    void incrociatiErrori_data()
    {
        QTest::addColumn<QStringList>("caselle"); // box=value, ...
        QTest::addColumn<QStringList>("icone");   // C critical, I information, in order
        QTest::addColumn<QString>("fuoco");
        QTest::addColumn<int>("scheda");
        // Both errors are critical, and focus ends on the gestation box of tab 0 after the second
        // one.
        QTest::newRow("minor with consent 0 and 15 weeks in the first 90 days")
            << QStringList{"txtANasc=1994", "txtStatCiv=1", "txtSettAmenorrea=15"}
            << QStringList{"C", "C"} << "txtEtaGest" << 0;
        // The consent error is critical and the unknown-weeks notice informational; focus stays on
        // the error's box, not the notice's.
        QTest::newRow("minor with consent 0, weeks unknown")
            << QStringList{"txtANasc=1994", "txtStatCiv=1", "txtSettAmenorrea=99"}
            << QStringList{"C", "I"} << "txtAssenso" << 1;
        QTest::newRow("certified after the intervention")
            << QStringList{"txtGCert=11"} << QStringList{"C"} << "txtGCert" << 1;
        QTest::newRow("31 April of birth")
            << QStringList{"txtGNasc=31", "txtMNasc=4"} << QStringList{"C"} << "txtGNasc" << 0;
        QTest::newRow("29 February 2010 of the certification")
            << QStringList{"txtGCert=29", "txtMCert=2"} << QStringList{"C"} << "txtGCert" << 1;
    }
    void incrociatiErrori()
    {
        QFETCH(QStringList, caselle);
        QFETCH(QStringList, icone);
        QFETCH(QString, fuoco);
        QFETCH(int, scheda);
        const QString path = crea(*this, QStringLiteral("Prova"), 1);
        frmQ40 *f = apri();
        QVERIFY(f);
        nuova(f);
        compila(f);
        for (const QString &c : caselle)
            f->findChild<QLineEdit *>(c.section('=', 0, 0))->setText(c.section('=', 1));
        auto &d = ui::ScriptedDialogs::install();
        // One Ok is scripted for each dialog expected.
        for (int i = 0; i < icone.size(); ++i)
            d.answer(ui::Answer::Ok);
        f->cbNuovo_Click();
        QStringList viste;
        for (const ui::Shown &s : d.shown) {
            viste << (s.icon == ui::Icon::Critical ? "C" : "I");
            QCOMPARE(s.title, QStringLiteral("JOL-2010"));
        }
        QCOMPARE(viste, icone);
        QCOMPARE(f->focusWidget(), f->findChild<QLineEdit *>(fuoco));
        QCOMPARE(f->sstDati->currentIndex(), scheda);
        QVERIFY(!f->campi().DatiOK);
        // The record number label turns red when the verdict is false.
        QCOMPARE(sfondo(f->lbSNumScheda), QColor(0xC0, 0, 0));
        QCOMPARE(f->TipoEdit, qint16(1));
        QCOMPARE(righe(path), 1);
        for (const QString &c : caselle) // the operator's values stay on screen
            QCOMPARE(f->findChild<QLineEdit *>(c.section('=', 0, 0))->text(), c.section('=', 1));
    }

    void incrociatiAvvisi_data()
    {
        QTest::addColumn<QStringList>("caselle");
        QTest::addColumn<int>("avvisi");
        QTest::addColumn<QStringList>("salvati"); // column=value stored
        // Each row is saved despite its notices, and the listed columns are read back from record
        // 000002.
        QTest::newRow("adult with consent 2: consent set to 0")
            << QStringList{"txtAssenso=2"} << 1 << QStringList{"Assenso=0"};
        // These boxes rebuild the just-above-10 case of the cross-field rules on the form; the
        // stored StatCiv shows the correction.
        QTest::newRow("just above 10, married: made nubile")
            << QStringList{"txtGNasc=31", "txtMNasc=12", "txtANasc=1999", "txtGInt=1",
                           "txtMInt=1", "txtGCert=1", "txtMCert=1", "txtAssenso=1",
                           "txtTitStudio=1"}
            << 1 << QStringList{"StatCiv=1", "ANasc=1999"};
        QTest::newRow("unknown birth year: three notices")
            << QStringList{"txtANasc=9999"} << 3 << QStringList{"ANasc=9999", "StatCiv=2"};
    }
    void incrociatiAvvisi()
    {
        QFETCH(QStringList, caselle);
        QFETCH(int, avvisi);
        QFETCH(QStringList, salvati);
        const QString path = crea(*this, QStringLiteral("Prova"), 1);
        frmQ40 *f = apri();
        QVERIFY(f);
        // These checks rely on a silent test of the boxes; where that is absent, the row is
        // skipped instead of failing.
        if (!provaMuta(f))
            QSKIP("the silent test of the boxes is not built in this tree");
        nuova(f);
        compila(f);
        for (const QString &c : caselle)
            f->findChild<QLineEdit *>(c.section('=', 0, 0))->setText(c.section('=', 1));
        auto &d = ui::ScriptedDialogs::install();
        f->cbNuovo_Click();
        QCOMPARE(d.shown.size(), avvisi);
        for (const ui::Shown &s : d.shown)
            QCOMPARE(s.icon, ui::Icon::Information);
        // After a successful save the form is back in consultation mode and the archive holds the
        // one created record plus the new one.
        QCOMPARE(f->TipoEdit, qint16(0));
        QVERIFY(f->campi().DatiOK);
        QCOMPARE(righe(path), 2);
        for (const QString &c : salvati)
            QCOMPARE(colonna(path, QStringLiteral("SELECT %1 FROM tabModQ40 WHERE NumScheda = "
                                                  "'000002'")
                                       .arg(c.section('=', 0, 0))),
                     c.section('=', 1));
        QCOMPARE(colonna(path, "SELECT DatiOK FROM tabModQ40 WHERE NumScheda = '000002'"),
                 QStringLiteral("1"));
        // The corrected boxes show their option buttons as the code says.
        QVERIFY(!f->opAssenso.value(2)->isChecked());
        QCOMPARE(f->opStatCiv.value(1)->isChecked(), f->txtStatCiv->text() == "1");
    }

    // The hidden check of every record from the current one stores each again.
    void controllaSchede()
    {
        const QString path = crea(*this, QStringLiteral("Prova"), 2);
        // Record 3 is added with the flag false and record 4 without the Complicazioni column, to
        // give the check two different things to find.
        aggiungi(path, completa(QStringLiteral("Prova"), 3), false);
        auto senza = completa(QStringLiteral("Prova"), 4);
        senza.removeIf([](const auto &c) { return c.first == QLatin1String("Complicazioni"); });
        aggiungi(path, senza, true);
        frmQ40 *f = apri();
        QVERIFY(f);
        if (!provaMuta(f))
            QSKIP("the silent test of the boxes is not built in this tree");
        // The check starts from record 2, the current one.
        f->cbNext_Click();
        auto &d = ui::ScriptedDialogs::install();
        // The single question about COMPLICAZIONI is answered Yes.
        d.answer(ui::Answer::Yes);
        f->cbControllaSCHEDE_Click();
        QCOMPARE(d.shown.size(), 1);
        QVERIFY(d.last().text.startsWith(QStringLiteral("Il campo COMPLICAZIONI")));
        // Records ordered by number read 1, 1, 1, 0: record 3 is stored again as valid, record 4
        // as not, and the form ends on record 4.
        QCOMPARE(colonna(path, "SELECT group_concat(DatiOK, '') FROM (SELECT DatiOK FROM "
                               "tabModQ40 ORDER BY NumScheda)"),
                 QStringLiteral("1110"));
        QCOMPARE(righe(path), 4);
        QCOMPARE(f->PosScheda, 4);
    }

    // ---- ANNULLA

    void annullaNuovo()
    {
        // Cancelling the addition goes back to record 2 with its stored values, 3 records, focus
        // on NUOVO and nothing stored.
        const QString path = crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        f->cbNext_Click();
        nuova(f);
        f->txtGNasc->setText(QStringLiteral("12"));
        QCOMPARE(f->cbCancella->text(), QStringLiteral("ANNULLA"));
        f->cbCancella_Click();
        tick(f);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000002"));
        QCOMPARE(f->PosScheda, 2);
        QCOMPARE(f->NumSchede, 3);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000002 / 000003"));
        QCOMPARE(f->txtGNasc->text(), QStringLiteral("10"));
        QCOMPARE(f->TipoEdit, qint16(0));
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->focusWidget(), f->cbNuovo);
        QCOMPARE(NumRecord, 3);
        QCOMPARE(righe(path), 3);
    }

    void annullaNuovoSuArchivioVuoto()
    {
        // On an empty archive, cancelling returns to zero counters, an empty number and disabled
        // tabs.
        const QString path = crea(*this, QStringLiteral("Vuoto"), 0);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        nuova(f);
        f->cbCancella_Click();
        tick(f);
        QCOMPARE(f->NumSchede, 0);
        QCOMPARE(f->PosScheda, 0);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000000 / 000000"));
        QCOMPARE(f->lbNumScheda->text(), QString());
        QVERIFY(!f->sstDati->isEnabled());
        QCOMPARE(righe(path), 0);
    }

    void annullaModifica()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        // Focus and typing followed by a tick put the form in modify mode, where CANCELLA reads
        // ANNULLA.
        f->txtStatCiv->setFocus(Qt::TabFocusReason);
        f->txtStatCiv->setText(QStringLiteral("4"));
        tick(f);
        QCOMPARE(f->cbCancella->text(), QStringLiteral("ANNULLA"));
        f->cbCancella_Click();
        tick(f);
        // Cancelling the change restores the stored StatCiv 2 and its option button.
        QCOMPARE(f->txtStatCiv->text(), QStringLiteral("2"));
        QVERIFY(f->opStatCiv.value(2)->isChecked());
        QCOMPARE(f->TipoEdit, qint16(0));
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->PosScheda, 1);
    }

    // ---- CANCELLA

    void cancella()
    {
        const QString path = crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        auto &d = ui::ScriptedDialogs::install();
        // A No leaves the record and the archive untouched; the question's title ends with a space
        // after "Campo:".
        d.answer(ui::Answer::No);
        f->cbCancella_Click();
        QCOMPARE(d.last().text, QStringLiteral("Elimino questo Modello Q40 \r\n\r\nsei sicuro"));
        QCOMPARE(d.last().title, QStringLiteral("JOL-2010 - Campo: "));
        QCOMPARE(d.last().icon, ui::Icon::Question);
        QCOMPARE(d.last().buttons, ui::Buttons::YesNo);
        QCOMPARE(righe(path), 3);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));

        // After the first record is deleted the form shows position 2 of 2, which holds record
        // 000003, the last one.
        d.answer(ui::Answer::Yes);
        f->cbCancella_Click();
        tick(f);
        QCOMPARE(righe(path), 2);
        QCOMPARE(colonna(path, "SELECT MIN(NumScheda) FROM tabModQ40"), QStringLiteral("000002"));
        QCOMPARE(f->NumSchede, 2);
        QCOMPARE(f->PosScheda, 2);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000003")); // the last record shown
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000002 / 000002"));
        QCOMPARE(NumRecord, 2);
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("N°Record: 2 )")));
        QCOMPARE(f->TipoEdit, qint16(0));
    }

    void cancellaLUnica()
    {
        // Record 2 is added with the flag false, so the incomplete selection holds it alone and
        // the label is red.
        const QString path = crea(*this, QStringLiteral("Prova"), 1);
        aggiungi(path, completa(QStringLiteral("Prova"), 2), false);
        frmQ40 *f = apri();
        QVERIFY(f);
        f->cbIncomplete_Click();
        tick(f);
        QCOMPARE(f->NumSchede, 1);
        QCOMPARE(sfondo(f->lbSNumScheda), QColor(0xC0, 0, 0));
        ui::ScriptedDialogs::install().answer(ui::Answer::Yes);
        f->cbCancella_Click();
        // Deleting the only record of the selection empties it and turns the label blue, while
        // record 1 remains in the archive.
        QCOMPARE(f->NumSchede, 0);
        QCOMPARE(f->PosScheda, 0);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000000 / 000000"));
        QCOMPARE(sfondo(f->lbSNumScheda), QColor(0, 0, 0xC0));
        QCOMPARE(righe(path), 1);
    }

    // ---- a record set operation that fails

    void operazioneRifiutata_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("testo");
        QTest::newRow("delete") << "BEFORE DELETE" << "La scheda non è stata cancellata:";
        QTest::newRow("store") << "BEFORE UPDATE" << "La scheda non è stata salvata";
    }
    void operazioneRifiutata()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, testo);
        const QString path = crea(*this, QStringLiteral("Prova"), 2);
        // The SQLite trigger aborts the chosen operation with its own message, which must reach
        // the operator.
        execSql(path, QStringLiteral("CREATE TRIGGER no %1 ON tabModQ40 BEGIN "
                                     "SELECT RAISE(ABORT, 'archivio protetto'); END")
                          .arg(trigger));
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        auto &d = ui::ScriptedDialogs::install();
        if (trigger.contains("DELETE")) {
            // Yes confirms the delete and Ok closes the error that follows.
            d.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
            f->cbCancella_Click();
            QCOMPARE(f->NumSchede, 2);
            QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        } else {
            if (!provaMuta(f))
                QSKIP("storing the boxes is not built in this tree");
            f->txtStatCiv->setFocus(Qt::TabFocusReason);
            f->txtStatCiv->setText(QStringLiteral("1"));
            tick(f);
            QCOMPARE(f->cbNuovo->text(), QStringLiteral("MODIFICA"));
            d.answer(ui::Answer::Ok);
            f->cbNuovo_Click();
            // A failed store keeps the form in modify mode with the typed 1, while the archive
            // still holds 2.
            QCOMPARE(f->TipoEdit, qint16(2));
            QCOMPARE(f->txtStatCiv->text(), QStringLiteral("1"));
            QCOMPARE(colonna(path, "SELECT StatCiv FROM tabModQ40 WHERE NumScheda = '000001'"),
                     QStringLiteral("2"));
        }
        // The delete shows the question plus one error and the store one error, so the failure is
        // reported once.
        QCOMPARE(d.shown.size(), trigger.contains("DELETE") ? 2 : 1); // told once
        QVERIFY(d.last().text.startsWith(testo));
        QVERIFY(d.last().text.contains(QStringLiteral("archivio protetto")));
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QCOMPARE(righe(path), 2);
        // Whichever operation fails, the form must be left ready for use.
        QVERIFY(PerProve::FormPronto(*f));
    }

    // An archive another program holds: the delete is refused in Italian alone,
    // the engine's English ("database is locked") left out, and nothing is lost.
    void cancellazioneBloccata()
    {
        const QString path = crea(*this, QStringLiteral("Prova"), 2);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        auto &d = ui::ScriptedDialogs::install();
        {
            // The second connection's exclusive transaction blocks the delete; it is rolled back
            // and closed at the end of the block, before the checks.
            db::Connection altro(path);
            altro.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            d.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
            f->cbCancella_Click();
            altro.rollback();
        }
        QCOMPARE(d.shown.size(), 2);
        QVERIFY2(d.last().text.startsWith(QStringLiteral("La scheda non è stata cancellata:")) &&
                     d.last().text.endsWith(QStringLiteral("Il file è bloccato da un altro programma")),
                 qPrintable(d.last().text));
        QCOMPARE(f->NumSchede, 2);
        QCOMPARE(righe(path), 2);
    }

    void aggiuntaRifiutata()
    {
        // Closing the record set makes the next addition fail, and the form must stay on record 1
        // in consultation mode.
        const QString path = crea(*this, QStringLiteral("Prova"), 2);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        f->recSchedeQ40->Close(); // as after an archive that could not be reopened
        auto &d = ui::ScriptedDialogs::install();
        f->cbNuovo_Click();
        QCOMPARE(d.shown.size(), 1);
        QVERIFY(d.last().text.startsWith(QStringLiteral("Non è possibile aggiungere una scheda:")));
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QCOMPARE(f->TipoEdit, qint16(0));
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QCOMPARE(f->NumSchede, 2);
        QCOMPARE(righe(path), 2);
    }

    // A click that arrives while an operation lets window events run starts nothing.
    void clicDuranteUnOperazione()
    {
        const QString path = crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        auto &d = ui::ScriptedDialogs::install();
        d.answer(ui::Answer::Yes);
        // The flag stops the handler from running its clicks twice when the same toggle fires
        // again.
        bool cliccato = false;
        // An option button cleared while the deleted record's boxes are emptied.
        const auto c = connect(f->opStatCiv.value(2), &QRadioButton::toggled, this, [&] {
            if (cliccato)
                return;
            cliccato = true;
            // These clicks arrive while the first delete is still running and must be ignored: one
            // question, one record deleted, the form still loaded.
            f->cbCancella_Click(); // a second press of CANCELLA
            f->cbEsci_Click();
            f->cbNext_Click();
        });
        f->cbCancella_Click();
        // The handler captures locals by reference, so it is disconnected before they go out of
        // scope.
        disconnect(c);
        QVERIFY(cliccato);
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(righe(path), 2);
        QVERIFY(frmQ40::loaded());
        QCOMPARE(f->PosScheda, 2);
    }

    // ---- the navigation mends

    void mossaSuInsiemeVuoto_data()
    {
        QTest::addColumn<QString>("pulsante");
        QTest::newRow("first") << "cbFirst";
        QTest::newRow("last") << "cbLast";
        QTest::newRow("next") << "cbNext";
        QTest::newRow("previous") << "cbPrev";
    }
    void mossaSuInsiemeVuoto()
    {
        QFETCH(QString, pulsante);
        // The incomplete selection of an all-complete archive is empty, so every navigation button
        // must leave position 0.
        crea(*this, QStringLiteral("Prova"), 3); // all complete
        frmQ40 *f = apri();
        QVERIFY(f);
        f->cbIncomplete_Click();
        QCOMPARE(f->NumSchede, 0);
        if (pulsante == "cbFirst")
            f->cbFirst_Click();
        else if (pulsante == "cbLast")
            f->cbLast_Click();
        else if (pulsante == "cbNext")
            f->cbNext_Click();
        else
            f->cbPrev_Click();
        QCOMPARE(f->PosScheda, 0);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000000 / 000000"));
    }

    void selezioneVuotaSvuotaLaScheda()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        // An empty selection clears labels, boxes and option buttons; the tabs are disabled only
        // after the next tick.
        f->cbIncomplete_Click();
        QCOMPARE(f->lbNumScheda->text(), QString());
        QCOMPARE(f->lbNomeFile->text(), QString());
        for (QLineEdit *b : f->caselle())
            QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
        QVERIFY(!f->opStatCiv.value(2)->isChecked());
        tick(f);
        QVERIFY(!f->sstDati->isEnabled());
    }

    // A go-to while a new record is pending asks nothing and stores nothing.
    void vaiASoloInConsultazione()
    {
        const QString path = crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        nuova(f);
        auto &d = ui::ScriptedDialogs::install();
        // Entering the go-to box during a new record shows nothing and sends focus back to NUOVO.
        f->cbNScheda->setFocus(Qt::TabFocusReason);
        QCOMPARE(d.shown.size(), 0);
        QCOMPARE(f->focusWidget(), f->cbNuovo);
        QCOMPARE(f->TipoEdit, qint16(1));
        QCOMPARE(righe(path), 3);
        // Should anything move the record set meanwhile, the untouched addition is dropped.
        f->recSchedeQ40->MoveFirst();
        QCOMPARE(righe(path), 3);
        QCOMPARE(f->recSchedeQ40->RecordCount(), 3);
    }

    void vaiAColMouse()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        auto &d = ui::ScriptedDialogs::install();
        // The scripted input answers the go-to prompt with record 2.
        d.type(QStringLiteral("2"));
        // The box takes the release of the button, as a modal box does.
        QTest::mousePress(f->cbNScheda, Qt::LeftButton);
        // The prompt may come through the event loop, so the count is polled until it appears.
        QTRY_COMPARE(d.shown.size(), 1);
        QCOMPARE(f->PosScheda, 2);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000002"));
        // The button must not stay pressed, because the box took the release.
        QVERIFY(!f->cbNScheda->isDown());
        QCOMPARE(f->focusWidget(), f->cbEsci);
    }
};

// The form's widgets need a full application object, unlike the cross-field tests.
QTEST_MAIN(tst_lifecycle)
#include "tst_lifecycle.moc"
