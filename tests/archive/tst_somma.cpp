// Merging archives: the window's lists and messages, duplicates and their
// questions, the result built whole, and the open archive left alone.
#include "Archivio.h"
#include "Avvio.h"
#include "Crash.h"
#include "Database.h"
#include "Error.h"
#include "ErrorOf.h"
#include "Files.h"
#include "Lock.h"
#include "JOL2000_Main.h"
#include "MainState.h"
#include "ScriptedDialogs.h"
#include "Somma.h"
#include "TestProgram.h"
#include "Wiring.h"
#include "frmMain.h"
#include "frmSomma.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace {

// An archive of "Dati" with records "NomeFile/NumScheda/GInt".
void crea(const TestProgram &p, const QString &file, const QString &anno, const QStringList &schede)
{
    // Each archive is made in the "Dati" folder under the year `anno`. Each entry of `schede` must
    // have three parts split by '/': "A/000002/2" gives NomeFile "A", NumScheda "000002" and GInt
    // "2". DatiOK is always 1.
    const QString path = p.dati() + QLatin1Char('/') + file;
    makeArchive(path, anno);
    db::Connection c(path);
    for (const QString &s : schede) {
        const QStringList f = s.split(QLatin1Char('/'));
        c.exec(QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, GInt, DatiOK) VALUES (?, ?, ?, 1)"),
               {f[0], f[1], f[2]});
    }
}

// Reads the archive back read-only and prints each row in the same "NomeFile/NumScheda/GInt" form
// that `crea` takes, so expected lists can be written like the input. ORDER BY makes the result
// independent of insertion order: in `somma`, A is filled with 000002 before 000001, yet it reads
// back as "A/000001/1" first.
QStringList righe(const QString &path)
{
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    QSqlQuery q = c.exec(QStringLiteral("SELECT NomeFile, NumScheda, GInt FROM tabModQ40 ORDER BY NomeFile, NumScheda"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') +
                   q.value(2).toString();
    return out;
}

// The item texts in the order the list shows them, so tests can compare the lists as the operator
// sees them.
QStringList voci(QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Chooses an archive the way the operator does: it selects the exact entry in lbArchivi and then
// presses Aggiungi. If the name is missing, QVERIFY records a failure and returns from this helper
// only, so the calling test goes on.
void scegli(frmSomma *f, const QString &name)
{
    const auto items = f->lbArchivi->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    f->lbArchivi->setCurrentItem(items.first());
    f->cbAggiungi_Click();
}

// The whole file as bytes, for comparisons that prove an archive was not touched at all.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// `n` records "<nome>/<000001...>/<i>" in the archive `file` of "Dati".
void creaMolti(const TestProgram &p, const QString &file, const QString &nome, int n)
{
    // The recursive query counts i from 1 to n. printf pads NumScheda to six digits, so i = 7
    // gives "000007" and text order matches number order. TipoIntAltro gets the hex of 100 random
    // bytes as filler. `nome` and `n` are pasted into the SQL text, so `nome` must not contain a
    // single quote.
    const QString path = p.dati() + QLatin1Char('/') + file;
    makeArchive(path);
    execSql(path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO tabModQ40 (NomeFile, NumScheda, GInt, TipoIntAltro, DatiOK) "
                                 "SELECT '%2', printf('%06d', i), i, hex(randomblob(100)), 1 FROM n")
                      .arg(n)
                      .arg(nome));
}

// Everything in "Dati" and its claims, hidden files included.
QStringList tutto(const TestProgram &p)
{
    // Files in "Dati" and in ".blocchi", with the latter prefixed, then sorted so tests can
    // compare against literal lists. '.' sorts before letters, so ".blocchi/altro.lck" and
    // ".somma-Mio.Q40" come before "A.Q40".
    QStringList out = QDir(p.dati()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &c : QDir(p.dati() + QStringLiteral("/.blocchi")).entryList(QDir::Files | QDir::Hidden))
        out << QStringLiteral(".blocchi/") + c;
    out.sort();
    return out;
}

// The scripted answers, with the merge window's caption as each question came.
class DialoghiConDidascalia : public ui::ScriptedDialogs
{
public:
    // One caption per message, in the order the messages were shown.
    QStringList didascalie;
    ui::Answer message(const QString &text, ui::Buttons b, ui::Icon i, const QString &title) override
    {
        // A caption is recorded only while the merge window is loaded, so there can be fewer
        // captions than messages.
        if (frmSomma *f = frmSomma::loaded())
            didascalie << f->cbElencoSomma->text();
        // The answer itself still comes from the scripted queue of the base class.
        return ScriptedDialogs::message(text, b, i, title);
    }
};

} // namespace

class tst_Somma : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with the windows wired. After each test, the merge window is unloaded and
    // the main state reset, so no test sees another's window or open archive.
    void init() { wireWindows(); }
    void cleanup()
    {
        frmSomma::unload();
        resetMainState();
    }
    void liste();
    void messaggi();
    void somma();
    void duplicati_data();
    void duplicati();
    void sovrascrittura();
    void rifiuti();
    void nomiRisultato_data();
    void nomiRisultato();
    void sovrascritturaDopoCrash_data();
    void sovrascritturaDopoCrash();
    void sommaInterrotta_data();
    void sommaInterrotta();
    void sorgenteConGiornale();
    void sorgenteDanneggiata();
    void didascalia();
};

