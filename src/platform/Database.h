#pragma once
// SQLite database files: archives, the template and the reference database.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;

namespace db {

// One open database file. The file must exist: opening never creates one.
// Every connection has the system's SQL functions and the Italian collation
// "ITALIAN"; an archive connection also has the reference database of the
// program folder attached as "cod" with the stored queries over it.
class Connection
{
public:
    enum Kind { Plain, Archive };
    enum Access { ReadWrite, ReadOnly };

    // Throws RuntimeError when the file is missing, cannot be opened or is not a database.
    explicit Connection(const QString &path, Kind kind = Plain, Access access = ReadWrite);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &path() const { return m_path; }
    QSqlDatabase database() const;
    sqlite3 *handle() const;

    // Runs one statement with its values bound; throws RuntimeError.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
    QSqlQuery prepare(const QString &sql);
    static void run(QSqlQuery &q); // exec() a prepared query; throws RuntimeError
    QVariant scalar(const QString &sql, const QVariantList &binds = {});

    void begin();
    void commit();
    void rollback();

    // Schema.
    bool hasTable(const QString &table);
    int columnCount(const QString &table); // throws when the table is missing
    QStringList columnNames(const QString &table);
    QString querySql(const QString &view);
    void setQuerySql(const QString &view, const QString &selectSql);

private:
    void attachReference();

    QString m_name;
    QString m_path;
};

// Name of the file of the reference database in the program folder.
QString referencePath();

// Copies the database at `from` into a new compact file at `to` (which must not exist).
void compact(const QString &from, const QString &to);

// Version text of an archive: "JOL-2000", "JOL-2004", "JOL-2007.01", "JOL-" + Versione,
// or "" for an unknown layout. Throws RuntimeError for a file that is not an archive.
QString archiveVersion(const QString &path);

// The current version, the only one that is opened.
inline const char *kCurrentVersion = "2010.01";

// Text of a failed statement as shown to the operator: an Italian description of
// the kind of failure (full disk, damaged file, file that cannot be opened, ...)
// with the engine's own words after it for support.
QString describe(const class QSqlError &e);
QString describe(int engineCode, const QString &engineText);
QString describe(sqlite3 *handle); // the last failure on that connection

} // namespace db
