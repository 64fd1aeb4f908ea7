#include "Recordset.h"

#include "Database.h"
#include "Error.h"
#include "Vb.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

struct Recordset::Row
{
    qint64 rowid = 0;
    QVector<QVariant> v;
    std::vector<bool> changed;
    bool isNew = false;     // not yet in the table
    bool pending = false;   // batch: waits for UpdateBatch
};

struct Recordset::Cond
{
    enum Op { Eq, Ne, Lt, Le, Gt, Ge };
    int col = -1;
    Op op = Eq;
    QVariant lit;
    bool text = false;
    bool boolean = false; // the column holds a yes/no flag (1 or -1 is true)
};

namespace {

const QString kRowid = QStringLiteral("__rowid__");

bool isBooleanColumn(const QString &name) { return name.compare(QLatin1String("DatiOK"), Qt::CaseInsensitive) == 0; }

QString quoteIdent(const QString &s)
{
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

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

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::Open(std::shared_ptr<db::Connection> conn, const QString &sql,
                     const QVariantList &binds, LockType lock, const QString &table)
{
    if (m_open)
        Close();
    if (!conn)
        throw RuntimeError(QStringLiteral("Connessione non aperta"));
    m_conn = std::move(conn);
    m_table = table;
    m_lock = table.isEmpty() ? ReadOnly : lock;
    m_binds = binds;
    m_sql = sql;
    if (!m_table.isEmpty()) {
        const QString t = sql.trimmed();
        if (!t.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive))
            throw RuntimeError(QStringLiteral("Record set modificabile senza SELECT"));
        m_sql = QStringLiteral("SELECT %1._rowid_ AS %2, ").arg(quoteIdent(m_table), kRowid) +
                t.mid(7);
    }
    load();
    m_open = true;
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

void Recordset::load()
{
    QSqlQuery q = m_conn->exec(m_sql, m_binds);
    const QSqlRecord rec = q.record();
    const bool editable = !m_table.isEmpty();
    const int first = editable ? 1 : 0;
    m_names.clear();
    for (int i = first; i < rec.count(); ++i)
        m_names << rec.fieldName(i);
    m_writable.assign(m_names.size(), false);
    if (editable) {
        const QStringList cols = m_conn->columnNames(m_table);
        for (int i = 0; i < m_names.size(); ++i)
            m_writable[i] = cols.contains(m_names[i], Qt::CaseInsensitive);
    }
    m_rows.clear();
    m_deleted.clear();
    const int n = m_names.size();
    while (q.next()) {
        auto r = std::make_unique<Row>();
        if (editable)
            r->rowid = q.value(0).toLongLong();
        r->v.resize(n);
        for (int i = 0; i < n; ++i)
            r->v[i] = q.value(i + first);
        m_rows.push_back(std::move(r));
    }
    m_editMode = adEditNone;
    m_edit.reset();
    m_deletedCurrent = false;
}

void Recordset::Close()
{
    m_open = false;
    m_rows.clear();
    m_view.clear();
    m_deleted.clear();
    m_edit.reset();
    m_editMode = adEditNone;
    m_pos = -1;
    m_names.clear();
    m_conn.reset();
}

void Recordset::Requery()
{
    requireOpen();
    load();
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
    if (m_editMode == adEditAdd)
        return;
    if (m_deletedCurrent || m_pos < 0 || m_pos >= int(m_view.size()))
        throw RuntimeError(QStringLiteral("BOF o EOF è True oppure il record corrente è stato "
                                          "eliminato. L'operazione richiede un record corrente."));
}

Recordset::Row &Recordset::current()
{
    requireCurrent();
    if (m_edit)
        return *m_edit;
    return *m_view[m_pos];
}

const Recordset::Row &Recordset::current() const
{
    requireCurrent();
    if (m_edit)
        return *m_edit;
    return *m_view[m_pos];
}

void Recordset::notify(int reason)
{
    if (m_onMove)
        m_onMove(reason, *this);
}

int Recordset::RecordCount() const
{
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
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int pos)
{
    requireOpen();
    if (pos < 1 || pos > int(m_view.size()))
        throw RuntimeError(QStringLiteral("Posizione del record non valida"));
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
    if (IsEOF() && !m_deletedCurrent)
        throw RuntimeError(QStringLiteral("BOF o EOF è True. L'operazione richiede un record corrente."));
    flushEdit();
    if (m_deletedCurrent)
        m_deletedCurrent = false; // the row after the deleted one already sits here
    else
        ++m_pos;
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
    const Row &r = current();
    if (index < 0 || index >= r.v.size())
        throw RuntimeError(QStringLiteral("Campo non trovato: %1").arg(index));
    return r.v[index];
}

void Recordset::setField(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw RuntimeError(QStringLiteral("Campo non trovato: %1").arg(name));
    setField(i, value);
}

void Recordset::setField(int index, const QVariant &value)
{
    requireCurrent();
    if (m_lock == ReadOnly)
        throw RuntimeError(QStringLiteral("Il record set è di sola lettura"));
    if (index < 0 || index >= m_names.size() || !m_writable[index])
        throw RuntimeError(QStringLiteral("Il campo non può essere aggiornato: %1").arg(fieldName(index)));
    if (!m_edit) {
        m_edit = std::make_unique<Row>(*m_view[m_pos]);
        m_edit->changed.assign(m_names.size(), false);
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
    m_posBeforeAdd = m_pos;
    m_edit = std::make_unique<Row>();
    m_edit->v.resize(m_names.size());
    m_edit->changed.assign(m_names.size(), false);
    m_edit->isNew = true;
    m_editMode = adEditAdd;
    m_deletedCurrent = false;
    notify(adRsnAddNew);
}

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

void Recordset::writeRow(Row &r)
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
        r.rowid = ins.lastInsertId().toLongLong();
        // Read back what the table made of the row (defaults included).
        QStringList all;
        for (int i = 0; i < m_names.size(); ++i)
            if (m_writable[i])
                all << quoteIdent(m_names[i]);
        if (!all.isEmpty()) {
            QSqlQuery back = m_conn->exec(QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?")
                                              .arg(all.join(QLatin1Char(',')), quoteIdent(m_table)),
                                          {r.rowid});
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
        vals << r.rowid;
        m_conn->exec(QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?")
                         .arg(quoteIdent(m_table), sets.join(QLatin1Char(','))),
                     vals);
    }
    r.changed.assign(m_names.size(), false);
    r.pending = false;
}

void Recordset::Update()
{
    requireOpen();
    if (m_editMode == adEditNone)
        return;
    std::unique_ptr<Row> edited = std::move(m_edit);
    const int mode = m_editMode;
    if (m_lock == BatchOptimistic) {
        edited->pending = true;
    } else {
        try {
            writeRow(*edited);
        } catch (...) {
            m_edit = std::move(edited); // the changes stay pending, as the engine keeps them
            throw;
        }
    }
    m_editMode = adEditNone;
    if (mode == adEditAdd) {
        Row *raw = edited.get();
        m_rows.push_back(std::move(edited));
        m_view.push_back(raw);
        m_pos = int(m_view.size()) - 1;
    } else {
        Row *target = m_view[m_pos];
        std::vector<bool> changed = edited->changed;
        if (m_lock == BatchOptimistic) {
            // keep the union of the changes that wait for the batch
            for (int i = 0; i < m_names.size(); ++i)
                if (target->changed.size() == changed.size() && target->changed[i])
                    changed[i] = true;
        }
        target->v = edited->v;
        target->changed = changed;
        target->pending = edited->pending;
        if (m_lock != BatchOptimistic)
            target->changed.assign(m_names.size(), false);
    }
}

void Recordset::CancelUpdate()
{
    requireOpen();
    const int mode = m_editMode;
    m_edit.reset();
    m_editMode = adEditNone;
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
    if (m_editMode != adEditNone)
        Update();
}

void Recordset::Delete()
{
    requireOpen();
    if (m_lock == ReadOnly)
        throw RuntimeError(QStringLiteral("Il record set è di sola lettura"));
    if (m_editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    requireCurrent();
    m_edit.reset();
    m_editMode = adEditNone;
    Row *r = m_view[m_pos];
    if (m_lock == BatchOptimistic) {
        if (!r->isNew) {
            auto copy = std::make_unique<Row>(*r);
            m_deleted.push_back(std::move(copy));
        }
    } else {
        m_conn->exec(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?").arg(quoteIdent(m_table)),
                     {r->rowid});
    }
    m_view.erase(m_view.begin() + m_pos);
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it->get() == r) {
            m_rows.erase(it);
            break;
        }
    }
    m_deletedCurrent = true;
}

void Recordset::UpdateBatch()
{
    requireOpen();
    flushEdit();
    if (m_lock != BatchOptimistic)
        return;
    // One transaction, one prepared statement per shape of row.
    QHash<QString, QSqlQuery> statements;
    m_conn->begin();
    try {
        for (auto &rp : m_rows) {
            Row &r = *rp;
            if (!r.pending)
                continue;
            if (r.isNew) {
                const QString sql = insertSql(r);
                auto it = statements.find(sql);
                if (it == statements.end())
                    it = statements.insert(sql, m_conn->prepare(sql));
                QSqlQuery &q = it.value();
                int k = 0;
                for (int i = 0; i < m_names.size(); ++i)
                    if (m_writable[i] && r.changed[i])
                        q.bindValue(k++, r.v[i]);
                db::Connection::run(q);
                r.rowid = q.lastInsertId().toLongLong();
                r.isNew = false;
                r.changed.assign(m_names.size(), false);
                r.pending = false;
            } else {
                writeRow(r);
            }
        }
        for (auto &d : m_deleted)
            m_conn->exec(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?").arg(quoteIdent(m_table)),
                         {d->rowid});
        statements.clear();
        m_conn->commit();
        m_deleted.clear();
    } catch (...) {
        statements.clear();
        m_conn->rollback();
        throw;
    }
}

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
        if (s.mid(i, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 &&
            (i + 3 >= n || s[i + 3].isSpace())) {
            i += 3;
            continue;
        }
        fail();
    }
    return out;
}

