/*
 * Gives cursor access to the rows of a SELECT over a db::Connection, with edits, filters and
 * finds. Without a table the set is read-only and keeps every row's values. With a table, Open
 * prepends the rowid to the SELECT, keeps only rowids, and reads values on demand through one
 * prepared per-rowid query and a small most-recent-first cache. m_view holds indices into m_rows
 * in the order shown, and m_pos is the cursor: -1 is BOF and m_view.size() is EOF. Edits go to a
 * copy in m_edit; Update writes it at once, or marks it pending for UpdateBatch's single
 * transaction. Criteria parse into Cond lists, judged on held values or by engine passes (probes).
 */
#include "Recordset.h"

#include "Database.h"
#include "Error.h"
#include "Statement.h"
#include "Vb.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

// Values of a row the set holds or is editing. `changed` flags, per column, which values a write
// must send, and is sized to the columns when an edit starts.
struct Recordset::Row
{
    QVector<QVariant> v;
    std::vector<bool> changed;
    bool isNew = false;     // not yet in the table
    bool pending = false;   // batch: waits for UpdateBatch
};

// One row of the set: its rowid, and its values when the set keeps them.
struct Recordset::Item
{
    qint64 rowid = 0;
    // Null for rows of a lazy set until an edit is stored; a held row is judged and read from here
    // and never fetched.
    std::unique_ptr<Row> held;
};

// A row of a lazy set read by valuesOf. m_cache keeps these most recently used first.
struct Recordset::Cached
{
    qint64 rowid = 0;
    QVector<QVariant> v;
};

// One comparison of a criterion: a column index into m_names, an operator and a literal. `text`
// compares as case-insensitive strings; otherwise both sides compare as numbers.
struct Recordset::Cond
{
    // The order matters: compareOp takes these values as 0..5.
    enum Op { Eq, Ne, Lt, Le, Gt, Ge };
    int col = -1;
    Op op = Eq;
    QVariant lit;
    bool text = false;
    bool boolean = false; // the column holds a yes/no flag (1 or -1 is true)
};

