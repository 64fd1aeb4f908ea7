#pragma once
// A record set with the names and meaning of the original ADO one, over the rows
// of a SELECT as they were when it was opened (or requeried). A read-only set
// keeps the values of all its rows. An editable set keeps only the rowid of each
// row, in the SELECT's order, and reads a row's values from its table when they
// are first asked for (the few rows last read are kept); the rows it has added or
// changed keep their values, and its writes go back to its table. Opening reads
// every row once, so that a file that cannot give them all is told at once.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace db {
class Connection;
class Statement;
}

class Recordset
{
public:
    enum LockType { ReadOnly, Optimistic, BatchOptimistic };
    enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
    enum Position { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
    enum Reason {
        adRsnAddNew = 1, adRsnDelete = 2, adRsnUpdate = 3, adRsnUndoUpdate = 4,
        adRsnUndoAddNew = 5, adRsnUndoDelete = 6, adRsnRequery = 7, adRsnResynch = 8,
        adRsnClose = 9, adRsnMove = 10, adRsnFirstChange = 11, adRsnMoveFirst = 12,
        adRsnMoveNext = 13, adRsnMovePrevious = 14, adRsnMoveLast = 15
    };
    using MoveComplete = std::function<void(int reason, Recordset &rs)>;
    using Criteria = QList<QPair<QString, QVariant>>; // column = value, joined by and

    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Opens the rows of `sql` (values bound in order). With `table` given, the
    // set is editable: the leading SELECT gets the table's rowid, and the
    // columns that name columns of that table are written back.
    // Throws RuntimeError.
    void Open(std::shared_ptr<db::Connection> conn, const QString &sql, const QVariantList &binds = {},
              LockType lock = ReadOnly, const QString &table = QString());
    // Shorthand: every column of a table, with an optional tail ("WHERE ... ORDER BY ...").
    void OpenTable(std::shared_ptr<db::Connection> conn, const QString &table,
                   const QString &tail = QString(), const QVariantList &binds = {},
                   LockType lock = Optimistic);
    void Close();
    void Requery();
    bool State() const { return m_open; } // true while open
    std::shared_ptr<db::Connection> connection() const { return m_conn; }

    int RecordCount() const;
    int AbsolutePosition() const;
    void setAbsolutePosition(int pos);
    bool IsBOF() const;
    bool IsEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int n);

    int fieldCount() const { return m_names.size(); }
    QString fieldName(int i) const { return m_names.value(i); }
    int fieldIndex(const QString &name) const; // -1 when absent
    QVariant Fields(const QString &name) const; // throws when no current row or no such field
    QVariant Fields(int index) const;
    void setField(const QString &name, const QVariant &value);
    void setField(int index, const QVariant &value);

    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    void UpdateBatch();
    int EditMode() const { return m_editMode; }

    // Forward search from the current row (or from `skip` rows after it) for the
    // first row meeting the criterion; not found leaves the set past its last row.
    // An editable set reads only the rows it passes on its way, a few at first and
    // then more at a time, so a find costs what the distance to its row does.
    bool Find(const QString &criterion, int skip = 0);
    bool FindEq(const QString &column, const QVariant &value, int skip = 0);

    // "" clears; otherwise "[col] op literal" joined by "and" (literal: 'text',
    // a number, True/False). The position goes to the first row that passes.
    void setFilter(const QString &criteria);
    void setFilter(const Criteria &criteria);
    QString Filter() const { return m_filterText; }

    void setMoveComplete(MoveComplete cb) { m_onMove = std::move(cb); }

private:
    struct Row;
    struct Item;
    struct Cond;
    struct Cached;
    struct Probe;
    void requireOpen() const;
    void requireCurrent() const;
    void load();
    void applyFilter();
    static bool meets(const QVariant &v, const Cond &c);
    bool passes(const QVector<QVariant> &v, const std::vector<Cond> &conds) const;
    bool passes(const Item &it, const std::vector<Cond> &conds, const std::vector<qint64> &found) const;
    std::vector<qint64> matching(const std::vector<Cond> &conds) const;
    Probe probe(const std::vector<Cond> &conds, int ids) const;
    static bool judge(const Probe &p, const std::vector<Cond> &conds);
    Probe &windowProbe(const std::vector<Cond> &conds, int ids) const;
    int firstMeeting(const std::vector<Cond> &conds, int from) const;
    std::vector<Cond> parse(const QString &criteria) const;
    Cond equals(const QString &column, const QVariant &value) const;
    bool seek(const std::vector<Cond> &conds, int skip);
    void flushEdit();
    QString insertSql(const Row &r) const; // the columns the row sets
    void writeRow(Row &r, qint64 &rowid);
    void notify(int reason);
    const QVector<QVariant> &valuesOf(const Item &it) const;
    const QVector<QVariant> &currentValues() const;
    bool fetch(qint64 rowid, QVector<QVariant> &values) const;
    void forget(qint64 rowid) const;
    QString readError(const QString &description) const;
    bool step(db::Statement &pass) const; // the next row; a failure told as readError

    std::shared_ptr<db::Connection> m_conn;
    QString m_sql, m_table, m_filterText;
    QString m_inner; // m_sql as a subquery
    QVariantList m_binds;
    LockType m_lock = ReadOnly;
    bool m_open = false;
    bool m_lazy = false; // editable: values read from the table when needed
    QStringList m_names;
    std::vector<bool> m_writable; // per column: names a column of the table
    std::vector<Item> m_rows;     // every row, in the order of the SELECT
    std::vector<int> m_view;      // the rows that pass the filter (indexes in m_rows)
    std::vector<qint64> m_deleted; // pending deletes of a batch
    std::vector<Cond> m_filter;
    int m_pos = -1; // index in m_view; -1 before the first, size() after the last
    bool m_deletedCurrent = false;
    int m_editMode = adEditNone;
    std::unique_ptr<Row> m_edit; // the row being added or changed
    int m_posBeforeAdd = -1;
    MoveComplete m_onMove;
    // After m_conn: the statement goes before its connection.
    mutable std::unique_ptr<QSqlQuery> m_fetch; // one row of the SELECT by its rowid
    mutable std::vector<Cached> m_cache;        // the rows last read, most recent first
    mutable std::vector<Probe> m_probes;        // the finds' windows, kept prepared
};
