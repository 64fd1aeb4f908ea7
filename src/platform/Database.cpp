/*
 * Wraps the SQLite engine, both through Qt's QSQLITE driver and through its raw handle, for the
 * archive and the reference database. Connection opens a file under its own Qt connection name. It
 * then registers the SQL functions and the ITALIAN collation, checks that the file is a database,
 * and for an archive attaches the reference database with its temporary views. Its exec, scalar
 * and transaction helpers turn engine failures into RuntimeError, with Italian text built by
 * describe. recover, makeWay and install handle the side files that an interrupted write leaves
 * behind, rolling them back or removing them before a file is read or replaced. compact and
 * archiveVersion each work through a read-only Connection.
 */
#include "Database.h"

#include "Error.h"
#include "Files.h"
#include "SqlFunctions.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <climits>

namespace db {

namespace {

// Gives each Connection a distinct Qt connection name (jol-1, jol-2 and so on), so several can be
// open at once; being atomic, the names stay distinct even when connections are made from several
// threads.
std::atomic<int> g_counter{0};

// Collation callback: compares the two UTF-8 texts by Italian rules, ignoring case. When they
// compare equal, code units decide, so 'Roma' and 'roma' never tie: 'Roma' sorts first because 'R'
// is 82 and 'r' is 114.
int italianCompare(void *, int la, const void *a, int lb, const void *b)
{
    // Built on first use only; a static local is initialised once, even when callers arrive
    // concurrently.
    static const QCollator coll = [] {
        QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const QString sa = QString::fromUtf8(static_cast<const char *>(a), la);
    const QString sb = QString::fromUtf8(static_cast<const char *>(b), lb);
    const int r = coll.compare(sa, sb);
    if (r != 0)
        return r;
    return QString::compare(sa, sb); // a total order for equal-looking names
}

QString uriOf(const QString &path, Connection::Access access)
{
    // The absolute path becomes a file: URL whose mode parameter makes the engine open the file
    // read-only or read-write; characters such as spaces are percent-encoded, so a file 'a b.dat'
    // ends in a%20b.dat?mode=ro.
    QUrl u = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    u.setQuery(access == Connection::ReadOnly ? QStringLiteral("mode=ro")
                                              : QStringLiteral("mode=rw"));
    return u.toString(QUrl::FullyEncoded);
}

// The stored queries over the reference database. Codes that the system
// compares as numbers come out as numbers, as the original engine kept them.
const char *const kReferenceViews[] = {
    R"(CREATE TEMP VIEW qryIstituti AS
SELECT CAST(i."Codice istituto" AS INTEGER) AS "Codice istituto", i."Codice ASL",
       CAST(i."Codice provincia" AS INTEGER) AS "Codice provincia",
       CAST(i."Codice regione" AS INTEGER) AS "Codice regione", i.Denominazione, i."Sigla provincia"
FROM cod.Istituti AS i
GROUP BY 1, 2, 3, 4, 5, 6)",
    R"(CREATE TEMP VIEW qryProvince AS
SELECT CAST(a.CodProvincia AS INTEGER) AS CodProvincia, CAST(a.CodRegione AS INTEGER) AS CodRegione,
       (SELECT p.Provincia FROM cod.Lista_Province AS p
        WHERE CAST(p.CodProvincia AS INTEGER) = CAST(a.CodProvincia AS INTEGER)) AS Comune
FROM cod.Comuni_Aborto AS a
GROUP BY 1, 2
ORDER BY 1)",
    R"(CREATE TEMP VIEW qryASL AS
SELECT u."Codice Regione", u."Codice ASL", u."Denominazione USL", u.Provincia
FROM cod."Unità Sanitarie Locali" AS u
GROUP BY 1, 2, 3, 4
ORDER BY 1, 2)",
    R"(CREATE TEMP VIEW qryComuni AS
SELECT CAST(a.CodRegione AS INTEGER) AS CodRegione, CAST(a.CodProvincia AS INTEGER) AS CodProvincia,
       CAST(a.CodComune AS INTEGER) AS CodComune, a.Comune
FROM cod.Comuni_Aborto AS a
GROUP BY 1, 2, 3, 4
HAVING CodProvincia <> 0 AND CodProvincia < 200
ORDER BY 1, 2, 3)",
    R"(CREATE TEMP VIEW qryCodContinenti AS
