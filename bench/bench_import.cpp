// Import of a 100,000-line record file, against sqlite3's own ".import" of the
// same file into a table of 40 text columns, in one run. When the sqlite3 shell
// is not installed, a shell-like import through the C API stands in for it.
// Usage: bench_import [lines] [rounds]
#include "Archivio.h"
#include "BenchProgram.h"
#include "CampiImport.h"
#include "Database.h"
#include "Files.h"
#include "Importa.h"
#include "Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace
{

// Times the program's import of a generated n-line file against an import of the same file into a
// 40-column text table. The comparison uses the sqlite3 shell at kShell when it is executable, and
// always a C API loop that does the same work. makeFile writes the file once. Each of the given
// number of rounds then runs every import, and main keeps the best time of each and prints the
// ratios.
const QString kShell = QStringLiteral("/usr/bin/sqlite3");

// Mostly good lines, with a few refused lines and failed values so the log works too.
QByteArray makeFile(int n)
{
    // The third institute code is shorter than the others, and every 97th line uses another code
    // instead.
    const char *const ist[] = {"01000401", "01000402", "1000401"};
    const char *const com[] = {"001078", "888888", "000201"};
    QByteArray b;
    // About 110 bytes per line is reserved up front, so the buffer rarely grows while n lines are
    // appended.
    b.reserve(n * 110);
    QStringList h;
    // The header has 34 columns, C1 to C34.
    for (int i = 1; i <= 34; ++i)
        h << QStringLiteral("C%1").arg(i);
    b += h.join(QLatin1Char(';')).toLatin1() + "\r\n";
    for (int r = 1; r <= n; ++r) {
        QByteArray l;
        l += (r % 97 == 0) ? "1000499" : ist[r % 3];
        // Every fifth line gets "5" followed by a text field containing a non-ASCII byte; the
        // others get "4" and an empty field. Every 50th line puts 120 where the others have r %
        // 10.
        l += ';' + QByteArray::number(r % 28 + 1) + ';' + QByteArray::number(r % 12 + 1) + ';' +
             QByteArray::number(1960 + r % 35) + ';' + com[r % 3] + ';' + com[(r + 1) % 3] +
             ";100;" + QByteArray::number(r % 4 + 1) + ";2;3;0;0;1;0;0;0;1;" +
             QByteArray::number(r % 20 + 4) + ';' + QByteArray::number(r % 28 + 1) + ';' +
             QByteArray::number(r % 12 + 1) + ";2010;1;3;2010;1;2;0;3;" +
             ((r % 5 == 0) ? "5;altro intervento \xE0" : "4;") + ";1;2;" +
             ((r % 50 == 0) ? "120" : QByteArray::number(r % 10)) + ";1\r\n";
        b += l;
    }
    return b;
}

double ourImport(const QString &file, const QString &nome)
{
    QElapsedTimer t;
    // The timing also covers reading the header, loading the field definitions and loading the
    // reference codes.
    t.start();
    text::LineReader reader(file);
    QString intestazione;
    if (!reader.next(intestazione) || !importa::intestazioneValida(intestazione))
        qFatal("header refused");
    DatiQ40 campi;
    CaricaCampiImport(campi, QStringLiteral("2010"));
    importa::Codici codici;
    codici.carica(db::referencePath());
    importa::Segnalazioni s;
    // Any reported failure ends the run rather than being counted.
    s.errore = [](const QString &d) { qFatal("failure: %s", qPrintable(d)); };
    // Each round passes a new name, bench0, bench1 and so on, so no round imports over an archive
    // left by an earlier one.
    const importa::Esito e =
        importa::importa([&](QString &riga) { return reader.next(riga); }, nome,
                         QStringLiteral("2010"), campi, codici, s);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("  ours: %d lines, %d records stored\n", e.righe, e.importati);
    return ms;
}

QString createTable(const QString &path)
{
    QStringList cols;
    for (int i = 1; i <= 40; ++i)
        cols << QStringLiteral("c%1 TEXT").arg(i);
    // Forty TEXT columns, c1 to c40, wide enough for the 34 fields of a line.
    return QStringLiteral("CREATE TABLE t (%1);").arg(cols.join(QLatin1Char(',')));
    Q_UNUSED(path);
}

double shellImport(const QString &file, const QString &dbPath)
{
    // Each round starts from no database, so every round does the same work.
    QFile::remove(dbPath);
    QProcess p;
    // The shell's remarks on short lines are discarded and never read.
    p.setStandardErrorFile(QProcess::nullDevice()); // a remark per short line
    QElapsedTimer t;
    t.start();
    // The timing includes starting the process. The table is created and the separator set before
    // the import; --skip 1 drops the header line.
    p.start(kShell, {dbPath, createTable(dbPath), QStringLiteral(".separator ;"),
                     QStringLiteral(".import --skip 1 %1 t").arg(file)});
    // With -1 the wait has no time limit.
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

// What the shell does, without its process and remarks: one transaction, one statement.
double capiImport(const QString &file, const QString &dbPath)
{
    QFile::remove(dbPath);
    QElapsedTimer t;
    t.start();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    // The whole file is read before anything is parsed, and this read is part of the time.
    const QByteArray all = f.readAll();
    sqlite3 *h = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &h);
    sqlite3_exec(h, createTable(dbPath).toUtf8().constData(), nullptr, nullptr, nullptr);
    // One transaction around every insert, as the shell's .import uses.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    QByteArray sql = "INSERT INTO t VALUES (?";
    for (int i = 1; i < 40; ++i)
        sql += ",?";
    sql += ")";
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    const char *p = all.constData(), *end = p + all.size();
    // The first line is the header, so only the lines after it are inserted.
    bool first = true;
    while (p < end) {
        const char *eol = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        const char *le = eol ? eol : end;
        // A trailing '\r' is left out of the last field of a CRLF line.
        const char *lineEnd = (le > p && le[-1] == '\r') ? le - 1 : le;
        if (!first) {
            int col = 1;
            const char *v = p;
            // The bound includes lineEnd so the last field is bound when the end is reached. For
            // example, "a;b" binds c1 = "a" and c2 = "b".
            for (const char *c = p; c <= lineEnd && col <= 40; ++c) {
                if (c == lineEnd || *c == ';') {
                    // SQLITE_STATIC fits here because the values point into the buffer all, which
                    // outlives every step.
                    sqlite3_bind_text(st, col++, v, int(c - v), SQLITE_STATIC);
                    v = c + 1;
                }
            }
            // Columns the line does not reach are bound to NULL, so no value is left over from the
            // previous line.
            for (; col <= 40; ++col)
                sqlite3_bind_null(st, col);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        first = false;
        // Moves past the '\n'. On a last line with no newline, p goes beyond end and the loop
        // stops.
        p = le + 1;
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return t.nsecsElapsed() / 1e6;
}

int rows(const QString &dbPath)
{
    db::Connection c(dbPath, db::Connection::Plain, db::Connection::ReadOnly);
    // Counts the rows of t, so the printout shows how many lines each import stored.
    return c.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);

    const QString file = dir.filePath(QStringLiteral("bench.csv"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(makeFile(n));
    }
    std::printf("import of %d lines (%lld bytes), best of %d rounds\n", n,
                static_cast<long long>(QFileInfo(file).size()), rounds);

    const bool haveShell = QFileInfo(kShell).isExecutable();
    // The large starting values are replaced by the first round's times.
    double best = 1e18, bestShell = 1e18, bestCapi = 1e18;
    for (int r = 0; r < rounds; ++r) {
        const QString nome = QStringLiteral("bench%1").arg(r);
        best = std::min(best, ourImport(file, nome));
        if (haveShell)
            bestShell =
                std::min(bestShell, shellImport(file, dir.filePath(QStringLiteral("shell.db"))));
        bestCapi = std::min(bestCapi, capiImport(file, dir.filePath(QStringLiteral("capi.db"))));
    }
    std::printf("  ours               %9.1f ms\n", best);
    if (haveShell) {
        std::printf("  sqlite3 .import    %9.1f ms  (%d rows)\n", bestShell,
                    rows(dir.filePath(QStringLiteral("shell.db"))));
        std::printf("  ratio ours/sqlite3 %9.2f  (target <= 3)\n", best / bestShell);
    }
    std::printf("  C API import       %9.1f ms  (%d rows)\n", bestCapi,
                rows(dir.filePath(QStringLiteral("capi.db"))));
    std::printf("  ratio ours/C API   %9.2f\n", best / bestCapi);
    return 0;
}
