#pragma once
// A temporary program folder for a benchmark: the built databases and "Dati".
#include "Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

// Milliseconds since the timer last started, and a new start.
inline double lapMs(QElapsedTimer &t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

inline void useBenchProgramFolder(const QTemporaryDir &dir)
{
    const QString built = QStringLiteral(JOL_BUILT_PROGRAM_DIR);
    for (const char *f : {"CodOmbur.dat", "vuoto.dat"})
        QFile::copy(built + QLatin1Char('/') + QLatin1String(f), dir.filePath(QLatin1String(f)));
    QDir(dir.path()).mkdir(QStringLiteral("Dati"));
    files::setProgramFolder(dir.path());
}

// Fills tabModQ40 of an existing archive with `n` records in one transaction;
// `value(row, column)` gives each value (rows from 1).
#include "Database.h"

#include <QSqlQuery>
#include <QStringList>

#include <functional>

inline void fillBenchArchive(const QString &path, int n,
                             const std::function<QVariant(int row, const QString &column)> &value)
{
    db::Connection c(path);
    c.begin();
    const QStringList cols = c.columnNames(QStringLiteral("tabModQ40"));
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q =
        c.prepare(QStringLiteral("INSERT INTO tabModQ40 VALUES (%1)").arg(marks.join(QLatin1Char(','))));
    for (int r = 1; r <= n; ++r) {
        for (qsizetype i = 0; i < cols.size(); ++i)
            q.bindValue(int(i), value(r, cols[i]));
        db::Connection::run(q);
    }
    c.commit();
}