namespace {

// The alias given to the rowid that Open puts first in a lazy SELECT; fetch and the probes select
// on it through a subquery.
const QString kRowid = QStringLiteral("__rowid__");
// The most rows valuesOf keeps fetched; on a miss past this count, the least recently used one is
// dropped.
constexpr std::size_t kCachedRows = 16;
// The rows a find reads at first, and at most at a time as its way grows.
constexpr int kFirstWindow = 8;
// Also the least distance, from where a find starts, after which firstMeeting stops reading
// windows and judges the rest in one pass.
constexpr int kLargestWindow = 512;

// Only a column named DatiOK, in any case, gets the yes/no comparison of meets.
bool isBooleanColumn(const QString &name) { return name.compare(QLatin1String("DatiOK"), Qt::CaseInsensitive) == 0; }

// Doubles embedded quotes so any name becomes one quoted identifier: a"b becomes "a""b".
QString quoteIdent(const QString &s)
{
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Only these types count as numbers; any other value is read through vb::Val in meets, and equals
// takes such a value as text.
bool numeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// `op` is a Cond::Op value, and T needs only == and <. A value above 4 acts as Ge.
template <typename T> bool compareOp(int op, const T &a, const T &b)
{
    switch (op) {
    case 0: return a == b;
    case 1: return !(a == b);
    case 2: return a < b;
    case 3: return a < b || a == b;
    case 4: return b < a;
    default: return b < a || a == b;
    }
}

// A pass over the rows of a SELECT through the engine itself, for the row ids and
// the few columns a filter needs: the driver would make a value of every column
// of every row. Values come out as the engine holds them.
std::unique_ptr<db::Statement> scan(db::Connection &c, const QString &sql, const QVariantList &binds)
{
    if (!c.handle())
        throw RuntimeError(QStringLiteral("Driver SQLite non disponibile"));
    auto st = std::make_unique<db::Statement>(c, sql);
    // Statement slots are 1-based, so the i-th value goes to slot i + 1.
    for (int i = 0; i < binds.size(); ++i)
        st->bind(i + 1, binds[i]);
    return st;
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::Open(std::shared_ptr<db::Connection> conn, const QString &sql,
                     const QVariantList &binds, LockType lock, const QString &table)
{
    // Opening an open set closes it first, dropping its rows, edit and connection.
    if (m_open)
        Close();
    if (!conn)
        throw RuntimeError(QStringLiteral("Connessione non aperta"));
    m_conn = std::move(conn);
    m_table = table;
    // Without a table nothing can be written, so the lock is forced to ReadOnly and all values are
    // loaded at once.
    m_lock = table.isEmpty() ? ReadOnly : lock;
    m_lazy = !table.isEmpty();
    m_binds = binds;
    m_sql = sql;
    if (!m_table.isEmpty()) {
        const QString t = sql.trimmed();
        if (!t.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive))
            throw RuntimeError(QStringLiteral("Record set modificabile senza SELECT"));
        // t.mid(7) drops the "SELECT " checked above. For example, table T and "SELECT a FROM T"
        // become "SELECT "T"._rowid_ AS __rowid__, a FROM T"; column 0 of every result is then the
        // rowid.
        m_sql = QStringLiteral("SELECT %1._rowid_ AS %2, ").arg(quoteIdent(m_table), kRowid) +
                t.mid(7);
    }
    // A failed load closes the set, so it is never left half open.
    try {
        load();
    } catch (...) {
        Close();
        throw;
    }
    m_open = true;
    // A new opening drops the previous filter; Requery instead keeps it.
    m_filter.clear();
    m_filterText.clear();
    applyFilter();
    notify(adRsnMove);
}

void Recordset::OpenTable(std::shared_ptr<db::Connection> conn, const QString &table,
                          const QString &tail, const QVariantList &binds, LockType lock)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(quoteIdent(table));
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    Open(std::move(conn), sql, binds, lock, table);
}

QString Recordset::readError(const QString &description) const
{
    return QStringLiteral("Impossibile leggere il file %1: %2")
        .arg(m_conn ? m_conn->path() : QString(), description);
}

bool Recordset::step(db::Statement &pass) const
{
    // A failed step (a damaged file, a lost disk) is told as a read of this file.
    try {
        return pass.next();
    } catch (const RuntimeError &e) {
        throw RuntimeError(readError(e.description()));
    }
}

void Recordset::load()
{
    m_view.clear();
    m_pos = -1;
    m_rows.clear();
    m_deleted.clear();
    m_cache.clear();
    m_probes.clear();
    m_fetch.reset();
    m_editMode = adEditNone;
    m_edit.reset();
    m_deletedCurrent = false;

    // In a lazy set, column 0 is the prepended rowid, so it gets no name and names start at column
    // 1.
    const int first = m_lazy ? 1 : 0;
    QSqlQuery q = [this] {
        try {
            return m_conn->exec(m_sql, m_binds);
        } catch (const RuntimeError &e) {
            throw RuntimeError(readError(e.description()));
        }
    }();
    const QSqlRecord rec = q.record();
    m_names.clear();
    for (int i = first; i < rec.count(); ++i)
        m_names << rec.fieldName(i);
    // Columns start unwritable; only a lazy set marks, below, those that are real columns of its
    // table.
    m_writable.assign(m_names.size(), false);
    const int n = m_names.size();
    if (!m_lazy) {
        while (q.next()) {
            Item it;
            it.held = std::make_unique<Row>();
            it.held->v.resize(n);
            for (int i = 0; i < n; ++i)
                it.held->v[i] = q.value(i);
            m_rows.push_back(std::move(it));
        }
        // A row that cannot be read ends the pass early: no part of the rows is
        // ever taken for all of them.
        if (q.lastError().isValid()) {
            const QString err = readError(db::describe(q.lastError()));
            m_rows.clear();
            throw RuntimeError(err);
        }
        return;
    }
    // The driver's query only supplied the column names; rows are read through scan below.
    q.finish();

    const QStringList cols = m_conn->columnNames(m_table);
    // A column is writable when its name (any case) is a column of the table, so computed or
    // joined columns refuse setField.
    for (int i = 0; i < n; ++i)
        m_writable[i] = cols.contains(m_names[i], Qt::CaseInsensitive);
    // Every row is read through its table once, so that a file that cannot give
    // all of them is told at once; only the row ids are kept.
    {
        const auto pass = scan(*m_conn, m_sql, m_binds);
        try {
            while (step(*pass))
                m_rows.push_back(Item{pass->int64(0), nullptr});
        } catch (...) {
            m_rows.clear();
            throw;
        }
    }
    // Trailing semicolons are removed so that the SELECT can nest as a subquery in fetch and the
    // probes.
    m_inner = m_sql.trimmed();
    while (m_inner.endsWith(QLatin1Char(';')))
        m_inner = m_inner.chopped(1).trimmed();
    m_fetch = std::make_unique<QSqlQuery>(
        m_conn->prepare(QStringLiteral("SELECT * FROM (%1) WHERE %2 = ?").arg(m_inner, kRowid)));
    for (int i = 0; i < m_binds.size(); ++i)
        m_fetch->bindValue(i, m_binds[i]);
}

bool Recordset::fetch(qint64 rowid, QVector<QVariant> &values) const
{
    QSqlQuery &q = *m_fetch;
    // The rowid goes after the set's own values, into the final "?" of the query.
    q.bindValue(int(m_binds.size()), rowid);
    if (!q.exec())
        throw RuntimeError(readError(db::describe(q.lastError())));
    const bool found = q.next();
    const QSqlError err = q.lastError();
    if (found) {
        values.resize(m_names.size());
        for (int i = 0; i < m_names.size(); ++i)
            values[i] = q.value(i + 1);
    }
    q.finish(); // no statement stays open between calls: other connections may write
    if (!found && err.isValid())
        throw RuntimeError(readError(db::describe(err)));
    return found;
}

// Held rows answer from their own values. Other rows come from the cache or from a fetch, and a
// missing row throws. The reference stays valid only until the next call changes m_cache.
const QVector<QVariant> &Recordset::valuesOf(const Item &it) const
{
    if (it.held)
        return it.held->v;
    for (std::size_t i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].rowid == it.rowid) {
            // Moves the hit to the front and keeps the others in order, so the back is always the
            // least recently used.
            if (i > 0)
                std::rotate(m_cache.begin(), m_cache.begin() + i, m_cache.begin() + i + 1);
            return m_cache.front().v;
        }
    }
    Cached c;
    c.rowid = it.rowid;
    if (!fetch(it.rowid, c.v))
        throw RuntimeError(QStringLiteral("La riga non si trova più nel file %1: è stata cancellata "
                                          "o cambiata da un'altra operazione")
                               .arg(m_conn->path()));
    // With 16 rows cached, a new fetch evicts the last one before going to the front.
    if (m_cache.size() >= kCachedRows)
        m_cache.pop_back();
    m_cache.insert(m_cache.begin(), std::move(c));
    return m_cache.front().v;
}