void tst_Somma::liste()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("b.Q40"), QStringLiteral("2010"), {});
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {});
    crea(p, QStringLiteral("c.Q40"), QStringLiteral("2011"), {});
    // A file in "Dati" that is not an archive; the list asserted below leaves it out.
    QFile(p.dati() + QStringLiteral("/note.txt")).open(QIODevice::WriteOnly);
    auto &dlg = ui::ScriptedDialogs::install();

    // Opened through the main window's button, as the operator opens it.
    frmMain::instance()->cbSomma_Click();
    frmSomma *f = frmSomma::loaded();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Somma Archivi"));
    // The button's caption stacks one letter per line, split by CRLF.
    QCOMPARE(f->cbSomma->text(), QStringLiteral(" \r\nS\r\nO\r\nM\r\nM\r\nA\r\n "));
    // The expected order differs from the order of creation (b, A, c).
    QCOMPARE(voci(f->lbArchivi), (QStringList{"A.Q40", "b.Q40", "c.Q40"}));

    // With nothing selected, Aggiungi must neither ask nor warn.
    f->cbAggiungi_Click(); // nothing selected
    QVERIFY(dlg.shown.isEmpty());
    // The first archive chosen fixes PrimoAnno to its year, here 2011.
    scegli(f, QStringLiteral("c.Q40"));
    QCOMPARE(f->PrimoAnno, qint16(2011));
    // The Ok is queued before choosing A: A's year 2010 differs from 2011, so A is refused with a
    // Critical message and stays in lbArchivi.
    dlg.answer(ui::Answer::Ok);
    scegli(f, QStringLiteral("A.Q40"));
    QCOMPARE(dlg.last().text, QStringLiteral("Il Primo File Selezionato Contiene Dati dell'Anno 2011\r\n\r\n"
                                             "Mentre il File Selezionato si Riferisce all'Anno 2010"));
    QCOMPARE(dlg.last().icon, ui::Icon::Critical);
    QCOMPARE(dlg.last().title, QStringLiteral("JOL-2010"));
    // Only c has moved, from lbArchivi to lbFileSomma.
    QCOMPARE(voci(f->lbArchivi), (QStringList{"A.Q40", "b.Q40"}));
    QCOMPARE(voci(f->lbFileSomma), QStringList{"c.Q40"});

    // Everything given back: the next archive chosen sets the year.
    f->lbFileSomma->setCurrentRow(0);
    // Removing the only chosen archive puts c back in lbArchivi in its place. With nothing chosen,
    // the year is free again: b (2010) sets it, and A (2010) joins with no question.
    f->cbTogli_Click();
    QCOMPARE(voci(f->lbArchivi), (QStringList{"A.Q40", "b.Q40", "c.Q40"}));
    scegli(f, QStringLiteral("b.Q40"));
    scegli(f, QStringLiteral("A.Q40"));
    QCOMPARE(f->PrimoAnno, qint16(2010));
    QCOMPARE(voci(f->lbFileSomma), (QStringList{"b.Q40", "A.Q40"}));
    QVERIFY(!dlg.unexpected);
}

