// The edit-state timer of the record form: each test runs the ticks itself.
#include "SchedeProva.h"
#include "ScriptedDialogs.h"
#include "Wiring.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace JOL2000_Main;
using namespace schede_prova;

class tst_timer : public ProvaScheda
{
    Q_OBJECT

    static void tick(frmQ40 *f) { f->TimerQ40_Timer(); }

    // Builds four characters from the enabled state of first, previous, next and last, in that
    // order, '1' for enabled; for example "0011" means only next and last can be pressed, as on
    // the first of three records.
    static QString navigazione(frmQ40 *f)
    {
        QString s;
        for (QPushButton *b : {f->cbFirst, f->cbPrev, f->cbNext, f->cbLast})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Same encoding for the all, complete and incomplete status buttons; "101" means only the
    // complete filter is disabled.
    static QString stati(frmQ40 *f)
    {
        QString s;
        for (QPushButton *b : {f->cbTutte, f->cbComplete, f->cbIncomplete})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Asserts the edit layout: cbNuovo reads the given word (MODIFICA for a changed record, SALVA
    // for a new one in these tests), cbCancella reads ANNULLA and is enabled, exit is disabled,
    // and every move and status button is off. A failing check returns only from this helper, so
    // the calling test goes on but is still recorded as failed.
    static void verificaModifica(frmQ40 *f, const char *voce)
    {
        QCOMPARE(f->cbNuovo->text(), QString::fromLatin1(voce));
        QCOMPARE(f->cbCancella->text(), QStringLiteral("ANNULLA"));
        QVERIFY(f->cbCancella->isEnabled());
        QVERIFY(!f->cbEsci->isEnabled());
        QCOMPARE(navigazione(f), QStringLiteral("0000"));
        QCOMPARE(stati(f), QStringLiteral("000"));
    }
    // Archive "Misto" with a record for each character of `complete`, complete where
    // it reads '1', made the open archive.
    QString misto(const QString &complete)
    {
        // Records are numbered i + 1 in string order, so "101010" makes records 1, 3 and 5
        // complete and 2, 4 and 6 incomplete.
        return nuovoArchivio(QStringLiteral("Misto"), QStringLiteral("2010"),
                             [&](const QString &path) {
                                 for (int i = 0; i < complete.size(); ++i)
                                     aggiungi(path, completa(QStringLiteral("Misto"), i + 1),
                                              complete.at(i) == QLatin1Char('1'));
                             });
    }
    // True only when both the data tabs and the place tabs are enabled; dopoUnFiltro expects this
    // to equal whether the filter found any record.
    static bool pannelli(frmQ40 *f)
    {
        return f->sstDati->isEnabled() && f->sstLuogoIntervento->isEnabled();
    }
    // True when no radio button of the group is checked, and also for an empty group.
    static bool nessunaScelta(const OptionGroup &g)
    {
        for (QRadioButton *b : g)
            if (b->isChecked())
                return false;
        return true;
    }

private slots:
    // The program is prepared once for the whole run and closed after the last test; preparaProva
    // and scarica wrap each test function and each data row.
    void initTestCase() { preparaProgramma(); }
    void cleanupTestCase() { chiudiProgramma(); }
    void init() { preparaProva(); }
    void cleanup() { scarica(); }

    void cifraCambiata()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        // The first tick puts the form in browse state: the first of three records shows NUOVO
        // with only next and last enabled.
        tick(f);
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(navigazione(f), QStringLiteral("0011"));
        f->txtStatCiv->setFocus(Qt::TabFocusReason);
        tick(f);
        QCOMPARE(f->TipoEdit, qint16(0)); // the same digit is no change
        QVERIFY(f->opStatCiv.value(2)->isChecked());
        // "3" differs from the value the box held when entered, so the next tick records a change
        // with TipoEdit 2 and the edit layout.
        f->txtStatCiv->setText(QStringLiteral("3"));
        tick(f);
        QCOMPARE(f->TipoEdit, qint16(2));
        verificaModifica(f, "MODIFICA");
        // Emptying the box unchecks every option of the group, while the form stays in the edit
        // state.
        f->txtStatCiv->clear();
        tick(f);
        QVERIFY(nessunaScelta(f->opStatCiv));
        verificaModifica(f, "MODIFICA");
    }

    void nuovaSchedaRestaNuova()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        // After a new record the tick shows SALVA, not MODIFICA.
        f->cbNuovo_Click();
        tick(f);
        verificaModifica(f, "SALVA");
        f->txtGNasc->setFocus(Qt::TabFocusReason);
        // Typing into a new record keeps TipoEdit at 1 across two ticks; the change state 2 does
        // not replace the new-record state.
        f->txtGNasc->setText(QStringLiteral("12"));
        tick(f);
        tick(f);
        QCOMPARE(f->TipoEdit, qint16(1));
        verificaModifica(f, "SALVA");
    }

    void entrataInCasella_data()
    {
        QTest::addColumn<QString>("casella");
        QTest::addColumn<bool>("modifica");
        // The municipality and province boxes put the form in edit state on mere entry; day of
        // birth and institute do not.
        QTest::newRow("birth municipality") << "txtCodComNasc" << true;
        QTest::newRow("residence municipality") << "txtCodComRes" << true;
        QTest::newRow("birth province of a full place code") << "txtCodPrvNasc" << true;
        QTest::newRow("residence province of a full place code") << "txtCodPrvRes" << true;
        QTest::newRow("day of birth") << "txtGNasc" << false;
        QTest::newRow("institute") << "txtCodIstituto" << false;
    }
    void entrataInCasella()
    {
        QFETCH(QString, casella);
        QFETCH(bool, modifica);
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        // Each row's name must be the objectName of a QLineEdit under the form, since the result
        // is used without a check.
        f->findChild<QLineEdit *>(casella)->setFocus(Qt::TabFocusReason);
        // Two ticks: the check only requires that the state has settled by the second.
        tick(f);
        tick(f);
        QCOMPARE(f->TipoEdit, qint16(modifica ? 2 : 0));
        QCOMPARE(f->cbNuovo->text(), modifica ? QStringLiteral("MODIFICA") : QStringLiteral("NUOVO"));
    }

    void navigazionePerPosizione_data()
    {
        QTest::addColumn<int>("schede");
        QTest::addColumn<int>("avanti"); // presses of cbNext from the first
        QTest::addColumn<QString>("attesa");
        // Worked cases: one record disables all four moves, the middle of three enables all four,
        // the last disables next and last, and a press of next on the last leaves "1100".
        QTest::newRow("one record") << 1 << 0 << "0000";
        QTest::newRow("first of three") << 3 << 0 << "0011";
        QTest::newRow("second of three") << 3 << 1 << "1111";
        QTest::newRow("last of three") << 3 << 2 << "1100";
        QTest::newRow("next pressed on the last") << 3 << 3 << "1100";
    }
    void navigazionePerPosizione()
    {
        QFETCH(int, schede);
        QFETCH(int, avanti);
        QFETCH(QString, attesa);
        crea(*this, QStringLiteral("Prova"), schede);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        // Each press is followed by a tick, since the buttons change only when the timer runs.
        for (int i = 0; i < avanti; ++i) {
            f->cbNext_Click();
            tick(f);
        }
        QCOMPARE(navigazione(f), attesa);
        // In browse state the status buttons, delete and exit are enabled whatever the position.
        QCOMPARE(stati(f), QStringLiteral("111"));
        QVERIFY(f->cbCancella->isEnabled());
        QVERIFY(f->cbEsci->isEnabled());
    }

    // Reaching the last record and coming back enables next and last again.
    void navigazioneRiprende()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        f->cbLast_Click();
        tick(f);
        // Without a tick after this press the buttons keep "1100" from the previous tick.
        f->cbNext_Click();
        QCOMPARE(navigazione(f), QStringLiteral("1100"));
        // Going back from record 3 to record 2 and ticking enables next and last again.
        f->cbPrev_Click();
        tick(f);
        QCOMPARE(f->PosScheda, 2);
        QCOMPARE(navigazione(f), QStringLiteral("1111"));
    }