// Called after a write or delete, so the next read of that row fetches it again rather than
// showing stale values.
void Recordset::forget(qint64 rowid) const
{
    m_cache.erase(std::remove_if(m_cache.begin(), m_cache.end(),
                                 [rowid](const Cached &c) { return c.rowid == rowid; }),
                  m_cache.end());
}

void Recordset::Close()
{
    m_open = false;
    m_rows.clear();
    m_view.clear();
    m_deleted.clear();
    m_cache.clear();
    m_probes.clear();
    m_fetch.reset();
    m_edit.reset();
    m_editMode = adEditNone;
    m_pos = -1;
    m_names.clear();
    m_conn.reset();
}

// Reloads the rows and reapplies the current filter; the cursor ends on the first row of the new
// view.
void Recordset::Requery()
{
    requireOpen();
    try {
        load();
    } catch (...) {
        Close();
        throw;
    }
    applyFilter();
    notify(adRsnRequery);
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throw RuntimeError(QStringLiteral("Operazione non consentita se l'oggetto è chiuso"));
}

void Recordset::requireCurrent() const
{
    requireOpen();
    // During AddNew the new row is current even though the cursor has no row in the view.
    if (m_editMode == adEditAdd)
        return;
    if (m_deletedCurrent || m_pos < 0 || m_pos >= int(m_view.size()))
        throw RuntimeError(QStringLiteral("BOF o EOF è True oppure il record corrente è stato "
                                          "eliminato. L'operazione richiede un record corrente."));
}

const QVector<QVariant> &Recordset::currentValues() const
{
    requireCurrent();
    // The edit copy shadows the stored row, so Fields shows unsaved changes.
    if (m_edit)
        return m_edit->v;
    return valuesOf(m_rows[m_view[m_pos]]);
}

void Recordset::notify(int reason)
{
    if (m_onMove)
        m_onMove(reason, *this);
}

int Recordset::RecordCount() const
{
    // -1 when closed; otherwise the number of rows the filter lets through.
    return m_open ? int(m_view.size()) : -1;
}

int Recordset::AbsolutePosition() const
{
    if (!m_open || m_view.empty())
        return adPosUnknown;
    if (m_editMode == adEditAdd)
        return adPosUnknown;
    if (m_pos < 0)
        return adPosBOF;
    if (m_pos >= int(m_view.size()))
        return adPosEOF;
    // 1-based: the first row of the view is 1.
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int pos)
{
    requireOpen();
    if (pos < 1 || pos > int(m_view.size()))
        throw RuntimeError(QStringLiteral("Posizione del record non valida"));
    // A move first saves a pending edit (an addition that set nothing is dropped instead).
    flushEdit();
    m_pos = pos - 1;
    m_deletedCurrent = false;
    notify(adRsnMove);
}

bool Recordset::IsBOF() const { return !m_open || m_view.empty() || m_pos < 0; }
bool Recordset::IsEOF() const
{
    return !m_open || m_view.empty() || m_pos >= int(m_view.size());
}

void Recordset::MoveFirst()
{
    requireOpen();
    flushEdit();
    // On an empty view 0 equals the size, so the cursor lands on EOF.
    m_pos = 0;
    m_deletedCurrent = false;
    notify(adRsnMoveFirst);
}

void Recordset::MoveLast()
{
    requireOpen();
    flushEdit();
    m_pos = m_view.empty() ? 0 : int(m_view.size()) - 1;
    m_deletedCurrent = false;
    notify(adRsnMoveLast);
}

void Recordset::MoveNext()
{
    requireOpen();
    // After Delete, EOF alone does not stop the move: the current row's slot is empty, but the
    // cursor may still stand on the following row.
    if (IsEOF() && !m_deletedCurrent)
        throw RuntimeError(QStringLiteral("BOF o EOF è True. L'operazione richiede un record corrente."));
    flushEdit();
    if (m_deletedCurrent)
        m_deletedCurrent = false; // the row after the deleted one already sits here
    else
        ++m_pos;
    // Clamped so repeated moves stay at EOF, never past it.
    if (m_pos > int(m_view.size()))
        m_pos = int(m_view.size());
    notify(adRsnMoveNext);
}

void Recordset::MovePrevious()
{
    requireOpen();
    if (IsBOF())
        throw RuntimeError(QStringLiteral("BOF o EOF è True. L'operazione richiede un record corrente."));
    flushEdit();
    m_deletedCurrent = false;
    --m_pos;
    notify(adRsnMovePrevious);
}

void Recordset::Move(int n)
{
    requireOpen();
    flushEdit();
    const bool wasDeleted = m_deletedCurrent;
    m_deletedCurrent = false;
    // After a delete, the following row already sits at m_pos, so a forward move counts one less.
    // For example, deleting at index 4 and then Move(1) lands on index 4. Targets clamp to the
    // range -1 (BOF) to size (EOF).
    int target = m_pos + n - ((wasDeleted && n > 0) ? 1 : 0);
    if (target < -1)
        target = -1;
    if (target > int(m_view.size()))
        target = int(m_view.size());
    m_pos = target;
    notify(adRsnMove);
}