void tst_Somma::messaggi()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {});
    crea(p, QStringLiteral("B.Q40"), QStringLiteral("2010"), {});
    auto &dlg = ui::ScriptedDialogs::install();
    // Show opens the merge window directly, without going through the main window.
    frmSomma *f = frmSomma::Show();

    dlg.answer(ui::Answer::Ok);
    // An empty result name is the first thing refused.
    f->cbSomma_Click();
    QCOMPARE(dlg.last().text, QStringLiteral("Devi Prima Scrivere il nome del File Risultante"));

    // A name is given but only one archive is chosen, so the merge is refused for too few files.
    f->txtNomeFileSomma->setText(QStringLiteral("Somma"));
    scegli(f, QStringLiteral("A.Q40"));
    // The caption is set to "x" so that its reset to "ARCHIVI DA SOMMARE" after the refusal can be
    // seen.
    f->cbElencoSomma->setText(QStringLiteral("x"));
    dlg.answer(ui::Answer::Ok);
    f->cbSomma_Click();
    QCOMPARE(dlg.last().text, QStringLiteral("Bisogna Selezionare 2 o più File"));
    QCOMPARE(f->cbElencoSomma->text(), QStringLiteral("ARCHIVI DA SOMMARE"));

    // A name with a folder in it.
    scegli(f, QStringLiteral("B.Q40"));
    // A result name with a folder in it must be refused. The check looks for a file at p.path().
    f->txtNomeFileSomma->setText(QStringLiteral("../fuori"));
    dlg.answer(ui::Answer::Ok);
    f->cbSomma_Click();
    // Three messages in all, one for each press of Somma.
    QCOMPARE(dlg.shown.size(), 3);
    QVERIFY(!QFile::exists(p.path() + QStringLiteral("/fuori.Q40")));
    QVERIFY(!dlg.unexpected);
}

void tst_Somma::somma()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"A/000002/2", "A/000001/1"});
    crea(p, QStringLiteral("B.Q40"), QStringLiteral("2010"), {"B/000001/3"});
    crea(p, QStringLiteral("Aperto.Q40"), QStringLiteral("2010"), {"Aperto/000001/9"});
    auto &dlg = ui::ScriptedDialogs::install();

    // The open archive and the main window stay as they are.
    frmMain *m = frmMain::instance();
    // Aperto is made the open archive in the main window. The snapshot taken next lets the test
    // show that the merge changes nothing of the main state.
    m->rendiAperto(QStringLiteral("Aperto"), QStringLiteral("2010"), p.dati() + QStringLiteral("/Aperto.Q40"), 1);
    const MainState prima = mainState();

    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("A.Q40"));
    scegli(f, QStringLiteral("B.Q40"));
    // The name is given with ".Q40". After the merge the box holds "Somma", and the file is
    // Somma.Q40 rather than Somma.Q40.Q40.
    f->txtNomeFileSomma->setText(QStringLiteral("Somma.Q40"));
    f->cbSomma_Click();
    // A successful merge shows no message at all; on failure the shown messages are printed.
    QVERIFY2(dlg.shown.isEmpty(), qPrintable(dlg.messages().join('|')));
    QCOMPARE(f->txtNomeFileSomma->text(), QStringLiteral("Somma"));
    const QString out = p.dati() + QStringLiteral("/Somma.Q40");
    // All three records of A and B, read back in sorted order.
    QCOMPARE(righe(out), (QStringList{"A/000001/1", "A/000002/2", "B/000001/3"}));
    QCOMPARE(archivio::readAnnoRil(out), QStringLiteral("2010"));
    // The result carries the year and the version "JOL-2010.01".
    QCOMPARE(db::archiveVersion(out), QStringLiteral("JOL-2010.01"));
    // The result must be readable by others.
    QVERIFY(QFile::permissions(out) & QFileDevice::ReadOther);
    QCOMPARE(f->cbElencoSomma->text(), QStringLiteral("ARCHIVI DA SOMMARE"));
    // After the merge, the second row of lbFileSomma is current.
    QCOMPARE(f->lbFileSomma->currentRow(), 1);
    QCOMPARE(mainState(), prima);
    // Four files: A, B, Aperto and Somma. Nothing else, such as a working file, is left behind.
    QCOMPARE(QDir(p.dati()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary left

    // The same selection again, under the open archive's name: refused.
    f->txtNomeFileSomma->setText(QStringLiteral("aperto"));
    dlg.answer(ui::Answer::Ok);
    f->cbSomma_Click();
    QVERIFY(dlg.last().text.contains(QStringLiteral("aperto")));
    QCOMPARE(righe(p.dati() + QStringLiteral("/Aperto.Q40")), QStringList{"Aperto/000001/9"});
    QVERIFY(!dlg.unexpected);
}

void tst_Somma::duplicati_data()
{
    // Each item of risposte answers one question in turn; atteso is the result after uppercasing;
    // domande is how many messages must appear.
    QTest::addColumn<QList<int>>("risposte"); // 1 yes, 0 no
    QTest::addColumn<QStringList>("atteso");
    QTest::addColumn<int>("domande");
    // A and B share X/000001 and X/000003; C shares X/000002 with B.
    QTest::newRow("no") << QList<int>{0, 0, 0} << QStringList{"X/000001/1", "X/000002/2", "X/000003/1"} << 3;
    // Each Yes to overwriting is followed by "overwrite all?", answered No here: 3 pairs make 6
    // questions, and each later record wins (2, 3, 2).
    QTest::newRow("yes no") << QList<int>{1, 0, 1, 0, 1, 0}
                            << QStringList{"X/000001/2", "X/000002/3", "X/000003/2"} << 6;
    // Yes and then Yes to all answers every later clash with no more questions, so 2 questions
    // give the same result as "yes no".
    QTest::newRow("yes yes") << QList<int>{1, 1} << QStringList{"X/000001/2", "X/000002/3", "X/000003/2"}
                             << 2;
}

void tst_Somma::duplicati()
{
    QFETCH(QList<int>, risposte);
    QFETCH(QStringList, atteso);
    QFETCH(int, domande);
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"X/000001/1", "X/000003/1"});
    crea(p, QStringLiteral("B.Q40"), QStringLiteral("2010"), {"x/000001/2", "X/000002/2", "X/000003/2"});
    crea(p, QStringLiteral("C.Q40"), QStringLiteral("2010"), {"X/000002/3"});
    auto &dlg = ui::ScriptedDialogs::install();
    // All answers are queued before the run; each question takes the next one.
    for (int r : risposte)
        dlg.answer(r ? ui::Answer::Yes : ui::Answer::No);

    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("A.Q40"));
    scegli(f, QStringLiteral("B.Q40"));
    scegli(f, QStringLiteral("C.Q40"));
    f->txtNomeFileSomma->setText(QStringLiteral("Somma"));
    f->cbSomma_Click();
    // The number of messages must match the row exactly.
    QCOMPARE(dlg.shown.size(), domande);
    QCOMPARE(dlg.shown[0].text, QStringLiteral("La Scheda Q40 che si stà Importando già Esiste\r\n\r\n"
                                               "Sovrascrivo la Scheda con quella Nuova"));
    QCOMPARE(dlg.shown[0].icon, ui::Icon::Critical);
    // The "all" question follows only a Yes.
    if (risposte[0]) {
        QCOMPARE(dlg.shown[1].text, QStringLiteral("Sovrascrivo Tutte le Schede Esistenti"));
        QCOMPARE(dlg.shown[1].icon, ui::Icon::Information);
    }
    QStringList got = righe(p.dati() + QStringLiteral("/Somma.Q40"));
    // Uppercased because an overwrite may keep B's lower-case "x" as the name; only the surviving
    // values matter here.
    for (QString &s : got)
        s = s.toUpper();
    QCOMPARE(got, atteso);
    // Every scripted answer was used up.
    QCOMPARE(dlg.pending(), 0);
    QVERIFY(!dlg.unexpected);
}