bool Recordset::passes(const Row &r, const std::vector<Cond> &conds) const
{
    for (const Cond &c : conds) {
        const QVariant &v = r.v[c.col];
        if (v.isNull())
            return false;
        bool ok;
        if (c.text) {
            const int cmp = QString::compare(v.toString(), c.lit.toString(), Qt::CaseInsensitive);
            ok = compareOp(c.op, cmp, 0);
        } else {
            double a = numeric(v) ? v.toDouble() : vb::Val(v.toString());
            if (c.boolean && a != 0)
                a = -1;
            double b = c.lit.toDouble();
            if (c.boolean && b != 0)
                b = -1;
            ok = compareOp(c.op, a, b);
        }
        if (!ok)
            return false;
    }
    return true;
}

void Recordset::applyFilter()
{
    m_view.clear();
    for (auto &r : m_rows)
        if (m_filter.empty() || passes(*r, m_filter))
            m_view.push_back(r.get());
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
    int start = m_pos < 0 ? 0 : m_pos;
    if (m_deletedCurrent)
        m_deletedCurrent = false;
    start += skip;
    for (int i = start; i < int(m_view.size()); ++i) {
        if (passes(*m_view[i], conds)) {
            m_pos = i;
            notify(adRsnMove);
            return true;
        }
    }
    m_pos = int(m_view.size());
    notify(adRsnMove);
    return false;
}

bool Recordset::Find(const QString &criterion, int skip)
{
    requireOpen();
    return seek(parse(criterion), skip);
}

bool Recordset::FindEq(const QString &column, const QVariant &value, int skip)
{
    requireOpen();
    return seek({equals(column, value)}, skip);
}
