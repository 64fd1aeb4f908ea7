// Guided keyboard entry of the record form: the key preview, the option groups,
// the Tab chain across both data tabs, leaving a box, place and nationality codes.
#include "JOL2000_Main.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "Vb.h"
#include "Wiring.h"
#include "frmMain.h"
#include "frmQ40.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace
{

// A small reference table: two provinces with their "888" rows, one province
// without it, a foreign country and the rows of places not given.
void riferimenti(const QString &path)
{
    execSql(path, QStringLiteral("DELETE FROM Comuni_Residenza"));
    const char *const luoghi[][2] = {
        {"001888", "Torino"},          {"001272", "Torino"},      {"001086", "Chieri"},
        {"058888", "Roma"},            {"058091", "Roma"},        {"058001", "Affile"},
        {"077001", "Senza provincia"}, {"888888", "Non indicato"}, {"000888", "Stato estero non indicato"},
        {"000203", "Austria"},         {"000100", "Italia"}};
    for (const auto &l : luoghi)
        execSql(path, QStringLiteral("INSERT INTO Comuni_Residenza (CodComune, Comune) "
                                     "VALUES ('%1', '%2')")
                          .arg(QLatin1String(l[0]), QLatin1String(l[1])));
    execSql(path, QStringLiteral("DELETE FROM Cittadinanze"));
    const char *const cittadinanze[][2] = {
        {"003", "Cittadinanza di prova"}, {"100", "Italia"}, {"203", "Austria"},
        {"888", "Cittadini non riconosciuti"}};
    for (const auto &c : cittadinanze)
        execSql(path, QStringLiteral("INSERT INTO Cittadinanze (CodCittadinanza, Cittadinanza, "
                                     "CodContinente) VALUES ('%1', '%2', 1)")
                          .arg(QLatin1String(c[0]), QLatin1String(c[1])));
}

} // namespace