SELECT c.CodCittadinanza, c.CodContinente FROM cod.Cittadinanze AS c)",
};

} // namespace

namespace {

// The kind of a failure; a code lost on the way (0 or -1) is told by the engine's words.
int kindOf(int code, const QString &t)
{
    // A code with its low byte set is already an engine code, primary or extended, and is kept as
    // it is; otherwise the first phrase in the table that the message contains decides the kind.
    if ((code & 0xff) > 0)
        return code;
    static const struct { const char *text; int code; } kByText[] = {
        {"database or disk is full", SQLITE_FULL},     {"disk image is malformed", SQLITE_CORRUPT},
        {"unable to open database", SQLITE_CANTOPEN}, {"disk I/O error", SQLITE_IOERR},
        {"file is not a database", SQLITE_NOTADB},     {"database is locked", SQLITE_BUSY},
        {"readonly database", SQLITE_READONLY},        {"file name too long", -2},
    };
    for (const auto &k : kByText)
        if (t.contains(QLatin1String(k.text), Qt::CaseInsensitive))
            return k.code;
    return code;
}

QString causeOf(int code, const QString &path)
{
    // Extended codes fold to their primary code, so SQLITE_IOERR_WRITE lands in the disk I/O case;
    // -2 is kept whole because masking it would give 254.
    switch (code == -2 ? -2 : code & 0xff) {
    case SQLITE_FULL:
        // Said of the file it is: the reference database is written too, and is no archive.
        return path.isEmpty()
                   ? QStringLiteral("Spazio esaurito sul disco: il file non può essere scritto")
                   : QStringLiteral("Spazio esaurito sul disco: il file %1 non può essere scritto").arg(path);
    case SQLITE_CORRUPT:
        return QStringLiteral("Il file dell'archivio è danneggiato");
    case SQLITE_NOTADB:
        return QStringLiteral("Il file non è un archivio valido");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Impossibile aprire il file dell'archivio");
    case SQLITE_IOERR:
        return QStringLiteral("Errore di lettura o scrittura sul disco");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Il file è bloccato da un altro programma");
    case SQLITE_READONLY:
        // The extended code is still whole here, so a read-only file left with an unfinished write
        // gets its own text.
        if (code == SQLITE_READONLY_ROLLBACK)
            return QStringLiteral("Il file è rimasto a metà di una scrittura interrotta, che in sola "
                                  "lettura non si può annullare");
        return QStringLiteral("Il file è in sola lettura");
    case SQLITE_PERM:
        return QStringLiteral("Accesso negato al file");
    case SQLITE_TOOBIG:
        return QStringLiteral("Dato troppo grande per l'archivio");
    case -2:
        return QStringLiteral("Nome del file troppo lungo");
    default:
        // An empty text tells describe that this code has no Italian wording of its own.
        return QString();
    }
}

sqlite3 *handleOf(const QSqlDriver *d)
{
    const QVariant v = d ? d->handle() : QVariant();
    // The driver hands out its handle inside a QVariant; the type name is checked before the cast,
    // so a driver of any other kind yields nullptr.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

QString fileOf(sqlite3 *h)
{
    // "main" names the file the connection opened, not an attached one.
    const char *f = h ? sqlite3_db_filename(h, "main") : nullptr;
    return f ? QString::fromUtf8(f) : QString();
}

} // namespace

QString cause(int code, const QString &path) { return causeOf(code, path); }

QString describe(int code, const QString &engineText, const QString &path)
{
    const QString t = engineText.trimmed();
    // The Italian names the cause: the engine's English would only say it again.
    const QString it = causeOf(kindOf(code, t), path);
    if (!it.isEmpty())
        return it;
    // A table or a column gone: the file was changed outside the program.
    for (const auto &[engine, italian] :
         {std::pair{"no such table:", "manca la tabella"}, std::pair{"no such column:", "manca la colonna"}}) {
        const qsizetype at = t.indexOf(QLatin1String(engine));
        if (at < 0)
            continue;
        // The name is whatever follows the phrase: 'no such column: Eta' with path /a/b.dat gives
        // 'Nel file /a/b.dat manca la colonna Eta, il file è stato alterato fuori dal programma'.
        const QString name = t.mid(at + qstrlen(engine)).trimmed();
        const QString where = path.isEmpty() ? QStringLiteral("Nel file") : QStringLiteral("Nel file %1").arg(path);
        return QStringLiteral("%1 %2 %3, il file è stato alterato fuori dal programma")
            .arg(where, QLatin1String(italian), name);
    }
    // Anything else is passed on in the engine's own words, trimmed.
    return t;
}

QString describe(const QSqlError &e, const QString &path)
{
    QString t = e.databaseText().trimmed();
    // Some failures carry no engine text, only Qt's own, and that is used instead.
    if (t.isEmpty())
        t = e.text().trimmed();
    bool ok = false;
    // A native code that is not a number becomes 0, which leaves kindOf to judge by the message
    // text.
    const int code = e.nativeErrorCode().toInt(&ok);
    return describe(ok ? code : 0, t, path);
}

QString describe(sqlite3 *h)
{
    // Passes the extended code, so causeOf can tell SQLITE_READONLY_ROLLBACK apart from a plain
    // read-only file.
    return describe(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)), fileOf(h));
}

