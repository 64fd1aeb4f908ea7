/*
 * Tests the main window: start-up, its caption and button states, creating archives with cbNuovo
 * and the refusals of bad names and years, and the busy state during an opening or import. Most
 * cases build a TestProgram, take frmMain::instance and script the dialogs. They then compare the
 * globals, mainState and file digests before and after. init and cleanup reset the main state, so
 * globals do not carry over between cases.
 */
#include "Crash.h"
#include "Database.h"
#include "JOL2000_Main.h"
#include "ScriptedDialogs.h"
#include "MainState.h"
#include "TestProgram.h"
#include "Archivio.h"
#include "Avvio.h"
#include "Somma.h"
#include "Text.h"
#include "Wiring.h"
#include "frmMain.h"
#include "ErrorOf.h"
#include "Lista.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QToolButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace {

// SHA-256 of the whole file, so a case can compare it before and after without keeping the bytes.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class tst_frmmain : public QObject
{
    Q_OBJECT
private slots:
    // While an opening or an import lets window events run, "Modello Q.40" and
    // every other button does nothing and a close waits: the record form cannot
    // unload the main window under the operation, no second one starts, and the
    // operation ends whole. The close asked meanwhile comes after.
    void busyDuringOperation_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("opening") << false;
        QTest::newRow("import") << true;
    }
    void busyDuringOperation()
    {
        QFETCH(bool, import);
        TestProgram prog;
        // Wires the window hooks, so a click on "Modello Q.40" could really load frmQ40; the case
        // checks that it did not.
        wireWindows();
        QDir().mkpath(prog.dati());
        frmMain *f = frmMain::instance();
        f->show();
        auto &d = ui::ScriptedDialogs::install();
        ui::RecordingViewer::install();
        const QString p = prog.file(QStringLiteral("Dati/Corrente.Q40"));
        if (import) {
            // One valid 34-field row, repeated 5000 times, makes the import long enough for events
            // to run during it.
            const QStringList good{"01000401", "15", "6", "1980", "001078", "001078", "100", "1", "2", "3",
                                   "0", "0", "1", "0", "0", "0", "1", "8", "10", "3", "2010", "1", "3",
                                   "2010", "1", "2", "0", "3", "4", "", "1", "2", "1", "1"};
            QStringList header;
            for (int i = 1; i <= 34; ++i)
                header << QStringLiteral("c%1").arg(i);
            QByteArray b = text::toAnsi(header.join(QLatin1Char(';'))) + "\r\n";
            for (int i = 0; i < 5000; ++i)
                b += text::toAnsi(good.join(QLatin1Char(';'))) + "\r\n";
            QFile src(prog.file(QStringLiteral("Corrente.csv")));
            QVERIFY(src.open(QIODevice::WriteOnly));
            src.write(b);
            src.close();
            d.choose(src.fileName()).type(QStringLiteral("2010"));
        } else {
            makeArchive(p);
            db::Connection c(p);
            c.begin();
            // 5000 rows, so the opening lasts long enough as well.
            for (int i = 0; i < 5000; ++i)
                c.exec(QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda) VALUES ('x', ?)"), {i});
            c.commit();
            d.choose(p);
        }

        int ticks = 0, busyTicks = 0;
        QTimer meddler;
        // A zero-interval timer fires whenever the event loop runs, which during the operation
        // means inside it.
        meddler.setInterval(0);
        QPointer<frmMain> window(f);
        connect(&meddler, &QTimer::timeout, [&] {
            ++ticks;
            // QPointer becomes null if the window is deleted; outside the busy state the meddler
            // does nothing.
            if (!window || !window->occupato())
                return;
            ++busyTicks;
            QVERIFY(!window->cbQ40->isEnabled());
            QVERIFY(!window->cbApri->isEnabled());
            QVERIFY(!window->cbImporta->isEnabled());
            // Each click and the close must be ignored or postponed while busy.
            window->cbQ40->click();
            window->cbApri->click();
            window->cbImporta->click();
            window->cbNuovo->click();
            window->close();
        });
        meddler.start();
        if (import)
            f->cbImporta->click();
        else
            f->cbApri->click();
        meddler.stop();
        // At least one tick in the busy state, or the operation never let events run and the case
        // proves nothing.
        QVERIFY(busyTicks > 0);
        QVERIFY(!d.unexpected);
        // Every scripted answer was used, and no extra dialog appeared.
        QCOMPARE(d.pending(), 0);
        QVERIFY(!FormCaricato(QStringLiteral("frmQ40")));
        QCOMPARE(NomeArchivio, QStringLiteral("Corrente"));
        QCOMPARE(NumRecord, 5000);
        QCOMPARE(archivio::countRecords(p), 5000);
        QVERIFY(window);
        QVERIFY(window->cbQ40->isEnabled());
        QVERIFY(window->cbApri->isEnabled());
        // The close asked during the operation comes once it has ended.
        QTRY_VERIFY(!window || !window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void init() { resetMainState(); }
    void cleanup() { resetMainState(); }

    // A registry save cut short by a crash left the reference database's journal:
    // the start puts it back as it was, without a word, and every reader of it
    // (read-only ones too) finds the institutes.
    void startUpRecoversReference()
    {
        TestProgram prog;
        const QString ref = prog.file(QStringLiteral("CodOmbur.dat"));
        const QByteArray before = digest(ref);
        // A crash staged while the reference file is being rewritten leaves its journal beside it.
        QVERIFY(crashMidWrite(ref, QStringLiteral("UPDATE Istituti SET Denominazione = hex(randomblob(300))")));
        auto &d = ui::ScriptedDialogs::install();
        Main();
        // The recovery runs without any dialog.
        QVERIFY2(d.shown.isEmpty(), qPrintable(d.messages().join('|')));
        QVERIFY(!QFile::exists(ref + QStringLiteral("-journal")));
        QCOMPARE(digest(ref), before);
        db::Connection c(ref, db::Connection::Plain, db::Connection::ReadOnly);
        // A read-only connection must find the institute after recovery.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM Istituti WHERE \"Codice istituto\" = '01000401'")).toInt(), 1);
    }

    void startUp()
    {
        TestProgram prog;
        // Working files of an export and a questionnaire that were stopped go at start.
        const QStringList avanzi{prog.file(QStringLiteral("Ombur/A.txt.in-scrittura")),
                                 prog.file(QStringLiteral("wek/A_A.txt.in-scrittura"))};
        // Creating each file empty is enough: start-up must remove them by their names.
        for (const QString &a : avanzi) {
            QFile f(a);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        Main();
        for (const QString &a : avanzi)
            QVERIFY2(!QFile::exists(a), qPrintable(a));
        frmMain *f = frmMain::loaded();
        QVERIFY(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(f->windowTitle(), QStringLiteral("JOL-2010.01"));
        QVERIFY(ConnCodici.endsWith(QStringLiteral("/CodOmbur.dat;Persist Security Info=False")));
        // Buttons that need an open archive start off; the rest start on.
        for (QToolButton *b : {f->cbQ40, f->cbEsportaWek, f->cbEsportaOmbur, f->cbListeQ40})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QToolButton *b : {f->cbNuovo, f->cbApri, f->cbSomma, f->cbImporta, f->cbUscita})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(f->cbEsportaOmbur->text(), QStringLiteral("Esport per OMBUR"));
        QCOMPARE(f->cbApri->text(), QStringLiteral("  Apri   Archivio"));
        QCOMPARE(f->cbQ40->text(), QStringLiteral("  Modello  Q.40"));
        // The size is 9480/15 by 6945/15, that is 632 by 463.
        QCOMPARE(f->size(), QSize(9480 / 15, 6945 / 15));

        // cbUscita lies exactly beneath cbListeQ40: the mouse reaches the list button.
        QCOMPARE(f->cbUscita->geometry(), f->cbListeQ40->geometry());
        const QPoint centre = f->cbListeQ40->geometry().center();
        // The point at the centre hits cbListeQ40, so it lies above cbUscita.
        QCOMPARE(f->cbListeQ40->parentWidget()->childAt(centre), f->cbListeQ40);

        // The keyboard order, cbUscita included.
        QStringList order;
        QWidget *w = f->cbApri;
        // Walks nine steps of the focus chain from cbApri, skipping every widget that is not a
        // tool button.
        for (int i = 0; i < 9; ++i) {
            order << w->objectName();
            w = w->nextInFocusChain();
            while (!qobject_cast<QToolButton *>(w))
                w = w->nextInFocusChain();
        }
        QCOMPARE(order, (QStringList{"cbApri", "cbEsportaOmbur", "cbListeQ40", "cbSomma", "cbEsportaWek",
                                     "cbNuovo", "cbUscita", "cbQ40", "cbImporta"}));

        // Another window and back: the caption stays.
        f->cbSomma->click();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(f->windowTitle(), QStringLiteral("JOL-2010.01"));
    }

    void captionOfAnArchive()
    {
        TestProgram prog;
        // The globals are set directly, with no archive file behind them.
        NomeArchivio = QStringLiteral("Prova");
        AnnoArchivio = QStringLiteral("2011");
        NumRecord = 0;
        QCOMPARE(mainCaption(), QStringLiteral("JOL-2010.01  -  ( Prova  -  2011  -  N°Record: 0)"));
        frmMain *f = frmMain::instance();
        QVERIFY(f->cbQ40->isEnabled()); // an open archive keeps the buttons on when loaded anew
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(f->windowTitle(), mainCaption());
    }

    void formCaricato()
    {
        TestProgram prog;
        frmMain::instance();
        QVERIFY(FormCaricato(QStringLiteral("frmMain")));
        // The name is matched with its case: "frmmain" is not loaded.
        QVERIFY(!FormCaricato(QStringLiteral("frmmain")));
        QVERIFY(!FormCaricato(QStringLiteral("frmLista")));
        frmMain::unload();
        QVERIFY(!FormCaricato(QStringLiteral("frmMain")));
    }

    void centraForm()
    {
        QWidget w;
        w.resize(200, 100);
        CentraForm(&w);
        const QRect scr = w.screen()->geometry();
        // Centred vertically on the frame's height: on a 1080-pixel screen with a 130-pixel frame,
        // y is 475.
        QCOMPARE(w.y(), scr.height() / 2 - w.frameGeometry().height() / 2);
        QWidget tall;
        tall.resize(100, scr.height() * 2);
        CentraForm(&tall);
        // A window taller than the screen is not clamped; its top goes above the screen.
        QVERIFY(tall.y() < 0);
    }

    void createArchive()
    {
        TestProgram prog;
        frmMain *f = frmMain::instance();
        auto &d = ui::ScriptedDialogs::install();
        // A dot inside the name is accepted.
        d.type(QStringLiteral("Prova.1")).type(QStringLiteral("2011"));
        // Dati does not exist yet, so creating the archive must make it.
        QVERIFY(!QFile::exists(prog.dati()));
        f->cbNuovo->click();
        QVERIFY(!d.unexpected);
        QCOMPARE(d.shown.size(), 2);
        QCOMPARE(d.shown[0].text, QStringLiteral("INSERIRE IL NOME DELL'ARCHIVIO DA CREARE"));
        QCOMPARE(d.shown[0].title, QStringLiteral("JOL-2010"));
        QCOMPARE(d.shown[0].def, QString());
        QCOMPARE(d.shown[1].text, QStringLiteral("INSERIRE ANNO DI RIFERIMENTO \r\n\r\nDEI MODELLI Q.40"));
        // The year's default is the current year.
        QCOMPARE(d.shown[1].def, QString::number(QDate::currentDate().year()));
        const QString path = prog.file(QStringLiteral("Dati/Prova.1.Q40"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(NomeArchivio, QStringLiteral("Prova.1"));
        QCOMPARE(AnnoArchivio, QStringLiteral("2011"));
        QCOMPARE(NumRecord, 0);
        // The connection string embeds the new archive's full path.
        QCOMPARE(ConnArchivio, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
                                   QStringLiteral(";Persist Security Info=False"));
        QCOMPARE(f->windowTitle(), QStringLiteral("JOL-2010.01  -  ( Prova.1  -  2011  -  N°Record: 0)"));
        QVERIFY(f->cbQ40->isEnabled() && f->cbListeQ40->isEnabled());
        QVERIFY(!QApplication::overrideCursor());

        QCOMPARE(db::archiveVersion(path), QStringLiteral("JOL-2010.01"));
        db::Connection c(path);
        QSqlQuery q = c.exec(QStringLiteral("SELECT AnnoRil, Operatore, Versione, DataCrea FROM tabInfo"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2011"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Generico"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2010.01"));
        // DataCrea begins with today's ISO date.
        QVERIFY(q.value(3).toString().startsWith(QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY(!q.next());
    }

    void refusals_data()
    {
        // Each row gives the answers typed in order and the message expected; an empty answer
        // cancels, and an empty message means none is shown.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("IL NOME PUO' CONTENERE SOLO CARATTERI ALFABETICI");
        const QString year = QStringLiteral("ANNO DI RIFERIMENTO ERRATO");
        QTest::newRow("name cancelled") << QStringList{""} << QString();
        QTest::newRow("blank") << QStringList{"due parole"} << name;
        QTest::newRow("backslash") << QStringList{"a\\b"} << name;
        QTest::newRow("slash") << QStringList{"../fuori"} << name;
        // 2009 and 2013 lie outside the accepted years; 2010 to 2012 pass in other cases.
        QTest::newRow("2009") << QStringList{"Nuovo", "2009"} << year;
        QTest::newRow("2013") << QStringList{"Nuovo", "2013"} << year;
        QTest::newRow("abc") << QStringList{"Nuovo", "abc"} << year;
        QTest::newRow("year cancelled") << QStringList{"Nuovo", ""} << QString();
        // A name beginning with a dot is a hidden file, and the program's own working
        // files are named so: the clean-up of stopped merges would take ".somma-Mio" for one.
        const QString dot = QStringLiteral("Il nome di un archivio non può cominciare con un punto (\"%1\").");
        QTest::newRow(".somma-Mio") << QStringList{".somma-Mio"} << dot.arg(".somma-Mio");
        QTest::newRow(".Nascosto") << QStringList{".Nascosto"} << dot.arg(".Nascosto");
        QTest::newRow("..") << QStringList{".."} << dot.arg("..");
        // One limit with the merge, from the longest name made beside an archive.
        const QString lungo = QStringLiteral("Nome troppo lungo: il nome di un archivio può avere al più 222 "
                                             "caratteri (una lettera accentata ne conta due), questo ne ha %1.");
        QTest::newRow("223 letters") << QStringList{QString(223, QLatin1Char('a'))} << lungo.arg(223);
        QTest::newRow("240 letters") << QStringList{QString(240, QLatin1Char('a'))} << lungo.arg(240);
        QTest::newRow("251 letters") << QStringList{QString(251, QLatin1Char('a'))} << lungo.arg(251);
        // 120 accented letters count as 240, two for each.
        QTest::newRow("120 accented letters") << QStringList{QString(120, QChar(0xE0))} << lungo.arg(240);
        QTest::newRow("existing file") << QStringList{"Primo", "2010"}
                                       << QStringLiteral("Esiste già un file di dati con quel nome");
        // Names of archives compare without case, as the records' NomeFile does.
        QTest::newRow("existing file in another case") << QStringList{"PRIMO", "2010"}
                                       << QStringLiteral("Esiste già un file di dati con quel nome");
    }
    void refusals()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        TestProgram prog;
        frmMain *f = frmMain::instance();
        auto &d = ui::ScriptedDialogs::install();
        // Primo is created first, so the "existing file" rows have a name to meet.
        d.type(QStringLiteral("Primo")).type(QStringLiteral("2010"));
        f->cbNuovo->click();
        const QString primo = prog.file(QStringLiteral("Dati/Primo.Q40"));
        const QByteArray before = digest(primo);
        // Snapshot of the main state, which a refused creation must leave equal.
        const MainState s = mainState();
        QCOMPARE(s.nome, QStringLiteral("Primo"));

        d.shown.clear();
        for (const QString &t : typed)
            d.type(t);
        f->cbNuovo->click();
        QVERIFY(!d.unexpected);
        QCOMPARE(d.pending(), 0);
        QVERIFY(mainState() == s);
        QCOMPARE(digest(primo), before);
        // Only Primo.Q40 is listed, hidden files included, so no dot-file was created either.
        QCOMPARE(QDir(prog.dati()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Primo.Q40")});
        QVERIFY(!QApplication::overrideCursor());
        if (message.isEmpty()) {
            QCOMPARE(d.messages(), QStringList());
        } else {
            QCOMPARE(d.messages(), QStringList{message});
            QCOMPARE(d.last().title, QStringLiteral("JOL-2010"));
            // Only the existing-name message is shown without an icon; every other refusal is
            // critical.
            QCOMPARE(d.last().icon, message.startsWith(QLatin1String("Esiste")) ? ui::Icon::None : ui::Icon::Critical);
        }
    }

    // The longest name that passes makes an archive that opens, is compacted and
    // counted, and is offered to the merge.
    void longestName()
    {
        TestProgram prog;
        frmMain *f = frmMain::instance();
        auto &d = ui::ScriptedDialogs::install();
        // Exactly kNomeMax letters, which must pass.
        const QString nome(archivio::kNomeMax, QLatin1Char('a'));
        d.type(nome).type(QStringLiteral("2010"));
        f->cbNuovo->click();
        QCOMPARE(d.messages(), QStringList());
        QCOMPARE(NomeArchivio, nome);
        const QString path = archivio::pathOf(nome);
        execSql(path, QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda) VALUES ('x', '000001')"));
        // Cleared so that only the reopening can set it again.
        NomeArchivio.clear();
        d.choose(path);
        f->cbApri->click();
        QVERIFY2(d.messages().isEmpty(), qPrintable(d.messages().join('|')));
        QCOMPARE(NomeArchivio, nome);
        QCOMPARE(NumRecord, 1);
        QCOMPARE(archivio::archiviInDati(), QStringList{nome + QStringLiteral(".Q40")});
        QVERIFY(!d.unexpected);
        // The outputs named after it fit too, the longest of them, one institute's
        // records of both states, with its working file.
        const QString ist = lista::suffissoUscita(QString(), QString(), QStringLiteral("99999999"), -1);
        for (const QString &out : {lista::fileOmbur(nome, ist), lista::fileWek(nome, ist), lista::fileWek(nome, QString())}) {
            // errorOf must return empty: each output is written, then committed, without error.
            const QString why = errorOf([&] {
                text::Writer w(out, text::Writer::Replace);
                w.writeLine(QStringLiteral("x"));
                w.commit();
            });
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QVERIFY(QFile::exists(out));
        }
    }

    void failureAfterCopyLeavesNoHalfArchive()
    {
        TestProgram prog;
        frmMain *f = frmMain::instance();
        // A template that is not a database: the copy succeeds, the tabInfo row cannot be written.
        QFile::remove(prog.file(QStringLiteral("vuoto.dat")));
        QFile t(prog.file(QStringLiteral("vuoto.dat")));
        t.open(QIODevice::WriteOnly);
        t.write(QByteArray(4096, 'x'));
        t.close();
        auto &d = ui::ScriptedDialogs::install();
        d.type(QStringLiteral("Rotto")).type(QStringLiteral("2010"));
        const MainState s = mainState();
        f->cbNuovo->click();
        QCOMPARE(d.messages().size(), 1);
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        // The failed creation leaves no half-made archive behind.
        QVERIFY(!QFile::exists(prog.file(QStringLiteral("Dati/Rotto.Q40"))));
        QVERIFY(mainState() == s);

        // A missing template is reported the same way.
        QFile::remove(prog.file(QStringLiteral("vuoto.dat")));
        d.type(QStringLiteral("Rotto")).type(QStringLiteral("2010"));
        f->cbNuovo->click();
        // messages accumulate across both attempts, so the second failure makes two.
        QCOMPARE(d.messages().size(), 2);
        QVERIFY(d.last().text.contains(QStringLiteral("vuoto.dat")));
        QVERIFY(mainState() == s);
        QVERIFY(!QApplication::overrideCursor());
    }

    void ombur()
    {
        TestProgram prog;
        NomeArchivio = QStringLiteral("Prova");
        frmMain *f = frmMain::instance();
        f->cbEsportaOmbur->click();
        // The export file is named after NomeArchivio inside the Ombur folder.
        QCOMPARE(FileEsportazione, prog.file(QStringLiteral("Ombur/Prova.txt")));
    }
};

// QTEST_MAIN creates the application and runs the test cases.
QTEST_MAIN(tst_frmmain)
#include "tst_frmmain.moc"