class tst_frmQ40_keys : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> prog;
    frmQ40 *f = nullptr;

    static void scarica()
    {
        frmQ40::unload();
        frmMain::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An empty archive, the form opened from the main window and active.
    frmQ40 *apri()
    {
        const QString path = prog->dati() + QStringLiteral("/Prova.Q40");
        if (!QFile::exists(path))
            makeArchive(path, QStringLiteral("2010"));
        NomeArchivio = QStringLiteral("Prova");
        AnnoArchivio = QStringLiteral("2010");
        ConnArchivio = vb::connString(path);
        frmMain *m = frmMain::instance();
        m->show();
        m->abilitaArchivio(true);
        m->cbQ40->click();
        frmQ40 *form = frmQ40::loaded();
        if (form) {
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                qWarning("record form not active");
            form->TimerQ40->stop(); // the tests drive every change themselves
        }
        return form;
    }

    // Types into the focused control as the keyboard does: "\r" Enter, "\b" Backspace,
    // "\t" Tab, "\x19" Shift+Tab.
    static void batti(const QString &keys)
    {
        for (QChar ch : keys) {
            QWidget *w = QApplication::focusWidget();
            QVERIFY(w);
            if (ch == QLatin1Char('\r'))
                QTest::keyClick(w, Qt::Key_Return);
            else if (ch == QLatin1Char('\b'))
                QTest::keyClick(w, Qt::Key_Backspace);
            else if (ch == QLatin1Char('\t'))
                QTest::keyClick(w, Qt::Key_Tab);
            else if (ch == QChar(0x19))
                QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(w, ch.toLatin1());
        }
    }

    static QWidget *fuoco() { return QApplication::focusWidget(); }

    // The option button that is on in a group, 0 when none.
    static int scelto(const OptionGroup &g)
    {
        for (auto it = g.cbegin(); it != g.cend(); ++it)
            if (it.value()->isChecked())
                return it.key();
        return 0;
    }

    // Clicks an option button as the mouse does: it takes the focus, then is clicked.
    static void clicca(QRadioButton *b)
    {
        b->setFocus(Qt::MouseFocusReason);
        b->click();
    }

private slots:
    void initTestCase()
    {
        prog = std::make_unique<TestProgram>();
        QDir().mkpath(prog->dati());
        riferimenti(prog->file(QStringLiteral("CodOmbur.dat")));
        ConnCodici = vb::connString(prog->file(QStringLiteral("CodOmbur.dat")));
        wireWindows();
    }
    void cleanupTestCase()
    {
        scarica();
        prog.reset();
    }
    void init()
    {
        ui::ScriptedDialogs::install();
        f = apri();
        QVERIFY(f);
    }
    void cleanup()
    {
        scarica();
        f = nullptr;
    }

    void soloNum_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        for (int k : {48, 53, 57, 13, 8})
            QTest::addRow("%d", k) << k << k;
        for (int k : {0, 7, 9, 27, 32, 47, 58, 65, 97, 224})
            QTest::addRow("%d", k) << k << 0;
    }
    void soloNum()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        QCOMPARE(int(f->SoloNum(qint16(key))), result);
    }

    // A letter never reaches a data box, but the free text of the intervention type
    // takes any text.
    void lettersNeverReachABox()
    {
        f->txtTipoIntAltro->setEnabled(true);
        for (QLineEdit *t : f->caselle()) {
            if (!t->isEnabled())
                continue;
            t->clear();
            t->setFocus(Qt::OtherFocusReason);
            f->mostraSchedaDi(t);
            QCOMPARE(fuoco(), t);
            batti(QStringLiteral("a Z"));
            QTest::sendKeyEvent(QTest::Click, t, Qt::Key_unknown, QStringLiteral("è"),
                                Qt::NoModifier);
            const QString atteso = t == f->txtTipoIntAltro ? QStringLiteral("a Zè") : QString();
            QVERIFY2(t->text() == atteso, qPrintable(t->objectName() + ": " + t->text()));
        }
        QCOMPARE(f->TipoEdit, qint16(0));
    }

    // One-digit code boxes: what a key leaves in the box, which button is on,
    // what is said and whether the record counts as modified.
    void codeBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before"); // text, and the button on when a digit
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("message"); // "" none; otherwise text|title
        QTest::addColumn<bool>("modified");

        const QString mancante =
            QStringLiteral("E' stato messo il valore dato mancante|JOL-2010 - Campo: StatCiv");
        QTest::newRow("StatCiv 3") << "txtStatCiv" << "" << "3" << "3" << 3 << "" << true;
        QTest::newRow("StatCiv 3 over 1") << "txtStatCiv" << "1" << "3" << "3" << 3 << "" << true;
        QTest::newRow("StatCiv 7") << "txtStatCiv" << "2" << "7" << "2" << 2 << "" << false;
        QTest::newRow("StatCiv 0") << "txtStatCiv" << "" << "0" << "" << 0 << "" << false;
        QTest::newRow("StatCiv 9") << "txtStatCiv" << "2" << "9" << "9" << 0 << mancante << true;
        QTest::newRow("StatCiv Enter") << "txtStatCiv" << "2" << "\r" << "2" << 2 << "" << false;
        QTest::newRow("StatCiv Backspace")
            << "txtStatCiv" << "2" << "\b" << "2" << 2 << "" << false;
        QTest::newRow("TitStudio 4") << "txtTitStudio" << "" << "4" << "4" << 4 << "" << true;
        QTest::newRow("TitStudio 5") << "txtTitStudio" << "" << "5" << "" << 0 << "" << false;
        QTest::newRow("Luogo 5") << "txtLuogo" << "" << "5" << "5" << 5 << "" << true;
        QTest::newRow("Malformazioni 9")
            << "txtMalformazioniFetali" << "" << "9" << "9" << -1 << "" << false;
        QTest::newRow("Malformazioni 1")
            << "txtMalformazioniFetali" << "" << "1" << "1" << -1 << "" << true;
        QTest::newRow("Malformazioni 0")
            << "txtMalformazioniFetali" << "" << "0" << "" << -1 << "" << false;
        QTest::newRow("Malformazioni 2")
            << "txtMalformazioniFetali" << "" << "2" << "" << -1 << "" << false;
        QTest::newRow("Assenso 0") << "txtAssenso" << "2" << "0" << "0" << 0 << "" << true;
        QTest::newRow("Assenso 5") << "txtAssenso" << "2" << "5" << "5" << 0 << "" << true;
        QTest::newRow("Assenso 8") << "txtAssenso" << "" << "8" << "8" << 0 << "" << true;
        QTest::newRow("Assenso Enter") << "txtAssenso" << "2" << "\r" << "2" << 0 << "" << true;
        QTest::newRow("Assenso Backspace") << "txtAssenso" << "2" << "\b" << "" << 0 << "" << true;
        QTest::newRow("Complicazioni 4")
            << "txtComplicazioni" << "" << "4"
            << "4" << 4 << "La Donna Risulta Deceduta|JOL-2010" << true;
        QTest::newRow("NatiVivi 12") << "txtNatiVivi" << "" << "12" << "12" << -1 << "" << true;
        QTest::newRow("GNasc Enter") << "txtGNasc" << "5" << "\r" << "5" << -1 << "" << true;
        QTest::newRow("ANasc Backspace") << "txtANasc" << "1980" << "\b" << "198" << -1 << ""
                                         << true;
    }
    void codeBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(int, button);
        QFETCH(QString, message);
        QFETCH(bool, modified);
        auto &dialogs = ui::ScriptedDialogs::install();
        if (!message.isEmpty())
            dialogs.answer(ui::Answer::Ok);
        auto *t = f->findChild<QLineEdit *>(box);
        QVERIFY(t);
        Campo *c = f->CampiScheda.Item(box);
        QVERIFY(c);
        OptionGroup *g = f->gruppo(QStringLiteral("op") + c->Nome);
        t->setText(before);
        if (g && !before.isEmpty() && before != QLatin1String("9"))
            f->opClear(QStringLiteral("op") + c->Nome, qint16(before.toInt()), true);
        f->TipoEdit = 0;
        f->ControllaCB = false;
        t->setFocus(Qt::OtherFocusReason);
        f->mostraSchedaDi(t);
        t->setCursorPosition(t->text().size());
        batti(keys);

        QCOMPARE(t->text(), after);
        if (button >= 0) {
            QVERIFY(g);
            QCOMPARE(scelto(*g), button);
        }
        QCOMPARE(dialogs.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(dialogs.last().text, message.section(QLatin1Char('|'), 0, 0));
            QCOMPARE(dialogs.last().title, message.section(QLatin1Char('|'), 1));
            QCOMPARE(dialogs.last().icon, ui::Icon::Exclamation);
        }
        QCOMPARE(f->TipoEdit, qint16(modified ? 2 : 0));
        QCOMPARE(f->ControllaCB, modified);
    }

    // A new record stays new while it is typed.
    void newRecordStaysNew()
    {
        f->TipoEdit = 1;
        f->txtUrgenza->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("2"));
        QCOMPARE(f->TipoEdit, qint16(1));
        QCOMPARE(f->opUrgenza.value(2)->isChecked(), true);
    }

    void jobCondition()
    {
        auto &dialogs = ui::ScriptedDialogs::install();
        f->abilitaLavoro(true);
        f->txtPosProf->setText(QStringLiteral("4"));
        f->opClear(QStringLiteral("opPosProf"), 4, true);
        f->txtRamoAtt->setText(QStringLiteral("2"));
        f->opClear(QStringLiteral("opRamoAtt"), 2, true);
        f->txtCondProf->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("2"));
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("0"));
        QCOMPARE(f->txtRamoAtt->text(), QStringLiteral("0"));
        QCOMPARE(scelto(f->opPosProf), 0);
        QCOMPARE(scelto(f->opRamoAtt), 0);
        for (QWidget *w : {static_cast<QWidget *>(f->txtPosProf), static_cast<QWidget *>(f->txtRamoAtt),
                           static_cast<QWidget *>(f->framePosProf),
                           static_cast<QWidget *>(f->frameRamoAtt)})
            QVERIFY(!w->isEnabled());
        batti(QStringLiteral("1"));
        QVERIFY(f->txtPosProf->isEnabled() && f->frameRamoAtt->isEnabled());
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("0"));
        batti(QStringLiteral("5"));
        QVERIFY(!f->txtRamoAtt->isEnabled());
        dialogs.answer(ui::Answer::Ok);
        batti(QStringLiteral("9"));
        QVERIFY(f->txtRamoAtt->isEnabled() && f->framePosProf->isEnabled());
        QCOMPARE(f->txtCondProf->text(), QStringLiteral("9"));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.last().title, QStringLiteral("JOL-2010 - Campo: CondProf"));

        // The same by the mouse.
        clicca(f->opCondProf.value(1));
        QVERIFY(f->txtPosProf->isEnabled());
        QCOMPARE(f->txtCondProf->text(), QStringLiteral("1"));
        clicca(f->opCondProf.value(4));
        QVERIFY(!f->txtPosProf->isEnabled());
        QCOMPARE(f->txtRamoAtt->text(), QStringLiteral("0"));
        QCOMPARE(fuoco(), f->txtCondProf);
    }

    void admissionRegime()
    {
        f->sstDati->setCurrentIndex(1);
        f->txtDurataDeg->setText(QStringLiteral("7"));
        f->txtRegRicovero->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("2"));
        QCOMPARE(f->txtDurataDeg->text(), QStringLiteral("0"));
        QVERIFY(!f->txtDurataDeg->isEnabled());
        batti(QStringLiteral("1"));
        QVERIFY(f->txtDurataDeg->isEnabled());
        QCOMPARE(f->txtDurataDeg->text(), QStringLiteral("0"));
        QCOMPARE(fuoco(), f->txtRegRicovero);
        auto &dialogs = ui::ScriptedDialogs::install();
        dialogs.answer(ui::Answer::Ok);
        batti(QStringLiteral("9"));
        QCOMPARE(f->txtDurataDeg->text(), QString());
        QVERIFY(f->txtDurataDeg->isEnabled());
        QCOMPARE(fuoco(), f->txtDurataDeg);

        clicca(f->opRegRicovero.value(2));
        QCOMPARE(f->txtRegRicovero->text(), QStringLiteral("2"));
        QCOMPARE(f->txtDurataDeg->text(), QStringLiteral("0"));
        QVERIFY(!f->txtDurataDeg->isEnabled());
        QCOMPARE(fuoco(), f->txtRegRicovero);
    }

    void optionClicks()
    {
        f->sstDati->setCurrentIndex(1);
        clicca(f->opTipoInt.value(5));
        QCOMPARE(f->txtTipoInt->text(), QStringLiteral("5"));
        QVERIFY(f->txtTipoIntAltro->isEnabled());
        QCOMPARE(fuoco(), f->txtTipoIntAltro);
        QCOMPARE(f->TipoEdit, qint16(2));
        QCOMPARE(f->ControllaCB, true);
        batti(QStringLiteral("aspirazione"));
        QCOMPARE(f->txtTipoIntAltro->text(), QStringLiteral("aspirazione"));
        clicca(f->opTipoInt.value(2));
        QCOMPARE(f->txtTipoInt->text(), QStringLiteral("2"));
        QVERIFY(!f->txtTipoIntAltro->isEnabled());
        QCOMPARE(f->txtTipoIntAltro->text(), QString());
        QCOMPARE(fuoco(), f->txtTipoInt);

        auto &dialogs = ui::ScriptedDialogs::install();
        dialogs.answer(ui::Answer::Ok);
        clicca(f->opComplicazioni.value(4));
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("La Donna Risulta Deceduta")});
        QCOMPARE(f->txtComplicazioni->text(), QStringLiteral("4"));

        // A button set by code while a box has the focus writes nothing.
        f->txtLuogo->setFocus(Qt::OtherFocusReason);
        f->opLuogo.value(3)->click();
        QCOMPARE(f->txtLuogo->text(), QString());
        QVERIFY(f->opLuogo.value(3)->isChecked());
    }

    // Tab walks the data boxes in their order over both tabs, showing the tab of the box
    // it reaches, and from the last box comes back to the first box of the record.
    void tabChain()
    {
        f->txtTipoIntAltro->setEnabled(false);
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        QStringList seen;
        for (int i = 0; i < 38; ++i) {
            batti(QStringLiteral("\t"));
            QWidget *w = f->controlloDi(fuoco());
            QVERIFY(w);
            seen << w->objectName();
            if (Campo *c = f->CampiScheda.Item(w->objectName()))
                QVERIFY2(f->sstDati->currentIndex() == c->STab || c->NumCar == 8,
                         qPrintable(w->objectName()));
        }
        const QStringList expected = {
            "txtGNasc",         "txtMNasc",          "txtANasc",
            "txtCodPrvNasc",    "txtCodComNasc",     "txtCodPrvRes",
            "txtCodComRes",     "adcmbCittadinanza", "txtCodCittadinanza",
            "txtStatCiv",       "txtTitStudio",      "txtCondProf",
            "txtNatiVivi",      "txtNatiMorti",      "txtAborSpont",
            "txtNJOL",          "txtEtaGest",        "txtSettAmenorrea",
            "txtMalformazioniFetali", "txtGInt",     "txtMInt",
            "txtAInt",          "txtGCert",          "txtMCert",
            "txtACert",         "txtCertificazione", "txtUrgenza",
            "txtAssenso",       "txtLuogo",          "txtTipoInt",
            "txtTerAnta",       "txtRegRicovero",    "txtDurataDeg",
            "txtComplicazioni", "txtGNasc",          "txtMNasc",
            "txtANasc",         "txtCodPrvNasc"};
        QCOMPARE(seen, expected); // the job boxes are off on an empty record
    }

    void tabSwitches()
    {
        f->txtMalformazioniFetali->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("\t"));
        QCOMPARE(f->sstDati->currentIndex(), 1);
        QCOMPARE(fuoco(), f->txtGInt);
        batti(QStringLiteral("\x19"));
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(fuoco(), f->txtMalformazioniFetali);

        f->txtComplicazioni->setFocus(Qt::OtherFocusReason);
        QCOMPARE(f->sstDati->currentIndex(), 1);
        batti(QStringLiteral("\t"));
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(fuoco(), f->txtGNasc);

        // Leaving the last box for a control after it keeps the tab.
        f->txtComplicazioni->setFocus(Qt::OtherFocusReason);
        f->cbNuovo->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f->sstDati->currentIndex(), 1);
        // A click into the institute box from the last box goes to the first box of the record.
        f->txtComplicazioni->setFocus(Qt::OtherFocusReason);
        f->txtCodIstituto->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(fuoco(), f->txtGNasc);

        // Tab in the button row runs along it and comes back into the data boxes.
        f->cbLast->setEnabled(true);
        f->cbLast->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("\t"));
        QCOMPARE(fuoco(), f->txtCodIstituto);
    }

    void tabIndexes()
    {
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtCodIstituto")), 0);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtMalformazioniFetali")), 21);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtGInt")), 24);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtComplicazioni")), 37);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("sstDati")), 38);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtTipoIntAltro")), 102);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtDurataDeg")), 112);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("cbEsci")), 127);
        QVERIFY(frmQ40::TabIndex(QStringLiteral("opLuogo")) >= 24);
    }
};

QTEST_MAIN(tst_frmQ40_keys)
#include "tst_frmQ40_keys.moc"
