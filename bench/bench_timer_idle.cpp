// Processor time of the open record form while the operator does nothing, the
// focus in a data box, for each interval of its edit-state timer.
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "JOL2000_Main.h"
#include "Vb.h"
#include "Wiring.h"
#include "frmMain.h"
#include "frmQ40.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>

#include <cstdio>

namespace
{
// User plus system processor time of this process, in seconds; seconds and microseconds are summed
// separately, then combined.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? atoi(argv[1]) : 5;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);
    using namespace JOL2000_Main;
    ConnCodici = vb::connString(dir.filePath(QStringLiteral("CodOmbur.dat")));
    const QString path = dir.filePath(QStringLiteral("Dati/Bench.Q40"));
    archivio::createFromTemplate(path, QStringLiteral("2010"), QStringLiteral("Generico"));
    {
        db::Connection c(path);
        // A hundred minimal records, enough for the form to open on a real record.
        for (int i = 1; i <= 100; ++i)
            c.exec(QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, GNasc, "
                                  "DatiOK) VALUES ('Bench', ?, '01000401', '10', 1)"),
                   {vb::Format(i, QStringLiteral("000000"))});
    }
    NomeArchivio = QStringLiteral("Bench");
    AnnoArchivio = QStringLiteral("2010");
    ConnArchivio = vb::connString(path);
    wireWindows();
    frmMain *m = frmMain::instance();
    m->show();
    m->abilitaArchivio(true);
    m->cbQ40->click();
    frmQ40 *f = frmQ40::loaded();
    // Focus in a data box is the idle state being measured.
    f->txtGNasc->setFocus();

    std::printf("idle record form, focus in a data box, %d s per interval\n", seconds);
    // Interval 0 stops the timer and gives the baseline the other intervals are compared with.
    for (int ms : {0, 1, 5, 10, 15, 20, 30}) {
        if (ms == 0)
            f->TimerQ40->stop();
        else
            f->TimerQ40->start(ms);
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        QEventLoop loop;
        // The local loop processes events, the timer's ticks among them, for the chosen seconds,
        // then quits.
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - cpu0;
        // Share of one core is processor seconds over wall seconds: 0.05 s over 5 s prints 1.00 %.
        std::printf("interval %2d ms%s: %5.2f %% of one core\n", ms, ms ? "" : " (stopped)",
                    100.0 * cpu / (wall.elapsed() / 1000.0));
    }
    // The work of one idle tick, without the wake-ups of the event loop.
    f->TimerQ40->stop();
    const int ticks = 200000;
    const double cpu0 = cpuSeconds();
    // Calling the tick directly with the timer stopped measures its own work, without the event
    // loop's wake-ups.
    for (int i = 0; i < ticks; ++i)
        f->TimerQ40_Timer();
    std::printf("one idle tick: %.2f us of processor time\n",
                1e6 * (cpuSeconds() - cpu0) / ticks);
    frmQ40::unload();
    return 0;
}