QStringList sideFiles(const QString &path)
{
    // The names SQLite gives the rollback journal, the write-ahead log and its shared-memory index
    // beside a database file.
    return {path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
            path + QStringLiteral("-shm")};
}

void discard(const QString &path)
{
    // The side files go first, so a journal is never left behind a removed file, where a later
    // file of the same name could meet it.
    for (const QString &f : sideFiles(path))
        files::RemoveIfExists(f);
    files::RemoveIfExists(path);
}

namespace {

// Opens the file for writing and reads its schema, which is when the engine rolls
// back a write that a crash cut short. With `claimWrite` it then takes the
// file's write lock and gives it back at once: a read passes beside a write in
// progress, this does not. The engine's failure code, 0 when done.
enum class Scrittura { Lascia, Prova };
int rollBack(const QString &path, QString *text, Scrittura claimWrite = Scrittura::Lascia)
{
    sqlite3 *h = nullptr;
    const QByteArray uri = uriOf(path, Connection::ReadWrite).toUtf8();
    // Opened read-write on purpose: rolling back a journal means writing to the file.
    int rc = sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
        // Waits up to 250 ms for a lock held elsewhere before reporting busy.
        sqlite3_busy_timeout(h, 250);
        rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK && claimWrite == Scrittura::Prova) {
        // BEGIN IMMEDIATE takes the write lock at once; ROLLBACK then releases it without anything
        // having been changed.
        rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle, and its extended code is preferred to the bare
        // return value.
        rc = h ? sqlite3_extended_errcode(h) : rc;
        if (text)
            *text = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
    }
    // sqlite3_close_v2 accepts a null handle, so this line runs on every path.
    sqlite3_close_v2(h);
    return rc;
}

bool busy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

RuntimeError inUse(const QString &path)
{
    return RuntimeError(QStringLiteral("Il file %1 è in uso da un altro programma: riprovare "
                                       "quando l'avrà chiuso.")
                            .arg(path));
}

} // namespace

void recover(const QString &path)
{
    const QString journal = path + QStringLiteral("-journal");
    const bool pending =
        files::FileExists(journal) || files::FileExists(path + QStringLiteral("-wal"));
    // Nothing is done when neither a journal nor a WAL is present, or when the database itself is
    // gone.
    if (!pending || !files::FileExists(path))
        return; // a journal without its file is nothing to roll back (makeWay removes it)
    QString text;
    const int rc = rollBack(path, &text);
    if (rc == SQLITE_OK)
        return;
    if (busy(rc))
        throw inUse(path);
    // A file that cannot be written keeps its journal; the message names that side file and asks
    // for write access.
    if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_PERM || files::isReadOnly(path))
        throw RuntimeError(QStringLiteral("Il file %1 è rimasto a metà di una scrittura interrotta "
                                          "(c'è ancora il file %2), che si annulla solo "
                                          "scrivendo nel file, ma il file non si può scrivere.\r\n\r\n"
                                          "Consentirne la scrittura e riprovare.")
                               .arg(path, files::fileName(journal)));
    throw RuntimeError(QStringLiteral("Il file %1 è rimasto a metà di una scrittura interrotta, che "
                                      "non si può annullare: %2")
                           .arg(path, describe(rc, text, path)));
}

