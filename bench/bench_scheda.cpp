// The record form on large archives: the time to open it from the main window and
// the peak memory it takes, then the moves an operator makes (next, last, go-to,
// a status filter, the record list's one-record filter, a find from the first
// record), and the find-next loop: 300 successive finds of a condition that one
// record in two meets, beside one status filter's pass over the same records (the
// 300 finds should take at most a tenth of it). Each size runs in a process of its
// own, so that its peak is its own.
//
//   bench_scheda [records ...]      (default: 100000 500000)
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "JOL2000_Main.h"
#include "ScriptedDialogs.h"
#include "Vb.h"
#include "Wiring.h"
#include "frmMain.h"
#include "frmQ40.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

using namespace JOL2000_Main;

namespace
{

// Resident and peak resident memory of this process, in MB.
double statusMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// From here on the peak counts only what follows.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QVariant valore(int r, const QString &col)
{
    static const QHash<QString, QString> fissi = {
        {"CodIstCura", "01000401"}, {"CodUSL", "205"},      {"SiglaPrv", "TO"},
        {"ANasc", "1980"},          {"CodPrvNasc", "001272"}, {"CodPrvRes", "058091"},
        {"CodCittadinanza", "100"}, {"AInt", "2010"},       {"ACer", "2010"},
        {"TipoIntAltro", ""},
    };
    if (col == QLatin1String("NomeFile"))
        return QStringLiteral("Bench");
    if (col == QLatin1String("NumScheda"))
        return vb::Format(r, QStringLiteral("000000"));
    if (col == QLatin1String("DatiOK"))
        return r % 2 == 0 ? 0 : 1; // one record in two incomplete
    if (auto it = fissi.find(col); it != fissi.end())
        return *it;
    return QString::number(r % 9 + 1);
}

int misura(int argc, char **argv, int n)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    useBenchProgramFolder(dir);
    const QString path = dir.filePath(QStringLiteral("Dati/Bench.Q40"));
    archivio::createFromTemplate(path, QStringLiteral("2010"), QStringLiteral("Generico"));
    fillBenchArchive(path, n, valore);
    NomeArchivio = QStringLiteral("Bench");
    AnnoArchivio = QStringLiteral("2010");
    ConnArchivio = vb::connString(path);
    ConnCodici = vb::connString(dir.filePath(QStringLiteral("CodOmbur.dat")));
    NumRecord = n;
    wireWindows();
    auto &dialoghi = ui::ScriptedDialogs::install();

    frmMain *m = frmMain::instance();
    m->show();
    m->abilitaArchivio(true);
    app.processEvents();
    const double prima = statusMb("VmRSS:");
    resetPeak();

    QElapsedTimer t;
    t.start();
    m->cbQ40->click();
    frmQ40 *f = frmQ40::loaded();
    app.processEvents();
    const double apertura = lapMs(t);
    const double picco = statusMb("VmHWM:");
    const double dopo = statusMb("VmRSS:");
    if (!f || f->NumSchede != n) {
        std::fprintf(stderr, "the form shows %d records of %d\n", f ? f->NumSchede : -1, n);
        return 1;
    }

    const int passi = 1000;
    for (int i = 0; i < passi; ++i)
        f->cbNext->click();
    const double avanti = lapMs(t) / passi;

    f->cbLast->click();
    const double ultima = lapMs(t);
    const QString numeroUltima = f->lbNumScheda->text();

    // The go-to box opens when the counter takes the focus, in the active window.
    f->activateWindow();
    for (int i = 0; i < 100 && !f->isActiveWindow(); ++i)
        app.processEvents(QEventLoop::AllEvents, 10);
    t.restart();
    dialoghi.type(QString::number(std::min(n, 32767)));
    f->cbNuovo->setFocus(Qt::OtherFocusReason);
    f->cbNScheda->setFocus(Qt::TabFocusReason);
    const double vai = lapMs(t);
    const QString numeroVai = f->lbNumScheda->text();

    f->cbComplete->click();
    const double complete = lapMs(t);
    const int numComplete = f->NumSchede;
    f->cbTutte->click();
    const double tutte = lapMs(t);

