// Both Ombur exports of 100,000 records, each against a plain loop that runs the
// same query through the SQLite C API on the same connection (so the engine's
// work is the same) and writes the same bytes with fwrite.
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "EsportaOmbur.h"
#include "Files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {

QByteArray leggi(const QString &p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Reads every row of `sql` and writes `bytes` line by line as it goes.
double base(const QString &arch, const QString &sql, const QByteArray &bytes, const QString &out)
{
    QElapsedTimer t;
    t.start();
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
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = nl ? nl + 1 : end;
        std::fwrite(p, 1, size_t(stop - p), f);
        p = stop;
    }
    std::fclose(f);
    sqlite3_finalize(st);
    if (sink == 0)
        std::printf("(no rows read)\n");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);
    QDir(dir.path()).mkdir(QStringLiteral("Ombur"));
    QFile::copy(QStringLiteral(JOL_BUILT_PROGRAM_DIR "/Ombur/File_OMBUR.txt"),
                dir.filePath(QStringLiteral("Ombur/File_OMBUR.txt")));
    const QString cod = dir.filePath(QStringLiteral("CodOmbur.dat"));

    const QString arch = dir.filePath(QStringLiteral("Dati/Bench.Q40"));
    archivio::createFromTemplate(arch, QStringLiteral("2010"), QStringLiteral("Generico"));
    const char *ist[] = {"01000401", "01000402"};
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

    const QString out = dir.filePath(QStringLiteral("Ombur/Bench.txt"));
    QElapsedTimer t;
    t.start();
    const int a = ombur::EsportaTracciato(dir.filePath(QStringLiteral("Ombur/File_OMBUR.txt")), out,
                                          ombur::selezioneTracciato(QString()), arch);
    const double ours1 = t.nsecsElapsed() / 1e6;
    const QByteArray bytes1 = leggi(out);
    const double base1 = base(arch, ombur::selezioneTracciato(QString()), bytes1,
                              dir.filePath(QStringLiteral("base1.txt")));

    t.restart();
    ombur::EsportazioneFissa fx(arch, out, cod);
    const int b = fx.EsportaOmburFisso();
    const double ours2 = t.nsecsElapsed() / 1e6;
    const QByteArray bytes2 = leggi(out);
    const double base2 = base(arch, QStringLiteral("SELECT * FROM qrySchedeQ40"), bytes2,
                              dir.filePath(QStringLiteral("base2.txt")));

    std::printf("records %d\n", n);
    std::printf("layout export   %6d lines %9lld bytes  %8.1f ms  plain loop %8.1f ms  ratio %.2f\n", a,
                static_cast<long long>(bytes1.size()), ours1, base1, ours1 / base1);
    std::printf("fixed export    %6d lines %9lld bytes  %8.1f ms  plain loop %8.1f ms  ratio %.2f\n", b,
                static_cast<long long>(bytes2.size()), ours2, base2, ours2 / base2);
    std::printf("target: ratio <= 2\n");
    return 0;
}
