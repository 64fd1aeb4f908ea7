#pragma once
// A temporary program folder for a benchmark: the built databases and "Dati".
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline void useBenchProgramFolder(const QTemporaryDir &dir)
{
    const QString built = QStringLiteral(JOL_BUILT_PROGRAM_DIR);
    for (const char *f : {"CodOmbur.dat", "vuoto.dat"})
        QFile::copy(built + QLatin1Char('/') + QLatin1String(f), dir.filePath(QLatin1String(f)));
    QDir(dir.path()).mkdir(QStringLiteral("Dati"));
    files::setProgramFolder(dir.path());
}