void tst_Somma::sovrascrittura()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"A/000001/1"});
    crea(p, QStringLiteral("B.Q40"), QStringLiteral("2010"), {"B/000001/2"});
    crea(p, QStringLiteral("somma.Q40"), QStringLiteral("2010"), {"old/000001/0"});
    const QString old = p.dati() + QStringLiteral("/somma.Q40");
    // A byte snapshot, to prove that a No leaves the old result unchanged.
    const QByteArray oldBytes = bytes(old);
    auto &dlg = ui::ScriptedDialogs::install();
    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("A.Q40"));
    scegli(f, QStringLiteral("B.Q40"));

    // Names compare without case: "Somma" is the existing "somma.Q40". No changes nothing.
    f->txtNomeFileSomma->setText(QStringLiteral("Somma"));
    // No to "overwrite?" empties the name box and leaves somma.Q40 byte for byte as it was.
    dlg.answer(ui::Answer::No);
    f->cbSomma_Click();
    QCOMPARE(dlg.last().text, QStringLiteral("File già Esistente\r\n\r\nVuoi Sovrascriverlo"));
    QCOMPARE(dlg.last().buttons, ui::Buttons::YesNo);
    QVERIFY(f->txtNomeFileSomma->text().isEmpty());
    QCOMPARE(bytes(old), oldBytes);

    f->txtNomeFileSomma->setText(QStringLiteral("Somma"));
    // Yes replaces somma.Q40 under its own lower-case name. No separate Somma.Q40 appears.
    dlg.answer(ui::Answer::Yes);
    f->cbSomma_Click();
    QCOMPARE(righe(old), (QStringList{"A/000001/1", "B/000001/2"}));
    QVERIFY(!QFile::exists(p.dati() + QStringLiteral("/Somma.Q40")));
    QVERIFY(!dlg.unexpected);
}

