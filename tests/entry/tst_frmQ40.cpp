/*
 * Tests the Q.40 record form end to end: its controls and option groups, the tab order, the field
 * table and the binding table, loading from the main window or from the record list, refusing
 * archives it cannot read, moving between records, the go-to box and the completeness filters.
 * Most tests build an archive with riempi (usually 120 records, a third of them complete), open
 * the form through apri and compare widgets, captions and the shared globals TipoListaCorrente and
 * NumRecord. ui::ScriptedDialogs records every message box and supplies scripted answers and typed
 * text. cleanup unloads whatever was left open.
 */
#include "Danni.h"
#include "ProvaScheda.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace
{

// With completa, 120 records give 40 complete and 80 incomplete. Those counts appear in the
// filter, caption and list tests.
constexpr int kSchede = 120;

// Record i of the big archive is complete when i is a multiple of 3 (40 of 120).
bool completa(int i)
{
    // Complete records are 3, 6, …, 120, so record 1 is incomplete and record 120 is complete.
    // These values match the DatiOK column written by riempi.
    return i % 3 == 0;
}

// Writes n records to tabModQ40 in one transaction, reusing a single prepared INSERT. Most values
// vary with i. Record 1 carries the "other" intervention type with its text and a MalfFet value.
// Record 2 carries an unknown institute and birth place and CondProf 3.
void riempi(const QString &path, int n)
{
    db::Connection c(path);
    c.begin();
    QSqlQuery q =
        c.prepare(QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, GNasc, "
                                 "MNasc, ANasc, CodPrvNasc, CodPrvRes, "
                                 "CodCittadinanza, StatCiv, CondProf, PosProf, RamoAtt, TipoInt, "
                                 "TipoIntAltro, MalfFet, AInt, DatiOK) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= n; ++i) {
        // The values follow the column order of the INSERT, because they are bound by position.
        // For i = 1: NumScheda "000001", GNasc 1 % 28 + 1 = 2, MNasc 2, StatCiv 1 % 4 + 1 = 2. For
        // i = 2, StatCiv is 3.
        QVariantList v = {QStringLiteral("Prova"),
                          vb::Format(i, QStringLiteral("000000")),
                          i == 2 ? QStringLiteral("77777777") : QStringLiteral("01000401"),
                          QString::number(i % 28 + 1),
                          QString::number(i % 12 + 1),
                          QStringLiteral("1980"),
                          i == 2 ? QStringLiteral("001999") : QStringLiteral("001272"),
                          QStringLiteral("001888"),
                          QStringLiteral("100"),
                          QString::number(i % 4 + 1),
                          i == 2 ? QStringLiteral("3") : QStringLiteral("1"),
                          QStringLiteral("4"),
                          QStringLiteral("2"),
                          i == 1 ? QStringLiteral("5") : QStringLiteral("2"),
                          i == 1 ? QStringLiteral("aspirazione") : QVariant(),
                          i == 1 ? QVariant(QStringLiteral("1"))
                                 : QVariant(), // record 2 has no value
                          QStringLiteral("2010"),
                          completa(i) ? 1 : 0};
        for (int k = 0; k < v.size(); ++k)
            q.bindValue(k, v[k]);
        db::Connection::run(q);
    }
    // A single commit keeps the 3000-record archives of the damage tests quick to build.
    c.commit();
}

QColor sfondo(QWidget *w)
{
    // The Window role of the palette is the background colour that the filter and completeness
    // checks compare.
    return w->palette().color(QPalette::Window);
}

} // namespace

class tst_frmQ40 : public ProvaScheda
{
    Q_OBJECT

    // Archive `nome` of `anno` with `schede` records (see riempi), made the open archive.
    void apriArchivio(const QString &nome, const QString &anno, int schede)
    {
        // The year picks the field ranges checked in fieldTableFollowsYear. The callback fills the
        // new archive through riempi before it becomes the open archive.
        archivio(nome, anno, [schede](const QString &path) { riempi(path, schede); });
    }

    // The go-to box: the counter receives the focus as by Tab.
    static void vaiA(frmQ40 *f)
    {
        // Focus is moved away first, so that the Tab focus on cbNScheda is a real focus change.
        // goTo shows that this change opens the "Numero Scheda a cui andare" prompt.
        f->cbNuovo->setFocus(Qt::OtherFocusReason);
        f->cbNScheda->setFocus(Qt::TabFocusReason);
    }

private slots:
    void initTestCase() { preparaProgramma(); }
    void cleanupTestCase() { chiudiProgramma(); }
    void init() { preparaProva(0); }
    void cleanup() { scarica(); }

    // ---- the window and its controls

