// Fuzz target: arbitrary bytes opened as an archive through the same code path
// as the main window's open button (checks, version, compaction, count).
#include "Archivio.h"
#include "Error.h"
#include "Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *g_dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // Static, so that the folder goes when the run ends (a crash keeps it, with the input).
    static QTemporaryDir dir;
    g_dir = &dir;
    const QString built = QStringLiteral(JOL_BUILT_PROGRAM_DIR);
    QFile::copy(built + QStringLiteral("/CodOmbur.dat"), g_dir->filePath(QStringLiteral("CodOmbur.dat")));
    QDir(g_dir->path()).mkdir(QStringLiteral("Dati"));
    files::setProgramFolder(g_dir->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("Dati/f.Q40"));
    QFile::remove(path);
    QFile::remove(g_dir->filePath(QStringLiteral("Dati/f.tmp")));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        archivio::apri(path);
    } catch (const RuntimeError &) {
        // a clear refusal is the expected outcome for most inputs
    }
    // Whatever happened, the archive is still where it was.
    if (!QFile::exists(path))
        std::abort();
    return 0;
}