    void dopoCancellataLUltima()
    {
        crea(*this, QStringLiteral("Prova"), 1);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        f->cbComplete->setEnabled(false); // the status buttons keep whatever state they had
        // Scripts a Yes answer for the dialog met during the delete, so the deletion proceeds
        // without user input.
        ui::ScriptedDialogs::install().answer(ui::Answer::Yes);
        f->cbCancella_Click();
        tick(f);
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->cbCancella->text(), QStringLiteral("CANCELLA"));
        QVERIFY(!f->cbCancella->isEnabled());
        QVERIFY(f->cbEsci->isEnabled());
        QVERIFY(!f->sstDati->isEnabled());
        QVERIFY(!f->sstLuogoIntervento->isEnabled());
        QCOMPARE(navigazione(f), QStringLiteral("0000"));
        // "101" keeps cbComplete off as set above: with no record left the tick leaves the status
        // buttons untouched.
        QCOMPARE(stati(f), QStringLiteral("101"));
    }

    void apertaDallaLista()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        // With Chiamante set to "2", moving and ticking keeps every move and status button
        // disabled.
        f->Chiamante = QStringLiteral("2");
        f->cbNext_Click();
        tick(f);
        QCOMPARE(navigazione(f), QStringLiteral("0000"));
        QCOMPARE(stati(f), QStringLiteral("000"));
        // ...also after an edit ends.
        f->TipoEdit = 2;
        f->ControllaCB = true;
        tick(f);
        f->TipoEdit = 0;
        f->ControllaCB = true;
        tick(f);
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(navigazione(f), QStringLiteral("0000"));
        QCOMPARE(stati(f), QStringLiteral("000"));
    }

    void tornoAllaConsultazione()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        f->TipoEdit = 2;
        f->ControllaCB = true;
        tick(f);
        // Moving to tab 1 lets the check below show that ending the edit returns to tab 0.
        f->sstDati->setCurrentIndex(1);
        // A store ends the edit: the browse captions and the first data tab come back.
        f->TipoEdit = 0;
        f->ControllaCB = true;
        tick(f);
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->cbCancella->text(), QStringLiteral("CANCELLA"));
        QVERIFY(f->cbEsci->isEnabled());
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(navigazione(f), QStringLiteral("0011"));
        QCOMPARE(stati(f), QStringLiteral("111"));
        // The tick clears ControllaCB once it has applied the layout.
        QVERIFY(!f->ControllaCB);
    }

    // Nothing of the buttons moves while the form is not ready; a change is still seen.
    void formNonPronta()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        f->txtGNasc->setFocus(Qt::TabFocusReason);
        f->txtGNasc->setText(QStringLiteral("11"));
        // FormPronto gives write access to the readiness flag, so the test can hold the form
        // unready.
        PerProve::FormPronto(*f) = false;
        tick(f);
        // The change is still recorded and ControllaCB stays set, but the captions are not
        // touched.
        QCOMPARE(f->TipoEdit, qint16(2));
        QVERIFY(f->ControllaCB);
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        // Once the form is ready again the pending layout is applied on the next tick and the flag
        // cleared.
        PerProve::FormPronto(*f) = true;
        tick(f);
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("MODIFICA"));
        QVERIFY(!f->ControllaCB);
    }

    void archivioVuoto()
    {
        crea(*this, QStringLiteral("Vuoto"), 0);
        frmQ40 *f = apri();
        QVERIFY(f);
        // Right after opening, the panels are still enabled; only the first tick disables them for
        // the empty archive.
        QVERIFY(f->sstDati->isEnabled());
        tick(f);
        QVERIFY(!f->sstDati->isEnabled());
        QVERIFY(!f->cbCancella->isEnabled());
        QCOMPARE(navigazione(f), QStringLiteral("0000"));
        // A new record on the empty archive opens the panels.
        f->cbNuovo_Click();
        tick(f);
        QVERIFY(f->sstDati->isEnabled());
        verificaModifica(f, "SALVA");
        // The counter shows position and total as six-digit numbers, here one record of one.
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000001"));
    }

    // A status filter shows the first record of its selection, or none: the buttons and
    // panels follow that, not the record shown before, and the moves work at once.
    void dopoUnFiltro_data()
    {
        QTest::addColumn<QString>("complete");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<int>("trovate");
        QTest::addColumn<QString>("attesa");
        // For example "101010" with the complete filter finds records 1, 3 and 5, shows the first
        // of them and so expects "0011"; a single hit gives "0000".
        QTest::newRow("complete from the last of 6") << "101010" << "cbComplete" << 3 << "0011";
        QTest::newRow("incomplete from the last of 6")
            << "110100" << "cbIncomplete" << 3 << "0011";
        QTest::newRow("all from the last of 9") << "101010101" << "cbTutte" << 9 << "0011";
        QTest::newRow("one complete of 6") << "000100" << "cbComplete" << 1 << "0000";
        QTest::newRow("no complete of 6") << "000000" << "cbComplete" << 0 << "0000";
        QTest::newRow("no incomplete of 6") << "111111" << "cbIncomplete" << 0 << "0000";
    }
    void dopoUnFiltro()
    {
        QFETCH(QString, complete);
        QFETCH(QString, filtro);
        QFETCH(int, trovate);
        QFETCH(QString, attesa);
        misto(complete);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        // Starting from the last record shows the filter resets the buttons instead of keeping the
        // "1100" of the record shown before.
        f->cbLast_Click();
        tick(f);
        QCOMPARE(navigazione(f), QStringLiteral("1100"));
        f->findChild<QPushButton *>(filtro)->click();
        tick(f);
        // With the "000000" pattern, vb::Format zero-pads to six digits, so 3 found gives "000001
        // / 000003" and none gives "000000 / 000000".
        const QString n = vb::Format(trovate, QStringLiteral("000000"));
        QCOMPARE(f->cbNScheda->text(),
                 vb::Format(trovate ? 1 : 0, QStringLiteral("000000")) + " / " + n);
        QCOMPARE(navigazione(f), attesa);
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->cbCancella->text(), QStringLiteral("CANCELLA"));
        QCOMPARE(f->cbCancella->isEnabled(), trovate > 0);
        QVERIFY(f->cbEsci->isEnabled());
        QCOMPARE(stati(f), QStringLiteral("111"));
        QCOMPARE(pannelli(f), trovate > 0);
        // With fewer than two records a move to the last would not change the buttons, so the
        // check stops here.
        if (trovate < 2)
            return;
        // Moving to the last record of the filtered selection works at once and shows n of n.
        f->cbLast_Click();
        tick(f);
        QCOMPARE(f->cbNScheda->text(), n + " / " + n);
        QCOMPARE(navigazione(f), QStringLiteral("1100"));
    }

    // In a form that shows no record, entering a box is no edit: the next selection
    // with records is browsed at once, its counter's go-to included.
    void senzaSchedeNessunaModifica_data()
    {
        QTest::addColumn<QString>("casella");
        QTest::newRow("birth municipality") << "txtCodComNasc";
        QTest::newRow("marital status") << "txtStatCiv";
        QTest::newRow("day of birth") << "txtGNasc";
    }
    void senzaSchedeNessunaModifica()
    {
        QFETCH(QString, casella);
        // Three incomplete records, so the complete filter leaves an empty selection.
        misto(QStringLiteral("000"));
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        f->cbComplete->click();
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000000 / 000000"));
        // Clicked before the next tick has disabled the panels.
        auto *t = f->findChild<QLineEdit *>(casella);
        mostraScheda(f, t);
        t->setFocus(Qt::MouseFocusReason);
        // Two ticks with focus in the box leave TipoEdit at 0 and the panels disabled.
        tick(f);
        tick(f);
        QCOMPARE(f->TipoEdit, qint16(0));
        QVERIFY(!pannelli(f));
        // The all filter brings back three records, enables the panels and still reports no edit.
        f->cbTutte->click();
        tick(f);
        QCOMPARE(f->TipoEdit, qint16(0));
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000003"));
        QCOMPARE(navigazione(f), QStringLiteral("0011"));
        QVERIFY(pannelli(f));
        // Scripts typing "3" into the input shown when the counter gets focus, so the form jumps
        // to record 3 and the last-record buttons follow.
        ui::ScriptedDialogs::install().type(QStringLiteral("3"));
        f->cbNScheda_GotFocus();
        tick(f);
        QCOMPARE(f->PosScheda, 3);
        QCOMPARE(navigazione(f), QStringLiteral("1100"));
    }

    void selezioneDiTutto()
    {
        crea(*this, QStringLiteral("Prova"), 3);
        frmQ40 *f = apri();
        QVERIFY(f);
        tick(f);
        QLineEdit *g = f->txtGNasc; // holds "10", two characters at most
        g->setFocus(Qt::MouseFocusReason);
        // Placing the cursor inside the text shows that the full selection checked next comes from
        // the tick, not from focusing.
        g->setCursorPosition(1);
        tick(f);
        QCOMPARE(g->selectedText(), QStringLiteral("10"));
        QCOMPARE(PerProve::UltimoTxt(*f), QStringLiteral("txtGNasc"));
        // Typing replaces the whole selection, leaving "1".
        QTest::keyClick(g, Qt::Key_1);
        QCOMPARE(g->text(), QStringLiteral("1"));
        // The same box keeps no selection after this tick, since it is not newly entered and holds
        // only one character.
        tick(f);
        QCOMPARE(g->selectedText(), QString());
        // With two characters the box is full, and the tick selects all of it again.
        QTest::keyClick(g, Qt::Key_5);
        QCOMPARE(g->text(), QStringLiteral("15"));
        tick(f);
        QCOMPARE(g->selectedText(), QStringLiteral("15"));
        // Keys typed after the entry and before the tick are not selected for replacing.
        QLineEdit *s = f->txtSettAmenorrea;
        s->setFocus(Qt::TabFocusReason);
        // "1" is typed after entry but before the tick, and "2" after it; the result "12" shows
        // the first key was not selected and replaced.
        QTest::keyClick(s, Qt::Key_1);
        tick(f);
        QTest::keyClick(s, Qt::Key_2);
        QCOMPARE(s->text(), QStringLiteral("12"));
        g->setFocus(Qt::MouseFocusReason);
        tick(f);
        // Back in the same box after a button, not full: not selected again.
        g->setText(QStringLiteral("1"));
        f->cbNuovo->setFocus(Qt::MouseFocusReason);
        tick(f);
        g->setFocus(Qt::MouseFocusReason);
        g->deselect();
        tick(f);
        QCOMPARE(g->selectedText(), QString());
        // Another box is selected on entry.
        f->txtMNasc->setFocus(Qt::MouseFocusReason);
        f->txtMNasc->deselect();
        tick(f);
        // The tick selects the whole of the new box's text and records it as the last box entered.
        QCOMPARE(f->txtMNasc->selectedText(), QStringLiteral("3"));
        QCOMPARE(PerProve::UltimoTxt(*f), QStringLiteral("txtMNasc"));
        // The form cleared: the next box entered is selected again.
        PerProve::UltimoTxt(*f) = QStringLiteral("txtGNasc");
        // Clearing the fields empties the remembered box, so whichever box is entered next counts
        // as new.
        PerProve::PulisciCampi(*f);
        QCOMPARE(PerProve::UltimoTxt(*f), QString());
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_timer)
#include "tst_timer.moc"