    void controls_data()
    {
        // Each row gives a child's object name, the class it must inherit and, for line edits, its
        // maxLength. The value -1 marks widgets whose length is not checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("maxLength");
        const struct {
            const char *n;
            int len;
        } boxes[] = {
            {"txtCodIstituto", 8},    {"txtGNasc", 2},         {"txtMNasc", 2},
            {"txtANasc", 4},          {"txtCodPrvNasc", 3},    {"txtCodComNasc", 3},
            {"txtCodPrvRes", 3},      {"txtCodComRes", 3},     {"txtCodCittadinanza", 3},
            {"txtStatCiv", 1},        {"txtTitStudio", 1},     {"txtCondProf", 1},
            {"txtPosProf", 1},        {"txtRamoAtt", 1},       {"txtNatiVivi", 2},
            {"txtNatiMorti", 2},      {"txtAborSpont", 2},     {"txtNJOL", 2},
            {"txtEtaGest", 1},        {"txtSettAmenorrea", 2}, {"txtMalformazioniFetali", 2},
            {"txtGInt", 2},           {"txtMInt", 2},          {"txtAInt", 4},
            {"txtGCert", 2},          {"txtMCert", 2},         {"txtACert", 4},
            {"txtCertificazione", 1}, {"txtUrgenza", 1},       {"txtAssenso", 1},
            {"txtLuogo", 1},          {"txtTipoInt", 1},       {"txtTipoIntAltro", 30},
            {"txtTerAnta", 1},        {"txtRegRicovero", 1},   {"txtDurataDeg", 2},
            {"txtComplicazioni", 1}};
        for (const auto &b : boxes)
            QTest::newRow(b.n) << QString::fromLatin1(b.n) << "QLineEdit" << b.len;
        for (const char *n :
             {"cbModUSL", "cbComuneNascita", "cbComuneResidenza", "cbFirst", "cbPrev", "cbTutte",
              "cbComplete", "cbIncomplete", "cbNScheda", "cbNuovo", "cbCancella", "cbEsci",
              "cbNext", "cbLast", "cbControllaSCHEDE"})
            QTest::newRow(n) << QString::fromLatin1(n) << "QPushButton" << -1;
        for (const char *n :
             {"lbNumScheda", "lbNomeFile", "lbComune", "lbUsl", "lbCodProv", "lbIstituto"})
            QTest::newRow(n) << QString::fromLatin1(n) << "QLabel" << -1;
        for (const char *n : {"framePosProf", "frameRamoAtt", "frameDurataDeg"})
            QTest::newRow(n) << QString::fromLatin1(n) << "QGroupBox" << -1;
        QTest::newRow("sstLuogoIntervento") << "sstLuogoIntervento"
                                            << "QTabWidget" << -1;
        QTest::newRow("sstDati") << "sstDati"
                                 << "QTabWidget" << -1;
        QTest::newRow("adcmbCittadinanza") << "adcmbCittadinanza"
                                           << "QComboBox" << -1;
        QTest::newRow("lbSNumScheda") << "lbSNumScheda"
                                      << "QFrame" << -1;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, cls);
        QFETCH(int, maxLength);
        frmQ40 *f = frmQ40::instance();
        const auto found = f->findChildren<QWidget *>(name);
        // Exactly one child may carry the name. Option buttons share their group's name, so a
        // clash with a box name would show up here.
        QCOMPARE(found.size(), 1);
        // inherits compares class names by string. On failure, the message shows the class
        // actually found.
        QVERIFY2(found[0]->inherits(cls.toLatin1()), found[0]->metaObject()->className());
        if (maxLength > 0)
            QCOMPARE(qobject_cast<QLineEdit *>(found[0])->maxLength(), maxLength);
    }

    void window()
    {
        frmQ40 *f = frmQ40::instance();
        QCOMPARE(f->objectName(), QStringLiteral("frmQ40"));
        QCOMPARE(f->size(), QSize(630, 465));
        // Equal minimum and maximum sizes make the window fixed at 630 × 465.
        QCOMPARE(f->minimumSize(), f->maximumSize());
        QVERIFY(!(f->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(f->windowFlags() & Qt::WindowMinimizeButtonHint));
        f->show();
        // close() returns false while the form is shown, and the form stays visible. ESCI is the
        // only way out.
        QVERIFY(!f->close()); // closed only through ESCI
        QVERIFY(f->isVisible());

        QCOMPARE(f->sstLuogoIntervento->count(), 1);
        QCOMPARE(f->sstLuogoIntervento->tabText(0), QStringLiteral(" "));
        QCOMPARE(f->sstDati->count(), 2);
        QCOMPARE(f->sstDati->tabText(0),
                 QStringLiteral("Notizie sulla Gestante e sulla Gravidanza"));
        QCOMPARE(f->sstDati->tabText(1),
                 QStringLiteral("Notizie sull' Interruzione della Gravidanza"));
        QVERIFY(!f->cbControllaSCHEDE->isVisibleTo(f));
        QCOMPARE(f->cbControllaSCHEDE->text(), QStringLiteral("CONTROLLA SCHEDE"));
        QCOMPARE(f->TimerQ40->objectName(), QStringLiteral("TimerQ40"));
        QCOMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->cbCancella->text(), QStringLiteral("CANCELLA"));
        QCOMPARE(f->cbEsci->text(), QStringLiteral("ESCI"));
        QCOMPARE(f->cbModUSL->text(), QStringLiteral("..."));
        QVERIFY(f->cbNScheda->font().bold());
        QVERIFY(f->txtCodIstituto->font().bold());

        // &H00BBGGRR: blue-green-red
        const struct {
            QPushButton *b;
            const char *tip;
            QColor c;
        } filters[] = {{f->cbTutte, "TUTTE LE SCHEDE", QColor(0x00, 0x80, 0x80)},
                       {f->cbComplete, "SCHEDE COMPLETE", QColor(0x00, 0x00, 0xC0)},
                       {f->cbIncomplete, "SCHEDE INCOMPLETE", QColor(0x80, 0x00, 0x00)}};
        for (const auto &s : filters) {
            QCOMPARE(s.b->toolTip(), QString::fromLatin1(s.tip));
            QCOMPARE(s.b->palette().color(QPalette::Button), s.c);
        }
        QCOMPARE(f->lbNumScheda->palette().color(QPalette::WindowText), QColor(Qt::yellow));
        QCOMPARE(f->lbNomeFile->palette().color(QPalette::WindowText), QColor(Qt::yellow));

        // The bottom row from left to right.
        const QList<QPushButton *> row = {f->cbFirst,      f->cbPrev,    f->cbTutte, f->cbComplete,
                                          f->cbIncomplete, f->cbNScheda, f->cbNuovo, f->cbCancella,
                                          f->cbEsci,       f->cbNext,    f->cbLast};
        // Each button's right edge must lie left of the next one's left edge, so the row keeps its
        // order with no overlap.
        for (int i = 0; i + 1 < row.size(); ++i)
            QVERIFY2(row[i]->geometry().right() < row[i + 1]->geometry().left(),
                     qPrintable(row[i]->objectName()));
        for (QPushButton *b : row)
            QVERIFY(f->rect().contains(b->geometry()));
    }

    // Each row gives an option group's name, the title of the group box holding it and the
    // captions of its buttons in key order 1..n.
    void optionGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("StatCiv") << "opStatCiv"
                                 << "Stato Civile"
                                 << QStringList{"Nubile", "Coniugata", "Separata o divorziata",
                                                "Vedova"};
        QTest::newRow("TitStudio")
            << "opTitStudio"
            << "Titolo di Studio"
            << QStringList{"Nessuno o Elementari", "Media Inferiore", "Media Superiore", "Laurea"};
        QTest::newRow("CondProf") << "opCondProf"
                                  << "Condizione Professionale"
                                  << QStringList{
                                         "Occupata",  "Disoccupata", "In cerca di 1° occupazione",
                                         "Casalinga", "Studentessa", "Altra condizione"};
        QTest::newRow("PosProf") << "opPosProf"
                                 << "Posizione Professionale"
                                 << QStringList{"Libera professionista",
                                                "Lavoratrice autonoma",
                                                "Dirigente o Direttivo",
                                                "Impiegata",
                                                "Operaia",
                                                "Altra lavoratrice"};
        QTest::newRow("RamoAtt") << "opRamoAtt"
                                 << "Ramo di Attività Economica"
                                 << QStringList{"Agricoltura", "Industria", "Commercio",
                                                "Pubblica amministrazione",
                                                "Altri servizi privati"};
        QTest::newRow("EtaGest") << "opEtaGest"
                                 << "Età Gestazionale"
                                 << QStringList{"Primi 90 giorni", "Oltre 90"};
        QTest::newRow("Certificazione")
            << "opCertificazione"
            << "Certificazione rilasciata da"
            << QStringList{"Consultorio familiare", "Medico di fiducia", "Servizio Ostetrico",
                           "Altra struttura Sanitaria", "Mancante per pericolo"};
        QTest::newRow("Urgenza") << "opUrgenza"
                                 << "Urgenza" << QStringList{"Urgente", "Non Urgente"};
        QTest::newRow("Assenso") << "opAssenso"
                                 << "Assenso per la minore"
                                 << QStringList{"Data dai genitori", "Data dal giudice tutelare",
                                                "Mancante per urgenza", "Mancante per Inter. >90"};
        QTest::newRow("Luogo") << "opLuogo"
                               << "Luogo"
                               << QStringList{"Ambulatorio pubblico", "Ambulatorio privato",
                                              "Istituto di cura pubblico", "Casa di cura", "Altro"};
        QTest::newRow("TipoInt") << "opTipoInt"
                                 << "Tipo di Intervento"
                                 << QStringList{"Raschiamento", "Metodo di Karman",
                                                "Altre forme di isterosuzione", "Farmacologico",
                                                "Altro"};
        QTest::newRow("TerAnta") << "opTerAnta"
                                 << "Terapia antalgica"
                                 << QStringList{"Anestesia generale", "Anestesia locale",
                                                "Analgesia senza anestesia", "Altra", "Nessuna"};
        QTest::newRow("RegRicovero")
            << "opRegRicovero"
            << "Regime di ricovero" << QStringList{"Ordinario", "Day hospital"};
        QTest::newRow("Complicazioni")
            << "opComplicazioni"
            << "Complicazioni"
            << QStringList{"Nessuna", "Emorragia", "Infezione", "Decesso", "Altra"};
    }
    void optionGroups()
    {
        QFETCH(QString, group);
        QFETCH(QString, frame);
        QFETCH(QStringList, captions);
        frmQ40 *f = frmQ40::instance();
        const OptionGroup *g = f->gruppo(group);
        QVERIFY(g);
        // The keys must run 1..n with no gap, so for four captions they are 1, 2, 3, 4.
        QCOMPARE(g->keys(), [&] {
            QList<int> k;
            for (int i = 1; i <= captions.size(); ++i)
                k << i;
            return k;
        }());
        const auto named = f->findChildren<QRadioButton *>(group);
        QCOMPARE(named.size(), captions.size());
        // The buttons can sit in nested widgets, so the loop climbs parents until the first
        // QGroupBox.
        auto *box = qobject_cast<QGroupBox *>(g->value(1)->parentWidget());
        for (QWidget *p = g->value(1)->parentWidget(); p && !box; p = p->parentWidget())
            box = qobject_cast<QGroupBox *>(p);
        QVERIFY(box);
        QCOMPARE(box->title(), frame);
        for (int i = 1; i <= captions.size(); ++i) {
            QCOMPARE(g->value(i)->text(), captions[i - 1]);
            // The button for key i carries Index i and the group's name as its objectName. This is
            // why findChildren by group name returned n buttons above.
            QCOMPARE(g->value(i)->property("Index").toInt(), i);
            QCOMPARE(g->value(i)->objectName(), group);
            QVERIFY(box->isAncestorOf(g->value(i)));
        }
        // The code box sits in the same frame as its buttons.
        QVERIFY(box->isAncestorOf(f->findChild<QLineEdit *>(QStringLiteral("txt") + group.mid(2))));
    }

    void tabOrder()
    {
        frmQ40 *f = frmQ40::instance();
        const QStringList expected = {"txtCodIstituto",
                                      "txtGNasc",
                                      "txtMNasc",
                                      "txtANasc",
                                      "txtCodPrvNasc",
                                      "txtCodComNasc",
                                      "txtCodPrvRes",
                                      "txtCodComRes",
                                      "adcmbCittadinanza",
                                      "txtCodCittadinanza",
                                      "txtStatCiv",
                                      "txtTitStudio",
                                      "txtCondProf",
                                      "txtPosProf",
                                      "txtRamoAtt",
                                      "txtNatiVivi",
                                      "txtNatiMorti",
                                      "txtAborSpont",
                                      "txtNJOL",
                                      "txtEtaGest",
                                      "txtSettAmenorrea",
                                      "txtMalformazioniFetali",
                                      "txtGInt",
                                      "txtMInt",
                                      "txtAInt",
                                      "txtGCert",
                                      "txtMCert",
                                      "txtACert",
                                      "txtCertificazione",
                                      "txtUrgenza",
                                      "txtAssenso",
                                      "txtLuogo",
                                      "txtTipoInt",
                                      "txtTerAnta",
                                      "txtRegRicovero",
                                      "txtComplicazioni",
                                      "sstDati",
                                      "txtTipoIntAltro",
                                      "txtDurataDeg",
                                      "cbModUSL",
                                      "cbNuovo",
                                      "cbCancella",
                                      "cbEsci"};
        // The walk collects only the expected names, each at its first sight, so radio buttons and
        // other widgets in between are allowed. Only the relative order is checked.
        QStringList seen;
        QWidget *w = f->txtCodIstituto;
        // The guard stops the walk after 1000 steps if the chain never returns to txtCodIstituto.
        // The walk also ends early once every name has been seen.
        for (int guard = 0; guard < 1000 && seen.size() < expected.size(); ++guard) {
            // A QTabBar reports its parent's name, so the sstDati tab widget counts at the point
            // where its tab bar takes focus.
            const QString name =
                qobject_cast<QTabBar *>(w) ? w->parentWidget()->objectName() : w->objectName();
            if (expected.contains(name) && !seen.contains(name))
                seen << name;
            w = w->nextInFocusChain();
            if (w == f->txtCodIstituto)
                break;
        }
        QCOMPARE(seen, expected);
        // The free text of the intervention type comes after the option buttons of its group.
        bool afterTipoInt = false;
        // The walk from txtComplicazioni to txtTipoIntAltro must pass the fifth TipoInt button,
        // "Altro".
        for (QWidget *x = f->txtComplicazioni; x != f->txtTipoIntAltro; x = x->nextInFocusChain())
            if (x == f->opTipoInt.value(5))
                afterTipoInt = true;
        QVERIFY(afterTipoInt);
    }

    // ---- load, ESCI and the field table

    void emptyArchive()
    {
        // Installing the dialog recorder before the open catches any message the load might show.
        // The test ends by checking that none was shown.
        auto &d = ui::ScriptedDialogs::install();
        apriArchivio(QStringLiteral("Vuoto"), QStringLiteral("2010"), 0);
        // NumRecord is preset to 7, so the check that it becomes 0 proves the load resets it.
        NumRecord = 7;
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // Opening through apri from the main window sets Chiamante to "1" and the selection to all
        // records (TipoListaCorrente 1).
        QCOMPARE(f->Chiamante, QStringLiteral("1"));
        QCOMPARE(TipoListaCorrente, 1);
        QCOMPARE(f->NumSchede, 0);
        QCOMPARE(f->PosScheda, 0);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000000 / 000000"));
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("N°Record: 0 )")));
        QCOMPARE(f->windowTitle(),
                 QStringLiteral(" Modello Q.40  -  ( Vuoto  -  2010  -  N°Record: 0 )"));
        QCOMPARE(NumRecord, 0);
        QVERIFY(mainCaption().endsWith(QStringLiteral("N°Record: 0)")));
        QVERIFY(!frmMain::loaded()); // the main window is unloaded while the form is open
        QVERIFY(!QApplication::overrideCursor()); // the opener's hourglass is over
        for (QLineEdit *t : f->caselle())
            QVERIFY2(t->text().isEmpty(), qPrintable(t->objectName()));
        for (QLabel *l :
             {f->lbNumScheda, f->lbNomeFile, f->lbIstituto, f->lbComune, f->lbUsl, f->lbCodProv})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
        for (QRadioButton *b : f->findChildren<QRadioButton *>())
            QVERIFY(!b->isChecked());
        QVERIFY(!f->cbCancella->isEnabled());
        QCOMPARE(f->focusWidget(), f->cbNuovo);
        // The nationality list is filled from the reference database even on an empty archive, but
        // nothing is selected in it.
        QCOMPARE(f->adcmbCittadinanza->count() > 100,
                 true); // the nationalities of the reference database
        QCOMPARE(f->adcmbCittadinanza->currentIndex(), -1);
        QVERIFY(d.shown.isEmpty());

        // "SCHEDE COMPLETE" on an archive without complete records.
        f->cbComplete->click();
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000000 / 000000"));
        QCOMPARE(sfondo(f->lbNomeFile), QColor(0x00, 0x00, 0xC0));

        // ESCI unloads the form and brings back a visible main window.
        f->cbEsci->click();
        QVERIFY(!frmQ40::loaded());
        QVERIFY(frmMain::loaded());
        QVERIFY(frmMain::loaded()->isVisible());
    }

    void fieldTableFollowsYear()
    {
        // Each year sets the field ranges: birth year from year − 59 to year − 11, certificate
        // from year − 1 to year, and intervention year equal to the year. For 2010 that gives
        // 1951..1999, 2009..2010 and 2010..2010.
        const struct {
            const char *anno;
            const char *nascita[2];
            const char *cert[2];
        } years[] = {{"2010", {"1951", "1999"}, {"2009", "2010"}},
                     {"2012", {"1953", "2001"}, {"2011", "2012"}},
                     {"2010", {"1951", "1999"}, {"2009", "2010"}}};
        // 2010 comes back after 2012 to show that reopening rebuilds the table for the new year
        // instead of keeping the old one.
        for (const auto &y : years) {
            const QString anno = QString::fromLatin1(y.anno);
            apriArchivio(QStringLiteral("Anno") + anno, anno, 1);
            frmQ40 *f = apri(Timer::Acceso);
            QVERIFY(f);
            const DatiQ40 &t = f->campi();
            QCOMPARE(t.Count(), 39);
            QCOMPARE(t.Item(QStringLiteral("txtANasc"))->RangeMin,
                     QString::fromLatin1(y.nascita[0]));
            QCOMPARE(t.Item(QStringLiteral("txtANasc"))->RangeMax,
                     QString::fromLatin1(y.nascita[1]));
            QCOMPARE(t.Item(QStringLiteral("txtACert"))->RangeMin, QString::fromLatin1(y.cert[0]));
            QCOMPARE(t.Item(QStringLiteral("txtACert"))->RangeMax, QString::fromLatin1(y.cert[1]));
            QCOMPARE(t.Item(QStringLiteral("txtAInt"))->RangeMin, anno);
            QCOMPARE(t.Item(QStringLiteral("txtAInt"))->RangeMax, anno);
            // read by position at save
            QCOMPARE(t.Item(24)->Nome, QStringLiteral("GInt"));
            QCOMPARE(t.Item(25)->Nome, QStringLiteral("MInt"));
            QCOMPARE(t.Item(26)->Nome, QStringLiteral("AInt"));
            // Lookup by control name ignores case: "txtnjol" returns the txtNJOL entry, whose
            // field is NumJol. A button such as cbNuovo has no entry.
            QCOMPARE(t.Item(QStringLiteral("txtnjol")), t.Item(QStringLiteral("txtNJOL")));
            QCOMPARE(t.Item(QStringLiteral("txtnjol"))->Nome, QStringLiteral("NumJol"));
            QVERIFY(!t.Item(QStringLiteral("cbNuovo")));
            f->cbEsci->click();
            QVERIFY(!frmQ40::loaded());
            // Flushing deferred deletes removes the unloaded form before the next archive is
            // opened.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Every entry names an existing control, and every data box except txtCodIstituto lies on the
    // sstDati page given by its STab.
    void fieldTableEntries()
    {
        apriArchivio(QStringLiteral("Anno2010"), QStringLiteral("2010"), 1);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // Every entry names a control of the form and lies on the data tab it says.
        for (const Campo &c : f->campi()) {
            QWidget *w = f->findChild<QWidget *>(c.Controllo);
            QVERIFY2(w, qPrintable(c.Controllo));
            if (c.Controllo.startsWith(QLatin1String("txt")) &&
                c.Controllo != QLatin1String("txtCodIstituto")) {
                QWidget *page = f->sstDati->widget(c.STab);
                QVERIFY2(page->isAncestorOf(w), qPrintable(c.Controllo));
            }
        }
        const Campo *civ = f->campi().Item(QStringLiteral("txtStatCiv"));
        QCOMPARE(civ->NumCar, qint16(1));
        // DatoMancante is the "missing" value per field: "9" for a one-character code and "-1" for
        // the intervention month.
        QCOMPARE(civ->DatoMancante, QStringLiteral("9"));
        QCOMPARE(f->campi().Item(QStringLiteral("txtMInt"))->DatoMancante, QStringLiteral("-1"));
        QCOMPARE(f->campi().Item(QStringLiteral("txtNatiMorti"))->RangeWarning,
                 QStringLiteral("6"));
        QCOMPARE(f->campi().Item(QStringLiteral("txtAborSpont"))->Nome,
                 QStringLiteral("AbortSpont"));
        QCOMPARE(f->campi().Item(QStringLiteral("txtCodComNasc"))->Nome,
                 QStringLiteral("CodComNasc"));
    }

    // Every data box of the form is bound to its field once, with its column and kind:
    // loading, saving and the checks reach the boxes through these entries alone.
    void bindingTable()
    {
        // The binding table has one entry per field table entry. Lookup by the lowercased control
        // name returns the same entry, so lookup ignores case.
        apriArchivio(QStringLiteral("Anno2010"), QStringLiteral("2010"), 1);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        const LegamiScheda &t = f->legami();
        QCOMPARE(t.size(), f->campi().Count());
        QSet<QLineEdit *> legate;
        for (const Legame &l : t) {
            QCOMPARE(l.controllo, f->findChild<QWidget *>(l.campo->Controllo));
            QCOMPARE(t.di(l.campo->Controllo.toLower()), &l);
            if (l.casella)
                legate.insert(l.casella);
        }
        const QList<QLineEdit *> caselle = f->caselle();
        // The bound boxes, as a set, equal the form's data boxes. Together with the size check,
        // this means no box is left unbound.
        QCOMPARE(legate, QSet<QLineEdit *>(caselle.cbegin(), caselle.cend()));

        using T = Legame::Tipo;
        const struct {
            const char *controllo;
            T tipo;
            const char *colonna;
        } attesi[] = {{"lbNomeFile", T::EtichettaFile, "NomeFile"},
                      {"lbNumScheda", T::EtichettaNumero, "NumScheda"},
                      {"txtCodIstituto", T::Istituto, "CodIstCura"},
                      {"txtNJOL", T::Numero, "NumJol"},
                      {"txtANasc", T::Numero, "ANasc"},
                      {"txtMalformazioniFetali", T::Codice, "MalfFet"},
                      {"txtCodPrvRes", T::Provincia, "CodPrvRes"},
                      {"txtCodComNasc", T::Comune, ""},
                      {"txtCodCittadinanza", T::Cittadinanza, "CodCittadinanza"},
                      {"txtTipoIntAltro", T::Testo, "TipoIntAltro"}};
        for (const auto &a : attesi) {
            const Legame *l = t.di(QString::fromLatin1(a.controllo));
            QVERIFY2(l && l->tipo == a.tipo, a.controllo);
            QCOMPARE(l->colonna, QString::fromLatin1(a.colonna));
        }
        QCOMPARE(t.di(QStringLiteral("txtStatCiv"))->gruppo, &f->opStatCiv);
        QVERIFY(!t.di(QStringLiteral("txtMalformazioniFetali"))->gruppo);
        const Legame *com = t.di(QStringLiteral("txtCodComNasc"));
        QCOMPARE(com->coppia, f->txtCodPrvNasc);
        QCOMPARE(com->luogo, QStringLiteral("CodPrvNasc"));
        QVERIFY(com->nascita);
        const Legame *prv = t.di(QStringLiteral("txtCodPrvRes"));
        QCOMPARE(prv->coppia, f->txtCodComRes);
        QCOMPARE(prv->luogo, QStringLiteral("CodPrvRes"));
        QVERIFY(!prv->nascita);
        // testo reads a box's current text by column name, so an edit shows up without any save.
        f->txtCondProf->setText(QStringLiteral("3"));
        QCOMPARE(t.testo(QStringLiteral("CondProf")), QStringLiteral("3"));
    }

    // The incomplete filter leaves 80 records. After ESCI the main window's caption shows that
    // count, not the archive's 120.
    void escToMainShowsCount()
    {
        apriArchivio(QStringLiteral("Prova"), QStringLiteral("2010"), kSchede);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        f->cbIncomplete->click();
        f->cbEsci->click();
        QVERIFY(!frmQ40::loaded());
        frmMain *m = frmMain::loaded();
        QVERIFY(m);
        QVERIFY(QTest::qWaitForWindowActive(m));
        QCOMPARE(m->windowTitle(),
                 QStringLiteral("JOL-2010.01  -  ( Prova  -  2010  -  N°Record: 80)"));
    }

    void openedFromList()
    {
        // The record list opens the form with its own status selection, which the load keeps.
        apriArchivio(QStringLiteral("Prova"), QStringLiteral("2010"), kSchede);
        int ritorni = 0;
        // tornaAllaLista is the hook ESCI calls to return to the list. It is counted here and
        // cleared before the checks, so later tests do not call it.
        frmQ40::tornaAllaLista = [&] { ++ritorni; };
        // Selection 0 means the incomplete records, as in statusFilters_data. Chiamante "2" marks
        // the list as the opener, and the load must keep that selection.
        TipoListaCorrente = 0;
        frmQ40 *f = frmQ40::instance();
        f->Chiamante = QStringLiteral("2");
        f->Show();
        QCOMPARE(TipoListaCorrente, 0);
        // 80 records and the red file label confirm that the incomplete selection was applied.
        QCOMPARE(f->NumSchede, 80);
        QCOMPARE(sfondo(f->lbNomeFile), QColor(0xC0, 0x00, 0x00));
        f->cbEsci->click();
        frmQ40::tornaAllaLista = nullptr;
        QCOMPARE(ritorni, 1);
        QVERIFY(!frmQ40::loaded());
        QVERIFY(!frmMain::loaded()); // back to the list, not to the main window
        QCOMPARE(TipoListaCorrente, 0);
    }

    void loadGoesOnAfterAFailingStep()
    {
        // Without the reference database the institutes and places stay empty, the
        // failures are shown, and the records still show.
        apriArchivio(QStringLiteral("Prova"), QStringLiteral("2010"), kSchede);
        // Pointing ConnCodici at a missing file makes every lookup in the reference database fail.
        // The real value is restored right after the open, so later tests are not affected.
        const QString codici = ConnCodici;
        ConnCodici = vb::connString(prog->file(QStringLiteral("NonCe.dat")));
        auto &d = ui::ScriptedDialogs::install();
        // Four Ok answers are queued for the failure messages. The test only requires that at
        // least one appears.
        for (int i = 0; i < 4; ++i)
            d.answer(ui::Answer::Ok);
        frmQ40 *f = apri(Timer::Acceso);
        ConnCodici = codici;
        QVERIFY(f);
        QVERIFY(!d.shown.isEmpty());
        for (const ui::Shown &s : d.shown) {
            QCOMPARE(s.icon, ui::Icon::Critical);
            QCOMPARE(s.title, QStringLiteral("JOL-2010"));
        }
        // The records come from the archive itself, so they still load: all 120, record 1 with
        // birth year 1980. The institute name, which comes from the reference database, stays
        // empty.
        QCOMPARE(f->NumSchede, kSchede);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000120"));
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QCOMPARE(f->txtANasc->text(), QStringLiteral("1980"));
        QCOMPARE(f->lbIstituto->text(), QString());
        QVERIFY(!frmMain::loaded());
        QVERIFY(!QApplication::overrideCursor());
    }

    // ---- archives whose records cannot be read

    void refusesRecordsItCannotRead_data()
    {
        // Each row gives the archive name, the cause the message must contain and the opener, "1"
        // for the main window or "2" for the list.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("causa");
        QTest::addColumn<QString>("chiamante");
        QTest::newRow("damaged, from the main window")
            << "Danneggiato" << "Il file dell'archivio è danneggiato" << "1";
        QTest::newRow("damaged, from the list") << "Danneggiato" << "Il file dell'archivio è danneggiato"
                                                << "2";
        QTest::newRow("a column removed") << "SenzaColonna" << "manca la colonna MalfFet" << "1";
    }
    void refusesRecordsItCannotRead()
    {
        // The form says why, shows no count of records it did not read and is not
        // left open over no records: the window that opened it comes back as it was.
        QFETCH(QString, nome);
        QFETCH(QString, causa);
        QFETCH(QString, chiamante);
        // 3000 records make a table large enough to damage. The "SenzaColonna" archive is left
        // whole but loses MalfFet, a column the form reads.
        const QString path = nuovoArchivio(nome, QStringLiteral("2010"),
                                           [](const QString &path) { riempi(path, 3000); });
        if (nome == QLatin1String("Danneggiato"))
            danneggia(path, QStringLiteral("tabModQ40"), 0.4, 0.6);
        else
            execSql(path, QStringLiteral("ALTER TABLE tabModQ40 DROP COLUMN MalfFet"));
        auto &d = ui::ScriptedDialogs::install();
        d.answer(ui::Answer::Ok);
        int ritorni = 0;
        frmQ40::tornaAllaLista = [&] { ++ritorni; };
        frmMain *m = frmMain::instance();
        const QString didascalia = mainCaption();
        // From the main window, apri must return no form. From the list, the main window is
        // unloaded first and the form is shown as the list would show it.
        if (chiamante == QLatin1String("1")) {
            QVERIFY(!apri(Timer::Acceso));
        } else {
            frmMain::unload();
            frmQ40 *f = frmQ40::instance();
            f->Chiamante = chiamante;
            f->Show();
        }
        frmQ40::tornaAllaLista = nullptr;
        QVERIFY(!frmQ40::loaded());
        // Exactly one message is shown, and it names both the cause and the archive path.
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
        QVERIFY2(d.last().text.contains(causa) && d.last().text.contains(path), qPrintable(d.last().text));
        // NumRecord and the main caption keep their values from before the attempt, so no count of
        // unread records is published.
        QCOMPARE(NumRecord, 3000);
        QCOMPARE(mainCaption(), didascalia);
        if (chiamante == QLatin1String("1")) {
            QCOMPARE(frmMain::loaded(), m);
            QVERIFY(m->isVisible());
            QCOMPARE(ritorni, 0);
        } else {
            QCOMPARE(ritorni, 1);
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    // Here the archive is damaged after the form has opened and counted its 3000 records.
    void damagedWhileOpen()
    {
        // Records the file can no longer give once the form has counted them: each
        // one shown says so and shows empty boxes, and a status filter that cannot
        // read its records leaves the form on the selection it showed.
        apriArchivio(QStringLiteral("Guasto"), QStringLiteral("2010"), 3000);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        QCOMPARE(f->NumSchede, 3000);
        const QString path = percorso(QStringLiteral("Guasto"));
        danneggia(path, QStringLiteral("tabModQ40"), 0.5, 0.6);
        auto &d = ui::ScriptedDialogs::install();
        // The go-to box receives "1650", then the damage message is answered with Ok. That makes
        // the two dialogs counted next.
        d.type(QStringLiteral("1650")).answer(ui::Answer::Ok);
        vaiA(f);
        QCOMPARE(d.shown.size(), 2);
        QVERIFY2(d.last().text.contains(QStringLiteral("Il file dell'archivio è danneggiato")) &&
                     d.last().text.contains(path),
                 qPrintable(d.last().text));
        // The position still moves to 1650, but the record label and the boxes stay empty because
        // the record could not be read.
        QCOMPARE(f->PosScheda, 1650);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("001650 / 003000"));
        QCOMPARE(f->lbNumScheda->text(), QString());
        QCOMPARE(f->txtANasc->text(), QString());

        f->activateWindow();
        d.answer(ui::Answer::Ok);
        // The incomplete filter also fails to read. The form keeps the all-records selection with
        // 3000 records, as its caption still shows.
        f->cbIncomplete->click();
        QCOMPARE(d.shown.size(), 3);
        QVERIFY2(d.last().text.contains(QStringLiteral("Il file dell'archivio è danneggiato")),
                 qPrintable(d.last().text));
        QCOMPARE(TipoListaCorrente, 1);
        QCOMPARE(f->NumSchede, 3000);
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("N°Record: 3000 )")));
        // Record 1 can still be read. pending 0 confirms that every scripted answer was used.
        f->cbFirst->click();
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QCOMPARE(d.pending(), 0);
    }

    // ---- navigation on 120 records

    void showsRecord()
    {
        // Checks record 1 against the values from riempi. Birth place 001272 shows as 001 / 272
        // Torino, residence 001888 gives municipality 888, and institute 01000401 is named from
        // the reference database.
        apriArchivio(QStringLiteral("Prova"), QStringLiteral("2010"), kSchede);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        QCOMPARE(f->NumSchede, kSchede);
        QCOMPARE(f->PosScheda, 1);
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000120"));
        QCOMPARE(f->windowTitle(),
                 QStringLiteral(" Modello Q.40  -  ( Prova  -  2010  -  N°Record: 120 )"));
        QCOMPARE(NumRecord, kSchede);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QCOMPARE(f->lbNomeFile->text(), QStringLiteral("  Prova"));
        QCOMPARE(f->txtGNasc->text(), QStringLiteral("2"));
        QCOMPARE(f->txtANasc->text(), QStringLiteral("1980"));
        QCOMPARE(f->txtCodPrvNasc->text(), QStringLiteral("001"));
        QCOMPARE(f->txtCodComNasc->text(), QStringLiteral("272"));
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Torino"));
        QCOMPARE(f->txtCodComRes->text(), QStringLiteral("888"));
        QCOMPARE(f->txtCodCittadinanza->text(), QStringLiteral("100"));
        QCOMPARE(f->adcmbCittadinanza->currentText(), QStringLiteral("Italia"));
        QCOMPARE(f->txtStatCiv->text(), QStringLiteral("2"));
        QVERIFY(f->opStatCiv.value(2)->isChecked());
        QVERIFY(f->txtPosProf->isEnabled());
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("4"));
        QVERIFY(f->opPosProf.value(4)->isChecked());
        QVERIFY(f->txtTipoIntAltro->isEnabled());
        QCOMPARE(f->txtTipoIntAltro->text(), QStringLiteral("aspirazione"));
        QCOMPARE(f->txtMalformazioniFetali->text(), QStringLiteral("1"));
        QCOMPARE(f->txtCodIstituto->text(), QStringLiteral("01000401"));
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" OSPEDALE MAGGIORE"));
        QCOMPARE(f->lbComune->text(), QStringLiteral(" Chieri"));
        QCOMPARE(f->lbUsl->text(), QStringLiteral(" 205 - TO5"));
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("001"));
        // lbSNumScheda is red because record 1 is incomplete (1 % 3 ≠ 0). The file label is teal
        // because all records are selected.
        QCOMPARE(sfondo(f->lbSNumScheda), QColor(0xC0, 0x00, 0x00)); // record 1 is incomplete
        QCOMPARE(sfondo(f->lbNomeFile), QColor(0x00, 0x80, 0x80));
        QVERIFY(f->cbCancella->isEnabled());
        QCOMPARE(f->focusWidget(), f->cbNuovo);

        // Record 2: no value, an unknown place and institute, a job condition without job.
        f->cbNext_Click();
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000002"));
        QCOMPARE(f->txtMalformazioniFetali->text(), QString());
        QCOMPARE(f->txtTipoIntAltro->text(), QString());
        QVERIFY(!f->txtTipoIntAltro->isEnabled());
        // 001999 has no reference row, so the button shows NON TROVATO. The residence code loaded
        // after it is still filled in.
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("NON TROVATO"));
        QCOMPARE(f->txtCodPrvRes->text(), QStringLiteral("001")); // the fields after it still load
        // Institute 77777777 leaves both the code box and its name empty.
        QCOMPARE(f->txtCodIstituto->text(), QString());
        QCOMPARE(f->lbIstituto->text(), QString());
        // CondProf 3 disables the PosProf box and frame, while the loaded value 4 stays in the
        // box.
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("4"));
        QVERIFY(!f->txtPosProf->isEnabled());
        QVERIFY(!f->framePosProf->isEnabled());
        // StatCiv is 2 % 4 + 1 = 3. Checking button 3 clears button 2, the previous record's
        // choice.
        QCOMPARE(f->txtStatCiv->text(), QStringLiteral("3"));
        QVERIFY(f->opStatCiv.value(3)->isChecked());
        QVERIFY(!f->opStatCiv.value(2)->isChecked());
    }

    // A record coded with the lists of 2010 shows its places by name, and the
    // missing institute and nationality as not given.
    void showsRecordOf2010()
    {
        // A single record coded with the 2010 lists. The expected names and "not given" texts
        // below come from the reference database.
        nuovoArchivio(QStringLiteral("Anno2010"), QStringLiteral("2010"), [](const QString &path) {
            execSql(path,
                    QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, "
                                   "CodPrvNasc, CodPrvRes, CodCittadinanza, AInt, DatiOK) VALUES "
                                   "('Anno2010', '000001', '99999999', '104017', '037004', '888', "
                                   "'2010', 1)"));
        });
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        QCOMPARE(f->txtCodIstituto->text(), QStringLiteral("99999999"));
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" Istituto non indicato"));
        QCOMPARE(f->lbUsl->text(), QStringLiteral(" Sconosciuta"));
        QCOMPARE(f->lbComune->text(), QStringLiteral(" "));
        QCOMPARE(f->lbCodProv->text(), QString());
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Olbia"));
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("Bazzano"));
        QCOMPARE(f->adcmbCittadinanza->currentText(), QStringLiteral("Non indicata"));
    }

    void moveButtons()
    {
        // Before each step, ControllaCB is cleared, tab 1 is shown and txtGInt is focused. The
        // checks then show what the step itself reset.
        apriArchivio(QStringLiteral("Prova"), QStringLiteral("2010"), kSchede);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // `moves`: the record changes, which shows data tab 0 and ends on NUOVO.
        const struct {
            QPushButton *b;
            int pos;
            bool moves;
        } steps[] = {{f->cbPrev, 1, false},  {f->cbNext, 2, true},   {f->cbNext, 3, true},
                     {f->cbPrev, 2, true},   {f->cbLast, 120, true}, {f->cbNext, 120, false},
                     {f->cbPrev, 119, true}, {f->cbFirst, 1, true},  {f->cbLast, 120, true}};
        for (const auto &s : steps) {
            f->ControllaCB = false;
            f->sstDati->setCurrentIndex(1);
            f->txtGInt->setFocus();
            // click() does nothing on a disabled button, so a disabled Prev or Next is driven by
            // emitting clicked directly. This checks that the handler still keeps the position.
            if (s.b->isEnabled())
                s.b->click();
            else
                emit s.b->clicked();
            // Traced: Prev on record 1 stays on 1 and does not move, yet ControllaCB is still set.
            // Next on 120 likewise stays on 120.
            QCOMPARE(f->PosScheda, s.pos);
            QCOMPARE(f->recSchedeQ40->AbsolutePosition(), s.pos);
            QCOMPARE(f->lbNumScheda->text(), vb::Format(s.pos, QStringLiteral("000000")));
            QCOMPARE(f->cbNScheda->text(),
                     vb::Format(s.pos, QStringLiteral("000000")) + QStringLiteral(" / 000120"));
            QVERIFY(f->ControllaCB);
            QCOMPARE(f->sstDati->currentIndex(), s.moves ? 0 : 1);
            QCOMPARE(f->focusWidget(), s.moves ? static_cast<QWidget *>(f->cbNuovo) : f->txtGInt);
            // The colour follows each position's completeness: for example 3 and 120 are blue, 1
            // and 119 red.
            QCOMPARE(sfondo(f->lbSNumScheda),
                     completa(s.pos) ? QColor(0, 0, 0xC0) : QColor(0xC0, 0, 0));
        }
        // next on the last record switched next and last off
        QVERIFY(!f->cbNext->isEnabled());
        QVERIFY(!f->cbLast->isEnabled());
    }

    void goTo_data()
    {
        // Each row gives the text typed in the go-to box and the position expected after it. Any
        // entry that is not a number from 1 to 120 leaves the form on record 3.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("pos");
        QTest::newRow("zero") << "0" << 3;
        QTest::newRow("negative") << "-3" << 3;
        QTest::newRow("letters") << "abc" << 3;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("beyond 16 bits") << "40000" << 3;
        QTest::newRow("beyond the count") << "121" << 3;
        QTest::newRow("first") << "1" << 1;
        QTest::newRow("middle") << "40" << 40;
        QTest::newRow("last") << "120" << 120;
    }
    void goTo()
    {
        QFETCH(QString, answer);
        QFETCH(int, pos);
        apriArchivio(QStringLiteral("Prova"), QStringLiteral("2010"), kSchede);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // Starting from record 3 makes a rejected entry visible: the position stays 3.
        f->cbNext->click();
        f->cbNext->click();
        QCOMPARE(f->PosScheda, 3);
        QVERIFY(f->cbNext->isEnabled());
        auto &d = ui::ScriptedDialogs::install();
        d.type(answer);
        f->ControllaCB = false;
        vaiA(f);
        QCOMPARE(d.pending(), 0);
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(d.last().text, QStringLiteral("Numero Scheda a cui andare"));
        QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(f->PosScheda, pos);
        QCOMPARE(f->recSchedeQ40->AbsolutePosition(), pos);
        QCOMPARE(f->lbNumScheda->text(), vb::Format(pos, QStringLiteral("000000")));
        QCOMPARE(f->cbNScheda->text(),
                 vb::Format(pos, QStringLiteral("000000")) + QStringLiteral(" / 000120"));
        // ControllaCB is set only when the position actually changed. Next and Last are disabled
        // only on record 120. Focus ends on ESCI in every case.
        QCOMPARE(f->ControllaCB, pos != 3);
        QCOMPARE(f->cbNext->isEnabled(), pos != kSchede);
        QCOMPARE(f->cbLast->isEnabled(), pos != kSchede);
        QCOMPARE(f->focusWidget(), f->cbEsci);
        QCOMPARE(QApplication::focusWidget(), f->cbEsci);
    }

    // ---- status filters

    void statusFilters_data()
    {
        // Each row gives a filter button, the TipoListaCorrente it sets (−1 complete, 0
        // incomplete, 1 all), the record count and the file label colour.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("count");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("complete") << "cbComplete" << -1 << 40 << QColor(0x00, 0x00, 0xC0);
        QTest::newRow("incomplete") << "cbIncomplete" << 0 << 80 << QColor(0xC0, 0x00, 0x00);
        QTest::newRow("all") << "cbTutte" << 1 << 120 << QColor(0x00, 0x80, 0x80);
    }
    void statusFilters()
    {
        QFETCH(QString, button);
        QFETCH(int, tipo);
        QFETCH(int, count);
        QFETCH(QColor, colour);
        apriArchivio(QStringLiteral("Prova"), QStringLiteral("2010"), kSchede);
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // Start from another selection, on another record.
        (tipo == 0 ? f->cbComplete : f->cbIncomplete)->click();
        f->cbNext->click();
        f->findChild<QPushButton *>(button)->click();
        QCOMPARE(TipoListaCorrente, tipo);
        QCOMPARE(f->NumSchede, count);
        QCOMPARE(f->PosScheda, 1);
        QCOMPARE(NumRecord, count);
        const QString n = vb::Format(count, QStringLiteral("000000"));
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / ") + n);
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("N°Record: %1 )").arg(count)));
        QVERIFY(mainCaption().endsWith(QStringLiteral("N°Record: %1)").arg(count)));
        QCOMPARE(sfondo(f->lbNomeFile), colour);
        // Every record of the selection has the selected completeness.
        for (int i = 1; i <= count; ++i) {
            const int num = f->lbNumScheda->text().toInt();
            if (tipo != 1)
                QCOMPARE(completa(num), tipo == -1);
            QCOMPARE(sfondo(f->lbSNumScheda),
                     completa(num) ? QColor(0, 0, 0xC0) : QColor(0xC0, 0, 0));
            if (i < count)
                f->cbNext_Click();
        }
        // After count − 1 moves, the counter reads the last position over the count, such as
        // "000040 / 000040".
        QCOMPARE(f->cbNScheda->text(), n + QStringLiteral(" / ") + n);
    }
};

// QTEST_MAIN creates the QApplication that the form, its dialogs and the focus checks require.
QTEST_MAIN(tst_frmQ40)
#include "tst_frmQ40.moc"
