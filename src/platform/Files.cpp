#include "Files.h"

#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace files {

namespace {
QString g_programFolder;
}

QString programFolder()
{
    if (g_programFolder.isEmpty())
        return QCoreApplication::applicationDirPath();
    return g_programFolder;
}

void setProgramFolder(const QString &folder) { g_programFolder = folder; }

QString inProgram(const QString &relative) { return programFolder() + QLatin1Char('/') + relative; }

bool FolderExists(const QString &path) { return QFileInfo(path).isDir(); }

void CreateFolder(const QString &path)
{
    if (QFileInfo::exists(path))
        throw RuntimeError(QStringLiteral("Impossibile creare la cartella %1: esiste già").arg(path));
    if (!QDir().mkdir(path))
        throw RuntimeError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
}

bool FileExists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

void CopyFile(const QString &from, const QString &to)
{
    if (!FileExists(from))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(from));
    if (QFileInfo::exists(to))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    QFile src(from);
    if (!src.copy(to))
        throw RuntimeError(QStringLiteral("Impossibile copiare %1 in %2: %3")
                               .arg(from, to, src.errorString()));
}

void MoveFile(const QString &from, const QString &to)
{
    if (!FileExists(from))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(from));
    if (QFileInfo::exists(to))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    QFile src(from);
    if (!src.rename(to))
        throw RuntimeError(QStringLiteral("Impossibile spostare %1 in %2: %3")
                               .arg(from, to, src.errorString()));
}

void DeleteFile(const QString &path)
{
    if (!FileExists(path))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(path));
    QFile f(path);
    if (!f.remove())
        throw RuntimeError(QStringLiteral("Impossibile eliminare %1: %2").arg(path, f.errorString()));
}

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

} // namespace files