    const QString cercata = vb::Format(n - 1, QStringLiteral("000000"));
    f->recSchedeQ40->setFilter(Recordset::Criteria{{QStringLiteral("NomeFile"), QStringLiteral("Bench")},
                                                   {QStringLiteral("NumScheda"), cercata}});
    const double filtro = lapMs(t);
    const int filtrate = f->recSchedeQ40->RecordCount();
    f->recSchedeQ40->setFilter(QString());
    const double senzaFiltro = lapMs(t);

    f->recSchedeQ40->MoveFirst();
    t.restart();
    const bool trovata = f->recSchedeQ40->FindEq(QStringLiteral("NumScheda"), cercata);
    const double trova = lapMs(t);

    // From here on the form's record set without the form's reload on each move:
    // the cost measured is the record set's. FindEq of the second row, from the first.
    f->recSchedeQ40->setMoveComplete({});
    f->recSchedeQ40->MoveFirst();
    t.restart();
    const bool seconda = f->recSchedeQ40->FindEq(QStringLiteral("NumScheda"), vb::Format(2, QStringLiteral("000000")));
    const double trovaSeconda = lapMs(t);
    const int posSeconda = f->recSchedeQ40->AbsolutePosition();

    // The find-next loop: each find starts on the row after the one found before.
    const int cerche = 300;
    f->recSchedeQ40->MoveFirst();
    int trovate = 0;
    t.restart();
    for (int i = 0; i < cerche; ++i)
        trovate += f->recSchedeQ40->Find(QStringLiteral("DatiOK = False"), i == 0 ? 0 : 1) ? 1 : 0;
    const double ciclo = lapMs(t);
    const int posCiclo = f->recSchedeQ40->AbsolutePosition();
    // The longest find: no row meets it, every row is judged.
    f->recSchedeQ40->MoveFirst();
    t.restart();
    const bool assente = f->recSchedeQ40->Find(QStringLiteral("[NumScheda] = 'assente'"));
    const double nonTrovata = lapMs(t);
    const bool fine = f->recSchedeQ40->IsEOF();
    const double piccoFinale = statusMb("VmHWM:");

    // One status filter's pass over the same records (the form's own set again).
    t.restart();
    f->cbIncomplete->click();
    const double incomplete = lapMs(t);
    const int numIncomplete = f->NumSchede;
    f->cbTutte->click();

    std::printf("records %d\n", n);
    std::printf("open the form              %8.1f ms  (peak %.0f MB, resident %.0f -> %.0f MB)\n",
                apertura, picco, prima, dopo);
    std::printf("next record (each of %d)  %8.3f ms\n", passi, avanti);
    std::printf("last record                %8.1f ms  (%s)\n", ultima, qPrintable(numeroUltima));
    std::printf("go to record %-6d        %8.1f ms  (%s)\n", std::min(n, 32767), vai,
                qPrintable(numeroVai));
    std::printf("complete records           %8.1f ms  (%d)\n", complete, numComplete);
    std::printf("all records again          %8.1f ms\n", tutte);
    std::printf("filter to one record       %8.1f ms  (%d row)\n", filtro, filtrate);
    std::printf("filter cleared             %8.1f ms\n", senzaFiltro);
    std::printf("find from the first        %8.1f ms  (%s)\n", trova, trovata ? "found" : "not found");
    std::printf("FindEq of the second row   %8.3f ms  (%s, position %d)\n", trovaSeconda,
                seconda ? "found" : "not found", posSeconda);
    std::printf("%d finds of DatiOK = False %8.1f ms  (%d found, at position %d)\n", cerche, ciclo, trovate,
                posCiclo);
    std::printf("find that meets no row     %8.1f ms  (%s)\n", nonTrovata,
                assente ? "found" : fine ? "not found, EOF" : "not found");
    std::printf("incomplete records         %8.1f ms  (%d; the %d finds take %.3f of it: %s)\n", incomplete,
                numIncomplete, cerche, ciclo / incomplete, ciclo <= incomplete / 10 ? "within a tenth" : "OVER a tenth");
    std::printf("peak for the whole run     %8.0f MB\n", piccoFinale);
    f->cbEsci->click();
    frmMain::unload();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--uno") == 0)
        return misura(1, argv, atoi(argv[2]));
    QList<int> misure;
    for (int i = 1; i < argc; ++i)
        misure << atoi(argv[i]);
    if (misure.isEmpty())
        misure = {100000, 500000};
    int esito = 0;
    for (int n : misure) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--uno"), QString::number(n)});
        p.waitForFinished(-1);
        esito |= p.exitCode();
    }
    return esito;
}
