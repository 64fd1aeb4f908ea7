// The institute registry: browsing, the three states, search, storing, choosing.
#include "Error.h"
#include "FailingDisk.h"
#include "ProvaScheda.h"
#include "frmIstituto.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace
{

// Reads the Istituti row whose code equals codice through its own db::Connection and returns each
// column by name. When no row matches, the map is empty, so any value(...).toString() on it gives
// an empty string. Only the first matching row is read.
QVariantMap istituto(const QString &cod, const QString &codice)
{
    db::Connection c(cod);
    QSqlQuery q =
        c.exec(QStringLiteral("SELECT * FROM Istituti WHERE \"Codice istituto\" = ?"), {codice});
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i), q.value(i));
    return out;
}

// Returns the whole file as bytes so a test can compare the reference database before and after a
// refused store. If the open fails, readAll gives an empty array, so two unreadable snapshots
// would still compare equal.
QByteArray contenuto(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Drives the institute registry opened from the record form. It uses the ProvaScheda helpers
// (apri, preparaProva, scarica and the rest) and queues the answers to message boxes through
// ui::ScriptedDialogs. cod names the reference database: it is passed both to db::Connection and
// to QFile as a path. Tests that add rows delete them again, because the database is prepared once
// in initTestCase and shared by every test.
class tst_frmIstituto : public ProvaScheda
{
    Q_OBJECT

    QString cod;
    // Row count of Istituti after initTestCase's two inserts. The counter expectations in cbNRec
    // are built from it, so any test that leaves an extra row behind would shift them.
    int totale = 0;

    // The registry shown over the record form; its timer is ticked by the test.
    std::unique_ptr<frmIstituto> registro(frmQ40 *f)
    {
        // the main window the record form unloaded goes first, or its leaving
        // would activate the record form over the registry
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Lets the pending events run once the deferred deletions are gone, before the registry is
        // created.
        QCoreApplication::processEvents();
        // The registry comes back owned by the unique_ptr, so it is destroyed when the test's
        // variable goes out of scope.
        auto r = f->registroIstituti();
        r->show();
        r->activateWindow();
        // Only a warning is given here: later checks that need the active window fail on their own
        // if activation never arrives.
        if (!QTest::qWaitForWindowActive(r.get()))
            qWarning("registry not active");
        // The timer is stopped so that each test calls TimerIstituti_Timer itself. State changes
        // then happen exactly where the test expects them, never between two steps.
        r->TimerIstituti->stop();
        return r;
    }

    // Builds the expected text of cbNRec: position and total, each formatted with the mask "0000"
    // and joined by a slash. unreadableReference expects "0000/0000" for an empty registry, which
    // is contatore(0, 0).
    static QString contatore(int pos, int n)
    {
        return vb::Format(pos, QStringLiteral("0000")) + QLatin1Char('/') +
               vb::Format(n, QStringLiteral("0000"));
    }

    // Browsing state: NUOVO and CERCA captions, SELEZIONA and ESCI usable, and the navigation bar
    // enabled.
    static void browse(frmIstituto &r)
    {
        QCOMPARE(r.cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(r.cbCerca->text(), QStringLiteral("CERCA"));
        QVERIFY(r.cbSeleziona->isEnabled());
        QVERIFY(r.cbEsci->isEnabled());
        QVERIFY(r.adcIstituti.isEnabled());
    }
    // Editing state. The caption is "SALVA" for a new institute and "MODIFICA" for a changed one.
    // CERCA turns into ANNULLA, and leaving, choosing and moving are all disabled until the edit
    // is saved or cancelled.
    static void editing(frmIstituto &r, const char *caption)
    {
        QCOMPARE(r.cbNuovo->text(), QString::fromLatin1(caption));
        QCOMPARE(r.cbCerca->text(), QStringLiteral("ANNULLA"));
        QVERIFY(!r.cbSeleziona->isEnabled());
        QVERIFY(!r.cbEsci->isEnabled());
        QVERIFY(!r.adcIstituti.isEnabled());
    }
    // The tests treat this position as 1-based: the first-record button gives 1 and the last gives
    // totale.
    static int posizione(frmIstituto &r) { return r.adcIstituti.rs().AbsolutePosition(); }
    // findText picks the first item with that name, so for names that appear twice this always
    // chooses the first one.
    static void scegliComune(frmIstituto &r, const QString &nome)
    {
        r.dcComune->setFocus();
        r.dcComune->setCurrentIndex(r.dcComune->findText(nome));
        // setCurrentIndex does not emit activated, so the signal a user's choice would send is
        // emitted here by hand.
        emit r.dcComune->activated(r.dcComune->currentIndex());
        // leaving the combo validates it
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(r.dcComune, &out);
    }

private slots:
    // Runs once. It adds two institutes to the reference database, counts the rows, and creates
    // the archive "Prova" for 2010 with one form.
    void initTestCase()
    {
        preparaProgramma([this](const QString &codici) {
            cod = codici;
            // An institute with nothing but its code, and one in a municipality with an
            // apostrophe.
            execSql(cod, QStringLiteral(
                             "INSERT INTO Istituti (\"Codice istituto\") VALUES ('99000001')"));
            // The doubled quote is the SQL escape, so the stored municipality name holds a single
            // apostrophe. The search test later looks that name up.
            execSql(
                cod,
                QStringLiteral(
                    "INSERT INTO Istituti VALUES ('01100401', 'CASA DI CURA', '010', '001', "
                    "'206', '001004', '001', 'Albiano d''Ivrea', 'Via Roma 1', '10010', 'TO')"));
            totale =
                db::Connection(cod).scalar(QStringLiteral("SELECT count(*) FROM Istituti")).toInt();
        });
        // The archive's single form points to institute 01000402, which is where the registry
        // opens by default.
        archivio(QStringLiteral("Prova"), QStringLiteral("2010"), [](const QString &path) {
            execSql(path, QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, "
                                         "AInt, DatiOK) VALUES ('Prova', '000001', '01000402', "
                                         "'2010', 0)"));
        });
    }
    void cleanupTestCase() { chiudiProgramma(); }
    // Each test starts from a fresh trial and works on the archive "Prova". cleanup unloads it
    // again.
    void init()
    {
        preparaProva();
        usa(QStringLiteral("Prova"));
    }
    void cleanup() { scarica(); }

    // Checks the registry's fixed appearance: modal, titled with the archive and year, no close
    // button, and a 10 ms timer interval.
    void window()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        auto r = registro(f);
        QCOMPARE(r->objectName(), QStringLiteral("frmIstituto"));
        QVERIFY(r->isModal());
        QCOMPARE(r->windowTitle(),
                 QStringLiteral("Dati Luogo di Intervento  -  ( Prova  -  2010 )"));
        QVERIFY(!(r->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(r->TimerIstituti->interval(), 10);
        QCOMPARE(r->cbNRec->toolTip(), QStringLiteral("Istituto N° / Istituti Totali"));
        // Maximum length and read-only flag of each box. The region, province and municipality
        // codes are read-only because they come from the municipality combo, not from typing.
        const struct {
            QLineEdit *b;
            int len;
            bool locked;
        } boxes[] = {{r->txtCodIstituto, 8, false}, {r->txtDenominazione, 35, false},
                     {r->txtCodRegione, 3, true},   {r->txtCodProvincia, 3, true},
                     {r->txtCodAsl, 3, false},      {r->txtCodComune, 6, true},
                     {r->txtIndirizzo, 50, false},  {r->txtCAP, 5, false},
                     {r->txtProv, 2, false}};
        for (const auto &b : boxes) {
            QCOMPARE(b.b->maxLength(), b.len);
            QCOMPARE(b.b->isReadOnly(), b.locked);
        }
        // close() returning false means the dialog refuses to close. The same holds for Escape,
        // checked just below.
        QVERIFY(!r->close()); // closed only through ESCI or SELEZIONA
        QTest::keyClick(r.get(), Qt::Key_Escape);
        QVERIFY(r->isVisible());
        // the municipalities of the places of intervention, by name
        QCOMPARE(r->dcComune->count(),
                 db::Connection(cod)
                     .scalar(QStringLiteral("SELECT count(*) FROM Comuni_Aborto"))
                     .toInt());
    }

    // code is what the record form's box holds; shown is the institute the registry opens on. A
    // code equal by value ("1000403") still finds 01000403, while an empty or unknown code falls
    // back to 01000401.
    void opensOnTheFormsInstitute_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the form's") << "01000402"
                                    << "01000402";
        QTest::newRow("by its value") << "1000403"
                                      << "01000403";
        QTest::newRow("empty") << ""
                               << "01000401";
        QTest::newRow("unknown") << "77777777"
                                 << "01000401";
    }
    void opensOnTheFormsInstitute()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        f->txtCodIstituto->setText(code);
        auto r = registro(f);
        QCOMPARE(r->txtCodIstituto->text(), shown);
        // The test relies on the row position equalling the code's last digit for these
        // institutes. For example, "01000403" gives position 3, so the counter reads contatore(3,
        // totale).
        const int pos = shown.right(1).toInt();
        QCOMPARE(r->cbNRec->text(), contatore(pos, totale));
        QCOMPARE(r->txtDenominazione->text(),
                 istituto(cod, shown).value("Denominazione").toString());
        // The institutes in these rows share the same region, province, ASL and municipality
        // values, so these checks are fixed literals.
        QCOMPARE(r->txtCodRegione->text(), QStringLiteral("010"));
        QCOMPARE(r->txtCodProvincia->text(), QStringLiteral("001"));
        QCOMPARE(r->txtCodAsl->text(), QStringLiteral("205"));
        QCOMPARE(r->txtCodComune->text(), QStringLiteral("001078"));
        QCOMPARE(r->dcComune->currentText(), QStringLiteral("Chieri"));
        QCOMPARE(r->txtProv->text(), QStringLiteral("TO"));
        // One tick after opening leaves the registry in the browsing state, because nothing was
        // edited.
        r->TimerIstituti_Timer();
        browse(*r);
    }

    // Moving is never a modification; typing one character or choosing another
    // municipality is.
    void movingAndTyping()
    {
        // Bar button 0 is first, 1 previous, 2 next and 3 last, as the positions checked below
        // show.
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        auto r = registro(f);
        auto &d = ui::ScriptedDialogs::install();
        // Starting at position 2 (the form's institute), three "next" clicks end at 5.
        for (int i = 0; i < 3; ++i) {
            r->adcIstituti.pulsanteBarra(2)->click();
            r->TimerIstituti_Timer();
        }
        QCOMPARE(posizione(*r), 5);
        QCOMPARE(r->cbNRec->text(), contatore(5, totale));
        browse(*r);
        r->adcIstituti.pulsanteBarra(3)->click();
        r->TimerIstituti_Timer();
        QCOMPARE(posizione(*r), totale);
        // "next" at the last record leaves the position unchanged, just as "previous" does at the
        // first record.
        r->adcIstituti.pulsanteBarra(2)->click(); // at the end the bar stays
        QCOMPARE(posizione(*r), totale);
        r->adcIstituti.pulsanteBarra(1)->click();
        r->TimerIstituti_Timer();
        // an institute without values shows empty boxes, not those of the one before
        QCOMPARE(r->txtCodIstituto->text(), QStringLiteral("99000001"));
        for (QLineEdit *b : {r->txtDenominazione, r->txtCodRegione, r->txtCodComune, r->txtCAP})
            QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
        QCOMPARE(r->dcComune->currentIndex(), -1);
        r->adcIstituti.pulsanteBarra(0)->click();
        QCOMPARE(posizione(*r), 1);
        r->adcIstituti.pulsanteBarra(1)->click();
        QCOMPARE(posizione(*r), 1);
        browse(*r);

        // Five answers to the go-to prompt. Only "7" moves the registry; "0", "abc", "99999" and
        // the empty answer leave it at 7. Every one still shows the prompt, so five dialogs are
        // shown.
        for (const char *answer : {"7", "0", "abc", "99999", ""}) {
            d.type(QString::fromLatin1(answer));
            r->cbNRec_Click();
            r->TimerIstituti_Timer();
        }
        QCOMPARE(d.shown.size(), 5);
        QCOMPARE(d.last().text, QStringLiteral("Immettere il N° di Istituto su cui andare"));
        QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(posizione(*r), 7);
        QCOMPARE(r->cbNRec->text(), contatore(7, totale));
        QCOMPARE(r->focusWidget(), r->cbCerca);
        browse(*r);

        // A single character typed at the end of the name puts the registry into editing mode,
        // disables the counter button, and marks the box as changed on the data control.
        const QString nome = r->txtDenominazione->text();
        r->txtDenominazione->setFocus();
        r->txtDenominazione->end(false);
        QTest::keyClick(r->txtDenominazione, Qt::Key_X);
        r->TimerIstituti_Timer();
        editing(*r, "MODIFICA");
        QVERIFY(!r->cbNRec->isEnabled());
        QVERIFY(r->adcIstituti.DataChanged(r->txtDenominazione));
        // ANNULLA shows the stored values again
        r->cbCerca->click();
        browse(*r);
        QCOMPARE(r->txtDenominazione->text(), nome);
        QCOMPARE(posizione(*r), 7);
        r->TimerIstituti_Timer();
        browse(*r);

        // Choosing Roma fills the derived boxes: province 058, region 120, and "091" in the
        // municipality box. The stored "Codice comune" is "058091", as
        // storesANewAndAModifiedInstitute shows. ANNULLA restores both the combo and the code.
        const QString comune = r->dcComune->currentText(), codComune = r->txtCodComune->text();
        scegliComune(*r, QStringLiteral("Roma"));
        r->TimerIstituti_Timer();
        editing(*r, "MODIFICA");
        QCOMPARE(r->txtCodProvincia->text(), QStringLiteral("058"));
        QCOMPARE(r->txtCodComune->text(), QStringLiteral("091"));
        QCOMPARE(r->txtCodRegione->text(), QStringLiteral("120"));
        r->cbCerca->click();
        QCOMPARE(r->dcComune->currentText(), comune);
        QCOMPARE(r->txtCodComune->text(), codComune);
        // No queued answer is left over, so every scripted dialog was actually shown.
        QCOMPARE(d.pending(), 0);
    }

    // A new institute started and then cancelled adds no row and returns the registry to the
    // institute it was showing before.
    void newThenCancel()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        auto r = registro(f);
        QCOMPARE(posizione(*r), 2);
        r->cbNuovo->click();
        r->TimerIstituti_Timer();
        editing(*r, "SALVA");
        QCOMPARE(r->txtCodIstituto->text(), QString());
        QCOMPARE(r->txtDenominazione->text(), QString());
        // NUOVO clears the boxes and puts the focus in the code box, so the operator can type
        // straight away.
        QCOMPARE(r->focusWidget(), r->txtCodIstituto);
        QTest::keyClicks(r->txtCodIstituto, "123");
        r->TimerIstituti_Timer();
        editing(*r, "SALVA");
        r->cbCerca->click();
        browse(*r);
        QCOMPARE(posizione(*r), 2);
        QCOMPARE(r->txtCodIstituto->text(), QStringLiteral("01000402"));
        QCOMPARE(r->adcIstituti.rs().RecordCount(), totale);
        r->TimerIstituti_Timer();
        browse(*r);
    }

    void storesANewAndAModifiedInstitute()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        auto r = registro(f);
        // The first click on NUOVO starts a new institute. The second click, now captioned SALVA,
        // stores it.
        r->cbNuovo->click();
        r->TimerIstituti_Timer();
        QTest::keyClicks(r->txtCodIstituto, "12009901");
        QTest::keyClicks(r->txtDenominazione, "CLINICA NUOVA");
        QTest::keyClicks(r->txtCodAsl, "201");
        QTest::keyClicks(r->txtProv, "RM");
        scegliComune(*r, QStringLiteral("Roma"));
        r->TimerIstituti_Timer();
        editing(*r, "SALVA");
        r->cbNuovo->click();
        r->TimerIstituti_Timer();
        browse(*r);
        QVERIFY(!r->adcIstituti.anyChanged());
        // The stored row carries the codes derived from the chosen municipality. Here "Codice
        // comune" is the province plus the municipality code (058 + 091), and "CodPrvCom" is the
        // province.
        const QVariantMap n = istituto(cod, QStringLiteral("12009901"));
        QCOMPARE(n.value("Denominazione").toString(), QStringLiteral("CLINICA NUOVA"));
        QCOMPARE(n.value("Codice regione").toString(), QStringLiteral("120"));
        QCOMPARE(n.value("Codice provincia").toString(), QStringLiteral("058"));
        QCOMPARE(n.value("Codice ASL").toString(), QStringLiteral("201"));
        QCOMPARE(n.value("Codice comune").toString(), QStringLiteral("058091"));
        QCOMPARE(n.value("CodPrvCom").toString(), QStringLiteral("058"));
        QCOMPARE(n.value("Denominazione comune").toString(), QStringLiteral("Roma"));
        QCOMPARE(n.value("Sigla provincia").toString(), QStringLiteral("RM"));
        // The new institute is shown as the last record: both position and total are totale + 1.
        QCOMPARE(r->cbNRec->text(), contatore(totale + 1, totale + 1));

        // A modification that leaves the municipality alone takes its province from
        // the municipality bound, not from whichever the last validation found.
        r->adcIstituti.pulsanteBarra(0)->click();
        r->txtCAP->setFocus();
        QTest::keyClicks(r->txtCAP, "10023");
        r->TimerIstituti_Timer();
        editing(*r, "MODIFICA");
        r->cbNuovo->click();
        r->TimerIstituti_Timer();
        browse(*r);
        const QVariantMap m = istituto(cod, QStringLiteral("01000401"));
        QCOMPARE(m.value("CAP").toString(), QStringLiteral("10023"));
        QCOMPARE(m.value("Codice provincia").toString(), QStringLiteral("001"));
        QCOMPARE(m.value("Codice comune").toString(), QStringLiteral("001078"));
        QCOMPARE(m.value("Denominazione comune").toString(), QStringLiteral("Chieri"));
        QCOMPARE(m.value("Denominazione").toString(), QStringLiteral("OSPEDALE MAGGIORE"));

        // The changes are undone so that later tests see the original counts and values in the
        // shared database.
        db::Connection(cod).exec(
            QStringLiteral("UPDATE Istituti SET CAP = '' WHERE \"Codice istituto\" = '01000401'"));
        db::Connection(cod).exec(
            QStringLiteral("DELETE FROM Istituti WHERE \"Codice istituto\" = '12009901'"));
    }

    // Names that stand twice (Aggius is 090001, province 090, and 104001, province
    // 104): the municipality stored is the one chosen, or the one stored when the
    // combo was left alone; entering and leaving it is no edit.
    void sameNameMunicipalities_data()
    {
        // azione selects how the combo is touched. modifica tells whether an edit, and so a store,
        // is expected. comune is the municipality code that must end up stored.
        QTest::addColumn<QString>("azione");
        QTest::addColumn<bool>("modifica"); // the registry leaves browsing, and stores
        QTest::addColumn<QString>("comune");
        QTest::newRow("another box edited") << "indirizzo" << true << "104001";
        QTest::newRow("combo entered and left") << "entra" << false << "104001";
        QTest::newRow("Enter in the combo") << "invio" << false << "104001";
        QTest::newRow("its name typed again in capitals") << "maiuscole" << true << "104001";
        QTest::newRow("new: the second Aggius of the list") << "seconda" << true << "104001";
        QTest::newRow("new: the name typed") << "scritto" << true << "090001";
    }
    void sameNameMunicipalities()
    {
        QFETCH(QString, azione);
        QFETCH(bool, modifica);
        QFETCH(QString, comune);
        // This institute is bound to the second Aggius, 104001, so the combo must open on it even
        // though findText would match 090001.
        execSql(cod, QStringLiteral("INSERT INTO Istituti VALUES ('99000010', 'OSPEDALE', '200', "
                                    "'104', '201', '104001', '104', 'Aggius', 'Via Roma', '07020', "
                                    "'OT')"));
        // The scope guard deletes both codes whenever the test returns, including an early return
        // from a failing QCOMPARE.
        const auto via = qScopeGuard([this] {
            db::Connection(cod).exec(QStringLiteral(
                "DELETE FROM Istituti WHERE \"Codice istituto\" IN ('99000010', '99000011')"));
        });
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        f->txtCodIstituto->setText(QStringLiteral("99000010"));
        auto r = registro(f);
        QCOMPARE(r->dcComune->currentData().toString(), QStringLiteral("104001"));
        // Only these two rows start a new institute, typed under code 99000011.
        const bool nuovo = azione == QLatin1String("seconda") || azione == QLatin1String("scritto");
        if (nuovo) {
            r->cbNuovo->click();
            r->TimerIstituti_Timer();
            QTest::keyClicks(r->txtCodIstituto, "99000011");
        }
        // The lambda leaves the combo the way a Tab would. It first hides a completer list that is
        // still open, then makes the registry active again and moves the focus on to the address
        // box.
        const auto lascia = [&] {
            // a list still open is closed first, as a click elsewhere closes it
            if (QWidget *p = r->dcComune->completer()->popup(); p->isVisible())
                p->hide();
            QApplication::setActiveWindow(r.get());
            QCOMPARE(r->focusWidget(), r->dcComune);
            r->txtIndirizzo->setFocus(Qt::TabFocusReason);
        };
        // the registry is the active window, so that the combo hears the focus leave it
        QApplication::setActiveWindow(r.get());
        // The "indirizzo" row edits another box without ever entering the combo. Every other row
        // gives the combo the focus first.
        if (azione == QLatin1String("indirizzo")) {
            r->txtIndirizzo->setFocus(Qt::MouseFocusReason);
            r->txtIndirizzo->end(false);
            QTest::keyClicks(r->txtIndirizzo, "/A");
        } else {
            r->dcComune->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), r->dcComune);
        }
        if (azione == QLatin1String("invio")) {
            QTest::keyClick(r->dcComune, Qt::Key_Return);
        } else if (azione == QLatin1String("maiuscole")) {
            r->dcComune->lineEdit()->selectAll();
            QTest::keyClicks(r->dcComune, "AGGIUS");
            QTest::keyClick(r->dcComune, Qt::Key_Return);
        } else if (azione == QLatin1String("seconda")) {
            // the list opened and its row clicked, as the operator chooses
            const int row = r->dcComune->findData(QStringLiteral("104001"));
            QCOMPARE(r->dcComune->itemText(row - 1), QStringLiteral("Aggius"));
            r->dcComune->showPopup();
            QAbstractItemView *v = r->dcComune->view();
            const QModelIndex i = v->model()->index(row, 0);
            v->scrollTo(i);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
            QCOMPARE(r->dcComune->currentIndex(), row);
        } else if (azione == QLatin1String("scritto")) {
            // A name typed without picking a row resolves to the first Aggius in the list, 090001,
            // as the data row expects.
            QTest::keyClicks(r->dcComune, "Aggius");
        }
        // In the "indirizzo" row the combo is never entered, so it is left to the store to
        // validate it.
        if (azione != QLatin1String("indirizzo"))
            lascia(); // (the store itself validates the combo)
        QCOMPARE(r->dcComune->currentData().toString(), comune);
        QCOMPARE(r->dcComune->currentText(), QStringLiteral("Aggius"));
        // The province is the first three characters of the municipality code: "104001" gives
        // "104".
        QCOMPARE(r->txtCodProvincia->text(), comune.left(3));
        r->TimerIstituti_Timer();
        // When an edit is expected, the registry must be in its editing state; SALVA then stores
        // it. When none is expected, the registry is still browsing and nothing is pending.
        if (modifica) {
            editing(*r, nuovo ? "SALVA" : "MODIFICA");
            r->cbNuovo->click();
            r->TimerIstituti_Timer();
        }
        browse(*r);
        QVERIFY(!r->adcIstituti.anyChanged());
        const QVariantMap i =
            istituto(cod, nuovo ? QStringLiteral("99000011") : QStringLiteral("99000010"));
        QCOMPARE(i.value("Codice comune").toString(), comune);
        QCOMPARE(i.value("Codice provincia").toString(), comune.left(3));
        QCOMPARE(i.value("CodPrvCom").toString(), comune.left(3));
        QCOMPARE(i.value("Denominazione comune").toString(), QStringLiteral("Aggius"));
        // Only the row that typed "/A" in the address box changes the stored address of the
        // existing institute.
        if (!nuovo) {
            const bool scritto = azione == QLatin1String("indirizzo");
            QCOMPARE(i.value("Indirizzo istituto").toString(),
                     scritto ? QStringLiteral("Via Roma/A") : QStringLiteral("Via Roma"));
        }
    }

    // An institute added in the registry is found by the record form as soon as the
    // registry closes, whichever road opened it and whatever the form's box held.
    void addedInstituteFoundAtOnce_data()
    {
        // The three ways the form opens the registry: the button, leaving an unknown code, or
        // Enter on an unknown code, the last two answered Yes.
        QTest::addColumn<QString>("strada");
        QTest::newRow("the ... button") << "pulsante";
        QTest::newRow("leaving an unknown code, Yes") << "uscita";
        QTest::newRow("Enter on an unknown code, Yes") << "invio";
    }
    void addedInstituteFoundAtOnce()
    {
        QFETCH(QString, strada);
        // The guard removes the added institute however the test ends.
        const auto via = qScopeGuard([this] {
            db::Connection(cod).exec(
                QStringLiteral("DELETE FROM Istituti WHERE \"Codice istituto\" = '99000002'"));
        });
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        f->cbNuovo->click(); // a new record: the institute box empty
        QCOMPARE(f->txtCodIstituto->text(), QString());
        auto &d = ui::ScriptedDialogs::install();
        bool aperto = false;
        // The registry runs modally and blocks the call below, so a 20 ms timer works it from
        // inside that modal loop. aperto makes the lambda act only once: add the institute, store
        // it with SALVA, then leave with ESCI.
        QTimer attesa; // the registry is worked as soon as it shows
        connect(&attesa, &QTimer::timeout, this, [&] {
            auto *r = qobject_cast<frmIstituto *>(QApplication::activeModalWidget());
            if (!r || aperto)
                return;
            aperto = true;
            r->cbNuovo->click();
            r->TimerIstituti_Timer();
            QTest::keyClicks(r->txtCodIstituto, "99000002");
            QTest::keyClicks(r->txtDenominazione, "CLINICA AGGIUNTA");
            r->cbNuovo->click(); // SALVA
            r->TimerIstituti_Timer();
            r->cbEsci->click();
        });
        attesa.start(20);
        if (strada == QLatin1String("pulsante")) {
            f->cbModUSL->click();
        } else {
            // The Yes answers the question the form asks about an unknown code before it opens the
            // registry.
            d.answer(ui::Answer::Yes);
            f->txtCodIstituto->setText(QStringLiteral("12345678"));
            f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
            if (strada == QLatin1String("uscita"))
                PerProve::campoLasciato(*f, QStringLiteral("txtCodIstituto"));
            else
                PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        }
        // When control returns, the registry has been opened and closed and the row is stored. The
        // form's box is still empty, so adding an institute does not fill it in.
        QVERIFY(aperto);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(istituto(cod, QStringLiteral("99000002")).value("Denominazione").toString(),
                 QStringLiteral("CLINICA AGGIUNTA"));
        QCOMPARE(f->txtCodIstituto->text(), QString());

        // Typing the added code afterwards raises no new dialog, shows the name with its leading
        // space, and brings the box back to its normal base colour.
        const int domande = d.shown.size();
        f->txtCodIstituto->setText(QStringLiteral("99000002"));
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        QCOMPARE(d.shown.size(), domande); // no "Istituto non trovato"
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" CLINICA AGGIUNTA"));
        QCOMPARE(f->txtCodIstituto->palette().color(QPalette::Base),
                 QApplication::palette(f->txtCodIstituto).color(QPalette::Base));
        QVERIFY(PerProve::CampoValido(*f, QStringLiteral("txtCodIstituto")));
        QCOMPARE(d.pending(), 0);
    }

    // A store the database refuses is reported; the reference database stays as it
    // was and the registry keeps the operator's values in the same state.
    void refusedStores()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        auto r = registro(f);
        auto &d = ui::ScriptedDialogs::install();
        // A byte snapshot of the reference database; after every refusal the file must equal it.
        const QByteArray prima = contenuto(cod);
        r->cbNuovo->click();
        r->TimerIstituti_Timer();
        QTest::keyClicks(r->txtDenominazione, "DOPPIO");

        // Each code must be refused with a critical message while the registry stays in SALVA with
        // the typed name kept. "1000401" is refused as a duplicate of 01000401 by value.
        const struct {
            const char *code;
            const char *message;
        } refused[] = {{"", "IL CODICE DELL'ISTITUTO E' OBBLIGATORIO"},
                       {"01000401", "Esiste già un istituto con il codice 01000401"},
                       {"1000401", "Esiste già un istituto con il codice 1000401"}};
        for (const auto &c : refused) {
            r->txtCodIstituto->setText(QString::fromLatin1(c.code));
            d.answer(ui::Answer::Ok);
            r->cbNuovo->click();
            QVERIFY2(d.last().text.startsWith(QString::fromUtf8(c.message)),
                     qPrintable(d.last().text));
            QCOMPARE(d.last().icon, ui::Icon::Critical);
            r->TimerIstituti_Timer();
            editing(*r, "SALVA");
            QCOMPARE(r->txtDenominazione->text(), QStringLiteral("DOPPIO"));
        }
        // the database itself refuses the same code written otherwise
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 execSql(cod, QStringLiteral("INSERT INTO Istituti "
                                                             "(\"Codice istituto\") VALUES "
                                                             "('001000401')")));

        // a reference database locked by another program
        r->txtCodIstituto->setText(QStringLiteral("99000002"));
        {
            // A second connection holds an exclusive transaction during the store, so the store
            // fails. Rolling back releases the lock before the message is checked.
            db::Connection altro(cod);
            altro.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            d.answer(ui::Answer::Ok);
            r->cbNuovo->click();
            altro.rollback();
        }
        QVERIFY2(d.last().text.startsWith(QStringLiteral("L'istituto non è stato salvato.")),
                 qPrintable(d.last().text));
        QVERIFY2(d.last().text.endsWith(QStringLiteral("Il file è bloccato da un altro programma")),
                 qPrintable(d.last().text));
        r->TimerIstituti_Timer();
        editing(*r, "SALVA");
        QCOMPARE(contenuto(cod), prima);

        // once free, the same values store
        r->cbNuovo->click();
        r->TimerIstituti_Timer();
        browse(*r);
        QCOMPARE(istituto(cod, QStringLiteral("99000002")).value("Denominazione").toString(),
                 QStringLiteral("DOPPIO"));
        QCOMPARE(d.pending(), 0);
        db::Connection(cod).exec(
            QStringLiteral("DELETE FROM Istituti WHERE \"Codice istituto\" = '99000002'"));
    }

    void fullDisk()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        const QByteArray prima = contenuto(cod);
        auto &d = ui::ScriptedDialogs::install();
        {
            // The registry is created inside this scope, so it is destroyed together with disk.
            // The file is compared only after that.
            FailingDisk disk(0);
            auto r = registro(f);
            r->cbNuovo->click();
            r->TimerIstituti_Timer();
            QTest::keyClicks(r->txtCodIstituto, "99000003");
            QTest::keyClicks(r->txtDenominazione, "PIENO");
            d.answer(ui::Answer::Ok);
            r->cbNuovo->click();
            // The test expects the store to have met at least one disk failure and to report
            // "Spazio esaurito" inside the not-saved message.
            QVERIFY(disk.failures() > 0);
            QVERIFY2(d.last().text.startsWith(QStringLiteral("L'istituto non è stato salvato.")),
                     qPrintable(d.last().text));
            QVERIFY2(d.last().text.contains(QStringLiteral("Spazio esaurito")),
                     qPrintable(d.last().text));
            r->TimerIstituti_Timer();
            editing(*r, "SALVA");
            QCOMPARE(r->txtDenominazione->text(), QStringLiteral("PIENO"));
            r->cbCerca->click(); // ANNULLA
            r->TimerIstituti_Timer();
            browse(*r);
        }
        QCOMPARE(contenuto(cod), prima);
        QCOMPARE(d.pending(), 0);
    }

    // found is the code shown after the search. An empty found means "Istituto non trovato" and
    // the position stays unchanged.
    void search_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("found"); // "" not found
        QTest::newRow("eight-digit code") << "12002602"
                                          << "12002602";
        QTest::newRow("code by its value") << "1000403"
                                           << "01000403";
        QTest::newRow("municipality: its first institute") << "Roma"
                                                           << "12002601";
        QTest::newRow("letter case") << "ROMA"
                                     << "12002601";
        QTest::newRow("apostrophe") << "Albiano d'Ivrea"
                                    << "01100401";
        QTest::newRow("unknown code") << "77777777"
                                      << "";
        QTest::newRow("unknown name") << "Atlantide"
                                      << "";
        QTest::newRow("no plain digits") << "12,5"
                                         << "";
        // A name shaped like SQL is matched as a plain name and finds nothing.
        QTest::newRow("SQL as a name") << "x' OR '1'='1"
                                       << "";
    }
    void search()
    {
        QFETCH(QString, answer);
        QFETCH(QString, found);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        auto r = registro(f);
        // One "next" click from position 2 leaves the registry at 3, 01000403, which is where a
        // failed search must leave it.
        r->adcIstituti.pulsanteBarra(2)->click();
        QCOMPARE(posizione(*r), 3);
        auto &d = ui::ScriptedDialogs::install();
        d.type(answer);
        // A failed search shows a second message box, so an Ok answer is queued for it.
        if (found.isEmpty())
            d.answer(ui::Answer::Ok);
        r->cbCerca->click();
        QCOMPARE(d.pending(), 0);
        QCOMPARE(d.shown.first().text,
                 QStringLiteral("Immettere il codice dell'Istituto da ricercare"));
        QCOMPARE(d.shown.first().title, QStringLiteral("JOL-2010"));
        if (found.isEmpty()) {
            QCOMPARE(d.shown.size(), 2);
            QCOMPARE(d.last().text, QStringLiteral("Istituto non trovato"));
            QCOMPARE(d.last().icon, ui::Icon::None);
            QCOMPARE(d.last().buttons, ui::Buttons::Ok);
            QCOMPARE(posizione(*r), 3);
            QCOMPARE(r->txtCodIstituto->text(), QStringLiteral("01000403"));
        } else {
            QCOMPARE(d.shown.size(), 1);
            QCOMPARE(r->txtCodIstituto->text(), found);
        }
        r->TimerIstituti_Timer();
        browse(*r);
        // an empty answer does nothing
        d.type(QString());
        r->cbCerca->click();
        QCOMPARE(d.pending(), 0);
    }

    // Through the record form's button, as the operator opens it.
    void select_data()
    {
        // tipoEdit is the form's edit state before the choice and after is the state expected
        // afterwards: 0 stays 0 for the same institute, 0 becomes 2 for another, and 1 stays 1 on
        // a new record.
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("tipoEdit");
        QTest::addColumn<int>("after");
        QTest::newRow("the same") << "01000402" << 0 << 0;
        QTest::newRow("another") << "12002601" << 0 << 2;
        QTest::newRow("another, new record") << "12006601" << 1 << 1;
    }
    void select()
    {
        QFETCH(QString, code);
        QFETCH(int, tipoEdit);
        QFETCH(int, after);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        QCOMPARE(f->txtCodIstituto->text(), QStringLiteral("01000402"));
        QCOMPARE(f->lbUsl->text(), QStringLiteral(" 205 - TO5"));
        f->TipoEdit = qint16(tipoEdit);
        // ControllaCB is cleared so the test can check that choosing an institute sets it again.
        f->ControllaCB = false;
        auto &d = ui::ScriptedDialogs::install();
        d.type(code);
        bool aperto = false;
        // The zero-delay shot runs inside the registry's modal loop started by cbModUSL. CERCA
        // uses up the typed code, then SELEZIONA closes the registry.
        QTimer::singleShot(0, [&] {
            auto *r = qobject_cast<frmIstituto *>(QApplication::activeModalWidget());
            if (!r)
                return;
            aperto = true;
            r->cbCerca->click();
            r->cbSeleziona->click();
        });
        f->cbModUSL->click();
        QVERIFY(aperto);
        QVERIFY(!QApplication::activeModalWidget());
        // After SELEZIONA no registry remains as a child of the form.
        QCOMPARE(f->findChildren<frmIstituto *>().size(), 0);
        QCOMPARE(int(f->TipoEdit), after);
        QVERIFY(f->ControllaCB);
        QVERIFY(PerProve::FormPronto(*f));
        QCOMPARE(f->txtCodIstituto->text(), code);
        QCOMPARE(f->focusWidget(), f->txtCodIstituto);
        if (code == QLatin1String("01000402")) {
            QCOMPARE(f->lbIstituto->text(), QStringLiteral(" OSPEDALE SANTA CROCE"));
            QCOMPARE(f->lbUsl->text(), QStringLiteral(" 205 - TO5"));
            QCOMPARE(f->lbComune->text(), QStringLiteral(" Chieri"));
        } else {
            const QVariantMap i = istituto(cod, code);
            QCOMPARE(f->lbIstituto->text(), i.value("Denominazione").toString());
            QCOMPARE(f->lbComune->text(), QStringLiteral(" Roma"));
            QCOMPARE(f->lbCodProv->text(), QStringLiteral("RM"));
            // "region-unit" from the registry, then the unit's code and name
            QCOMPARE(f->lbUsl->text(), i.value("Codice ASL").toString() +
                                           QStringLiteral(" - ROMA ") +
                                           i.value("Codice ASL").toString().right(1));
        }
        // The registry's recordset in the form is left without a filter after the selection.
        QVERIFY(!PerProve::recIstituti(*f)->Filter().size());
    }

    // A reference database that cannot be read is reported; the registry opens empty
    // and SELEZIONA leaves the record form's institute alone.
    void unreadableReference()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // Renaming the file away makes the reference database unreadable while the registry opens.
        const QString altrove = cod + QStringLiteral(".via");
        QVERIFY(QFile::rename(cod, altrove));
        auto &d = ui::ScriptedDialogs::install();
        // Two Ok answers are queued because opening the registry shows two messages. The last one
        // is critical and names CodOmbur.dat.
        d.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
        {
            auto r = registro(f);
            QCOMPARE(d.shown.size(), 2);
            QCOMPARE(d.last().icon, ui::Icon::Critical);
            QVERIFY2(d.last().text.contains(QStringLiteral("CodOmbur.dat")),
                     qPrintable(d.last().text));
            QCOMPARE(r->cbNRec->text(), QStringLiteral("0000/0000"));
            QCOMPARE(r->txtCodIstituto->text(), QString());
            r->TimerIstituti_Timer();
            browse(*r);
            // SELEZIONA on an empty registry leaves the form's institute, label and edit state as
            // they were.
            r->cbSeleziona->click();
        }
        QVERIFY(QFile::rename(altrove, cod));
        QCOMPARE(f->txtCodIstituto->text(), QStringLiteral("01000402"));
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" OSPEDALE SANTA CROCE"));
        QCOMPARE(int(f->TipoEdit), 0);
        QCOMPARE(d.pending(), 0);
    }

    void exitAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        // answer is the reply to the save question; closed tells whether the registry closes.
        // stored is the name left in the database: only Yes keeps the typed "x".
        QTest::newRow("cancel") << int(ui::Answer::Cancel) << false << "OSPEDALE MAGGIORE";
        QTest::newRow("yes") << int(ui::Answer::Yes) << true << "OSPEDALE MAGGIOREx";
        QTest::newRow("no") << int(ui::Answer::No) << true << "OSPEDALE MAGGIORE";
    }
    void exitAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // With the form's box empty, the registry opens on 01000401, as the "empty" row of
        // opensOnTheFormsInstitute shows.
        f->txtCodIstituto->clear();
        auto r = registro(f);
        auto &d = ui::ScriptedDialogs::install();
        QSignalSpy finito(r.get(), &QDialog::finished);
        // ESCI before the timer has seen the change
        r->txtDenominazione->setFocus();
        r->txtDenominazione->end(false);
        QTest::keyClick(r->txtDenominazione, Qt::Key_X);
        d.answer(ui::Answer(answer));
        // ESCI is pressed before any timer tick, yet it still asks, so the check for changes does
        // not depend on the timer having run.
        r->cbEsci_Click();
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(d.last().text, QStringLiteral("Istituto modificato vuoi salvare le modifiche"));
        QCOMPARE(d.last().icon, ui::Icon::Question);
        QCOMPARE(d.last().buttons, ui::Buttons::YesNoCancel);
        QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(finito.size(), closed ? 1 : 0);
        QCOMPARE(r->isVisible(), !closed);
        QCOMPARE(istituto(cod, QStringLiteral("01000401")).value("Denominazione").toString(),
                 stored);
        // The stored name is put back for the other rows and tests.
        db::Connection(cod).exec(QStringLiteral("UPDATE Istituti SET Denominazione = "
                                                "'OSPEDALE MAGGIORE' WHERE \"Codice istituto\" "
                                                "= '01000401'"));
        // After Cancel the registry is still open. Once ANNULLA has undone the edit, ESCI closes
        // it without asking again, and the dialog count stays at 1.
        if (!closed) {
            // nothing changed now: ESCI closes without a question
            r->TimerIstituti_Timer();
            r->cbCerca->click(); // ANNULLA
            r->TimerIstituti_Timer();
            r->cbEsci_Click();
            QCOMPARE(finito.size(), 1);
            QCOMPARE(d.shown.size(), 1);
        }
        QCOMPARE(d.pending(), 0);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot as a test,
// with initTestCase first and cleanupTestCase last.
QTEST_MAIN(tst_frmIstituto)
#include "tst_frmIstituto.moc"