void makeWay(const QString &path)
{
    QStringList present;
    for (const QString &f : sideFiles(path))
        if (QFileInfo::exists(f))
            present << f;
    if (files::FileExists(path)) {
        // The old file takes its journal back. When it cannot (it is damaged, or
        // cannot be written), the journal goes with it: it is being replaced.
        // Whoever holds its write lock is writing it, journal or not yet: the
        // file, and what stands beside it, stay theirs.
        const int rc = rollBack(path, nullptr, Scrittura::Prova);
        if (busy(rc))
            throw inUse(path);
    }
    // Without side files, the old file stays as it is; rollBack's result mattered only for the
    // busy case.
    if (present.isEmpty())
        return;
    for (const QString &f : present)
        if (!files::RemoveIfExists(f))
            throw RuntimeError(QStringLiteral("Impossibile eliminare il file %1: %2")
                                   .arg(f, files::describeErrno(errno)));
    // The removals are made durable through the folder before a new file takes this name.
    files::SyncFolder(QFileInfo(path).absolutePath());
}

void install(const QString &from, const QString &to, Place how)
{
    // Every check comes before makeWay, so a refused install leaves the target and its side files
    // untouched.
    if (!files::FileExists(from))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(from));
    if (how == Place::New && QFileInfo::exists(to))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    if (how == Place::Replace && files::FileExists(to) && files::isUnreadable(to))
        throw RuntimeError(QStringLiteral("Il file %1 non si può leggere né scrivere (accesso negato): non viene "
                                          "sostituito.")
                               .arg(to));
    if (how == Place::Replace && files::FileExists(to) && files::isReadOnly(to))
        throw RuntimeError(QStringLiteral("Il file %1 è in sola lettura: non viene sostituito.").arg(to));
    makeWay(to);
    if (how == Place::Replace) {
        files::ReplaceFile(from, to);
    } else {
        // The move's new directory entry is synced so that it survives a crash.
        files::MoveFile(from, to);
        files::SyncFolder(QFileInfo(to).absolutePath());
    }
}

