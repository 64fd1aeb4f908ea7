#pragma once
// A temporary program folder for a test: the built databases and layout file
// copied in, "Ombur" and "wek" made, the program folder pointed at it.
#include <QString>
#include <QTemporaryDir>

class TestProgram
{
public:
    TestProgram();
    ~TestProgram();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString dati() const { return file(QStringLiteral("Dati")); }
    static QString fixture(const QString &name);

private:
    QTemporaryDir m_dir;
};

// Makes an archive file from the template (with a tabInfo row) at `path`.
void makeArchive(const QString &path, const QString &anno = QStringLiteral("2010"));
// Runs an SQL statement on a database file (for fixtures made by a test).
void execSql(const QString &path, const QString &sql);