int Recordset::fieldIndex(const QString &name) const
{
    // Case-insensitive, and the first match wins when names repeat.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::Fields(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw RuntimeError(QStringLiteral("Campo non trovato: %1").arg(name));
    return Fields(i);
}

QVariant Recordset::Fields(int index) const
{
    const QVector<QVariant> &v = currentValues();
    if (index < 0 || index >= v.size())
        throw RuntimeError(QStringLiteral("Campo non trovato: %1").arg(index));
    return v[index];
}

void Recordset::setField(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw RuntimeError(QStringLiteral("Campo non trovato: %1").arg(name));
    setField(i, value);
}

// The first change starts an edit by copying the current row (held, or read through valuesOf);
// later changes go to that copy until Update or CancelUpdate.
void Recordset::setField(int index, const QVariant &value)
{
    requireCurrent();
    if (m_lock == ReadOnly)
        throw RuntimeError(QStringLiteral("Il record set è di sola lettura"));
    if (index < 0 || index >= m_names.size() || !m_writable[index])
        throw RuntimeError(QStringLiteral("Il campo non può essere aggiornato: %1").arg(fieldName(index)));
    if (!m_edit) {
        const Item &it = m_rows[m_view[m_pos]];
        auto edit = it.held ? std::make_unique<Row>(*it.held) : std::make_unique<Row>();
        if (!it.held)
            edit->v = valuesOf(it);
        edit->changed.assign(m_names.size(), false);
        m_edit = std::move(edit);
        m_editMode = adEditInProgress;
    }
    m_edit->v[index] = value;
    m_edit->changed[index] = true;
}

void Recordset::AddNew()
{
    requireOpen();
    if (m_lock == ReadOnly)
        throw RuntimeError(QStringLiteral("Il record set è di sola lettura"));
    flushEdit();
    // Kept so that CancelUpdate, or a move away from an empty addition, returns the cursor here.
    m_posBeforeAdd = m_pos;
    m_edit = std::make_unique<Row>();
    // A new row starts with null values and no column flagged changed.
    m_edit->v.resize(m_names.size());
    m_edit->changed.assign(m_names.size(), false);
    m_edit->isNew = true;
    m_editMode = adEditAdd;
    m_deletedCurrent = false;
    notify(adRsnAddNew);
}

// Lists only writable columns that were changed, in column order. writeRow and UpdateBatch bind
// values in that same order. With none, the table's defaults fill the row.
QString Recordset::insertSql(const Row &r) const
{
    QStringList cols, marks;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_writable[i] && r.changed[i]) {
            cols << quoteIdent(m_names[i]);
            marks << QStringLiteral("?");
        }
    }
    if (cols.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(m_table));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdent(m_table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Inserts a new row or updates the changed columns of an existing one. Either way the row ends
// clean and no longer pending. `rowid` is set by an insert and read by an update.
void Recordset::writeRow(Row &r, qint64 &rowid)
{
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_writable[i] && r.changed[i]) {
            cols << m_names[i];
            vals << r.v[i];
        }
    }
    if (r.isNew) {
        const QString sql = insertSql(r);
        QSqlQuery ins = m_conn->exec(sql, vals);
        // The rowid of the new row, which Update then stores in its Item.
        rowid = ins.lastInsertId().toLongLong();
        // Read back what the table made of the row (defaults included).
        QStringList all;
        for (int i = 0; i < m_names.size(); ++i)
            if (m_writable[i])
                all << quoteIdent(m_names[i]);
        if (!all.isEmpty()) {
            QSqlQuery back = m_conn->exec(QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?")
                                              .arg(all.join(QLatin1Char(',')), quoteIdent(m_table)),
                                          {rowid});
            if (back.next()) {
                int k = 0;
                for (int i = 0; i < m_names.size(); ++i)
                    if (m_writable[i])
                        r.v[i] = back.value(k++);
            }
        }
        r.isNew = false;
    } else if (!cols.isEmpty()) {
        QStringList sets;
        for (const QString &c : cols)
            sets << quoteIdent(c) + QStringLiteral(" = ?");
        // The rowid goes last, to the WHERE's "?", after the SET values.
        vals << rowid;
        m_conn->exec(QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?")
                         .arg(quoteIdent(m_table), sets.join(QLatin1Char(','))),
                     vals);
    }
    r.changed.assign(m_names.size(), false);
    r.pending = false;
}