Connection::Connection(const QString &path, Kind kind, Access access)
    : m_name(QStringLiteral("jol-%1").arg(++g_counter)), m_path(path)
{
    // The byte length of the encoded file name is checked against NAME_MAX first, so a name that
    // is too long gets the system's ENAMETOOLONG text.
    if (QFile::encodeName(QFileInfo(path).fileName()).size() > NAME_MAX)
        throw RuntimeError(QStringLiteral("Impossibile aprire il file %1: %2")
                               .arg(path, files::describeErrno(ENAMETOOLONG)));
    if (!files::FileExists(path))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(path));
    // A read-only connection cannot roll back an interrupted write, so recover does that first
    // through its own read-write open.
    if (access == ReadOnly)
        recover(path);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=250"));
        d.setDatabaseName(uriOf(path, access));
        if (!d.open()) {
            const QString err = describe(d.lastError());
            // The local copy is released before removeDatabase, so no QSqlDatabase still refers to
            // the connection when it is removed; the same scoping is used below and in the
            // destructor.
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw RuntimeError(QStringLiteral("Impossibile aprire il file %1: %2").arg(path, err));
        }
    }
    try {
        // Functions and collation are registered on the raw handle, so they exist only in this
        // connection and are set up again for each one.
        sqlite3 *h = handle();
        if (!h)
            throw RuntimeError(QStringLiteral("Driver SQLite non disponibile"));
        sqlfn::registerAll(h);
        sqlite3_create_collation_v2(h, "ITALIAN", SQLITE_UTF8, nullptr, italianCompare, nullptr);
        // Touching the schema tells a database from any other file.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (kind == Archive)
            attachReference();
    } catch (...) {
        {
            // A failure after the open closes and removes the named connection before rethrowing,
            // since the destructor does not run for a constructor that throws.
            QSqlDatabase d = QSqlDatabase::database(m_name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

Connection::~Connection()
{
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

sqlite3 *Connection::handle() const { return handleOf(database().driver()); }

QString referencePath() { return files::inProgram(QStringLiteral("CodOmbur.dat")); }

void Connection::attachReference()
{
    const QString ref = referencePath();
    if (!files::FileExists(ref))
        throw RuntimeError(QStringLiteral("Database dei codici non trovato: %1").arg(ref));
    // The reference database is attached under the name cod, which the views use; the views are
    // TEMP, so they live in this connection only and are never stored in the archive.
    exec(QStringLiteral("ATTACH DATABASE ? AS cod"), {uriOf(ref, ReadWrite)});
    for (const char *v : kReferenceViews)
        exec(QString::fromUtf8(v));
}

QSqlQuery Connection::prepare(const QString &sql)
{
    QSqlQuery q(database());
    // Forward-only: rows are read once, in order, so the driver need not keep the rows already
    // passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw RuntimeError(describe(q.lastError(), m_path));
    return q;
}

void Connection::run(QSqlQuery &q)
{
    if (!q.exec())
        throw RuntimeError(describe(q.lastError(), fileOf(handleOf(q.driver()))));
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    run(q);
    return q;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void Connection::begin() { exec(QStringLiteral("BEGIN")); }
void Connection::commit() { exec(QStringLiteral("COMMIT")); }
void Connection::rollback()
{
    // Errors are ignored: rollback runs inside catch blocks, where a new exception would replace
    // the one being handled.
    QSqlQuery q(database());
    q.exec(QStringLiteral("ROLLBACK"));
}

bool Connection::hasTable(const QString &table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList Connection::columnNames(const QString &table)
{
    QStringList names;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

int Connection::columnCount(const QString &table)
{
    if (!hasTable(table))
        throw RuntimeError(QStringLiteral("Tabella %1 non trovata nel file %2").arg(table, m_path));
    return columnNames(table).size();
}

QString Connection::querySql(const QString &view)
{
    const QString sql = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' "
                                              "AND name = ? COLLATE NOCASE"),
                               {view})
                            .toString();
    if (sql.isEmpty())
        throw RuntimeError(QStringLiteral("Query %1 non trovata nel file %2").arg(view, m_path));
    // The stored text is the whole CREATE VIEW statement; what follows the first ' AS' is taken as
    // the select, so 'CREATE VIEW v AS\nSELECT 1' gives 'SELECT 1'.
    const qsizetype as = sql.indexOf(QLatin1String(" AS"), 0, Qt::CaseInsensitive);
    return sql.mid(as + 3).trimmed();
}

void Connection::setQuerySql(const QString &view, const QString &selectSql)
{
    // Double quotes inside the name are doubled before quoting, so a"b becomes "a""b".
    const QString quoted = QLatin1Char('"') + QString(view).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                           QLatin1Char('"');
    // Drop and create share one transaction: if the new select fails, the rollback brings back the
    // old view.
    begin();
    try {
        exec(QStringLiteral("DROP VIEW IF EXISTS main.%1").arg(quoted));
        exec(QStringLiteral("CREATE VIEW main.%1 AS\n%2").arg(quoted, selectSql));
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void compact(const QString &from, const QString &to)
{
    // Checked before the source is opened, so a name already taken is refused without any engine
    // work.
    if (QFileInfo::exists(to))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    // The source is only read: whatever happens to the copy, it stays as it was.
    Connection c(from, Connection::Plain, Connection::ReadOnly);
    c.exec(QStringLiteral("VACUUM INTO ?"), {QFileInfo(to).absoluteFilePath()});
}

QString archiveVersion(const QString &path)
{
    Connection c(path, Connection::Plain, Connection::ReadOnly);
    // Both tables must exist, or columnCount throws; tabInfo must also hold at least one row.
    const int cols = c.columnCount(QStringLiteral("tabModQ40"));
    const int infoCols = c.columnCount(QStringLiteral("tabInfo"));
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM tabInfo LIMIT 1"));
    if (!q.next())
        throw RuntimeError(QStringLiteral("La tabella tabInfo del file %1 non contiene dati").arg(path));
    // The version follows the column count of tabModQ40: 37 gives JOL-2000 and 38 gives JOL-2004.
    // 39 with a three-column tabInfo gives JOL-2007.01, while any other 39 and every 40 read
    // Versione, so a value 2010 gives JOL-2010. Other counts give an empty text.
    switch (cols) {
    case 37:
        return QStringLiteral("JOL-2000");
    case 38:
        return QStringLiteral("JOL-2004");
    case 39:
        if (infoCols == 3)
            return QStringLiteral("JOL-2007.01");
        [[fallthrough]];
    case 40: {
        const int idx = q.record().indexOf(QStringLiteral("Versione"));
        return QStringLiteral("JOL-") + (idx >= 0 ? q.value(idx).toString() : QString());
    }
    default:
        return QString();
    }
}

} // namespace db
