/*
 * Exercises the WEK questionnaire export through its two dialogs. FrmWekPar is the modeless period
 * chooser; on Ok it sets the shared globals PeriodoQuestionario, MeseIniziale, MeseFinale and
 * FileQuestionario and opens FrmWekExp. FrmWekExp is the modal dialog that writes, shows and
 * prints the questionnaire file. Tests reach the dialogs from the main window, from the record
 * list, or directly through mostra, then click buttons and check button states, labels, the stored
 * qrySchedeQ40 text and lines of the written file. Printing runs against StubPrinter or a PDF page
 * printer, and failures are driven with scripted message boxes.
 */
#include "Database.h"
#include "Files.h"
#include "FrmWekExp.h"
#include "FrmWekPar.h"
#include "JOL2000_Main.h"
#include "Printer.h"
#include "QuestionarioWEK.h"
#include "ScriptedDialogs.h"
#include "SmallDisk.h"
#include "TestProgram.h"
#include "Text.h"
#include "WekFixture.h"
#include "Wiring.h"
#include "frmLista.h"
#include "frmMain.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace {

// Records every call; fonts as given.
class StubPrinter : public prn::Printer
{
public:
    // The fonts list is what fontNames reports, in the given order; the flag decides available(),
    // and false is how stampaSenzaStampante reaches the no-printer message.
    explicit StubPrinter(QStringList fonts, bool available = true) : m_fonts(std::move(fonts)), m_available(available) {}
    bool available() const override { return m_available; }
    QStringList fontNames() const override { return m_fonts; }
    QString fontName() const override { return font; }
    // Counting calls lets stampaFont check that one print sets the font exactly once.
    void setFont(const QString &name, int pts) override
    {
        font = name;
        points = pts;
        ++fontSets;
    }
    // Lines gather in current until endDoc, so each document is the lines printed between two
    // endDoc calls.
    void printLine(const QString &line) override { current << line; }
    void endDoc() override
    {
        // An endDoc with no lines adds nothing, so docs holds only non-empty documents.
        if (!current.isEmpty())
            docs << current;
        current.clear();
    }
    // Starting value that fontName reports; the "neither" row of stampaFont expects it unchanged
    // when no Courier font is listed.
    QString font = QStringLiteral("Mono");
    int points = 0, fontSets = 0;
    QStringList current;
    QList<QStringList> docs;

private:
    QStringList m_fonts;
    bool m_available;
};

// The engine keeps a view's text without its closing ";".
QString storedQuery()
{
    // The ';' is added back so results compare directly with full statement text, such as
    // QuestionarioWEK::testoQrySchede and the endsWith checks ending in ';'.
    db::Connection c(vb::pathFromConn(ConnArchivio));
    return c.querySql(QStringLiteral("qrySchedeQ40")) + QLatin1Char(';');
}

void closeAll()
{
    // Only named top-level widgets are unloaded, which skips unnamed helpers such as the bare
    // QWidget owner in dallaLista.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->objectName().isEmpty())
            unloadForm(w);
    // Flushing DeferredDelete destroys objects scheduled for deletion now, so FormCaricato and
    // FrmWekExp::loaded in the next test see no leftover dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList enabledButtons(FrmWekExp *f)
{
    QStringList on;
    // Fixed order Genera, Visualizza, Stampa, Esci: comparisons against expected lists depend on
    // it.
    for (QPushButton *b : {f->cbGenera, f->cbVisualizza, f->cbStampa, f->cbEsci})
        if (b->isEnabled())
            on << b->objectName();
    return on;
}

// The generate dialog of a run over the open archive.
FrmWekExp *mostra(const QString &file, qint16 periodo = 0, const QString &filtro = QString(),
                  QWidget *owner = nullptr)
{
    // A null owner gives a parentless dialog, as when FrmWekPar opens it; dallaLista passes a
    // widget to stand for the list.
    return FrmWekExp::Mostra(FrmWekExp::sullArchivioAperto(periodo, file, filtro), owner);
}

// Four records: two in March (one of them incomplete), one in May, one in November.
void fourRecords()
{
    db::Connection c(vb::pathFromConn(ConnArchivio));
    wek::insertAll(c, {{"MInt", {"3", "03", "5", "11"}}, {"DatiOK", {"1", "0", "1", "1"}}}, 4);
}

} // namespace