void tst_Somma::rifiuti()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"A/000001/1"});
    crea(p, QStringLiteral("B.Q40"), QStringLiteral("2010"), {"B/000001/2"});
    crea(p, QStringLiteral("R.Q40"), QStringLiteral("2010"), {"R/000001/0"});
    const QString a = p.dati() + QStringLiteral("/A.Q40"), b = p.dati() + QStringLiteral("/B.Q40");
    const QString r = p.dati() + QStringLiteral("/R.Q40");
    const QByteArray before = bytes(r);
    // Somma is driven directly, without the window, so the checks below hold even when the
    // window's own checks are bypassed.
    archivio::Somma s;

    // Into one of its sources.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, s.esegui({a, b}, a, 2010, true));
    QCOMPARE(righe(a), QStringList{"A/000001/1"});

    // A source of another layout, a source without its year, a source that is
    // not an archive: refused before the result is touched.
    execSql(b, QStringLiteral("UPDATE tabInfo SET Versione = '2009.01'"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, s.esegui({a, b}, r, 2010, true));
    // A year that is not a number: FileAnnoRil throws with "non è un numero", and esegui refuses B
    // too.
    execSql(b, QStringLiteral("UPDATE tabInfo SET Versione = '2010.01', AnnoRil = 'abc'"));
    try {
        archivio::FileAnnoRil(QStringLiteral("B.Q40"));
        QFAIL("a year that is not a number should be refused");
    } catch (const RuntimeError &e) {
        QVERIFY(e.description().contains(QStringLiteral("non è un numero")));
    }
    QVERIFY_THROWS_EXCEPTION(RuntimeError, s.esegui({a, b}, r, 2010, true));
    // A file ending in ".Q40" that is not a database at all.
    QFile junk(p.dati() + QStringLiteral("/J.Q40"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    QVERIFY_THROWS_EXCEPTION(RuntimeError, s.esegui({a, p.dati() + QStringLiteral("/J.Q40")}, r, 2010, true));
    // R is unchanged through all three refusals.
    QCOMPARE(bytes(r), before);

    // A failure while copying leaves the old result as it was and no temporary.
    execSql(b, QStringLiteral("UPDATE tabInfo SET AnnoRil = '2010'"));
    s.chiediSovrascrivi = [] { return true; };
    s.chiediTutte = [] { return false; };
    s.avanzamento = [](int, int) { throw RuntimeError(QStringLiteral("interrotta")); };
    QVERIFY_THROWS_EXCEPTION(RuntimeError, s.esegui({a, b}, r, 2010, true));
    QCOMPARE(bytes(r), before);
    // Four files: A, B, R and J. The failed copy left no temporary file.
    QCOMPARE(QDir(p.dati()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// The result's name: the rule of every archive's name, and no ending of the
// engine's side files (the clean-up of stopped merges would take the working file
// of "x-journal" for a side file of the working file of "x"). A refused name
// leaves nothing in "Dati"; the longest name that passes makes an archive that
// opens.
void tst_Somma::nomiRisultato_data()
{
    // `nome` is the result name typed in; `dice` is the phrase the refusal must contain, or empty
    // when the name must be accepted.
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("dice");
    const QString lungo = QStringLiteral("Nome troppo lungo: il nome di un archivio può avere al più 222 caratteri");
    QTest::newRow("-journal") << "x-journal" << "non può finire con \"-journal\"";
    // The message gives "-wal" for the name "x-WAL", so the ending is matched without case.
    QTest::newRow("-WAL") << "x-WAL" << "non può finire con \"-wal\"";
    QTest::newRow("-shm") << "Somma-shm" << "non può finire con \"-shm\"";
    QTest::newRow("240 letters") << QString(240, QLatin1Char('s')) << lungo;
    // 120 characters is under 222, yet the name is refused as too long, so the limit does not
    // count QString characters alone.
    QTest::newRow("120 accented letters") << QString(120, QChar(0xE8)) << lungo;
    // Exactly 222 letters passes; the empty `dice` means no message.
    QTest::newRow("222 letters") << QString(222, QLatin1Char('s')) << QString();
}

void tst_Somma::nomiRisultato()
{
    QFETCH(QString, nome);
    QFETCH(QString, dice);
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"A/000001/1"});
    crea(p, QStringLiteral("B.Q40"), QStringLiteral("2010"), {"B/000001/2"});
    auto &dlg = ui::ScriptedDialogs::install();
    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("A.Q40"));
    scegli(f, QStringLiteral("B.Q40"));
    f->txtNomeFileSomma->setText(nome);
    // Ok is queued only when a refusal is expected, so an accepted name must raise no message.
    if (!dice.isEmpty())
        dlg.answer(ui::Answer::Ok);
    f->cbSomma_Click();
    QVERIFY(!dlg.unexpected);
    QCOMPARE(dlg.pending(), 0);
    if (!dice.isEmpty()) {
        QCOMPARE(dlg.messages().size(), 1);
        QVERIFY2(dlg.last().text.contains(dice), qPrintable(dlg.last().text));
        QCOMPARE(dlg.last().icon, ui::Icon::Critical);
        // Nothing is left in "Dati" or ".blocchi" but the two sources.
        QCOMPARE(tutto(p), (QStringList{"A.Q40", "B.Q40"}));
        // Refused below the window too.
        archivio::Somma s;
        // errorOf yields the thrown error's text, which must carry the same phrase as the window's
        // message.
        const QString e = errorOf([&] {
            s.esegui({p.dati() + QStringLiteral("/A.Q40"), p.dati() + QStringLiteral("/B.Q40")},
                     p.dati() + QLatin1Char('/') + nome + QStringLiteral(".Q40"), 2010, false);
        });
        QVERIFY2(e.contains(dice), qPrintable(e));
        QCOMPARE(tutto(p), (QStringList{"A.Q40", "B.Q40"}));
        return;
    }
    QCOMPARE(dlg.messages(), QStringList());
    const QString out = p.dati() + QLatin1Char('/') + nome + QStringLiteral(".Q40");
    QCOMPARE(righe(out), (QStringList{"A/000001/1", "B/000001/2"}));
    // The window is unloaded, and choose() supplies the path that the Apri button asks for.
    frmSomma::unload();
    dlg.choose(out);
    frmMain::instance()->cbApri->click();
    QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.messages().join('|')));
    // The opened archive's name is the name without ".Q40", and it holds the two merged records.
    QCOMPARE(NomeArchivio, nome);
    QCOMPARE(NumRecord, 2);
    frmMain::unload();
}

