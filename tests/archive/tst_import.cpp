// Importing a record file from the main window: dialogs, archive, log, state.
#include "Archivio.h"
#include "Database.h"
#include "FailingDisk.h"
#include "Importa.h"
#include "Dialogs.h"
#include "JOL2000_Main.h"
#include "ScriptedDialogs.h"
#include "MainState.h"
#include "TestProgram.h"
#include "Text.h"
#include "frmMain.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <memory>

#include <sys/stat.h>

using namespace JOL2000_Main;

namespace
{

// This is the message logged when a stay above 90 is lowered to 90. Its CR LF pairs are part of
// the bytes compared with the log.
const QString kDurata = QStringLiteral("Si è immesso un valore superiore a 90 \r\n\r\n"
                                       "il dato verrà cambiato al valore massimo");

// A line every check accepts for the reference year 2010.
QStringList goodValues()
{
    // There are 34 values, one per header field. Value 21, the intervention year, is 2010, and
    // value 30 is empty so that tests can put free text there.
    return {"01000401", "15", "6", "1980", "001078", "001078", "100", "1", "2",    "3", "0", "0",
            "1",        "0",  "0", "0",    "1",      "8",      "10",  "3", "2010", "1", "3", "2010",
            "1",        "2",  "0", "3",    "4",      "",       "1",   "2", "1",    "1"};
}

QString line(const QMap<int, QString> &changes = {})
{
    // changes is keyed by 1-based value number, the same numbering as the log and column(). Key 30
    // replaces v[29].
    QStringList v = goodValues();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        v[it.key() - 1] = it.value();
    return v.join(QLatin1Char(';'));
}

// The import checks the header only by its number of fields. refusedFile shows that 33 and 35 are
// refused.
QString header(int fields = 34)
{
    QStringList w;
    for (int i = 0; i < fields; ++i)
        w << QStringLiteral("campo%1").arg(i + 1);
    return w.join(QLatin1Char(';'));
}

// If the file cannot be opened, QVERIFY records the failure and returns from this helper, not from
// the calling test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file gives an empty array, so a byte comparison fails rather than the
// test stopping.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each line is converted with text::toAnsi before its end is added. eol lets tests build files
// ending in CR only, LF only, or a mix.
QByteArray joined(const QStringList &lines, const char *eol = "\r\n")
{
    QByteArray b;
    for (const QString &l : lines)
        b += text::toAnsi(l) + eol;
    return b;
}

// An archive that was open before the import, to see that a refused run keeps it.
void openPrevious(const TestProgram &prog)
{
    // The data folder must exist before makeArchive writes into it.
    QDir().mkpath(prog.dati());
    makeArchive(archivio::pathOf(QStringLiteral("Vecchio")), QStringLiteral("2010"));
    // The globals are set as if an archive were open. The count of 7 is unlike any count an import
    // here produces, so a change made by a refused run shows up in mainState().
    NomeArchivio = QStringLiteral("Vecchio");
    AnnoArchivio = QStringLiteral("2010");
    ConnArchivio = QStringLiteral("conn-vecchio");
    NumRecord = 7;
    frmMain *f = frmMain::instance();
    // The caption and the archive buttons are brought in line with the globals set above.
    f->setWindowTitle(mainCaption());
    f->abilitaArchivio(true);
}

QStringList datiFiles(const TestProgram &prog)
{
    // Only files are listed, sorted by name, so two listings are equal exactly when no file was
    // added or removed.
    return QDir(prog.dati()).entryList(QDir::Files, QDir::Name);
}

// Each row holds every column of tabModQ40 in order. Tests index it by number: r[1] is the record
// number and r[38] is DatiOK.
QList<QVariantList> rows(const QString &archive)
{
    QList<QVariantList> out;
    db::Connection c(archive);
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM tabModQ40 ORDER BY NumScheda"));
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        out << r;
    }
    return out;
}

// Every caption a window takes, in order.
class Captions : public QObject
{
public:
    explicit Captions(QWidget *w)
        : m_w(w)
    {
        // The filter is installed on the watched window itself, so only that window's events reach
        // eventFilter.
        w->installEventFilter(this);
    }
    QStringList seen;
    // The filter only records and returns false, so the window still handles every event. The
    // title is read when the change event arrives, so each entry is the caption just set.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_w && e->type() == QEvent::WindowTitleChange)
            seen << m_w->windowTitle();
        return false;
    }

private:
    // This is the watched window. It is not owned.
    QWidget *m_w;
};

// Column of tabModQ40 that receives value k of a line.
int column(int k)
{
    // For example, value 30 lands in column 33 and value 34 in column 37. No value from the line
    // goes to columns 3 and 4.
    return k == 1 ? 2 : k + 3;
}

} // namespace