class tst_frmwek : public QObject
{
    Q_OBJECT
private slots:
    // These globals outlive a test: FrmWekPar writes them and FrmWekExp reads them, so each test
    // starts from the year and an empty file.
    void init()
    {
        NomeArchivio = QStringLiteral("Prova");
        PeriodoQuestionario = 0;
        FileQuestionario.clear();
        MeseIniziale.clear();
        MeseFinale.clear();
    }
    void cleanup() { closeAll(); }

    // The main window's questionnaire button opens the period dialog modeless.
    void dallaFinestraPrincipale()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        wireWindows();
        frmMain *m = frmMain::instance();
        // A click on a disabled button does nothing, so the window is first put in its
        // archive-open state.
        m->abilitaArchivio(true);
        m->cbEsportaWek->click();
        QVERIFY(FormCaricato(QStringLiteral("FrmWekPar")));
        QWidget *p = nullptr;
        // Mostra is not called here, so the dialog is found by objectName among the top-level
        // widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmWekPar"))
                p = w;
        QVERIFY(p && p->isVisible() && !p->isModal());
        frmMain::unload();
    }

    // The record list's questionnaire button: the generate dialog owned by the
    // list, over the list's selection.
    void dalPulsanteDellaLista()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        // Points the codes connection at the test program's CodOmbur.dat before the list is
        // created.
        ConnCodici = vb::connString(prog.file(QStringLiteral("CodOmbur.dat")));
        fourRecords();
        wireWindows();
        ui::ScriptedDialogs::install();
        frmLista *l = frmLista::instance();
        l->Show();
        // Selects the complete records only; with fourRecords that is 3 of the 4, which is the
        // total the written file must report.
        l->cbComplete->click();
        l->cbEsportaWek->click();
        FrmWekExp *e = FrmWekExp::loaded();
        QVERIFY(e);
        QCOMPARE(e->parentWidget(), l);
        QVERIFY(e->isModal());
        QCOMPARE(int(PeriodoQuestionario), 0);
        // Only the prefix is checked, because the rest of the name carries the list selection's
        // suffix.
        QVERIFY(FileQuestionario.startsWith(prog.file(QStringLiteral("wek/Prova"))));
        e->cbGenera->click();
        // Index 11 is the counts line; its first 21 characters hold the "N° Totale JOL:" label and
        // the right-aligned count.
        QCOMPARE(text::readLines(FileQuestionario)[11].left(21), QStringLiteral("N° Totale JOL:     3 "));
        e->cbEsci->click();
        frmLista::unload();
    }

    void periodoAllaApertura()
    {
        TestProgram prog;
        FrmWekPar *p = FrmWekPar::Mostra();
        QVERIFY(FormCaricato(QStringLiteral("FrmWekPar")));
        QCOMPARE(p->windowTitle(), QStringLiteral("Parametri Questionario WEK"));
        QCOMPARE(p->size(), QSize(330, 154));
        QCOMPARE(p->fraPeriodo->title(), QStringLiteral("Scelta periodo di rilevazione"));
        // Options are indexed from 1. The year option's Tag "0112" is the first and last month,
        // which on Ok become MeseIniziale and MeseFinale.
        QVERIFY(p->OptPeriodo[1]->isChecked());
        QCOMPARE(p->OptPeriodo[1]->property("Tag").toString(), QStringLiteral("0112"));
        // Captions are padded to the same three-character width.
        const QStringList captions{"  I", " II", "III", "IV"};
        const QStringList tags{"0103", "0406", "0709", "1012"};
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(p->OptTrim[i]->isHidden());
            QCOMPARE(p->OptTrim[i]->text(), captions[i - 1]);
            QCOMPARE(p->OptTrim[i]->property("Tag").toString(), tags[i - 1]);
        }
        // The two groups are separate: a quarter leaves "Trimestre" selected.
        p->OptPeriodo[2]->click();
        QVERIFY(p->OptTrim[1]->isChecked());
        QVERIFY(p->OptTrim[1]->isVisible());
        p->OptTrim[3]->click();
        QVERIFY(p->OptPeriodo[2]->isChecked());
        p->OptPeriodo[1]->click();
        QVERIFY(p->OptTrim[3]->isHidden());
        // The main window's button shows the loaded dialog, not a second one.
        QCOMPARE(FrmWekPar::Mostra(), p);
    }

    // Each row gives the clicks, then the expected period, months, file name and filter. The file
    // is the archive name plus "_A" for the year or "_" plus the quarter number. A later click on
    // Anno resets to period 0, and returning to Trimestre restarts at quarter I.
    void periodoOk_data()
    {
        QTest::addColumn<QList<int>>("clicks"); // 10 + i: OptPeriodo(i), 20 + i: OptTrim(i)
        QTest::addColumn<int>("periodo");
        QTest::addColumn<QString>("mesi");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filtro");
        QTest::newRow("anno") << QList<int>{} << 0 << "0112" << "Prova_A.txt" << "";
        QTest::newRow("trimestre I at once") << QList<int>{12} << 1 << "0103" << "Prova_1.txt"
                                             << "Val([mint]) Between 01 And 03 ";
        QTest::newRow("III then Anno") << QList<int>{12, 23, 11} << 0 << "0112" << "Prova_A.txt" << "";
        QTest::newRow("IV") << QList<int>{12, 24} << 4 << "1012" << "Prova_4.txt"
                            << "Val([mint]) Between 10 And 12 ";
        QTest::newRow("II, Anno, Trimestre") << QList<int>{12, 22, 11, 12} << 1 << "0103" << "Prova_1.txt"
                                             << "Val([mint]) Between 01 And 03 ";
    }
    void periodoOk()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, periodo);
        QFETCH(QString, mesi);
        QFETCH(QString, file);
        QFETCH(QString, filtro);
        TestProgram prog;
        FrmWekPar *p = FrmWekPar::Mostra();
        for (int c : clicks)
            (c < 20 ? p->OptPeriodo[c - 10] : p->OptTrim[c - 20])->click();
        p->CmdOk->click();
        // Ok unloads the period dialog before the generate dialog appears.
        QVERIFY(!FormCaricato(QStringLiteral("FrmWekPar")));
        QCOMPARE(int(PeriodoQuestionario), periodo);
        QCOMPARE(MeseIniziale + MeseFinale, mesi);
        QCOMPARE(FileQuestionario, prog.file(QStringLiteral("wek/") + file));
        FrmWekExp *e = FrmWekExp::loaded();
        QVERIFY(e);
        QVERIFY(e->isModal());
        QCOMPARE(e->parentWidget(), nullptr);
        // The filter keeps a trailing space and is empty for the whole year.
        QCOMPARE(e->richiesta().filtro, filtro);
        QCOMPARE(int(e->richiesta().periodo), periodo);
        QCOMPARE(e->richiesta().file, FileQuestionario);
    }

    void periodoAnnulla()
    {
        TestProgram prog;
        FrmWekPar *p = FrmWekPar::Mostra();
        p->OptPeriodo[2]->click();
        p->OptTrim[2]->click();
        // Annulla opens no export, yet the globals already hold the last choice: quarter II, file
        // Prova_2.txt.
        p->CmdAnnulla->click();
        QVERIFY(!FormCaricato(QStringLiteral("FrmWekPar")));
        QVERIFY(!FrmWekExp::loaded());
        QCOMPARE(int(PeriodoQuestionario), 2);
        QCOMPARE(FileQuestionario, prog.file(QStringLiteral("wek/Prova_2.txt")));
        // Opened again, it starts from the year.
        FrmWekPar *q = FrmWekPar::Mostra();
        QVERIFY(q->OptPeriodo[1]->isChecked());
        QVERIFY(q->OptTrim[1]->isHidden());
    }

    void generaAlloApertura()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        const QString file = prog.file(QStringLiteral("wek/Prova_A.txt"));
        FrmWekExp *e = mostra(file);
        QCOMPARE(e->windowTitle(), QStringLiteral("Esporta Questionario JOL"));
        QCOMPARE(e->size(), QSize(435, 171));
        // Before any run only generate and exit are usable, and the progress widgets stay hidden.
        QCOMPARE(enabledButtons(e), (QStringList{"cbGenera", "cbEsci"}));
        QVERIFY(e->PrgBarExp->isHidden());
        QVERIFY(e->LblUnoDi->isHidden());
        // The prompt names the open archive's path as source and the target file.
        QCOMPARE(e->LblInfo->text(), QStringLiteral("Vuoi procedere con l'export?\n\n da ") +
                                         archivePath() + QStringLiteral(" a ") + file);
    }

    void generaAnno()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        fourRecords();
        const QString file = prog.file(QStringLiteral("wek/Prova_A.txt"));
        FrmWekExp *e = mostra(file);
        e->cbGenera->click();
        QCOMPARE(enabledButtons(e), (QStringList{"cbGenera", "cbVisualizza", "cbStampa", "cbEsci"}));
        QCOMPARE(e->LblUnoDi->text(), QStringLiteral("Elaborazione del Questionario WEK Terminata"));
        // At the end of the run the progress bar value equals its maximum.
        QCOMPARE(e->PrgBarExp->value(), 170);
        QCOMPARE(e->PrgBarExp->maximum(), 170);
        QVERIFY(e->LblInfo->text().startsWith(QStringLiteral("Export in corso...\n\n da ")));
        QCOMPARE(storedQuery(), QuestionarioWEK::testoQrySchede(QString()));
        // The whole year stores the query without any Where clause.
        QVERIFY(!storedQuery().contains(QStringLiteral("Where")));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        // Every line ends in CRLF: there is no bare LF and no doubled CR.
        QVERIFY(!bytes.contains("\r\r") && bytes.count('\n') == bytes.count("\r\n"));
        const QStringList lines = text::splitLines(bytes);
        // Counts from fourRecords: 4 in all, 3 complete, 1 incomplete; Trimestre 0 marks the whole
        // year.
        QCOMPARE(lines[11], QStringLiteral("N° Totale JOL:     4   Schede Complete:     3   Incomplete:     1     "
                                           "Anno:  2010  Trimestre: 0"));
        QCOMPARE(lines[16], QStringLiteral(" ETA'"));
        // Trailing spaces are allowed only on the listed headings and on the weeks-by-age rows,
        // which end in "| ".
        for (const QString &l : lines)
            QVERIFY2(!l.endsWith(QLatin1Char(' ')) || l == QStringLiteral("QUESTIONARIO TRIMESTRALE ") ||
                         l == QStringLiteral(" PROFESSIONE ") || l.startsWith(QStringLiteral(" ANDAMENTO")) ||
                         l.endsWith(QStringLiteral("| ")), // the weeks-by-age rows
                     qPrintable(l));

        // The recording viewer stands in for the external viewer and keeps the path each open
        // request gets.
        auto &viewer = ui::RecordingViewer::install();
        e->cbVisualizza->click();
        QCOMPARE(viewer.opened, QStringList{file});

        // Generating again replaces the file.
        e->cbGenera->click();
        // Identical lines after a second run show the file is rewritten, not appended to.
        QCOMPARE(text::readLines(file), lines);
    }

    void generaTrimestre()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        fourRecords();
        const QString file = prog.file(QStringLiteral("wek/Prova_1.txt"));
        FrmWekExp *e = mostra(
            file, 1, QuestionarioWEK::filtroMesi(QStringLiteral("01"), QStringLiteral("03")));
        e->cbGenera->click();
        // The select column list is spliced from the stored text itself, so only the FROM, WHERE
        // and ORDER BY shape is checked. The filter's own trailing space plus the builder's space
        // give the two spaces before ORDER BY.
        QCOMPARE(storedQuery(), QStringLiteral("SELECT tabModQ40.*, ") +
                                    storedQuery().section(QStringLiteral("SELECT tabModQ40.*, "), 1, 1)
                                        .section(QStringLiteral("From tabModQ40 "), 0, 0) +
                                    QStringLiteral("From tabModQ40 Where Val([mint]) Between 01 And 03  "
                                                   "ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda;"));
        const QStringList lines = text::readLines(file);
        QCOMPARE(lines[11], QStringLiteral("N° Totale JOL:     2   Schede Complete:     1   Incomplete:     1     "
                                           "Anno:  2010  Trimestre: 1"));
    }

    void trimestreSenzaDati()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        fourRecords();
        const QString file = prog.file(QStringLiteral("wek/Prova_3.txt"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // A file from an earlier run must survive a period with no data.
            old.write("older run\r\n");
        }
        FrmWekExp *e = mostra(
            file, 3, QuestionarioWEK::filtroMesi(QStringLiteral("07"), QStringLiteral("09")));
        e->cbGenera->click();
        QCOMPARE(e->LblInfo->text(), QStringLiteral("Non ci sono dati nel periodo selezionato"));
        // With nothing to write, only exit stays enabled, and the earlier file is left unchanged.
        QCOMPARE(enabledButtons(e), QStringList{"cbEsci"});
        QCOMPARE(text::readLines(file), QStringList{"older run"});
        // The filtered query is stored even though it selects no rows.
        QVERIFY(storedQuery().contains(QStringLiteral("Where Val([mint]) Between 07 And 09  ORDER BY")));
        e->cbEsci->click();
        QVERIFY(!FrmWekExp::loaded());
    }

    // Opened by the record list: its selection, kept in the stored query; the
    // columns it names are qualified with tabModQ40.
    void dallaLista()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        fourRecords();
        QWidget lista;
        const QString file = prog.file(QStringLiteral("wek/Prova_C.txt"));
        // The list passes a complete clause beginning with Where, unlike the bare month filter of
        // a quarter.
        FrmWekExp *e = mostra(file, 0, QStringLiteral("Where (tabModQ40.DatiOK = True) "), &lista);
        QCOMPARE(e->parentWidget(), &lista);
        QCOMPARE(e->richiesta().filtro, QStringLiteral("Where (tabModQ40.DatiOK = True) "));
        e->cbGenera->click();
        // The list's clause lands after From tabModQ40 with its leading "Where" kept, so the
        // stored query is ordered like every other run.
        QVERIFY(storedQuery().endsWith(QStringLiteral("From tabModQ40 Where  (tabModQ40.DatiOK = True)  "
                                                      "ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda;")));
        QCOMPARE(
            text::readLines(file)[11],
            QStringLiteral("N° Totale JOL:     3   Schede Complete:     3   Incomplete:     0     "
                           "Anno:  2010  Trimestre: 0"));
        e->cbEsci->click();
        // The counts line of a run over another selection of the list.
        auto conta = [&](const QString &where) {
            FrmWekExp *d = mostra(file, 0, where, &lista);
            d->cbGenera->click();
            d->cbEsci->click();
            return text::readLines(file).value(11).left(21);
        };

        // A place clause on tabModQ40 columns reaches the minors query too.
        QCOMPARE(conta(QStringLiteral(" Where (tabModQ40.MInt = '11')")),
                 QStringLiteral("N° Totale JOL:     1 "));

        // Signs compare without regard to case, in the selection and after it.
        QCOMPARE(conta(QStringLiteral(" Where (tabModQ40.SiglaPrv = 'to')")),
                 QStringLiteral("N° Totale JOL:     4 "));
    }

    // The period dialog is modeless: the operator may open another archive while
    // it is up. The file is named after the archive open when Ok is pressed, the
    // one whose records it then holds; the first archive's file is left alone.
    void altroArchivioApertoNelFrattempo()
    {
        TestProgram prog;
        wireWindows();
        prova::apriArchivio(prog, QStringLiteral("A"));
        fourRecords();
        const QString fileA = prog.file(QStringLiteral("wek/A_1.txt"));
        {
            QFile old(fileA);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("A, an earlier run\r\n");
        }
        const QString pathE = prog.dati() + QStringLiteral("/E.Q40");
        makeArchive(pathE);
        {
            db::Connection c(pathE);
            wek::insertAll(c, {{"MInt", {"2"}}, {"NomeFile", {"E"}}}, 1);
        }
        frmMain *m = frmMain::instance();
        m->show();
        m->abilitaArchivio(true);
        m->cbEsportaWek->click();
        FrmWekPar *p = FrmWekPar::Mostra();
        p->OptPeriodo[2]->click(); // quarter I, named while A is open
        auto &sd = ui::ScriptedDialogs::install();
        // The scripted file dialog answers the main window's open request with E's path.
        sd.choose(pathE);
        m->cbApri_Click();
        // Any message box shown while opening E fails the test and is printed.
        QVERIFY2(sd.messages().isEmpty(), qPrintable(sd.messages().join(QLatin1Char('/'))));
        QCOMPARE(NomeArchivio, QStringLiteral("E"));
        p->CmdOk->click();
        FrmWekExp *e = FrmWekExp::loaded();
        QVERIFY(e);
        // The name is taken when Ok is pressed, after E was opened, not when the quarter was
        // picked.
        QCOMPARE(FileQuestionario, prog.file(QStringLiteral("wek/E_1.txt")));
        e->cbGenera->click();
        QCOMPARE(text::readLines(FileQuestionario)[11].left(21), QStringLiteral("N° Totale JOL:     1 "));
        QCOMPARE(text::readLines(fileA), QStringList{"A, an earlier run"});
        e->cbEsci->click();
        frmMain::unload();
        QVERIFY(!sd.unexpected);
    }

    // A disk that fills while the questionnaire is written: a message naming the
    // full disk and the file, the earlier file byte for byte, no end text.
    void discoPieno()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        fourRecords();
        // A 1 MiB file system is mounted over the wek folder; where it cannot be mounted, the test
        // is skipped with the reason.
        SmallDisk disk(prog.file(QStringLiteral("wek")), 1 << 20);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString file = prog.file(QStringLiteral("wek/Prova_A.txt"));
        const QByteArray prima("an earlier questionnaire\r\n");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(prima);
        }
        disk.fill(4096);
        auto &sd = ui::ScriptedDialogs::install();
        // One Ok answer is queued for the single expected message.
        sd.answer(ui::Answer::Ok);
        FrmWekExp *e = mostra(file);
        e->cbGenera->click();
        QCOMPARE(sd.shown.size(), 1);
        QVERIFY2(sd.last().text.contains(QStringLiteral("Spazio esaurito sul disco")) &&
                     sd.last().text.contains(file),
                 qPrintable(sd.last().text));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The earlier questionnaire is unchanged byte for byte, so a partial write never reaches
        // the target.
        QCOMPARE(f.readAll(), prima);
        QVERIFY(!e->LblUnoDi->text().contains(QStringLiteral("Terminata")));
        QCOMPARE(enabledButtons(e), (QStringList{"cbGenera", "cbEsci"}));
        // Output goes through text::Writer's work path; after the failure no work file is left
        // behind.
        QVERIFY(!QFile::exists(text::Writer::workPath(file)));
        e->cbEsci->click();
    }

    // Three ways to make generation fail. Each must show exactly one Critical message titled
    // "JOL-2010", leave generate and exit enabled and create no file.
    void fallimenti_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("no wek folder") << "wek";
        QTest::newRow("archive missing") << "archive";
        QTest::newRow("refused filter") << "filter";
    }
    void fallimenti()
    {
        QFETCH(QString, caso);
        TestProgram prog;
        const QString path = prova::apriArchivio(prog, QStringLiteral("Prova"));
        fourRecords();
        const QString file = prog.file(QStringLiteral("wek/Prova_A.txt"));
        QString filtro;
        if (caso == QLatin1String("wek"))
            QVERIFY(QDir(prog.file(QStringLiteral("wek"))).removeRecursively());
        if (caso == QLatin1String("archive"))
            QVERIFY(QFile::remove(path));
        if (caso == QLatin1String("filter"))
            filtro = QStringLiteral("Where (tabModQ40.NoSuchColumn = 1)");
        auto &sd = ui::ScriptedDialogs::install();
        sd.answer(ui::Answer::Ok);
        FrmWekExp *e = mostra(file, 0, filtro);
        e->cbGenera->click();
        QCOMPARE(sd.shown.size(), 1);
        QCOMPARE(sd.last().icon, ui::Icon::Critical);
        QCOMPARE(sd.last().title, QStringLiteral("JOL-2010"));
        QVERIFY(!sd.last().text.isEmpty());
        QCOMPARE(enabledButtons(e), (QStringList{"cbGenera", "cbEsci"}));
        QVERIFY(!QFile::exists(file));
        e->cbEsci->click();
        QVERIFY(!FrmWekExp::loaded());
    }

    // "Courier" is chosen wherever it is listed; "Courier New" is used only without it. The match
    // is case-sensitive, so "courier" leaves the stub's starting "Mono".
    void stampaFont_data()
    {
        QTest::addColumn<QStringList>("fonts");
        QTest::addColumn<QString>("font");
        QTest::newRow("courier first") << QStringList{"Arial", "Courier", "Courier New"} << "Courier";
        QTest::newRow("courier last") << QStringList{"Courier New", "Arial", "Courier"} << "Courier";
        QTest::newRow("courier new") << QStringList{"Arial", "Courier New"} << "Courier New";
        QTest::newRow("neither") << QStringList{"Arial", "courier"} << "Mono";
    }
    void stampaFont()
    {
        QFETCH(QStringList, fonts);
        QFETCH(QString, font);
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("wek/q.txt"));
        {
            text::Writer w(path, text::Writer::Replace);
            w.writeLine(QStringLiteral("Wek"));
            // Without commit the text would not reach the given path.
            w.commit();
        }
        StubPrinter p(fonts);
        FrmWekExp::StampaQuestionario(p, path);
        QCOMPARE(p.font, font);
        // The questionnaire is printed at 8 points.
        QCOMPARE(p.points, 8);
        QCOMPARE(p.fontSets, 1);
    }

    // Three documents through PDF files: the header block to the profession
    // table, previous pregnancies to the type of intervention, and the rest.
    void stampaTreDocumenti()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        const QString file = prog.file(QStringLiteral("wek/Prova_A.txt"));
        const QStringList lines{"Wek", "", "", " GRAVIDANZE PRECEDENTI", "x", "", "", " TERAPIA ANTALGICA",
                                " GRAVIDANZE PRECEDENTI ", "end"};
        {
            text::Writer w(file, text::Writer::Replace);
            for (const QString &l : lines)
                w.writeLine(l);
            w.commit();
        }
        auto pdf = std::make_unique<prn::PagePrinter>(prog.file(QStringLiteral("stampa")));
        // A raw pointer is kept because setPrinter takes ownership.
        prn::PagePrinter *printer = pdf.get();
        prn::setPrinter(std::move(pdf));
        FrmWekExp *e = mostra(file);
        // Stampa is enabled by hand since no generation has run in this dialog.
        e->cbStampa->setEnabled(true);
        e->cbStampa->click();
        const auto &docs = printer->documents();
        QCOMPARE(docs.size(), 3);
        QCOMPARE(docs[0].lines, lines.mid(0, 3));
        QCOMPARE(docs[1].lines, lines.mid(3, 4));
        QCOMPARE(docs[2].lines, lines.mid(7));
        for (const auto &d : docs) {
            QFile f(d.file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(d.file));
            QVERIFY(f.read(4) == "%PDF");
        }
        // Removes the installed printer so later tests do not print through it.
        prn::setPrinter(nullptr);
    }

    void stampaUnDocumento()
    {
        TestProgram prog;
        const QString path = prog.file(QStringLiteral("wek/q.txt"));
        {
            text::Writer w(path, text::Writer::Replace);
            // None of these lines is a section heading, so all 200 stay in one document across
            // several pages.
            for (int i = 0; i < 200; ++i) // more than one page
                w.writeLine(QStringLiteral("riga %1").arg(i));
            w.commit();
        }
        prn::PagePrinter p(prog.file(QStringLiteral("uno")));
        FrmWekExp::StampaQuestionario(p, path);
        QCOMPARE(p.documents().size(), 1);
        QCOMPARE(p.documents()[0].lines.size(), 200);
        QVERIFY(p.documents()[0].pages > 1);
    }

    void stampaSenzaStampante()
    {
        TestProgram prog;
        prova::apriArchivio(prog, QStringLiteral("Prova"));
        const QString file = prog.file(QStringLiteral("wek/Prova_A.txt"));
        auto stub = std::make_unique<StubPrinter>(QStringList{"Courier"}, false);
        StubPrinter *p = stub.get();
        prn::setPrinter(std::move(stub));
        auto &sd = ui::ScriptedDialogs::install();
        // Two Ok answers are queued, one for each message the two print attempts raise.
        sd.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
        FrmWekExp *e = mostra(file);
        e->cbStampa->setEnabled(true);
        e->cbStampa->click();
        QCOMPARE(sd.shown.size(), 1);
        QVERIFY(sd.last().text.contains(QStringLiteral("Nessuna stampante")));
        QCOMPARE(sd.last().title, QStringLiteral("JOL-2010"));
        // No document is printed when the printer is unavailable.
        QVERIFY(p->docs.isEmpty());

        // A printer, but the file is missing.
        prn::setPrinter(std::make_unique<StubPrinter>(QStringList{"Courier"}));
        // The file was never generated, so printing stops with a Critical message.
        e->cbStampa->click();
        QCOMPARE(sd.shown.size(), 2);
        QCOMPARE(sd.last().icon, ui::Icon::Critical);
        prn::setPrinter(nullptr);
    }
};

QTEST_MAIN(tst_frmwek)
#include "tst_frmwek.moc"