// An archive overwritten by a merge after a crash cut one of its writes short:
// its journal, or whatever stood beside it, goes with it, and the result opens
// as the merge wrote it, with nothing of the old archive.
void tst_Somma::sovrascritturaDopoCrash_data()
{
    // true: a real crash left a journal; false: made-up "-journal" and "-wal" files of filler
    // bytes.
    QTest::addColumn<bool>("crash");
    QTest::newRow("journal of a crash") << true;
    QTest::newRow("side files of another kind") << false;
}

void tst_Somma::sovrascritturaDopoCrash()
{
    QFETCH(bool, crash);
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"A/000001/1"});
    crea(p, QStringLiteral("B.Q40"), QStringLiteral("2010"), {"B/000001/2"});
    // 3000 records, so that the crashed write has something to cut short.
    creaMolti(p, QStringLiteral("Hot.Q40"), QStringLiteral("Hot"), 3000);
    const QString hot = p.dati() + QStringLiteral("/Hot.Q40");
    if (crash) {
        QVERIFY(crashMidWrite(hot, QStringLiteral("UPDATE tabModQ40 SET TipoIntAltro = hex(randomblob(200))")));
    } else {
        QFile j(hot + QStringLiteral("-journal")), w(hot + QStringLiteral("-wal"));
        QVERIFY(j.open(QIODevice::WriteOnly) && w.open(QIODevice::WriteOnly));
        j.write(QByteArray(4096, char(0x17)));
        w.write(QByteArray(4096, char(0x2A)));
    }
    auto &dlg = ui::ScriptedDialogs::install();
    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("A.Q40"));
    scegli(f, QStringLiteral("B.Q40"));
    f->txtNomeFileSomma->setText(QStringLiteral("Hot"));
    dlg.answer(ui::Answer::Yes);
    f->cbSomma_Click();
    // The only message is the overwrite question; the leftover files raise nothing.
    QCOMPARE(dlg.messages(), QStringList{QStringLiteral("File già Esistente\r\n\r\nVuoi Sovrascriverlo")});
    // Of everything named "Hot…", only the archive is left.
    QCOMPARE(QDir(p.dati()).entryList({QStringLiteral("Hot*")}, QDir::Files | QDir::Hidden), QStringList{"Hot.Q40"});

    // Opened as the operator opens it: the merge's two records under its tabInfo.
    frmMain *m = frmMain::instance();
    dlg.choose(hot);
    m->cbApri->click();
    // messages() still holds the overwrite question, so a size of 1 means the opening added no
    // message.
    QCOMPARE(dlg.messages().size(), 1);
    QCOMPARE(NomeArchivio, QStringLiteral("Hot"));
    QCOMPARE(NumRecord, 2);
    QCOMPARE(righe(hot), (QStringList{"A/000001/1", "B/000001/2"}));
    archivio::verifica(hot);
    QVERIFY(!dlg.unexpected);
}