// Takes the edit out of m_edit and writes it at once, or under BatchOptimistic marks it pending. A
// failed write restores the edit, so the edit mode and its values stay as they were.
void Recordset::Update()
{
    requireOpen();
    if (m_editMode == adEditNone)
        return;
    std::unique_ptr<Row> edited = std::move(m_edit);
    const int mode = m_editMode;
    // The current row's rowid; an addition starts at 0 and writeRow sets it.
    qint64 rowid = mode == adEditAdd ? 0 : m_rows[m_view[m_pos]].rowid;
    if (m_lock == BatchOptimistic) {
        edited->pending = true;
    } else {
        try {
            writeRow(*edited, rowid);
        } catch (...) {
            m_edit = std::move(edited); // the changes stay pending, as the engine keeps them
            throw;
        }
    }
    m_editMode = adEditNone;
    if (mode == adEditAdd) {
        // A new row goes to the end of the rows and of the view, even when the filter would not
        // let it through, and becomes current.
        m_rows.push_back(Item{rowid, std::move(edited)});
        m_view.push_back(int(m_rows.size()) - 1);
        m_pos = int(m_view.size()) - 1;
        return;
    }
    Item &target = m_rows[m_view[m_pos]];
    // The cache copy is stale after the change.
    forget(target.rowid);
    if (m_lazy && !target.held && m_lock != BatchOptimistic) {
        // A row that the SELECT still gives is read from the table again when it is
        // needed; one the change took out of it (a record no longer complete in a set
        // of complete ones) keeps the values written, as the set showed them.
        Cached c;
        c.rowid = target.rowid;
        bool again = false;
        try {
            again = fetch(target.rowid, c.v);
        } catch (const RuntimeError &) {
        }
        if (again) {
            if (m_cache.size() >= kCachedRows)
                m_cache.pop_back();
            m_cache.insert(m_cache.begin(), std::move(c));
            return;
        }
    }
    // A batch edit of a row already pending keeps the columns flagged by earlier edits. Otherwise
    // UpdateBatch would send only the last edit's columns.
    std::vector<bool> changed = edited->changed;
    if (!target.held) {
        target.held = std::make_unique<Row>();
    } else if (m_lock == BatchOptimistic) {
        // keep the union of the changes that wait for the batch
        for (int i = 0; i < m_names.size(); ++i)
            if (target.held->changed.size() == changed.size() && target.held->changed[i])
                changed[i] = true;
    }
    target.held->v = edited->v;
    target.held->changed = changed;
    target.held->pending = edited->pending;
    // Rows written at once are left clean; batch rows keep their flags for UpdateBatch.
    if (m_lock != BatchOptimistic)
        target.held->changed.assign(m_names.size(), false);
}

void Recordset::CancelUpdate()
{
    requireOpen();
    const int mode = m_editMode;
    m_edit.reset();
    m_editMode = adEditNone;
    // Only a cancelled addition moves the cursor back; a cancelled change of a row leaves it where
    // it was.
    if (mode == adEditAdd) {
        m_pos = m_posBeforeAdd;
        notify(adRsnUndoAddNew);
    }
}

void Recordset::flushEdit()
{
    if (m_editMode == adEditAdd && m_edit &&
        std::none_of(m_edit->changed.begin(), m_edit->changed.end(), [](bool c) { return c; })) {
        // Moving away from an addition that set no column adds no empty row.
        m_edit.reset();
        m_editMode = adEditNone;
        m_pos = m_posBeforeAdd;
        return;
    }
    // Any other edit in progress is saved, so leaving a row through a move, a filter or a find
    // writes it.
    if (m_editMode != adEditNone)
        Update();
}

