#pragma once
// SQLite database files: archives, the template and the reference database.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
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

// What the engine keeps beside a database file of that name: its journal and the
// files of the other journal mode.
QStringList sideFiles(const QString &path);
// Removes a database file that is nobody's (a working copy) with its side files.
void discard(const QString &path);

// Rolls back into the file at `path` a write that a crash cut short (its journal
// is still there), through a connection that may write: only such a one can,
// and a read-only one would otherwise refuse the file for ever. Nothing happens
// when there is no journal, or when the journal is that of a write in progress.
// Throws RuntimeError naming the file and saying what to do when it cannot be
// done (the file cannot be written, another program holds it, it is damaged).
void recover(const QString &path);

// Makes way at `path` for a database file about to be put there (copied or moved
// there, new or in place of the file there). What stands beside that name belongs
// to the file there, never to the one coming: an interrupted write is first rolled
// back into the file there, so that it is whole should the new one not arrive;
// then whatever is left beside it goes. Throws RuntimeError when another
// connection is writing the file there (it holds the file's write lock, whether
// its journal is made yet or not) or a side file cannot be removed.
void makeWay(const QString &path);

// Puts the complete database file `from` at `to` in one atomic rename, the folder
// synced after it: only when nothing is there, or in place of the file there with
// `replace` (a read-only file, or one nobody may read, is never replaced). Way is
// made first (makeWay), so the file at `to` opens exactly as it was written. Both
// in one folder. Throws RuntimeError, `to` then as it was.
enum class Place { New, Replace };
void install(const QString &from, const QString &to, Place how);

// Copies the database at `from` into a new compact file at `to` (which must not exist).
void compact(const QString &from, const QString &to);

// Version text of an archive: "JOL-2000", "JOL-2004", "JOL-2007.01", "JOL-" + Versione,
// or "" for an unknown layout. Throws RuntimeError for a file that is not an archive.
QString archiveVersion(const QString &path);

// The current version, the only one that is opened.
inline const char *kCurrentVersion = "2010.01";

// Text of a failed statement as shown to the operator: an Italian description of
// the kind of failure (full disk, damaged file, file that cannot be opened, ...);
// the engine's own words only for a failure the Italian cannot name. A full disk
// names the file that could not be written, when it is known.
QString describe(const class QSqlError &e, const QString &path = QString());
QString describe(int engineCode, const QString &engineText, const QString &path = QString());
QString describe(sqlite3 *handle); // the last failure on that connection, naming its file
// The Italian description alone, for a kind of failure an operator can meet;
// "" for any other kind.
QString cause(int engineCode, const QString &path = QString());

} // namespace db