// A merge killed midway leaves its working file and its claim; the next merge or
// the next start of the program removes them, but not those of a merge that
// another copy of the program is running.
void tst_Somma::sommaInterrotta_data()
{
    QTest::addColumn<bool>("avvio");
    QTest::newRow("next merge") << false;
    QTest::newRow("next start") << true;
}

void tst_Somma::sommaInterrotta()
{
    QFETCH(bool, avvio);
    TestProgram p;
    files::CreateFolder(p.dati());
    // 500 records each, so the stop at record 300 falls inside the second source.
    creaMolti(p, QStringLiteral("A.Q40"), QStringLiteral("A"), 500);
    creaMolti(p, QStringLiteral("B.Q40"), QStringLiteral("B"), 500);
    const QString a = p.dati() + QStringLiteral("/A.Q40"), b = p.dati() + QStringLiteral("/B.Q40");
    const QString out = p.dati() + QStringLiteral("/Somma.Q40");
    // inizioSorgente reports the index of each source as it starts; k == 1 is B. The crash comes
    // at B's position 300, after all of A.
    QVERIFY(crashDuring([&] {
        archivio::Somma s;
        bool secondo = false;
        s.inizioSorgente = [&secondo](int k, int) { secondo = k == 1; };
        s.avanzamento = [&secondo](int pos, int) {
            if (secondo && pos == 300)
                crashNow();
        };
        s.esegui({a, b}, out, 2010, false);
    }));
    const QStringList lasciati = tutto(p);
    // The killed merge leaves its working file ".somma-Somma" and the claim ".blocchi/somma.lck",
    // but no result.
    QVERIFY2(lasciati.contains(QStringLiteral(".somma-Somma")), qPrintable(lasciati.join(' ')));
    QVERIFY2(lasciati.contains(QStringLiteral(".blocchi/somma.lck")), qPrintable(lasciati.join(' ')));
    QVERIFY(!QFile::exists(out));

    // Another copy of the program merging into "Altro" meanwhile.
    QFile(p.dati() + QStringLiteral("/.somma-Altro")).open(QIODevice::WriteOnly);
    // An archive under such a name (an earlier edition let one be made) is no working file.
    crea(p, QStringLiteral(".somma-Mio.Q40"), QStringLiteral("2010"), {"Mio/000001/1"});
    // The lock stays held until the test ends, so the clean-up must spare ".somma-Altro" and its
    // claim.
    files::Lock altraCopia(p.dati() + QStringLiteral("/.blocchi/altro.lck"), QStringLiteral("occupato"));

    if (avvio) {
        auto &dlg = ui::ScriptedDialogs::install();
        // Main() runs the program's start, which cleans up and must raise no message.
        Main();
        QVERIFY2(dlg.shown.isEmpty(), qPrintable(dlg.messages().join('|')));
    } else {
        archivio::Somma s;
        // The merge returns 1000, the 500 + 500 records copied.
        QCOMPARE(s.esegui({a, b}, out, 2010, false), 1000);
    }
    QStringList attesi{".blocchi/altro.lck", ".somma-Altro", ".somma-Mio.Q40", "A.Q40", "B.Q40"};
    // Position 5 is the end of the five names, after "B.Q40", which keeps the list sorted.
    if (!avvio)
        attesi.insert(5, QStringLiteral("Somma.Q40"));
    QCOMPARE(tutto(p), attesi);
}

