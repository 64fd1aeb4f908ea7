// Both Ombur exports and the questionnaire of 100,000 records, each three ways:
// through its dialog as the operator runs it (progress shown), the writer alone,
// and a plain loop that runs the same query through the SQLite C API on the same
// connection (so the engine's work is the same) and writes the same bytes with
// fwrite. Runs under any Qt platform; offscreen when none is set.
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "EsportaOmbur.h"
#include "Files.h"
#include "FrmWekExp.h"
#include "JOL2000_Main.h"
#include "QuestionarioWEK.h"
#include "ScriptedDialogs.h"
#include "Vb.h"
#include "frmOmburExp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>

using namespace JOL2000_Main;

namespace {

// Measures the cost of the two Ombur exports and the year's questionnaire on an archive of n
// generated records. Each is timed three ways: through its dialog, through the writer alone, and
// through a baseline. Each writer's output is read back with leggi. That output becomes the bytes
// its baseline writes and the reference the dialog's output must match. The global g_volte sets
// how many runs ms takes the best of. ScriptedDialogs answers any message box, and the end of main
// reports any box that came up.
QByteArray leggi(const QString &p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Set from the second argument in main, with a minimum of 1.
int g_volte = 3;

// The best of a few runs: the machine may be busy with other work.
double ms(const std::function<void()> &fn, const std::function<void()> &prima = {})
{
    // This starts above any real time, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < g_volte; ++i) {
        // prima runs before the timer starts, so setting up, such as showing a fresh dialog, is
        // not counted.
        if (prima)
            prima();
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Reads every row of `sql` and writes `bytes` line by line as it goes.
double base(const QString &arch, const QString &sql, const QByteArray &bytes, const QString &out)
{
    return ms([&] {
    // A read-only archive connection is opened inside the timed body, so each run pays for its own
    // open.
    db::Connection conn(arch, db::Connection::Archive, db::Connection::ReadOnly);
    sqlite3 *h = conn.handle();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr);
    FILE *f = std::fopen(out.toUtf8().constData(), "wb");
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    const int cols = sqlite3_column_count(st);
    size_t sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c)
            sink += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0);
        // Each row writes the next line of bytes, up to and including its '\n'. When the lines run
        // out, stop equals p and nothing more is written.
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = nl ? nl + 1 : end;
        std::fwrite(p, 1, size_t(stop - p), f);
        p = stop;
    }
    std::fclose(f);
    sqlite3_finalize(st);
    if (sink == 0)
        std::printf("(no rows read)\n");
    });
}

// The questionnaire's baseline: the same bytes written with one fwrite, with no query.
double plainWrite(const QByteArray &bytes, const QString &out)
{
    return ms([&] {
        FILE *f = std::fopen(out.toUtf8().constData(), "wb");
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    });
}

// Shown and on screen, as when the operator clicks: a window not yet exposed
// paints nothing, and would hide the cost of its progress.
void esposta(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    // Polls in 50 ms slices until the window has a native handle that is exposed, giving up after
    // 5 seconds.
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A final pass lets the paint queued by the exposure run before the timing starts.
    QCoreApplication::processEvents();
}

// Prints one result line. The ratios put the dialog against the writer and the writer against the
// baseline loop.
void riga(const char *cosa, qsizetype bytes, double dialogo, double writer, double loop)
{
    std::printf("%-15s %9lld bytes  dialog %8.1f ms  writer %8.1f ms  plain loop %8.1f ms  "
                "dialog/writer %.2f  writer/loop %.2f\n",
                cosa, static_cast<long long>(bytes), dialogo, writer, loop, dialogo / writer, writer / loop);
}

} // namespace

