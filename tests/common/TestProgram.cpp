/*
 * Builds each test's temporary program folder from the build's copies and points the program
 * folder at it. It also gives tests two helpers: one makes an archive from the template, and one
 * runs a statement on any database file.
 */
#include "TestProgram.h"

#include "Archivio.h"
#include "Database.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QtTest/QTest>

TestProgram::TestProgram()
{
    const QString built = QStringLiteral(JOL_BUILT_PROGRAM_DIR);
    QDir().mkpath(file(QStringLiteral("Ombur")));
    QDir().mkpath(file(QStringLiteral("wek")));
    // These copies go into a new, empty temporary folder. A missing built file stops the whole
    // run.
    for (const char *f : {"CodOmbur.dat", "vuoto.dat", "Ombur/File_OMBUR.txt"}) {
        const QString name = QString::fromLatin1(f);
        if (!QFile::copy(built + QLatin1Char('/') + name, file(name)))
            qFatal("cannot copy %s into the test program folder", f);
    }
    // The program folder is set only once the files it must hold are in place.
    files::setProgramFolder(path());
}

TestProgram::~TestProgram() { files::setProgramFolder(QString()); }

QString TestProgram::fixture(const QString &name)
{
    return QStringLiteral(JOL_FIXTURES_DIR) + QLatin1Char('/') + name;
}

void makeArchive(const QString &path, const QString &anno)
{
    archivio::createFromTemplate(path, anno, QStringLiteral("Generico"));
}

void execSql(const QString &path, const QString &sql)
{
    db::Connection c(path);
    c.exec(sql);
}