void Recordset::Delete()
{
    requireOpen();
    if (m_lock == ReadOnly)
        throw RuntimeError(QStringLiteral("Il record set è di sola lettura"));
    // Deleting the row being added only cancels the addition.
    if (m_editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    requireCurrent();
    m_edit.reset();
    m_editMode = adEditNone;
    const int k = m_view[m_pos];
    const Item &r = m_rows[k];
    if (m_lock == BatchOptimistic) {
        // A row added in the batch was never in the table, so no DELETE is queued for it.
        if (!(r.held && r.held->isNew))
            m_deleted.push_back(r.rowid);
    } else {
        m_conn->exec(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?").arg(quoteIdent(m_table)),
                     {r.rowid});
    }
    forget(r.rowid);
    // Indices above the erased row shift down one. For example, view [0,2,3] with the cursor on
    // index 1 (row 2) becomes [0,2].
    m_view.erase(m_view.begin() + m_pos);
    for (int &i : m_view)
        if (i > k)
            --i;
    m_rows.erase(m_rows.begin() + k);
    // The cursor now stands on the following row, but there is no current row until a move.
    m_deletedCurrent = true;
}

void Recordset::UpdateBatch()
{
    requireOpen();
    flushEdit();
    // Without a batch lock, rows were written by Update, so saving the pending edit is all there
    // is to do.
    if (m_lock != BatchOptimistic)
        return;
    // One transaction, one prepared statement per shape of row.
    QHash<QString, QSqlQuery> statements;
    m_conn->begin();
    try {
        for (Item &it : m_rows) {
            if (!it.held || !it.held->pending)
                continue;
            Row &r = *it.held;
            if (r.isNew) {
                const QString sql = insertSql(r);
                auto st = statements.find(sql);
                if (st == statements.end())
                    st = statements.insert(sql, m_conn->prepare(sql));
                QSqlQuery &q = st.value();
                int k = 0;
                // Bound in the same order as insertSql lists the columns.
                for (int i = 0; i < m_names.size(); ++i)
                    if (m_writable[i] && r.changed[i])
                        q.bindValue(k++, r.v[i]);
                db::Connection::run(q);
                it.rowid = q.lastInsertId().toLongLong();
                r.isNew = false;
                r.changed.assign(m_names.size(), false);
                r.pending = false;
            } else {
                // Changed existing rows go through writeRow, which builds its own UPDATE.
                writeRow(r, it.rowid);
            }
        }
        // Queued deletions run after the inserts and updates, in the same transaction.
        for (qint64 d : m_deleted)
            m_conn->exec(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?").arg(quoteIdent(m_table)),
                         {d});
        statements.clear();
        m_conn->commit();
        // The queue is emptied only after the commit succeeds.
        m_deleted.clear();
    } catch (...) {
        statements.clear();
        m_conn->rollback();
        throw;
    }
}

// Reads criteria of the form "column op literal", joined by "and". A column is bare or in
// brackets, and a qualified name keeps the part after its last dot. A literal is '...' text (a
// doubled quote stands for one), #...# text, True (-1), False (0) or a number. For example, "[Cod]
// = 'O''Neil' and Qta >= 3" gives two Conds.
std::vector<Recordset::Cond> Recordset::parse(const QString &criteria) const
{
    std::vector<Cond> out;
    const QString s = criteria;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipBlanks = [&] {
        while (i < n && s[i].isSpace())
            ++i;
    };
    auto fail = [&] {
        throw RuntimeError(QStringLiteral("Criterio non valido: %1").arg(criteria));
    };
    while (true) {
        skipBlanks();
        if (i >= n)
            break;
        // column
        QString col;
        if (s[i] == QLatin1Char('[')) {
            const qsizetype e = s.indexOf(QLatin1Char(']'), i);
            if (e < 0)
                fail();
            col = s.mid(i + 1, e - i - 1);
            i = e + 1;
        } else {
            const qsizetype st = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('.')))
                ++i;
            col = s.mid(st, i - st);
        }
        // A dotted name without spaces keeps its last part: "T.Nome" becomes "Nome".
        if (const qsizetype dot = col.lastIndexOf(QLatin1Char('.')); dot >= 0 && !col.contains(QLatin1Char(' ')))
            col = col.mid(dot + 1);
        Cond c;
        c.col = fieldIndex(col);
        if (c.col < 0)
            throw RuntimeError(QStringLiteral("Campo non trovato: %1").arg(col));
        c.boolean = isBooleanColumn(col);
        skipBlanks();
        // operator
        auto take = [&](const char *op) {
            const QLatin1String o(op);
            if (s.mid(i, o.size()) == o) {
                i += o.size();
                return true;
            }
            return false;
        };
        // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
        if (take("<>")) c.op = Cond::Ne;
        else if (take("<=")) c.op = Cond::Le;
        else if (take(">=")) c.op = Cond::Ge;
        else if (take("=")) c.op = Cond::Eq;
        else if (take("<")) c.op = Cond::Lt;
        else if (take(">")) c.op = Cond::Gt;
        else fail();
        skipBlanks();
        // literal
        if (i < n && (s[i] == QLatin1Char('\'') || s[i] == QLatin1Char('#'))) {
            const QChar q = s[i++];
            QString lit;
            while (true) {
                if (i >= n)
                    fail();
                if (s[i] == q) {
                    // Only '...' has an escape; inside #...# the next # always ends the literal.
                    if (q == QLatin1Char('\'') && i + 1 < n && s[i + 1] == q) {
                        lit += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += s[i++];
            }
            c.lit = lit;
            c.text = true;
        } else {
            const qsizetype st = i;
            // A bare literal runs to the next blank, so "Qta>=3and" is read whole and fails as a
            // number.
            while (i < n && !s[i].isSpace())
                ++i;
            const QString word = s.mid(st, i - st);
            if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                c.lit = -1.0;
            else if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                c.lit = 0.0;
            else {
                bool ok = false;
                const double d = word.toDouble(&ok);
                if (!ok)
                    fail();
                c.lit = d;
            }
        }
        out.push_back(c);
        skipBlanks();
        if (i >= n)
            break;
        // "and" must be followed by a blank or the end; any other text after a condition fails.
        if (s.mid(i, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 &&
            (i + 3 >= n || s[i + 3].isSpace())) {
            i += 3;
            continue;
        }
        fail();
    }
    return out;
}

bool Recordset::meets(const QVariant &v, const Cond &c)
{
    // A null value meets no condition, not even "<>".
    if (v.isNull())
        return false;
    if (c.text)
        return compareOp(c.op, QString::compare(v.toString(), c.lit.toString(), Qt::CaseInsensitive), 0);
    // Text values are read as numbers through vb::Val. For a yes/no column, any nonzero becomes
    // -1: stored 1 compared "= True" gives -1 = -1, which meets.
    double a = numeric(v) ? v.toDouble() : vb::Val(v.toString());
    if (c.boolean && a != 0)
        a = -1;
    double b = c.lit.toDouble();
    if (c.boolean && b != 0)
        b = -1;
    return compareOp(c.op, a, b);
}

bool Recordset::passes(const QVector<QVariant> &row, const std::vector<Cond> &conds) const
{
    for (const Cond &c : conds)
        if (!meets(row[c.col], c))
            return false;
    return true;
}

// Held rows are judged by their values; the others by whether their rowid is in `found`, which
// must be sorted.
bool Recordset::passes(const Item &it, const std::vector<Cond> &conds,
                       const std::vector<qint64> &found) const
{
    if (it.held)
        return passes(it.held->v, conds);
    return std::binary_search(found.begin(), found.end(), it.rowid);
}

// A pass that judges rows of the SELECT as it gives them now: it reads each row's
// rowid and the columns compared. Asked for by name, the engine reads only those
// columns (an index may hold them all); a name that does not say which column it
// is reads the whole rows. With `ids` above 0 the pass reads only the rows whose
// rowids are bound after the set's own values (a slot bound to no value matches none).
struct Recordset::Probe
{
    std::vector<int> cols; // per criterion, its column in the set
    // The number of rowid slots in the pass's IN list; 0 reads every row of the SELECT.
    int ids = 0;
    std::unique_ptr<db::Statement> pass;
    std::vector<int> at;      // per criterion, its column in the pass
    std::vector<QString> lit; // per criterion, its literal as text
};

// Builds the pass for the distinct columns the criteria compare. It reads by name only when each
// name has no dot or quote and is unique among the set's names; otherwise it reads whole rows. A
// by-name SELECT that fails to prepare falls back to whole rows.
Recordset::Probe Recordset::probe(const std::vector<Cond> &conds, int ids) const
{
    std::vector<int> cols;
    for (const Cond &c : conds)
        if (std::find(cols.begin(), cols.end(), c.col) == cols.end())
            cols.push_back(c.col);
    QStringList narrow;
    for (int c : cols) {
        const QString &name = m_names[c];
        if (name.contains(QLatin1Char('.')) || name.contains(QLatin1Char('"')) ||
            std::count_if(m_names.begin(), m_names.end(), [&name](const QString &n) {
                return n.compare(name, Qt::CaseInsensitive) == 0;
            }) != 1) {
            narrow.clear();
            break;
        }
        narrow << quoteIdent(name);
    }
    QString only;
    if (ids > 0) {
        QStringList marks;
        for (int i = 0; i < ids; ++i)
            marks << QStringLiteral("?");
        only = QStringLiteral(" WHERE %1 IN (%2)").arg(kRowid, marks.join(QLatin1Char(',')));
    }
    Probe p;
    for (const Cond &c : conds)
        p.cols.push_back(c.col);
    p.ids = ids;
    bool byName = false;
    if (!narrow.isEmpty()) {
        try {
            p.pass = scan(*m_conn,
                          QStringLiteral("SELECT %1, %2 FROM (%3)%4")
                              .arg(kRowid, narrow.join(QLatin1String(", ")), m_inner, only),
                          m_binds);
            byName = true;
        } catch (const RuntimeError &) {
        }
    }
    if (!p.pass)
        p.pass = scan(*m_conn, ids > 0 ? QStringLiteral("SELECT * FROM (%1)%2").arg(m_inner, only) : m_sql,
                      m_binds);
    p.at.resize(conds.size());
    p.lit.resize(conds.size());
    for (std::size_t i = 0; i < conds.size(); ++i) {
        const int k = int(std::find(cols.begin(), cols.end(), conds[i].col) - cols.begin());
        // The rowid is column 0 of both forms. For example, criteria on columns 4, 2 and 4 read by
        // name give at = [1, 2, 1].
        p.at[i] = byName ? k + 1 : conds[i].col + 1;
        p.lit[i] = conds[i].lit.toString();
    }
    return p;
}

// Whether the row the probe stands on meets the criteria. A text compared with a
// text is read in place; anything else as the engine holds it.
bool Recordset::judge(const Probe &p, const std::vector<Cond> &conds)
{
    for (std::size_t i = 0; i < conds.size(); ++i) {
        const Cond &c = conds[i];
        // Reading the text in place avoids building a QVariant for every row.
        const bool ok = c.text && p.pass->isText(p.at[i])
                            ? compareOp(c.op, QString::compare(p.pass->text16(p.at[i]), p.lit[i], Qt::CaseInsensitive), 0)
                            : meets(p.pass->typedValue(p.at[i]), c);
        if (!ok)
            return false;
    }
    return true;
}

// The rowids of the rows of the table, as the SELECT gives them now, that meet the
// criteria: one pass that reads only the columns compared. Rows the set keeps
// values of are judged by those values instead.
std::vector<qint64> Recordset::matching(const std::vector<Cond> &conds) const
{
    std::vector<qint64> found;
    // A non-lazy set holds every row, and passes never consults `found`.
    if (!m_lazy)
        return found;
    const Probe p = probe(conds, 0);
    while (step(*p.pass))
        if (judge(p, conds))
            found.push_back(p.pass->int64(0));
    std::sort(found.begin(), found.end());
    return found;
}

// The probe of a window of `ids` rows for the criteria. It stays prepared for the
// finds that follow on the same columns; between them it holds no read of the file.
Recordset::Probe &Recordset::windowProbe(const std::vector<Cond> &conds, int ids) const
{
    std::vector<int> cols;
    for (const Cond &c : conds)
        cols.push_back(c.col);
    // Kept probes belong to one list of compared columns; new columns drop them all. Within a
    // list, one probe is kept per window size.
    if (!m_probes.empty() && m_probes.front().cols != cols)
        m_probes.clear();
    auto it = std::find_if(m_probes.begin(), m_probes.end(), [ids](const Probe &p) { return p.ids == ids; });
    if (it == m_probes.end()) {
        m_probes.push_back(probe(conds, ids));
        it = m_probes.end() - 1;
    } else {
        it->pass->reset();
    }
    // The literals are refreshed because the same columns may be searched for other values.
    for (std::size_t i = 0; i < conds.size(); ++i)
        it->lit[i] = conds[i].lit.toString();
    return *it;
}

// The first row at or after `from` (an index in m_view) that meets the criteria,
// or -1. Rows the set keeps values of are judged by them; the others are read from
// the file in windows of rows that follow one another, each twice the one before,
// so that the rows read follow the distance to the row found. A find that has come
// through an eighth of the rows without one judges the rest in one pass.
int Recordset::firstMeeting(const std::vector<Cond> &conds, int from) const
{
    const int n = int(m_view.size());
    if (!m_lazy) {
        for (int i = from; i < n; ++i)
            if (passes(m_rows[m_view[i]].held->v, conds))
                return i;
        return -1;
    }
    int window = kFirstWindow;
    std::vector<qint64> met;
    for (int i = from; i < n;) {
        // For example, with 10000 rows the find switches to one full pass once it is 1250 rows
        // past `from`; with fewer than 4096 rows it switches at 512.
        if (i - from >= std::max(n / 8, kLargestWindow)) {
            const std::vector<qint64> found = matching(conds);
            for (; i < n; ++i)
                if (passes(m_rows[m_view[i]], conds, found))
                    return i;
            return -1;
        }
        // Windows grow 8, 16, 32, ... up to 512 rows; held rows in a window are judged without
        // reading the file.
        const int end = std::min(n, i + window);
        std::vector<qint64> ids;
        for (int k = i; k < end; ++k)
            if (!m_rows[m_view[k]].held)
                ids.push_back(m_rows[m_view[k]].rowid);
        met.clear();
        if (!ids.empty()) {
            Probe &p = windowProbe(conds, window);
            // Rowid slots follow the set's own binds; unused slots get null, so the window's
            // statement keeps one fixed size.
            const int first = int(m_binds.size()) + 1;
            for (int k = 0; k < window; ++k) {
                if (k < int(ids.size()))
                    p.pass->bindInt64(first + k, ids[k]);
                else
                    p.pass->bind(first + k, QVariant());
            }
            try {
                while (step(*p.pass))
                    if (judge(p, conds))
                        met.push_back(p.pass->int64(0));
            } catch (...) {
                // Reset so the probe holds no read of the file when the error leaves.
                p.pass->reset();
                throw;
            }
            // Sorted for the binary search in passes.
            std::sort(met.begin(), met.end());
        }
        for (int k = i; k < end; ++k)
            if (passes(m_rows[m_view[k]], conds, met))
                return k;
        i = end;
        window = std::min(2 * window, kLargestWindow);
    }
    return -1;
}

void Recordset::applyFilter()
{
    // A lazy set with a filter first finds every matching rowid in one pass.
    const std::vector<qint64> found = m_filter.empty() ? std::vector<qint64>() : matching(m_filter);
    m_view.clear();
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_filter.empty() || passes(m_rows[i], m_filter, found))
            m_view.push_back(i);
    // The cursor goes to the first row that passes, or to EOF when none does.
    m_pos = 0;
    m_deletedCurrent = false;
}

void Recordset::setFilter(const QString &criteria)
{
    requireOpen();
    flushEdit();
    m_filter = parse(criteria);
    m_filterText = criteria;
    applyFilter();
    notify(adRsnMove);
}

Recordset::Cond Recordset::equals(const QString &column, const QVariant &value) const
{
    Cond c;
    c.col = fieldIndex(column);
    if (c.col < 0)
        throw RuntimeError(QStringLiteral("Campo non trovato: %1").arg(column));
    c.boolean = isBooleanColumn(column);
    // Numbers compare numerically; any other value compares case-insensitively as its text.
    c.text = !numeric(value);
    c.lit = c.text ? QVariant(value.toString()) : QVariant(value.toDouble());
    return c;
}

void Recordset::setFilter(const Criteria &criteria)
{
    requireOpen();
    flushEdit();
    std::vector<Cond> conds;
    QStringList text;
    for (const auto &[col, value] : criteria) {
        conds.push_back(equals(col, value));
        // The readable form doubles quotes. For example, column Nome with O'Neil gives "[Nome] =
        // 'O''Neil'".
        const QString lit = conds.back().text
                                ? QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QLatin1String("''")) +
                                      QLatin1Char('\'')
                                : value.toString();
        text << QStringLiteral("[%1] = %2").arg(col, lit);
    }
    m_filter = std::move(conds);
    m_filterText = text.join(QLatin1String(" and "));
    applyFilter();
    notify(adRsnMove);
}

bool Recordset::seek(const std::vector<Cond> &conds, int skip)
{
    requireOpen();
    flushEdit();
    // The search starts at the current row, or at the first row from BOF, plus `skip`. After a
    // Delete the current index already holds the following row.
    int start = m_pos < 0 ? 0 : m_pos;
    if (m_deletedCurrent)
        m_deletedCurrent = false;
    start += skip;
    const int found = firstMeeting(conds, start);
    // No match leaves the cursor at EOF.
    m_pos = found < 0 ? int(m_view.size()) : found;
    notify(adRsnMove);
    return found >= 0;
}

bool Recordset::Find(const QString &criterion, int skip)
{
    requireOpen();
    // The criterion is parsed on every call, so a bad one throws before the cursor moves.
    return seek(parse(criterion), skip);
}

bool Recordset::FindEq(const QString &column, const QVariant &value, int skip)
{
    requireOpen();
    return seek({equals(column, value)}, skip);
}
