/*
 * Wraps one prepared SQLite statement. The constructor prepares it or throws RuntimeError with the
 * connection's message, and the destructor finalizes it. next steps a query one row at a time,
 * while execute runs a statement that returns no rows and then rewinds it; both throw through fail
 * on an error. Columns are read as UTF-8 text, raw values or typed QVariants, and bind maps a
 * QVariant's type onto SQLite's storage classes, with parameters numbered from 1 as SQLite numbers
 * them.
 */
#include "Statement.h"

#include "Database.h"
#include "Error.h"

#include <sqlite3.h>

namespace db {

Statement::Statement(Connection &c, const QString &sql) : Statement(c.handle(), sql) {}

Statement::Statement(sqlite3 *handle, const QString &sql) : m_db(handle)
{
    const QByteArray u = sql.toUtf8();
    // Only the first statement in sql is prepared, because the tail pointer is not asked for.
    if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &m_st, nullptr) != SQLITE_OK) {
        const QString err = describe(m_db);
        sqlite3_finalize(m_st);
        m_st = nullptr;
        throw RuntimeError(err);
    }
}

Statement::~Statement() { sqlite3_finalize(m_st); }

bool Statement::next()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is a normal end and returns false; any other code throws.
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

void Statement::execute()
{
    if (sqlite3_step(m_st) != SQLITE_DONE)
        fail();
    // Resetting lets the statement run again, and the bound values stay in place for that run.
    sqlite3_reset(m_st);
}

void Statement::reset() { sqlite3_reset(m_st); }

void Statement::fail() const { throw RuntimeError(describe(m_db)); }

int Statement::columnCount() const { return sqlite3_column_count(m_st); }

int Statement::indexOf(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_st, i)), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Statement::isNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }

QByteArrayView Statement::text(int c) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, c));
    return t ? QByteArrayView(t, sqlite3_column_bytes(m_st, c)) : QByteArrayView();
}

QVariant Statement::value(int c) const
{
    // Always text or a null QVariant, whatever the column's type; typedValue keeps the type.
    return isNull(c) ? QVariant() : QVariant(QString::fromUtf8(text(c)));
}

sqlite3_value *Statement::raw(int c) const { return sqlite3_column_value(m_st, c); }

qint64 Statement::int64(int c) const { return sqlite3_column_int64(m_st, c); }

bool Statement::isText(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_TEXT; }

QStringView Statement::text16(int c) const
{
    const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_st, c));
    // Bytes are halved to get UTF-16 units; the view points into SQLite's buffer, which holds only
    // until the next step, reset or conversion of that column.
    return QStringView(p, sqlite3_column_bytes16(m_st, c) / qsizetype(sizeof(char16_t)));
}

QVariant Statement::typedValue(int c) const
{
    switch (sqlite3_column_type(m_st, c)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_st, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_st, c));
    case SQLITE_NULL:
        // NULL gives a null QVariant that is typed as QString, not an invalid one.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_st, c)),
                                   sqlite3_column_bytes(m_st, c)));
    default:
        return QVariant(text16(c).toString());
    }
}

void Statement::bind(int i, const QVariant &v)
{
    // A null QVariant binds SQL NULL, whatever its type.
    if (v.isNull()) {
        sqlite3_bind_null(m_st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Bool binds as 0 or 1 along with the integer types.
        sqlite3_bind_int64(m_st, i, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_st, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        // Strings, dates and every other type bind as the UTF-16 text of toString;
        // SQLITE_TRANSIENT has SQLite copy it before t goes out of scope.
        const QString t = v.toString();
        sqlite3_bind_text16(m_st, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        break;
    }
    }
}

// sqlite3_bind_value copies the value, so v may come from another statement's current row through
// raw.
void Statement::bindRaw(int i, sqlite3_value *v) { sqlite3_bind_value(m_st, i, v); }

void Statement::bindInt64(int i, qint64 v) { sqlite3_bind_int64(m_st, i, v); }

void Statement::clearBindings() { sqlite3_clear_bindings(m_st); }

} // namespace db