// Every slot gets a fresh TestProgram and freshly installed dialogs and viewer. cleanup fails any
// slot that leaves dlg->unexpected set.
class tst_import : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgram> prog;
    QTemporaryDir elsewhere; // where the operator keeps the files to import
    // These point to the objects installed in init and are replaced in each init.
    ui::ScriptedDialogs *dlg = nullptr;
    ui::RecordingViewer *viewer = nullptr;

    // Any earlier file of that name is removed first, so each test writes its bytes afresh. The
    // returned path is in `elsewhere`, outside the data folder.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString p = elsewhere.filePath(name);
        QFile::remove(p);
        writeBytes(p, bytes);
        return p;
    }
    // Runs the import of `path` with `anno` typed in the year box.
    void run(const QString &path, const QString &anno = QStringLiteral("2010"))
    {
        // The year defaults to "2010", the reference year of goodValues().
        dlg->choose(path).type(anno);
        frmMain::instance()->cbImporta_Click();
    }

private slots:
    void init()
    {
        // The state is reset before the program and dialogs are set up, so the globals start
        // clean.
        resetMainState();
        prog = std::make_unique<TestProgram>();
        dlg = &ui::ScriptedDialogs::install();
        viewer = &ui::RecordingViewer::install();
    }
    void cleanup()
    {
        QVERIFY(!dlg->unexpected);
        resetMainState();
        prog.reset();
    }

    void refusedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages");
        // An empty file gets a detailed message first and then the plain one. The 35-field case is
        // a header ending in ';', which adds an empty 35th field.
        const QString formato = QStringLiteral("FORMATO DEL FILE NON RICONOSCIUTO");
        QTest::newRow("33 fields") << joined({header(33), line()}) << QStringList{formato};
        QTest::newRow("35 fields, trailing ;")
            << joined({header() + ";", line()}) << QStringList{formato};
        QTest::newRow("empty file")
            << QByteArray()
            << QStringList{formato + "\r\n\r\nIl file è vuoto: impossibile leggere la prima riga",
                           formato};
    }
    void refusedFile()
    {
        QFETCH(QByteArray, bytes);
        // openPrevious gives a state to compare against. A refused file must leave the earlier
        // archive's globals and the data folder as they were.
        openPrevious(*prog);
        const MainState before = mainState();
        const QStringList filesBefore = datiFiles(*prog);
        // Only the file choice is scripted. The file is refused before any year would be typed.
        dlg->choose(source(QStringLiteral("dati2010.csv"), bytes));
        frmMain::instance()->cbImporta_Click();

        QTEST(dlg->messages(), "messages");
        // Every message shown for a refused file uses the Critical icon.
        for (const ui::Shown &s : dlg->shown)
            if (s.kind == ui::Shown::Message)
                QCOMPARE(s.icon, ui::Icon::Critical);
        QCOMPARE(dlg->pending(), 0); // no year was asked
        QCOMPARE(datiFiles(*prog), filesBefore);
        QCOMPARE(mainState(), before);
    }

    void yearRefused_data()
    {
        QTest::addColumn<QString>("anno");
        QTest::addColumn<QStringList>("messages");
        // 2011 gets the bare refusal, while years below 2010 get the longer one. An empty answer
        // or a non-numeric one ends the run with no message.
        QTest::newRow("2011") << "2011" << QStringList{"ANNO DI RIFERIMENTO ERRATO"};
        QTest::newRow("2009: below the year the refusal names")
            << "2009"
            << QStringList{
                   "ANNO DI RIFERIMENTO ERRATO\r\n\r\nL'ANNO DEVE ESSERE MAGGIORE O UGUALE A 2010"};
        QTest::newRow("2006")
            << "2006"
            << QStringList{
                   "ANNO DI RIFERIMENTO ERRATO\r\n\r\nL'ANNO DEVE ESSERE MAGGIORE O UGUALE A 2010"};
        QTest::newRow("cancelled") << "" << QStringList{};
        QTest::newRow("not a number") << "duemila" << QStringList{};
    }
    void yearRefused()
    {
        QFETCH(QString, anno);
        openPrevious(*prog);
        const MainState before = mainState();
        const QStringList filesBefore = datiFiles(*prog);
        // The file itself is valid, so the run reaches the year prompt. shown[0] is the file
        // dialog and shown[1] is the input box.
        run(source(QStringLiteral("dati2010.csv"), joined({header(), line()})), anno);

        QTEST(dlg->messages(), "messages");
        const ui::Shown &ask = dlg->shown.at(1);
        QCOMPARE(ask.kind, ui::Shown::Input);
        QCOMPARE(ask.text, QStringLiteral("INSERIRE ANNO DI RIFERIMENTO \r\n\r\nDEI MODELLI Q.40"));
        QCOMPARE(ask.title, QStringLiteral("JOL-2010"));
        // The prompt's default is the current calendar year, so this expectation follows the
        // clock.
        QCOMPARE(ask.def, QString::number(QDate::currentDate().year()));
        QCOMPARE(datiFiles(*prog), filesBefore);
        QCOMPARE(mainState(), before);
        // The file was closed: it can be removed at once.
        QVERIFY(QFile::remove(elsewhere.filePath(QStringLiteral("dati2010.csv"))));
    }

    void cancelledFileDialog()
    {
        openPrevious(*prog);
        const MainState before = mainState();
        // choose with an empty QString makes the file dialog return no path. The run then stops
        // after that one dialog.
        dlg->choose(QString());
        frmMain::instance()->cbImporta_Click();
        QCOMPARE(dlg->shown.size(), 1);
        const ui::FileRequest &r = dlg->shown.first().file;
        QCOMPARE(r.title, QStringLiteral("JOL-2010.01  -  Importa Archivio"));
        // The filter is a '|'-separated list of description and pattern pairs. The initial folder
        // is the data folder with a trailing '/'.
        QCOMPARE(r.filter, QStringLiteral(
                               "Dati Ascii Q.40 (*.CSV;*.TXT)|*.CSV;*.TXT|Tutti i file (*.*)|*.*"));
        QCOMPARE(r.defaultExt, QStringLiteral(".CSV"));
        QCOMPARE(r.initialFolder, prog->dati() + QLatin1Char('/'));
        QCOMPARE(mainState(), before);
    }

    // The archive is named after the file, made in "Dati" whatever folder the file is
    // in; a second import of the same file is stopped with nothing created.
    void namedAfterTheFile()
    {
        // The name comes from the file name without its extension: "dati2010.csv" gives
        // dati2010.Q40 and dati2010.log in Dati.
        openPrevious(*prog);
        const QString src = source(QStringLiteral("dati2010.csv"), joined({header(), line()}));
        run(src, QStringLiteral("2010"));
        QVERIFY(dlg->messages().isEmpty());
        const QString archive = prog->file(QStringLiteral("Dati/dati2010.Q40"));
        const QString log = prog->file(QStringLiteral("Dati/dati2010.log"));
        QVERIFY(QFile::exists(archive));
        QVERIFY(QFile::exists(log));
        const MainState first = mainState();
        QCOMPARE(first.nome, QStringLiteral("dati2010"));
        // The bytes are kept so that the refused second run can be shown to leave both files
        // unchanged, not merely present.
        const QByteArray archiveBytes = fileBytes(archive);
        const QByteArray logBytes = fileBytes(log);
        const QStringList filesBefore = datiFiles(*prog);

        run(src, QStringLiteral("2010"));
        // The second run of the same file with the same year is refused on the existing name, with
        // no icon and the title "JOL-2010".
        QCOMPARE(dlg->messages(), QStringList{"Esiste già un file di dati con quel nome"});
        QCOMPARE(dlg->last().icon, ui::Icon::None);
        QCOMPARE(dlg->last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(datiFiles(*prog), filesBefore);
        QCOMPARE(fileBytes(archive), archiveBytes);
        QCOMPARE(fileBytes(log), logBytes);
        QCOMPARE(mainState(), first);
    }

    void goodLines()
    {
        openPrevious(*prog);
        // extra has 36 values. The two past the 34th are dropped, so the row is stored exactly
        // like line().
        QStringList extra = goodValues();
        extra << "ignorato"
              << "anche questo";
        // An apostrophe and double quotes must be stored as given, so the import applies no
        // quoting to fields.
        const QString quoted = QStringLiteral("l'altro \"tipo\"");
        const QString src =
            source(QStringLiteral("tre.txt"),
                   joined({header(), line(), extra.join(';'), line({{30, quoted}})}));
        // The filter is installed before the run so it sees every title the import sets.
        Captions captions(frmMain::instance());
        run(src, QStringLiteral("2010"));
        // The counter shows the last line once more before the archive's caption.
        QVERIFY(captions.seen.size() >= 2);
        // The last caption is the archive's own. The one before it must be the record counter at
        // 3, with two spaces before the number.
        QCOMPARE(captions.seen.at(captions.seen.size() - 2),
                 QStringLiteral("Importazione del Record :  3"));

        QVERIFY(dlg->messages().isEmpty());
        QVERIFY(viewer->opened.isEmpty());
        const QString archive = archivio::pathOf(QStringLiteral("tre"));
        const auto stored = rows(archive);
        QCOMPARE(stored.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QVariantList &r = stored[i];
            // There are 40 columns: 0 is the archive name, 1 the record number, 2 and 5 to 37 the
            // line's values, 38 DatiOK and 39 MalfFet.
            QCOMPARE(r.size(), 40);
            QCOMPARE(r[0].toString(), QStringLiteral("tre"));
            QCOMPARE(r[1].toString(), QStringLiteral("00000%1").arg(i + 1));
            QStringList expected = goodValues();
            if (i == 2)
                expected[29] = quoted;
            for (int k = 1; k <= 34; ++k)
                QCOMPARE(r[column(k)].toString(), expected[k - 1]);
            QVERIFY(r[3].isNull() && r[4].isNull()); // CodUSL, SiglaPrv
            QCOMPARE(r[38].toInt(), 1);              // DatiOK
            QVERIFY(r[39].isNull());                 // MalfFet
        }
        {
            db::Connection c(archive);
            QSqlQuery q =
                c.exec(QStringLiteral("SELECT AnnoRil, Operatore, Versione FROM tabInfo"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("2010"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("Import Automatico"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("2010.01"));
            QVERIFY(!q.next());
        }
        // A run with no problems logs only a blank line and the count, each ended by CR LF.
        QCOMPARE(fileBytes(importa_log("tre")),
                 QByteArray("\r\nNumero di Record Importati: 3\r\n"));
        QCOMPARE(NomeArchivio, QStringLiteral("tre"));
        QCOMPARE(AnnoArchivio, QStringLiteral("2010"));
        QCOMPARE(NumRecord, 3);
        // The connection name includes the archive's path.
        QVERIFY(ConnArchivio.contains(archive));
        frmMain *f = frmMain::instance();
        QCOMPARE(f->windowTitle(),
                 QStringLiteral("JOL-2010.01  -  ( tre  -  2010  -  N°Record: 3)"));
        // These four buttons are enabled once the imported archive is the open one.
        for (QToolButton *b : {f->cbQ40, f->cbEsportaOmbur, f->cbEsportaWek, f->cbListeQ40})
            QVERIFY(b->isEnabled());
    }

    // A refused line leaves a gap in the numbering; the count is of stored records.
    void unknownInstitute()
    {
        // The second line's institute "1000499" is unknown, so that line is refused. Records 1 and
        // 3 keep their line-based numbers.
        const QString src = source(QStringLiteral("ist.csv"),
                                   joined({header(), line(), line({{1, "1000499"}}), line()}));
        run(src);
        QVERIFY(dlg->messages().isEmpty());
        const QString archive = archivio::pathOf(QStringLiteral("ist"));
        const auto stored = rows(archive);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0][1].toString(), QStringLiteral("000001"));
        QCOMPARE(stored[1][1].toString(), QStringLiteral("000003"));
        // The log names the refused record by its position among the data lines. The field name is
        // padded to a fixed width.
        QCOMPARE(fileBytes(importa_log("ist")),
                 QByteArray("Record 2      -> CodIstCura          : Valore non valido [ - ]\r\n"
                            "\r\nNumero di Record Importati: 2\r\n"));
        QCOMPARE(NumRecord, 2);
        // NumRecord counts stored records, and it must match the archive's own count, not the
        // number of lines.
        QCOMPARE(NumRecord, archivio::countRecords(archive));
        QCOMPARE(frmMain::instance()->windowTitle(),
                 QStringLiteral("JOL-2010.01  -  ( ist  -  2010  -  N°Record: 2)"));
        // When the log has problem entries, the viewer opens it once.
        QCOMPARE(viewer->opened, QStringList{importa_log("ist")});
    }

    void failedValue_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("log");
        // A failed check here does not refuse the line. The value is stored, 32 as given and the
        // stay lowered to 90, and the log names the field with the stored value in brackets.
        QTest::newRow("day of birth 32")
            << 2 << "32"
            << "32"
            << "Record 1      -> GNasc (32) : Valore non valido [1 - 31]";
        QTest::newRow("stay of 120") << 33 << "120"
                                     << "90"
                                     << "Record 1      -> DurataDeg (90) : " + kDurata;
        QTest::newRow("unknown nationality")
            << 7 << "7'7"
            << "7'7"
            << "Record 1      -> CodCittadinanza (7'7) : Il valore non è valido";
    }
    void failedValue()
    {
        QFETCH(int, k);
        QFETCH(QString, valore);
        QFETCH(QString, log);
        // Each case changes a single value k of one line.
        run(source(QStringLiteral("uno.csv"), joined({header(), line({{k, valore}})})));
        QVERIFY(dlg->messages().isEmpty());
        const auto stored = rows(archivio::pathOf(QStringLiteral("uno")));
        QCOMPARE(stored.size(), 1);
        QTEST(stored[0][column(k)].toString(), "stored");
        // DatiOK 0 marks a stored record that failed a check, unlike the 1 given to clean records.
        QCOMPARE(stored[0][38].toInt(), 0);
        // The expected log goes through toAnsi because the messages contain accented letters.
        QCOMPARE(fileBytes(importa_log("uno")),
                 text::toAnsi(log) + "\r\n\r\nNumero di Record Importati: 1\r\n");
        QCOMPARE(viewer->opened.size(), 1);
    }

    void refusedLine_data()
    {
        QTest::addColumn<QString>("dataLine");
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("failures"); // run-time failures reported
        // These lines are refused whole. Two problems in one entry are joined either by CR LF or
        // by two spaces, depending on the fields. failures counts the messages shown during the
        // run.
        QTest::newRow("intervention day and month")
            << line({{19, "32"}, {20, "13"}})
            << QByteArray("Record 1      -> GInt                : Valore non valido [1 - 31]\r\n"
                          "MInt                : Valore non valido [1 - 12]\r\n\r\n")
            << 0;
        QTest::newRow("institute and year")
            << line({{1, ""}, {21, "2009"}})
            << QByteArray("Record 1      -> CodIstCura          : Valore non valido [ - ]  "
                          "AInt                : Valore non valido [2010 - 2010]\r\n\r\n")
            << 0;
        // Lines with too few values give GInt, MInt and AInt entries with empty text, plus one
        // message shown during the run.
        QTest::newRow("three values")
            << "01000401;15;6"
            << QByteArray("Record 1      -> GInt                : \r\nMInt                : \r\n"
                          "AInt                : \r\n\r\n")
            << 1;
        QTest::newRow("empty line")
            << ""
            << QByteArray("Record 1      -> CodIstCura          : Valore non valido [ - ]  GInt    "
                          "            : \r\n"
                          "MInt                : \r\nAInt                : \r\n\r\n")
            << 1;
    }
    void refusedLine()
    {
        QFETCH(QString, dataLine);
        QFETCH(QByteArray, log);
        // The refused line comes first, so the good line after it is stored as record 000002.
        run(source(QStringLiteral("rif.csv"), joined({header(), dataLine, line()})));
        QTEST(int(dlg->messages().size()), "failures");
        if (!dlg->messages().isEmpty()) {
            // Riga counts file lines including the header, so the first data line is Riga 2.
            QVERIFY(dlg->messages().first().contains(QStringLiteral("Riga 2")));
            QCOMPARE(dlg->last().icon, ui::Icon::Critical);
        }
        const auto stored = rows(archivio::pathOf(QStringLiteral("rif")));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][1].toString(), QStringLiteral("000002"));
        QCOMPARE(fileBytes(importa_log("rif")), log + "\r\nNumero di Record Importati: 1\r\n");
        QCOMPARE(NumRecord, 1);
    }

    // A line of 21 to 33 values is stored with what it has.
    void shortButComplete()
    {
        // With 25 values, values 26 to 34 are stored as NULL while DatiOK stays 1.
        run(source(QStringLiteral("corta.csv"),
                   joined({header(), goodValues().mid(0, 25).join(';')})));
        QVERIFY(dlg->messages().isEmpty());
        const auto stored = rows(archivio::pathOf(QStringLiteral("corta")));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][column(25)].toString(), QStringLiteral("1"));
        for (int k = 26; k <= 34; ++k)
            QVERIFY(stored[0][column(k)].isNull());
        QCOMPARE(stored[0][38].toInt(), 1);
        QVERIFY(viewer->opened.isEmpty());
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each layout must give exactly three records, including a last line with no end, a byte
        // order mark and a mix of line ends.
        QTest::newRow("CR only") << joined({header(), line(), line(), line()}, "\r");
        QTest::newRow("CR LF, last line without end")
            << joined({header(), line(), line()}) + text::toAnsi(line());
        QTest::newRow("LF only") << joined({header(), line(), line(), line()}, "\n");
        // Lines ending in LF alone were once merged into the next one ending in CR.
        QTest::newRow("mixed")
            << joined({header()}, "\n") + joined({line()}, "\n") + joined({line()}, "\r") +
                   joined({line()}, "\r\n");
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBF") + joined({header(), line(), line(), line()});
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        run(source(QStringLiteral("fine.csv"), bytes));
        QVERIFY(dlg->messages().isEmpty());
        const auto stored = rows(archivio::pathOf(QStringLiteral("fine")));
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[2][1].toString(), QStringLiteral("000003"));
        // Value 34 must be exactly "1". A leftover CR from the line end would make it differ.
        QCOMPARE(stored[2][column(34)].toString(),
                 QStringLiteral("1")); // no CR left on the last value
        for (const auto &r : stored)
            QCOMPARE(r[38].toInt(), 1);
    }

    void windows1252Text()
    {
        // "X" marks value 30 and is replaced after toAnsi with raw bytes, so the import must
        // decode them itself into the string expected below.
        QByteArray l = text::toAnsi(line({{30, "X"}}));
        l.replace(";X;", QByteArray(";Raschiamento \xE0 \xE8 \xF9 \x80 \xB0;"));
        run(source(QStringLiteral("ansi.csv"), joined({header()}) + l + "\r\n"));
        const auto stored = rows(archivio::pathOf(QStringLiteral("ansi")));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][column(30)].toString(), QStringLiteral("Raschiamento à è ù € °"));
    }

    // A header and no data: an empty archive, opened, and a log that says so.
    void headerOnly()
    {
        openPrevious(*prog);
        // Only the header is present: the archive exists, it is the open one, and it has no
        // records.
        run(source(QStringLiteral("vuoto2010.csv"), joined({header()})));
        QVERIFY(dlg->messages().isEmpty());
        QCOMPARE(archivio::countRecords(archivio::pathOf(QStringLiteral("vuoto2010"))), 0);
        QCOMPARE(fileBytes(importa_log("vuoto2010")),
                 QByteArray("\r\nNumero di Record Importati: 0\r\n"));
        QCOMPARE(NomeArchivio, QStringLiteral("vuoto2010"));
        QCOMPARE(NumRecord, 0);
        // With nothing logged, the log is not opened.
        QVERIFY(viewer->opened.isEmpty());
    }

    // A log that cannot be written is reported; the records are imported all the same.
    void logUnwritable()
    {
        // A folder at the log's path means the log file cannot be created. Day 32 gives the run
        // something to write there.
        QDir().mkpath(prog->file(QStringLiteral("Dati/bloccato.log")));
        run(source(QStringLiteral("bloccato.csv"), joined({header(), line({{2, "32"}})})));
        QCOMPARE(dlg->messages().size(), 1);
        QCOMPARE(dlg->last().icon, ui::Icon::Critical);
        QCOMPARE(archivio::countRecords(archivio::pathOf(QStringLiteral("bloccato"))), 1);
        QCOMPARE(NomeArchivio, QStringLiteral("bloccato"));
        QCOMPARE(NumRecord, 1);
        QVERIFY(viewer->opened.isEmpty()); // there is no log to show
    }

    // A missing template: nothing is created and the open archive stays.
    void templateMissing()
    {
        openPrevious(*prog);
        const MainState before = mainState();
        // Removing vuoto.dat from the program folder takes away the file the import needs before
        // it creates anything.
        QVERIFY(QFile::remove(prog->file(QStringLiteral("vuoto.dat"))));
        run(source(QStringLiteral("senza.csv"), joined({header(), line()})));
        QCOMPARE(dlg->messages().size(), 1);
        QCOMPARE(dlg->last().icon, ui::Icon::Critical);
        QVERIFY(!QFile::exists(archivio::pathOf(QStringLiteral("senza"))));
        QVERIFY(!QFile::exists(importa_log("senza")));
        QCOMPARE(mainState(), before);
    }

    // A store that fails at any point (a full disk) ends the run with one
    // Italian message: no archive, no log, no working file, the open archive
    // still open; with room again the same import succeeds.
    void fullDisk_data()
    {
        QTest::addColumn<qint64>("budget");
        // The budget is handed to FailingDisk. The row names say where the failure lands, with 0
        // failing at the template copy.
        QTest::newRow("the template copy fails") << qint64(0);
        QTest::newRow("midway") << qint64(350000);
        QTest::newRow("near the end") << qint64(700000);
    }
    void fullDisk()
    {
        QFETCH(qint64, budget);
        openPrevious(*prog);
        const MainState before = mainState();
        const QStringList filesBefore = datiFiles(*prog);
        QStringList lines{header()};
        // There are 3000 lines, each with 80 'x' in value 30, so the budgets of 350000 and 700000
        // are crossed partway through the store.
        for (int i = 0; i < 3000; ++i)
            lines << line({{30, QString(80, QLatin1Char('x'))}});
        const QString src = source(QStringLiteral("pieno.csv"), joined(lines));
        {
            // The failing disk is scoped to the first run only. If nothing failed, QVERIFY2 prints
            // the bytes written, which shows the budget was never reached.
            FailingDisk disk(budget);
            run(src);
            QVERIFY2(disk.failures() > 0, qPrintable(QString::number(disk.written())));
        }
        QCOMPARE(dlg->messages().size(), 1);
        const QString msg = dlg->messages().first();
        QVERIFY2(msg.startsWith(QStringLiteral("IMPORTAZIONE NON ESEGUITA")), qPrintable(msg));
        // Either the program's own text or the database's text is accepted, depending on where the
        // write failed.
        QVERIFY2(msg.contains(QStringLiteral("Spazio esaurito sul disco")) ||
                     msg.contains(QStringLiteral("database or disk is full")),
                 qPrintable(msg));
        QCOMPARE(dlg->last().icon, ui::Icon::Critical);
        // The unchanged file list shows that no archive, log or working file was left behind for
        // the retry to trip over.
        QCOMPARE(datiFiles(*prog), filesBefore);
        QCOMPARE(mainState(), before);
        QVERIFY(viewer->opened.isEmpty());

        // shown is cleared so that messages() below covers only the second run.
        dlg->shown.clear();
        run(src);
        QCOMPARE(dlg->messages(), QStringList());
        QCOMPARE(archivio::countRecords(archivio::pathOf(QStringLiteral("pieno"))), 3000);
        QCOMPARE(NumRecord, 3000);
    }

    // What a killed run left (its working archive, journal and log) does not
    // stand in the way of the same import.
    void leftoversOfACrash()
    {
        QDir().mkpath(prog->dati());
        // The working archive, its "-journal" file and a half-written working log are set up
        // beside the data files before the run.
        const QString work = importa::workPath(QStringLiteral("ripresa"));
        makeArchive(work);
        writeBytes(work + QStringLiteral("-journal"), "half a journal");
        writeBytes(importa::workLogPath(QStringLiteral("ripresa")), "half a log");
        // Another name's leftovers go at the next opening.
        makeArchive(importa::workPath(QStringLiteral("altro")));
        run(source(QStringLiteral("ripresa.csv"), joined({header(), line(), line()})));
        QCOMPARE(dlg->messages(), QStringList());
        // Leftovers under the run's own name are replaced by the finished archive and log. Those
        // of "altro" stay until an archive is opened.
        QCOMPARE(datiFiles(*prog), (QStringList{"altro.Q40-imp", "ripresa.Q40", "ripresa.log"}));
        // cbApri_Click with no file chosen still removes the leftover working file.
        dlg->choose(QString());
        frmMain::instance()->cbApri_Click();
        QCOMPARE(datiFiles(*prog), (QStringList{"ripresa.Q40", "ripresa.log"}));
        QCOMPARE(archivio::countRecords(archivio::pathOf(QStringLiteral("ripresa"))), 2);
    }

    // The archive named after the file obeys the rule of every archive's name:
    // not hidden, not longer than the longest name that Nuovo and the merge make.
    // A refused name stops the run with nothing made.
    void archiveName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("says");
        // 240 letters are refused and 222 accepted, so the length limit lies between them.
        QTest::newRow("hidden") << ".Nascosto.csv" << "non può cominciare con un punto";
        QTest::newRow("240 letters") << QString(240, QLatin1Char('d')) + QStringLiteral(".csv")
                                     << "Nome troppo lungo";
        QTest::newRow("222 letters") << QString(222, QLatin1Char('d')) + QStringLiteral(".csv") << QString();
    }
    void archiveName()
    {
        QFETCH(QString, file);
        QFETCH(QString, says);
        QDir().mkpath(prog->dati());
        // The last four characters, ".csv", are dropped to give the expected archive name.
        const QString nome = file.left(file.size() - 4);
        if (says.isEmpty()) {
            run(source(file, joined({header(), line()})));
            QCOMPARE(dlg->messages(), QStringList());
            QCOMPARE(NomeArchivio, nome);
            QCOMPARE(archivio::countRecords(archivio::pathOf(nome)), 1);
            QCOMPARE(datiFiles(*prog), (QStringList{nome + ".Q40", nome + ".log"}));
            return;
        }
        const MainState before = mainState();
        run(source(file, joined({header(), line()})));
        QCOMPARE(dlg->messages().size(), 1);
        QVERIFY2(dlg->last().text.contains(says), qPrintable(dlg->last().text));
        QCOMPARE(dlg->last().icon, ui::Icon::Critical);
        QCOMPARE(dlg->pending(), 0);
        // Listing hidden entries and folders as well shows that nothing at all was made in Dati.
        QCOMPARE(QDir(prog->dati()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(mainState(), before);
    }

    // Names of archives compare without case: "prova" cannot stand beside "Prova".
    void nameTakenInAnotherCase()
    {
        QDir().mkpath(prog->dati());
        makeArchive(archivio::pathOf(QStringLiteral("Prova")));
        // Ok is scripted as the answer to the message about the taken name.
        dlg->answer(ui::Answer::Ok);
        run(source(QStringLiteral("prova.csv"), joined({header(), line()})));
        QCOMPARE(dlg->messages(), QStringList{QStringLiteral("Esiste già un file di dati con quel nome")});
        // "Prova.Q40" must remain the only file, so the case-insensitive check stops the run
        // before anything is written.
        QCOMPARE(datiFiles(*prog), QStringList{QStringLiteral("Prova.Q40")});
    }

    // Files that are not regular files are refused at once: a pipe would hold the
    // window for ever, a device would be read without end.
    void notAFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("device") << QStringLiteral("/dev/zero");
        QTest::newRow("pipe") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("cartella.csv");
    }
    void notAFile()
    {
        QFETCH(QString, path);
        // "fifo" is replaced by a named pipe made with mkfifo (mode 0600). Relative names become
        // folders in `elsewhere`, and an absolute path is used as given.
        if (path == QLatin1String("fifo")) {
            path = elsewhere.filePath(QStringLiteral("coda.csv"));
            QFile::remove(path);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (!path.startsWith(QLatin1Char('/'))) {
            path = elsewhere.filePath(path);
            QDir().mkpath(path);
        }
        openPrevious(*prog);
        const MainState before = mainState();
        dlg->choose(path);
        frmMain::instance()->cbImporta_Click();
        // Two messages: the first says the path is not a data file, the second is the usual format
        // refusal.
        QCOMPARE(dlg->messages().size(), 2);
        QVERIFY2(dlg->messages().first().contains(QStringLiteral("non è un file di dati")),
                 qPrintable(dlg->messages().first()));
        QCOMPARE(dlg->messages().last(), QStringLiteral("FORMATO DEL FILE NON RICONOSCIUTO"));
        QCOMPARE(mainState(), before);
    }

    // A line that never ends (a file of zeros) is not read into memory whole.
    void endlessLine()
    {
        openPrevious(*prog);
        const MainState before = mainState();
        QByteArray b = joined({header(), line()});
        // One complete line is followed by kMaxLine + 10 bytes with no line end. The reader must
        // stop at its limit, and the whole run is refused with no archive made.
        b += QByteArray(text::LineReader::kMaxLine + 10, 'x');
        run(source(QStringLiteral("infinita.csv"), b));
        QCOMPARE(dlg->messages().size(), 1);
        QVERIFY2(dlg->messages().first().contains(QStringLiteral("troppo lunga")),
                 qPrintable(dlg->messages().first()));
        QVERIFY(!QFile::exists(archivio::pathOf(QStringLiteral("infinita"))));
        QCOMPARE(mainState(), before);
    }

    // One message for every short line of the run, with their number; the log
    // still lists each of them.
    void shortLinesToldOnce()
    {
        QStringList lines{header()};
        // These 1000 lines have 20 values, one fewer than the 21 that shortButComplete accepts, so
        // each is refused. One summary message gives their count and names the first, Riga 2.
        for (int i = 0; i < 1000; ++i)
            lines << goodValues().mid(0, 20).join(QLatin1Char(';'));
        lines << line();
        run(source(QStringLiteral("corte.csv"), joined(lines)));
        QCOMPARE(dlg->messages().size(), 1);
        QVERIFY2(dlg->messages().first().startsWith(QStringLiteral("1000 righe del file")),
                 qPrintable(dlg->messages().first()));
        QVERIFY(dlg->messages().first().contains(QStringLiteral("Riga 2 del file")));
        const QStringList log = text::readLines(importa_log("corte"));
        // Each short line leaves one "-> " entry in the log.
        QCOMPARE(log.filter(QStringLiteral("-> ")).size(), 1000);
        QCOMPARE(archivio::countRecords(archivio::pathOf(QStringLiteral("corte"))), 1);
    }

    // A million lines after a header ended in LF alone: every one stored.
    void headerEndedByLf()
    {
        // Only the header ends in LF alone, and the 2000 data lines end in CR LF. Every one must
        // be stored.
        QByteArray b = text::toAnsi(header()) + "\n";
        for (int i = 0; i < 2000; ++i)
            b += text::toAnsi(line()) + "\r\n";
        run(source(QStringLiteral("lf.csv"), b));
        QCOMPARE(dlg->messages(), QStringList());
        QCOMPARE(archivio::countRecords(archivio::pathOf(QStringLiteral("lf"))), 2000);
    }

    // The values that once slipped through a merged line now fail alone.
    void lfInsideAValueIsAnEnd()
    {
        // The first data line ends in LF alone and the second in CR alone. Both must count as line
        // ends, so value 34 stays "1" and the second line starts as its own record.
        QByteArray b = joined({header()}) + text::toAnsi(line({{34, "1"}})) + "\n" +
                       text::toAnsi(line()) + "\r";
        run(source(QStringLiteral("misto.csv"), b));
        QCOMPARE(dlg->messages(), QStringList());
        const auto stored = rows(archivio::pathOf(QStringLiteral("misto")));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0][column(34)].toString(), QStringLiteral("1"));
        QCOMPARE(stored[1][column(1)].toString(), QStringLiteral("01000401"));
    }

private:
    static QString importa_log(const char *nome)
    {
        // The log sits in the data folder, named after the imported file, beside its archive.
        return archivio::datiFolder() + QLatin1Char('/') + QLatin1String(nome) +
               QStringLiteral(".log");
    }
};

QTEST_MAIN(tst_import)
#include "tst_import.moc"
