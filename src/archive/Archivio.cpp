#include "Archivio.h"

#include "Database.h"
#include "Error.h"
#include "Files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace archivio {

QString datiFolder() { return files::inProgram(QStringLiteral("Dati")); }

QString pathOf(const QString &nome) { return datiFolder() + QLatin1Char('/') + nome + QStringLiteral(".Q40"); }

QString templatePath() { return files::inProgram(QStringLiteral("vuoto.dat")); }

void ensureDatiFolder()
{
    if (!files::FolderExists(datiFolder()))
        files::CreateFolder(datiFolder());
}

void createFromTemplate(const QString &path, const QString &annoRil, const QString &operatore)
{
    files::CopyFile(templatePath(), path);
    try {
        db::Connection c(path);
        c.exec(QStringLiteral("INSERT INTO tabInfo (AnnoRil, Operatore, DataCrea, Versione) "
                              "VALUES (?, ?, ?, ?)"),
               {annoRil, operatore,
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                QString::fromLatin1(db::kCurrentVersion)});
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

QString readAnnoRil(const QString &path)
{
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    QSqlQuery q = c.exec(QStringLiteral("SELECT AnnoRil FROM tabInfo LIMIT 1"));
    if (!q.next())
        throw RuntimeError(QStringLiteral("La tabella tabInfo del file %1 non contiene dati").arg(path));
    return q.value(0).toString();
}

QString versionLine(const QString &version)
{
    if (version == QLatin1String("JOL-2000"))
        return QStringLiteral(" JOL-2000 ");
    if (version == QLatin1String("JOL-2004"))
        return QStringLiteral(" JOL-2004 ");
    static const char *const k2007[] = {"JOL-2007.01", "JOL-2007.02", "JOL-2007.03",
                                        "JOL-2007.04", "JOL-2007.05", "JOL-2007.06"};
    for (const char *v : k2007)
        if (version == QLatin1String(v))
            return QStringLiteral(" JOL-2007 ");
    return QLatin1Char(' ') + version + QLatin1Char(' ');
}

void compactInPlace(const QString &path, void (*pump)())
{
    const QFileInfo fi(path);
    const QString tmp = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".tmp");
    auto step = [pump] {
        if (pump)
            pump();
    };
    files::MoveFile(path, tmp);
    step();
    try {
        db::compact(tmp, path);
    } catch (...) {
        // Put the archive back where it was, as it was.
        QFile::remove(path);
        QFile::rename(tmp, path);
        throw;
    }
    step();
    files::DeleteFile(tmp);
    step();
}

int countRecords(const QString &path)
{
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    return c.scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt();
}

Apertura apri(const QString &chosen, void (*pump)())
{
    const QFileInfo fi(chosen);
    // The open archive is always reached in "Dati": a file elsewhere is refused.
    if (QFileInfo(fi.absolutePath()).canonicalFilePath() != QFileInfo(datiFolder()).canonicalFilePath())
        throw RuntimeError(QStringLiteral("L'archivio deve trovarsi nella cartella Dati del programma:\r\n%1")
                               .arg(datiFolder()));
    if (!fi.isFile())
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(chosen));
    Apertura a;
    const QString fileName = fi.fileName();
    a.nome = fileName.left(fileName.size() - 4);
    readAnnoRil(chosen);
    a.versione = db::archiveVersion(chosen);
    if (a.versione != QStringLiteral("JOL-") + QLatin1String(db::kCurrentVersion))
        return a;
    a.accettato = true;
    const QString path = pathOf(a.nome);
    // Nothing is moved unless the file can be written: a locked or read-only
    // archive fails here, untouched.
    {
        db::Connection probe(chosen);
        probe.exec(QStringLiteral("BEGIN IMMEDIATE"));
        probe.rollback();
    }
    compactInPlace(path, pump);
    a.anno = readAnnoRil(path);
    a.numRecord = countRecords(path);
    return a;
}

} // namespace archivio
