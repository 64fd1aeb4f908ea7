// Opening (with compaction) an archive of 100,000 records, against a plain
// VACUUM INTO of the same file through the SQLite C API, in one run.
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

// Builds an archive of n records (100,000 unless the first argument gives another count) in a
// temporary program folder and copies it. It then times a bare VACUUM INTO of the copy against
// archivio::apri on the original, and prints both times, their ratio and the record count the
// opening reports.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);

    const QString src = dir.filePath(QStringLiteral("Dati/Bench.Q40"));
    archivio::createFromTemplate(src, QStringLiteral("2010"), QStringLiteral("Generico"));
    {
        db::Connection c(src);
        c.begin();
        QStringList cols = c.columnNames(QStringLiteral("tabModQ40"));
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q = c.prepare(QStringLiteral("INSERT INTO tabModQ40 VALUES (%1)").arg(marks.join(QLatin1Char(','))));
        for (int r = 1; r <= n; ++r) {
            for (int i = 0; i < cols.size(); ++i)
                q.bindValue(i, i == 38 ? QVariant(r % 2) : QVariant(QStringLiteral("%1").arg((r * 7 + i) % 97)));
            db::Connection::run(q);
        }
        c.commit();
    }
    const QString copy = dir.filePath(QStringLiteral("copy.Q40"));
    // The copy is taken before either timing, so each side starts from the same freshly filled
    // file.
    QFile::copy(src, copy);

    QElapsedTimer t;
    t.start();
    sqlite3 *h = nullptr;
    sqlite3_open(copy.toUtf8().constData(), &h);
    const QByteArray sql = "VACUUM INTO '" + dir.filePath(QStringLiteral("plain.Q40")).toUtf8() + "'";
    sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(h);
    // This time covers opening the handle, the VACUUM INTO and closing it.
    const double plain = t.nsecsElapsed() / 1e6;

    t.restart();
    const archivio::Apertura a = archivio::apri(src);
    const double ours = t.nsecsElapsed() / 1e6;

    std::printf("records %d (counted %d)\nplain VACUUM INTO  %8.1f ms\nopen + compaction  %8.1f ms\nratio %.2f (target <= 2)\n",
                n, a.numRecord, plain, ours, ours / plain);
    return 0;
}
