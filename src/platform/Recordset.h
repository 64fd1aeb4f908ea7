#pragma once
// A record set with the names and meaning of the original ADO one, over a
// static snapshot of the rows of a SELECT. An editable set remembers the rowid
// of each row and writes changes back to its table.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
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
    struct Cond;
    void requireOpen() const;
    void requireCurrent() const;
    void load();
    void applyFilter();
    bool passes(const Row &r, const std::vector<Cond> &conds) const;
    std::vector<Cond> parse(const QString &criteria) const;
    Cond equals(const QString &column, const QVariant &value) const;
    bool seek(const std::vector<Cond> &conds, int skip);
    void flushEdit();
    QString insertSql(const Row &r) const; // the columns the row sets
    void writeRow(Row &r);
    void notify(int reason);
    Row &current();
    const Row &current() const;

    std::shared_ptr<db::Connection> m_conn;
    QString m_sql, m_table, m_filterText;
    QVariantList m_binds;
    LockType m_lock = ReadOnly;
    bool m_open = false;
    QStringList m_names;
    std::vector<bool> m_writable; // per column: names a column of the table
    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Row *> m_view;
    std::vector<std::unique_ptr<Row>> m_deleted; // pending deletes of a batch
    std::vector<Cond> m_filter;
    int m_pos = -1; // index in m_view; -1 before the first, size() after the last
    bool m_deletedCurrent = false;
    int m_editMode = adEditNone;
    std::unique_ptr<Row> m_edit; // the row being added or changed
    int m_posBeforeAdd = -1;
    MoveComplete m_onMove;
};
