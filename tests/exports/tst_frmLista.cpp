/*
 * Qt Test suite that drives the record list window as an operator would, opening it from the main
 * window's button and then using its status buttons, its province, unit and institute combos and
 * its X buttons. For each selection it checks the where text, the three counters, the grid rows
 * and the query stored in the archive. It also covers opening a record in frmQ40, both export
 * buttons, a disk that refuses writes, leaving the list, and archives that are empty, unreadable
 * or missing. Before every test function, init builds a fresh TestProgram and opens archive A with
 * seven records. Afterwards, cleanup unloads every window so the next test starts from the main
 * window again.
 */
#include "Database.h"
#include "FailingDisk.h"
#include "FrmWekExp.h"
#include "FrmWekPar.h"
#include "JOL2000_Main.h"
#include "Lista.h"
#include "ListaFixture.h"
#include "ModelloSchede.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "Vb.h"
#include "Wiring.h"
#include "frmLista.h"
#include "frmMain.h"
#include "frmOmburExp.h"
#include "frmQ40.h"

#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace
{

// Reads columns 1 and 2 of every grid row and joins them through nomi, giving text that is
// compared with strings such as "A.1 A.3 A.4".
QString righe(frmLista *l)
{
    QStringList f, n;
    for (int r = 0; r < l->adcSchedeQ40->rowCount(); ++r) {
        f << l->adcSchedeQ40->testo(r, 1);
        n << l->adcSchedeQ40->testo(r, 2);
    }
    return nomi(f, n);
}

// Joins the three counter labels with '|' so that a whole counter state is checked in one
// QCOMPARE.
QString contatori(frmLista *l)
{
    return l->lbNSchede->text() + QLatin1Char('|') + l->lbComplete->text() + QLatin1Char('|') +
           l->lbIncomplete->text();
}

// Builds the expected counter text through lista::testoContatore, so the tests need not restate
// how a label formats its number; for example (7, 3, 4) is all, complete, incomplete.
QString contatori(int a, int b, int c)
{
    return lista::testoContatore(a) + QLatin1Char('|') + lista::testoContatore(b) +
           QLatin1Char('|') + lista::testoContatore(c);
}

// Lists the combo's entries in their display order, so a comparison also checks how they are
// sorted.
QStringList voci(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The operator picks an entry of a combo by its text.
void scegli(QComboBox *c, const QString &text)
{
    // The entry must exist; otherwise QVERIFY2 fails with the text and returns from this helper
    // before anything is picked.
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction, so
    // the signal is raised by hand to reach the form's handler.
    emit c->activated(i);
}

// One step of the operator: "complete", "all", "incomplete", "prov:<entry>",
// "usl:<entry>", "ist:<entry>", "typed-usl:<text>", "x:<index>".
void passo(frmLista *l, const QString &p)
{
    // Takes everything after the first colon, later colons included; for "prov:Torino ( TO )" this
    // gives "Torino ( TO )", and for "all" it gives an empty string.
    const QString arg = p.section(QLatin1Char(':'), 1);
    if (p == QLatin1String("all"))
        l->cbTutte->click();
    else if (p == QLatin1String("complete"))
        l->cbComplete->click();
    else if (p == QLatin1String("incomplete"))
        l->cbIncomplete->click();
    else if (p.startsWith(QLatin1String("prov:")))
        scegli(l->ComboProvincia, arg);
    else if (p.startsWith(QLatin1String("usl:")))
        scegli(l->dcUSL, arg);
    else if (p.startsWith(QLatin1String("ist:")))
        scegli(l->dcIstituti, arg);
    else if (p.startsWith(QLatin1String("typed-usl:"))) {
        // Only the edit text changes and no entry becomes current, like typing text that matches
        // no entry.
        l->dcUSL->setEditText(arg);
        // Index -1 means "no entry" to the handler; the row "typed text that is no entry" expects
        // the earlier filter to stay while the combo still shows the typed text.
        emit l->dcUSL->activated(-1);
    } else if (p.startsWith(QLatin1String("typed-ist:"))) {
        // Typed and Enter: the line edit of the data combo.
        l->dcIstituti->lineEdit()->setText(arg);
        // Return on the line edit goes through the combo's own key handling rather than a
        // hand-raised signal.
        QTest::keyClick(l->dcIstituti->lineEdit(), Qt::Key_Return);
    } else if (p.startsWith(QLatin1String("x:")))
        l->cmdTuttiRec[arg.toInt()]->click();
    else
        QFAIL(qPrintable(p));
}

// Entry texts exactly as the combos of archive A show them, combined with the "prov:", "usl:" and
// "ist:" prefixes.
const char *const kTO = "Torino ( TO )";
const char *const kRM = "Roma ( RM )";
const char *const kUsl205 = "205 - TO5";
const char *const kIst = "12002601 (RM) - OSPEDALE SANTO SPIRITO";

} // namespace

// Each slot is one test function; the private helpers share prog and path, which init sets before
// every test.
class tst_frmLista : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgram> prog;
    // File of the archive currently open, read by memorizzata and written by execSql and
    // inserisci.
    QString path;

    // Creates the named archive through archivioProva, opens it, and sets NumRecord to the count
    // the tests rely on: 7 rows for A, 0 for an empty one.
    void apriArchivio(const QString &nome, bool vuoto = false)
    {
        path = archivioProva(*prog, nome, vuoto);
        prova::apri(nome, path);
        NumRecord = vuoto ? 0 : 7;
    }

    // Opens the list the way the operator does, from the main window's button.
    frmLista *apri()
    {
        // The archive buttons are enabled before the click, as they are once an archive is open;
        // the result is null when the list did not load.
        frmMain *m = frmMain::instance();
        m->show();
        m->abilitaArchivio(true);
        m->cbListeQ40->click();
        return frmLista::loaded();
    }

    QString memorizzata()
    {
        // A separate connection reads the SQL text saved as qrySchedeQ40, which tests compare with
        // lista::sqlSchede(where).
        db::Connection c(path);
        return c.querySql(QStringLiteral("qrySchedeQ40"));
    }

    // The layout export of the list's selection through the export dialog: the
    // file it is named after and the lines written, -1 when it went otherwise.
    int esportaDallaLista(frmLista *l, const QString &file)
    {
        // Returns -1 when the dialog is missing or named another file; checking the name first
        // avoids writing to an unexpected path.
        l->cbEsportaOmbur->click();
        frmOmburExp *e = frmOmburExp::loaded();
        if (!e || e->FileDestinazione != prog->file(file))
            return -1;
        // A fresh ScriptedDialogs is installed, so any message the generation shows without a
        // scripted answer sets unexpected and the result becomes -1.
        auto &d = ui::ScriptedDialogs::install();
        e->cbGenera_Click();
        frmOmburExp::unload();
        QFile f(prog->file(file));
        if (d.unexpected || !f.open(QIODevice::ReadOnly))
            return -1;
        // Counts CRLF pairs, so a file of N records written one per line gives N; the caller
        // expects 1 for Roma's one complete record.
        return int(f.readAll().count("\r\n"));
    }

    // The WEK dialog is closed through its own exit button, and the other forms are unloaded from
    // the innermost out.
    static void scarica()
    {
        if (FrmWekExp *w = FrmWekExp::loaded())
            w->cbEsci->click();
        frmOmburExp::unload();
        frmQ40::unload();
        frmLista::unload();
        frmMain::unload();
        // Processes the deleteLater requests these unloads posted, so no old widget survives into
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // Runs once before all tests, unlike init.
    void initTestCase() { wireWindows(); }
    void init()
    {
        // Every test gets its own TestProgram, code file connection and dialog script, and
        // TipoListaCorrente is reset so that opening the list can be seen to set it to 1.
        prog = std::make_unique<TestProgram>();
        ConnCodici = vb::connString(prog->file(QStringLiteral("CodOmbur.dat")));
        ui::ScriptedDialogs::install();
        TipoListaCorrente = 0;
        apriArchivio(QStringLiteral("A"));
    }
    void cleanup()
    {
        // Windows are unloaded before prog is reset, and tornaAllaLista is cleared so that no
        // frmQ40 of the next test points back at this list.
        scarica();
        frmQ40::tornaAllaLista = nullptr;
        prog.reset();
    }

    // Opening the list hides and unloads the main window; with no filter it shows all seven
    // records, the provinces Roma then Torino, and no picked entry.
    void opensFromTheMainWindow()
    {
        frmLista *l = apri();
        QVERIFY(l);
        QVERIFY(l->isVisible());
        QVERIFY(FormCaricato(QStringLiteral("frmLista")));
        QVERIFY(!frmMain::loaded());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(l->windowTitle(), QStringLiteral("LISTA SCHEDE Q40  -  ( A  -  2010 )"));
        QCOMPARE(l->size(), QSize(629, 451));
        QCOMPARE(TipoListaCorrente, 1);
        QCOMPARE(l->ListaWhere, QString());
        // Six records of file A and one of file B, in this order.
        QCOMPARE(righe(l), QStringLiteral("A.1 A.2 A.3 A.4 A.5 A.6 B.1"));
        QCOMPARE(contatori(l), contatori(7, 3, 4));
        QCOMPARE(memorizzata(), lista::sqlSchede(QString()));
        QCOMPARE(voci(l->ComboProvincia), (QStringList{kRM, kTO}));
        QCOMPARE(voci(l->dcUSL), (QStringList{QStringLiteral("201 - ROMA 1"), kUsl205}));
        QCOMPARE(voci(l->dcIstituti).size(), 3);
        QCOMPARE(l->ComboProvincia->currentIndex(), -1);
        QCOMPARE(l->dcUSL->currentText(), QString());
        QCOMPARE(l->cbEsportaOmbur->text(), QStringLiteral("Esport per OMBUR"));
        QCOMPARE(l->cbEsportaWek->text(), QStringLiteral("Questionario WEK"));
        QCOMPARE(l->cbEsci->text(), QStringLiteral("ESCI"));
        QCOMPARE(l->cmdTuttiRec.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(l->cmdTuttiRec[i]->text(), QStringLiteral("X"));
            QCOMPARE(l->cmdTuttiRec[i]->property("Index").toInt(), i);
        }
        for (const char *n : {"ComboProvincia", "dcUSL", "dcIstituti", "lbNSchede", "lbComplete",
                              "lbIncomplete", "cbTutte", "cbComplete", "cbIncomplete",
                              "dgSchedeQ40", "cbEsportaOmbur", "cbEsportaWek", "cbEsci"})
            QVERIFY2(l->findChild<QWidget *>(QString::fromLatin1(n)), n);
        // The form is expected to hold exactly three tab widgets.
        QCOMPARE(l->findChildren<QTabWidget *>().size(), 3);
        QHeaderView *h = l->dgSchedeQ40->horizontalHeader();
        QCOMPARE(h->count(), 35);
        QCOMPARE(l->adcSchedeQ40->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Scheda"));
        // Column 0 shows SI or NO: row 0 is A.1, which is complete, and row 1 is A.2, which is
        // incomplete.
        QCOMPARE(l->adcSchedeQ40->testo(0, 0), QStringLiteral("SI"));
        QCOMPARE(l->adcSchedeQ40->testo(1, 0), QStringLiteral("NO"));
        // Row 3 is A.4, whose institute code in column 3 is the one in kIst.
        QCOMPARE(l->adcSchedeQ40->testo(3, 3), QStringLiteral("12002601"));
    }

    // Each row replays operator steps and gives the exact where text (status-only clauses start
    // with "Where", place-only ones with " Where"), the counters, the rows and the three combo
    // texts expected afterwards.
    void selection_data()
    {
        QTest::addColumn<QStringList>("passi");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QString>("righe");
        QTest::addColumn<QStringList>("scelte"); // province, unit and institute texts
        const QString tutte = QStringLiteral("A.1 A.2 A.3 A.4 A.5 A.6 B.1");
        const QStringList nessuna = {QString(), QString(), QString()};
        QTest::newRow("complete") << QStringList{"complete"} << "Where (tabModQ40.DatiOK = True) "
                                  << contatori(3, 3, 0) << "A.1 A.3 A.4" << nessuna;
        QTest::newRow("incomplete")
            << QStringList{"incomplete"} << "Where (tabModQ40.DatiOK = False) "
            << contatori(4, 0, 4) << "A.2 A.5 A.6 B.1" << nessuna;
        // Roma holds A.4, A.5 and A.6, and only A.4 is complete, so the counters are 3, 1, 2.
        QTest::newRow("province") << QStringList{QStringLiteral("prov:") + kRM}
                                  << " Where (tabModQ40.[SiglaPrv]='RM') " << contatori(3, 1, 2)
                                  << "A.4 A.5 A.6" << QStringList{kRM, "", ""};
        QTest::newRow("complete, province")
            << QStringList{"complete", QStringLiteral("prov:") + kTO}
            << "Where (tabModQ40.DatiOK = True)  AND (tabModQ40.[SiglaPrv]='TO') "
            << contatori(2, 2, 0) << "A.1 A.3" << QStringList{kTO, "", ""};
        QTest::newRow("incomplete, unit")
            << QStringList{"incomplete", QStringLiteral("usl:") + kUsl205}
            << "Where (tabModQ40.DatiOK = False)  AND (tabModQ40.CodUSL = '205') "
            << contatori(2, 0, 2) << "A.2 B.1" << QStringList{"", kUsl205, ""};
        QTest::newRow("complete, institute")
            << QStringList{"complete", QStringLiteral("ist:") + kIst}
            << "Where (tabModQ40.DatiOK = True)  AND (tabModQ40.CodIstCura = CAST('12002601' AS INTEGER)) "
            << contatori(1, 1, 0) << "A.4" << QStringList{"", "", kIst};
        // Only one place filter is kept at a time: unit 205 replaces Roma and gives A.1, A.2, A.3
        // and B.1, two of them complete, so the counters are 4, 2, 2.
        QTest::newRow("unit replaces province")
            << QStringList{QStringLiteral("prov:") + kRM, QStringLiteral("usl:") + kUsl205}
            << " Where (tabModQ40.CodUSL = '205') " << contatori(4, 2, 2) << "A.1 A.2 A.3 B.1"
            << QStringList{"", kUsl205, ""};
        QTest::newRow("institute replaces unit")
            << QStringList{QStringLiteral("usl:") + kUsl205, QStringLiteral("ist:") + kIst}
            << " Where (tabModQ40.CodIstCura = CAST('12002601' AS INTEGER)) " << contatori(3, 1, 2) << "A.4 A.5 A.6"
            << QStringList{"", "", kIst};
        QTest::newRow("province replaces institute")
            << QStringList{QStringLiteral("ist:") + kIst, QStringLiteral("prov:") + kTO}
            << " Where (tabModQ40.[SiglaPrv]='TO') " << contatori(4, 2, 2) << "A.1 A.2 A.3 B.1"
            << QStringList{kTO, "", ""};
        // Choosing a status drops any place filter and empties all three combos; the status
        // filters themselves are never combined.
        QTest::newRow("status clears the place")
            << QStringList{"complete", QStringLiteral("ist:") + kIst, "incomplete"}
            << "Where (tabModQ40.DatiOK = False) " << contatori(4, 0, 4) << "A.2 A.5 A.6 B.1"
            << nessuna;
        QTest::newRow("all clears the place") << QStringList{QStringLiteral("prov:") + kRM, "all"}
                                              << "" << contatori(7, 3, 4) << tutte << nessuna;
        // An X button clears the place filter but keeps the status filter.
        QTest::newRow("X clears, status stays")
            << QStringList{"complete", QStringLiteral("usl:") + kUsl205, "x:0"}
            << "Where (tabModQ40.DatiOK = True) " << contatori(3, 3, 0) << "A.1 A.3 A.4" << nessuna;
        QTest::newRow("typed text that is no entry")
            << QStringList{QStringLiteral("prov:") + kRM, "typed-usl:205"}
            << " Where (tabModQ40.[SiglaPrv]='RM') " << contatori(3, 1, 2) << "A.4 A.5 A.6"
            << QStringList{kRM, "205", ""};
    }
    void selection()
    {
        QFETCH(QStringList, passi);
        QFETCH(QString, where);
        QFETCH(QString, conta);
        QFETCH(QString, righe);
        QFETCH(QStringList, scelte);
        frmLista *l = apri();
        QVERIFY(l);
        for (const QString &p : passi)
            passo(l, p);
        QCOMPARE(l->ListaWhere, where);
        QCOMPARE(contatori(l), conta);
        // The global :: is needed because the fetched local QString righe hides the helper of the
        // same name.
        QCOMPARE(::righe(l), righe);
        // The stored query must follow every accepted selection, not just the grid.
        QCOMPARE(memorizzata(), lista::sqlSchede(where));
        QCOMPARE(l->ComboProvincia->currentText(), scelte[0]);
        QCOMPARE(l->dcUSL->currentText(), scelte[1]);
        QCOMPARE(l->dcIstituti->currentText(), scelte[2]);
        // No busy cursor may be left set, and no message box may have appeared without a scripted
        // answer.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!static_cast<ui::ScriptedDialogs &>(ui::dialogs()).unexpected);
    }

    void emptyArchive()
    {
        // Replaces archive A with an empty one before the list is opened.
        apriArchivio(QStringLiteral("Vuoto"), true);
        frmLista *l = apri();
        QVERIFY(l);
        QCOMPARE(l->adcSchedeQ40->rowCount(), 0);
        // With no records the count label holds nine spaces rather than a zero.
        QCOMPARE(l->lbNSchede->text(), QString(9, QLatin1Char(' ')));
        QCOMPARE(l->ComboProvincia->count(), 0);
        QCOMPARE(l->dcUSL->count(), 0);
        QCOMPARE(l->dcIstituti->count(), 0);
        // Status buttons and an X button must work on an empty grid and leave every counter at
        // zero.
        for (const char *p : {"complete", "incomplete", "x:1", "all"}) {
            passo(l, QString::fromLatin1(p));
            QCOMPARE(contatori(l), contatori(0, 0, 0));
            QCOMPARE(l->adcSchedeQ40->rowCount(), 0);
        }
    }

    // Enter and double click are expected to open the same record.
    void opensOneRecord_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("double click") << false;
        QTest::newRow("Enter") << true;
    }
    void opensOneRecord()
    {
        QFETCH(bool, enter);
        frmLista *l = apri();
        QVERIFY(l);
        passo(l, QStringLiteral("complete"));
        // The window must be shown before visualRect and the simulated input can reach the grid.
        QVERIFY(QTest::qWaitForWindowExposed(l));
        QTableView *g = l->dgSchedeQ40;
        // Row 2 of the complete list is A.4, which the form then shows as record 000004 with
        // institute 12002601.
        const QModelIndex idx = l->adcSchedeQ40->index(2, 5);
        if (enter) {
            g->setCurrentIndex(idx);
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Return);
        } else {
            const QPoint at = g->visualRect(idx).center();
            // A single click comes before the double click, matching the sequence a real double
            // click produces.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        }
        frmQ40 *f = frmQ40::loaded();
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->Chiamante, QStringLiteral("2"));
        QCOMPARE(TipoListaCorrente, -1);
        QCOMPARE(f->recSchedeQ40->RecordCount(), 1);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000004"));
        QCOMPARE(f->lbNomeFile->text(), QStringLiteral("  A"));
        QCOMPARE(f->txtCodIstituto->text(), QStringLiteral("12002601"));
        for (QPushButton *b : {f->cbFirst, f->cbLast, f->cbNext, f->cbPrev, f->cbNScheda,
                               f->cbTutte, f->cbComplete, f->cbIncomplete})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // The list is disabled while the record form is open.
        QVERIFY(!l->isEnabled()); // no second record over the one in the form
        QVERIFY(!frmMain::loaded());
        QVERIFY(!QApplication::overrideCursor());
        // Showing the record is no change of it: the edit state stays browsing.
        for (int i = 0; i < 3; ++i)
            f->TimerQ40_Timer();
        QCOMPARE(f->TipoEdit, qint16(0));
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        for (QPushButton *b : {f->cbFirst, f->cbLast, f->cbNext, f->cbPrev})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

        // Changed meanwhile: the grid shows it on return, the counters wait for the next change.
        execSql(path, QStringLiteral("UPDATE tabModQ40 SET DatiOK = 0 WHERE NumScheda = '000004'"));
        f->cbEsci->click();
        QVERIFY(!frmQ40::loaded());
        QCOMPARE(frmLista::loaded(), l);
        QVERIFY(l->isEnabled());
        QVERIFY(l->isVisible());
        QVERIFY(!frmMain::loaded());
        QCOMPARE(righe(l), QStringLiteral("A.1 A.3"));
        QCOMPARE(contatori(l), contatori(3, 3, 0));
        QCOMPARE(TipoListaCorrente, -1);
    }

    // Export file names follow the selection: "all" without a place gives Ombur/A.txt, and with a
    // place the suffix ends in 1 for all, -1 for complete and 0 for incomplete; OMBUR refuses an
    // incomplete-only selection.
    void exports_data()
    {
        QTest::addColumn<QStringList>("passi");
        QTest::addColumn<QString>("ombur"); // "" when refused
        QTest::addColumn<QString>("wek");
        QTest::newRow("all, no place") << QStringList{} << "Ombur/A.txt"
                                       << "wek/A_A.txt";
        QTest::newRow("all, province")
            << QStringList{QStringLiteral("prov:") + kRM} << "Ombur/A_Prv_RM_1.txt"
            << "wek/A_Prv_RM_1.txt";
        QTest::newRow("complete, unit")
            << QStringList{"complete", QStringLiteral("usl:") + kUsl205} << "Ombur/A_Asl_205_-1.txt"
            << "wek/A_Asl_205_-1.txt";
        QTest::newRow("complete, institute")
            << QStringList{"complete", QStringLiteral("ist:") + kIst}
            << "Ombur/A_Ist_12002601_-1.txt"
            << "wek/A_Ist_12002601_-1.txt";
        QTest::newRow("complete, no place") << QStringList{"complete"} << "Ombur/A.txt"
                                            << "wek/A_A.txt";
        // A text that names no entry leaves the filter, and so the names, as they were.
        QTest::newRow("complete, institute, then a text of no entry")
            << QStringList{"complete", QStringLiteral("ist:") + kIst, "typed-ist:nessuno"}
            << "Ombur/A_Ist_12002601_-1.txt"
            << "wek/A_Ist_12002601_-1.txt";
        QTest::newRow("all, unit, then a text of no entry")
            << QStringList{QStringLiteral("usl:") + kUsl205, "typed-usl:nessuna"}
            << "Ombur/A_Asl_205_1.txt"
            << "wek/A_Asl_205_1.txt";
        QTest::newRow("incomplete") << QStringList{"incomplete"} << ""
                                    << "wek/A_A.txt";
        QTest::newRow("incomplete, unit")
            << QStringList{"incomplete", QStringLiteral("usl:") + kUsl205} << ""
            << "wek/A_Asl_205_0.txt";
    }
    void exports()
    {
        QFETCH(QStringList, passi);
        QFETCH(QString, ombur);
        QFETCH(QString, wek);
        frmLista *l = apri();
        QVERIFY(l);
        for (const QString &p : passi)
            passo(l, p);
        auto &d = ui::ScriptedDialogs::install();
        // A marker value shows whether the refused export left FileEsportazione untouched.
        FileEsportazione = QStringLiteral("prima");
        if (ombur.isEmpty())
            d.answer(ui::Answer::Ok);
        l->cbEsportaOmbur->click();
        if (ombur.isEmpty()) {
            QCOMPARE(d.shown.size(), 1);
            QCOMPARE(d.last().text,
                     QStringLiteral("NON POSSO ESPORTARE DATI OMBUR DELLE SOLO SCHEDE INCOMPLETE"));
            QCOMPARE(d.last().icon, ui::Icon::None);
            QCOMPARE(d.last().buttons, ui::Buttons::Ok);
            QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
            QVERIFY(!frmOmburExp::loaded());
            QCOMPARE(FileEsportazione, QStringLiteral("prima"));
        } else {
            QVERIFY(d.shown.isEmpty());
            frmOmburExp *e = frmOmburExp::loaded();
            QVERIFY(e);
            QCOMPARE(FileEsportazione, prog->file(ombur));
            QCOMPARE(e->FileDestinazione, prog->file(ombur));
            // The list gives the dialog its selection.
            QCOMPARE(e->ListaWhere, l->ListaWhere);
            frmOmburExp::unload();
        }
        // A nonzero period shows that the WEK button resets it to 0.
        PeriodoQuestionario = 3;
        l->cbEsportaWek->click();
        FrmWekExp *w = FrmWekExp::loaded();
        QVERIFY(w);
        // The WEK dialog is modal and parented to the list, and it receives the list's filter and
        // file name.
        QVERIFY(w->isModal());
        QCOMPARE(w->parentWidget(), l);
        QCOMPARE(w->richiesta().filtro, l->ListaWhere);
        QCOMPARE(w->richiesta().file, prog->file(wek));
        QCOMPARE(w->richiesta().periodo, qint16(0));
        QCOMPARE(PeriodoQuestionario, qint16(0));
        QCOMPARE(FileQuestionario, prog->file(wek));
        w->cbEsci->click();
    }

    void omburExportOfTheSelection()
    {
        // The export dialog of the main window, opened from the list, writes the
        // list's selection into the file named after it.
        frmLista *l = apri();
        QVERIFY(l);
        passo(l, QStringLiteral("complete"));
        passo(l, QStringLiteral("prov:") + kRM);
        QCOMPARE(esportaDallaLista(l, QStringLiteral("Ombur/A_Prv_RM_-1.txt")),
                 1); // A.4, the one complete record of Roma
    }

    // The export dialogs of the main window export the whole archive, whatever
    // the record list opened after them selects.
    void theMainWindowsDialogsGetNoSelection()
    {
        // Both export dialogs are opened from the main window before the list exists.
        frmMain *m = frmMain::instance();
        m->show();
        m->abilitaArchivio(true);
        m->cbEsportaOmbur_Click();
        FrmWekPar *p = FrmWekPar::Mostra();
        m->cbListeQ40->click();
        frmLista *l = frmLista::loaded();
        QVERIFY(l);
        // A filter chosen in the list afterwards must not reach the already open OMBUR dialog.
        passo(l, QStringLiteral("complete"));
        frmOmburExp *e = frmOmburExp::loaded();
        QVERIFY(e);
        QCOMPARE(e->ListaWhere, QString());
        auto &d = ui::ScriptedDialogs::install();
        e->cbGenera_Click();
        QFile f(prog->file(QStringLiteral("Ombur/A.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Seven lines means all seven records of A were written.
        QCOMPARE(f.readAll().count("\r\n"), 7);
        frmOmburExp::unload();
        // Confirming the WEK parameters opens the export with no parent and no filter.
        p->CmdOk->click();
        FrmWekExp *w = FrmWekExp::loaded();
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), nullptr);
        QCOMPARE(w->richiesta().filtro, QString());
        w->cbEsci->click();
        QVERIFY(!d.unexpected);
    }

    // A record whose institute code was stored without its leading zero belongs
    // to that institute in the list and in the exports of its selection.
    void instituteByValue()
    {
        // Adds record C.1 with institute 1000402, stored without the leading zero that the combo
        // entries show.
        inserisci(path, {{"C", "000001", "1000402", "205", "TO", 1}});
        frmLista *l = apri();
        QVERIFY(l);
        QStringList entries;
        for (const QString &v : voci(l->dcIstituti))
            if (v.startsWith(QLatin1String("01000402")))
                entries << v;
        // Exactly one combo entry must match, so the record does not create a second entry for the
        // same institute.
        QCOMPARE(entries.size(), 1);
        passo(l, QStringLiteral("ist:") + entries[0]);
        // Filtering by that institute includes C.1 next to A.3 and B.1, and the export writes all
        // three.
        QCOMPARE(righe(l), QStringLiteral("A.3 B.1 C.1"));
        QCOMPARE(contatori(l), contatori(3, 2, 1));
        QCOMPARE(esportaDallaLista(l, QStringLiteral("Ombur/A_Ist_01000402_1.txt")), 3);
    }

    // The archive refuses to store the new selection: the list, its pickers, the
    // stored query and the names of the exports stay with the one it holds.
    void aRefusedSelectionChangesNothing()
    {
        frmLista *l = apri();
        QVERIFY(l);
        passo(l, QStringLiteral("prov:") + kRM);
        const QString where = l->ListaWhere;
        QCOMPARE(memorizzata(), lista::sqlSchede(where));
        auto &d = ui::ScriptedDialogs::install();
        // Two Ok answers, one for each refused step.
        d.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
        {
            // Writes fail only while disk is in scope; both steps run inside the block.
            FailingDisk disk(0);
            passo(l, QStringLiteral("complete"));
            passo(l, QStringLiteral("usl:") + kUsl205);
        }
        QCOMPARE(d.shown.size(), 2);
        // Two messages are expected, and the last one is critical.
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QCOMPARE(l->ListaWhere, where);
        QCOMPARE(TipoListaCorrente, 1);
        QCOMPARE(memorizzata(), lista::sqlSchede(where));
        // The combos go back to Roma with no unit, matching the stored filter.
        QCOMPARE(l->ComboProvincia->currentText(), QString::fromUtf8(kRM));
        QCOMPARE(l->dcUSL->currentText(), QString());
        QCOMPARE(righe(l), QStringLiteral("A.4 A.5 A.6"));
        l->cbEsportaOmbur->click();
        // Export names still come from the kept Roma filter with all statuses.
        QCOMPARE(FileEsportazione, prog->file(QStringLiteral("Ombur/A_Prv_RM_1.txt")));
        QVERIFY(frmOmburExp::loaded());
        QCOMPARE(frmOmburExp::loaded()->ListaWhere, where);
        frmOmburExp::unload();
        l->cbEsportaWek->click();
        QCOMPARE(FileQuestionario, prog->file(QStringLiteral("wek/A_Prv_RM_1.txt")));
        QVERIFY(FrmWekExp::loaded());
        QCOMPARE(FrmWekExp::loaded()->richiesta().filtro, where);
        FrmWekExp::loaded()->cbEsci->click();
        QVERIFY(!d.unexpected);
    }

    void leaving_data()
    {
        // ESCI and the window's close box must leave the list the same way.
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("ESCI") << false;
        QTest::newRow("close box") << true;
    }
    void leaving()
    {
        QFETCH(bool, closeBox);
        frmLista *l = apri();
        QVERIFY(l);
        passo(l, QStringLiteral("incomplete"));
        passo(l, QStringLiteral("prov:") + kRM);
        if (closeBox)
            l->close();
        else
            l->cbEsci->click();
        QVERIFY(!FormCaricato(QStringLiteral("frmLista")));
        QVERIFY(!frmLista::loaded());
        // On leaving, the stored query is replaced by lista::sqlChiusura, whatever the selection
        // was.
        QCOMPARE(memorizzata(), lista::sqlChiusura());
        frmMain *m = frmMain::loaded();
        QVERIFY(m);
        QVERIFY(m->isVisible());
        QVERIFY(m->cbListeQ40->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        {
            db::Connection c(path);
            // The query left in the archive must yield three rows.
            QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM qrySchedeQ40")).toInt(), 3);
        }
        // Opened again, the list starts over with all records and its caption extended once.
        l = apri();
        QVERIFY(l);
        // Reopened, the caption matches the first opening, so its suffix is added only once per
        // opening.
        QCOMPARE(l->windowTitle(), QStringLiteral("LISTA SCHEDE Q40  -  ( A  -  2010 )"));
        QCOMPARE(l->ListaWhere, QString());
        QCOMPARE(contatori(l), contatori(7, 3, 4));
    }

    void aRecordTheFormCannotReadKeepsTheList()
    {
        // The record form refuses an archive whose records it cannot read: the list
        // that opened it is given back at once, usable, with one message.
        frmLista *l = apri();
        QVERIFY(l);
        // Removing a column the record form reads makes the form fail to load the record.
        execSql(path, QStringLiteral("ALTER TABLE tabModQ40 DROP COLUMN MalfFet"));
        auto &d = ui::ScriptedDialogs::install();
        d.answer(ui::Answer::Ok);
        // The double-click handler is called directly on row 2, column 5, without simulated input.
        l->dgSchedeQ40_DblClick(l->adcSchedeQ40->index(2, 5));
        QVERIFY(!frmQ40::loaded());
        QCOMPARE(d.shown.size(), 1);
        // The single message must name the missing column.
        QVERIFY2(d.last().text.contains(QStringLiteral("MalfFet")), qPrintable(d.last().text));
        QCOMPARE(frmLista::loaded(), l);
        QVERIFY(l->isEnabled());
        QVERIFY(l->isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

    void aMissingArchiveIsReported()
    {
        frmMain *m = frmMain::instance();
        m->show();
        // Deleting the archive file before the click makes opening the list fail.
        QFile::remove(path);
        auto &d = ui::ScriptedDialogs::install();
        d.answer(ui::Answer::Ok);
        m->abilitaArchivio(true);
        m->cbListeQ40->click();
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QVERIFY(!FormCaricato(QStringLiteral("frmLista")));
        // The main window stays loaded, visible and enabled, and no list is loaded.
        QCOMPARE(frmMain::loaded(), m);
        QVERIFY(m->isVisible());
        QVERIFY(m->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }
};

// Creates the application object and runs every private slot as a test; the moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(tst_frmLista)
#include "tst_frmLista.moc"