int main(int argc, char **argv)
{
    // Any platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    // Rounds below 1 are raised to 1, so ms always runs at least once.
    g_volte = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);
    QDir(dir.path()).mkdir(QStringLiteral("Ombur"));
    QDir(dir.path()).mkdir(QStringLiteral("wek"));
    QFile::copy(QStringLiteral(JOL_BUILT_PROGRAM_DIR "/Ombur/File_OMBUR.txt"),
                dir.filePath(QStringLiteral("Ombur/File_OMBUR.txt")));
    const QString cod = dir.filePath(QStringLiteral("CodOmbur.dat"));
    // Replaces message boxes for the whole run; what it records is checked at the end.
    auto &dialoghi = ui::ScriptedDialogs::install(); // no box may stop a run

    const QString arch = dir.filePath(QStringLiteral("Dati/Bench.Q40"));
    archivio::createFromTemplate(arch, QStringLiteral("2010"), QStringLiteral("Generico"));
    const char *ist[] = {"01000401", "01000402"};
    // NumScheda is zero-padded to six digits, so r = 42 gives "000042". CodIstCura alternates
    // between the two codes by the parity of r. Other columns get (r*7 + length of the column
    // name) % 9; for example, a four-letter name with r = 1 gives 11 % 9 = 2.
    fillBenchArchive(arch, n, [&](int r, const QString &col) -> QVariant {
        if (col == QLatin1String("NomeFile"))
            return QStringLiteral("Bench");
        if (col == QLatin1String("NumScheda"))
            return QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0'));
        if (col == QLatin1String("CodIstCura"))
            return QLatin1String(ist[r % 2]);
        if (col == QLatin1String("DatiOK"))
            return 1;
        return QString::number((r * 7 + int(col.size())) % 9);
    });
    // These globals name the archive, its year and the two connections before any export or dialog
    // runs.
    NomeArchivio = QStringLiteral("Bench");
    AnnoArchivio = QStringLiteral("2010");
    ConnArchivio = vb::connString(arch);
    ConnCodici = vb::connString(cod);

    const QString out = dir.filePath(QStringLiteral("Ombur/Bench.txt"));
    // The writer and the dialog both write to out, which is why each dialog's file can be compared
    // with the writer's bytes.
    FileEsportazione = out;

    // Layout export.
    const double lay = ms([&] {
        ombur::EsportaTracciato(dir.filePath(QStringLiteral("Ombur/File_OMBUR.txt")), out,
                                ombur::selezioneTracciato(QString()), arch);
    });
    // The writer's output serves both as the bytes the baseline loop writes and as the reference
    // for the dialog.
    const QByteArray bytes1 = leggi(out);
    const double layBase = base(arch, ombur::selezioneTracciato(QString()), bytes1,
                                dir.filePath(QStringLiteral("base1.txt")));
    frmOmburExp *f = nullptr;
    QString fine;
    // Used as prima: it unloads any previous form and shows a new exposed one, so each timed click
    // starts on a fresh dialog.
    auto nuovo = [&] {
        if (f)
            frmOmburExp::unload();
        f = frmOmburExp::Show();
        esposta(f);
    };
    const double layDlg = ms([&] { f->cbGenera_Click(); }, nuovo);
    // The label text left by the last layout run is printed at the end.
    fine = f->LblUnoDi->text();
    frmOmburExp::unload();
    // f is reset so that the next nuovo shows a form without unloading one.
    f = nullptr;
    if (leggi(out) != bytes1)
        std::printf("the dialog wrote other bytes than the writer\n");

    // Fixed export.
    const double fix = ms([&] {
        ombur::EsportazioneFissa fx(arch, out, cod);
        fx.EsportaOmburFisso();
    });
    const QByteArray bytes2 = leggi(out);
    // The baseline runs SELECT * over qrySchedeQ40, with one output line per row read.
    const double fixBase = base(arch, QStringLiteral("SELECT * FROM qrySchedeQ40"), bytes2,
                                dir.filePath(QStringLiteral("base2.txt")));
    // The fixed export is started from the dialog by a right-button mouse-down on the generate
    // button. Its file is then compared with the writer's bytes below.
    const double fixDlg = ms([&] { f->cbGenera_MouseDown(Qt::RightButton); }, nuovo);
    frmOmburExp::unload();
    if (leggi(out) != bytes2)
        std::printf("the dialog wrote other bytes than the writer\n");

    // Questionnaire of the year.
    const QuestionarioWEK::Richiesta anno = FrmWekExp::sullArchivioAperto(
        0, dir.filePath(QStringLiteral("wek/Bench_A.txt")), QString());
    const double wek = ms([&] { QuestionarioWEK::GeneraQuestionario(anno); });
    const QByteArray bytes3 = leggi(anno.file);
    // As the printed targets say, this baseline only writes the bytes, because the queries are the
    // questionnaire's own work.
    const double wekBase = plainWrite(bytes3, dir.filePath(QStringLiteral("base3.txt")));
    FrmWekExp *w = FrmWekExp::Mostra(anno);
    esposta(w);
    // No prima is given here, so every run clicks the same window, shown once.
    const double wekDlg = ms([&] { w->cbGenera_Click(); });
    w->cbEsci->click();
    if (leggi(anno.file) != bytes3)
        std::printf("the dialog wrote other bytes than the driver\n");

    std::printf("records %d, platform %s, best of %d runs\n", n,
                qPrintable(QGuiApplication::platformName()), g_volte);
    riga("layout export", bytes1.size(), layDlg, lay, layBase);
    riga("fixed export", bytes2.size(), fixDlg, fix, fixBase);
    riga("questionnaire", bytes3.size(), wekDlg, wek, wekBase);
    std::printf("end text: %s\n", qPrintable(fine));
    std::printf("targets: dialog/writer <= 1.5, writer/loop <= 2 (the questionnaire's loop only "
                "writes its bytes: the queries are its work)\n");
    // Any unexpected or recorded box is reported, since one would have stopped an interactive run.
    if (dialoghi.unexpected || !dialoghi.shown.isEmpty())
        std::printf("a message box came up: %s\n", qPrintable(dialoghi.messages().join(QLatin1Char('/'))));
    return 0;
}