// A source that a crash left with its journal is read as the opening reads an
// archive: the interrupted write rolled back, the records as they were.
void tst_Somma::sorgenteConGiornale()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"A/000001/1"});
    // The records are taken before the crash, because the crashed update would set every GInt to
    // 'x'.
    creaMolti(p, QStringLiteral("HotS.Q40"), QStringLiteral("H"), 2000);
    const QString hots = p.dati() + QStringLiteral("/HotS.Q40");
    const QStringList prima = righe(hots);
    QVERIFY(crashMidWrite(hots, QStringLiteral("UPDATE tabModQ40 SET GInt = 'x', TipoIntAltro = hex(randomblob(200))")));
    auto &dlg = ui::ScriptedDialogs::install();
    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("HotS.Q40"));
    scegli(f, QStringLiteral("A.Q40"));
    QCOMPARE(voci(f->lbFileSomma), (QStringList{"HotS.Q40", "A.Q40"}));
    f->txtNomeFileSomma->setText(QStringLiteral("Somma"));
    f->cbSomma_Click();
    QVERIFY2(dlg.shown.isEmpty(), qPrintable(dlg.messages().join('|')));
    // "A/…" sorts before "H/…", so A's record comes first, followed by HotS exactly as it was
    // before the interrupted update.
    QCOMPARE(righe(p.dati() + QStringLiteral("/Somma.Q40")), QStringList{"A/000001/1"} + prima);
    // Reading the source also removed its journal.
    QVERIFY(!QFile::exists(hots + QStringLiteral("-journal")));
}

// A source damaged in the middle stops the merge: the message names it, in
// Italian alone, and nothing of the result is written.
void tst_Somma::sorgenteDanneggiata()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"A/000001/1"});
    creaMolti(p, QStringLiteral("Rotto.Q40"), QStringLiteral("R"), 3000);
    const QString rotto = p.dati() + QStringLiteral("/Rotto.Q40");
    {
        QFile f(rotto);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The offset is half the size rounded down to a multiple of 4096: a size of 1,000,000
        // gives 500,000, then 122 × 4096 = 499,712. From there, 3 × 4096 bytes are overwritten.
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(4096 * 3, char(0x5A)));
    }
    const QStringList prima = tutto(p);
    auto &dlg = ui::ScriptedDialogs::install();
    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("A.Q40"));
    scegli(f, QStringLiteral("Rotto.Q40"));
    // Choosing the damaged archive raises nothing; the damage shows only when the merge reads it.
    QVERIFY2(dlg.shown.isEmpty(), qPrintable(dlg.messages().join('|')));
    f->txtNomeFileSomma->setText(QStringLiteral("Somma"));
    dlg.answer(ui::Answer::Ok);
    f->cbSomma_Click();
    QCOMPARE(dlg.messages(), QStringList{QStringLiteral("L'archivio Rotto.Q40 è danneggiato e non si può leggere per "
                                                        "intero.\r\n\r\nLa somma è stata interrotta: l'archivio "
                                                        "Somma.Q40 non è stato scritto.")});
    QCOMPARE(dlg.last().icon, ui::Icon::Critical);
    // Nothing in "Dati" or ".blocchi" has changed: no result and no working file.
    QCOMPARE(tutto(p), prima);
    QCOMPARE(f->cbElencoSomma->text(), QStringLiteral("ARCHIVI DA SOMMARE"));
}

// The caption shows the last record copied whenever a question stops the run,
// also when the duplicate is the last record of its source.
void tst_Somma::didascalia()
{
    TestProgram p;
    files::CreateFolder(p.dati());
    // A holds B/000601, which is the last record that creaMolti gives B (601 records). The clash
    // therefore comes after B's first 600 records are copied.
    crea(p, QStringLiteral("A.Q40"), QStringLiteral("2010"), {"B/000601/0"});
    creaMolti(p, QStringLiteral("B.Q40"), QStringLiteral("B"), 601);
    // The raw pointer is kept to read the captions later, after setDialogs has taken ownership.
    auto *dlg = new DialoghiConDidascalia;
    ui::setDialogs(std::unique_ptr<ui::Dialogs>(dlg));
    dlg->answer(ui::Answer::No);
    frmSomma *f = frmSomma::Show();
    scegli(f, QStringLiteral("A.Q40"));
    scegli(f, QStringLiteral("B.Q40"));
    f->txtNomeFileSomma->setText(QStringLiteral("Somma"));
    f->cbSomma_Click();
    // One question, with the caption "Copiati: 600/601". The No keeps A's record, so the result
    // has 1 + 600 = 601 records.
    QCOMPARE(dlg->didascalie, QStringList{QStringLiteral("Copiati: 600/601")});
    QCOMPARE(f->cbElencoSomma->text(), QStringLiteral("ARCHIVI DA SOMMARE"));
    QCOMPARE(archivio::countRecords(p.dati() + QStringLiteral("/Somma.Q40")), 601);
    QVERIFY(!dlg->unexpected);
}

// QTEST_MAIN supplies main(). The moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(tst_Somma)
#include "tst_somma.moc"
