#pragma once
// One prepared statement on the raw handle of a connection, for the loops that
// read or write every value of many rows (exports, merge): the engine's own
// values, without a QVariant for each. Failures throw RuntimeError with the
// Italian description of the engine's failure.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace db {

class Connection;

class Statement
{
public:
    Statement(Connection &c, const QString &sql);
    Statement(sqlite3 *handle, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool next();    // the next row; false at the end
    void execute(); // runs a statement that gives no rows, then makes it ready again
    void reset();   // ready to run again (its values stay bound); holds no read of the file

    int columnCount() const;
    int indexOf(const QString &name) const; // letters without case; -1 when absent
    bool isNull(int c) const;
    QByteArrayView text(int c) const; // UTF-8, valid until the next step
    QVariant value(int c) const;      // as text; null for NULL
    sqlite3_value *raw(int c) const;
    qint64 int64(int c) const;
    bool isText(int c) const;
    QStringView text16(int c) const; // UTF-16, valid until the next step
    // As the engine holds it: a whole number, a real, a text or bytes; a null
    // text for NULL.
    QVariant typedValue(int c) const;

    void bindRaw(int i, sqlite3_value *v); // 1-based, as the engine counts
    void bind(int i, const QVariant &v);   // a number as a number, anything else as text
    void bindInt64(int i, qint64 v);
    void clearBindings();

    [[noreturn]] void fail() const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
};

} // namespace db
