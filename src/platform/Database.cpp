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

std::atomic<int> g_counter{0};

int italianCompare(void *, int la, const void *a, int lb, const void *b)
{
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

QString describe(int code, const QString &engineText)
{
    const QString t = engineText.trimmed();
    auto with = [&t](const QString &it) { return t.isEmpty() ? it : it + QStringLiteral(" (") + t + QLatin1Char(')'); };
    int primary = code & 0xff;
    // A code lost on the way (0 or -1): the engine's words still tell the kind.
    if (primary <= 0) {
        static const struct { const char *text; int code; } kByText[] = {
            {"database or disk is full", SQLITE_FULL},     {"disk image is malformed", SQLITE_CORRUPT},
            {"unable to open database", SQLITE_CANTOPEN}, {"disk I/O error", SQLITE_IOERR},
            {"file is not a database", SQLITE_NOTADB},     {"database is locked", SQLITE_BUSY},
            {"readonly database", SQLITE_READONLY},        {"file name too long", -2},
        };
        for (const auto &k : kByText)
            if (t.contains(QLatin1String(k.text), Qt::CaseInsensitive)) {
                primary = k.code;
                break;
            }
    }
    switch (primary) {
    case SQLITE_FULL:
        return with(QStringLiteral("Spazio esaurito sul disco: l'archivio non può essere scritto"));
    case SQLITE_CORRUPT:
        return with(QStringLiteral("Il file dell'archivio è danneggiato"));
    case SQLITE_NOTADB:
        return with(QStringLiteral("Il file non è un archivio valido"));
    case SQLITE_CANTOPEN:
        return with(QStringLiteral("Impossibile aprire il file dell'archivio"));
    case SQLITE_IOERR:
        return with(QStringLiteral("Errore di lettura o scrittura sul disco"));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return with(QStringLiteral("Il file è bloccato da un altro programma"));
    case SQLITE_READONLY:
        return with(QStringLiteral("Il file è in sola lettura"));
    case SQLITE_PERM:
        return with(QStringLiteral("Accesso negato al file"));
    case SQLITE_TOOBIG:
        return with(QStringLiteral("Dato troppo grande per l'archivio"));
    case -2:
        return with(QStringLiteral("Nome del file troppo lungo"));
    default:
        break;
    }
    if (t.contains(QLatin1String("no such table")))
        return QStringLiteral("Tabella non trovata nel file (%1)").arg(t);
    return t;
}

QString describe(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return describe(ok ? code : 0, t);
}

QString describe(sqlite3 *h)
{
    return describe(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
}

Connection::Connection(const QString &path, Kind kind, Access access)
    : m_name(QStringLiteral("jol-%1").arg(++g_counter)), m_path(path)
{
    if (QFile::encodeName(QFileInfo(path).fileName()).size() > NAME_MAX)
        throw RuntimeError(QStringLiteral("Impossibile aprire il file %1: %2")
                               .arg(path, files::describeErrno(ENAMETOOLONG)));
    if (!files::FileExists(path))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(path));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=250"));
        d.setDatabaseName(uriOf(path, access));
        if (!d.open()) {
            const QString err = describe(d.lastError());
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw RuntimeError(QStringLiteral("Impossibile aprire il file %1: %2").arg(path, err));
        }
    }
    try {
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

sqlite3 *Connection::handle() const
{
    const QVariant v = database().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

QString referencePath() { return files::inProgram(QStringLiteral("CodOmbur.dat")); }

void Connection::attachReference()
{
    const QString ref = referencePath();
    if (!files::FileExists(ref))
        throw RuntimeError(QStringLiteral("Database dei codici non trovato: %1").arg(ref));
    exec(QStringLiteral("ATTACH DATABASE ? AS cod"), {uriOf(ref, ReadWrite)});
    for (const char *v : kReferenceViews)
        exec(QString::fromUtf8(v));
}

QSqlQuery Connection::prepare(const QString &sql)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw RuntimeError(describe(q.lastError()));
    return q;
}

void Connection::run(QSqlQuery &q)
{
    if (!q.exec())
        throw RuntimeError(describe(q.lastError()));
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
    const qsizetype as = sql.indexOf(QLatin1String(" AS"), 0, Qt::CaseInsensitive);
    return sql.mid(as + 3).trimmed();
}

void Connection::setQuerySql(const QString &view, const QString &selectSql)
{
    const QString quoted = QLatin1Char('"') + QString(view).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                           QLatin1Char('"');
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
    if (QFileInfo::exists(to))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    // The source is only read: whatever happens to the copy, it stays as it was.
    Connection c(from, Connection::Plain, Connection::ReadOnly);
    c.exec(QStringLiteral("VACUUM INTO ?"), {QFileInfo(to).absoluteFilePath()});
}

QString archiveVersion(const QString &path)
{
    Connection c(path, Connection::Plain, Connection::ReadOnly);
    const int cols = c.columnCount(QStringLiteral("tabModQ40"));
    const int infoCols = c.columnCount(QStringLiteral("tabInfo"));
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM tabInfo LIMIT 1"));
    if (!q.next())
        throw RuntimeError(QStringLiteral("La tabella tabInfo del file %1 non contiene dati").arg(path));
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
