/*
 * Serves the record list's grid from an SQLite archive without holding the whole selection in
 * memory. Refresh, through leggiId, reads only the rowids of the selection in list order and
 * counts the complete ones. pagina then reads a page of 256 rows on demand with a statement that
 * lives only for that call. It keeps the 16 most recently used pages in a hash, ordered by
 * m_usate, and drops the oldest. testo maps a row to its page and offset, and data and headerData
 * expose the cells and captions to Qt views.
 */
#include "ModelloSchede.h"

#include "Database.h"
#include "Error.h"

#include <sqlite3.h>

namespace
{

struct Colonna {
    const char *didascalia;
    const char *campo;
};

// Column 0 is the computed OK column; its field name is not read by sqlRiga, which builds that
// value from DatiOK instead.
const Colonna kGriglia[ModelloSchede::kColonne] = {
    {" OK", "OK"},
    {"NomeFile", "NomeFile"},
    {"Scheda", "NumScheda"},
    {"CodIstCura", "CodIstCura"},
    {"GN", "GNasc"},
    {"MN", "MNasc"},
    {"ANasc", "ANasc"},
    {"ComNasc", "CodPrvNasc"},
    {"ComRes", "CodPrvRes"},
    {"Cittad", "CodCittadinanza"},
    {"StatCiv", "StatCiv"},
    {"TitStd", "TitStudio"},
    {"C.Prof", "CondProf"},
    {"P.Prof", "PosProf"},
    {"Ramo", "RamoAtt"},
    {"Vivi", "NatiVivi"},
    {"Morti", "NatiMorti"},
    {"AborS", "AbortSpont"},
    {"N°JOL", "NumJol"},
    {"EtaGest", "EtaGest"},
    {"S.Ame", "SettAmenor"},
    {"GI", "GInt"},
    {"MI", "MInt"},
    {"AInt", "AInt"},
    {"GC", "GCer"},
    {"MC", "MCer"},
    {"ACer", "ACer"},
    {"Cert", "Certificazione"},
    {"Urg.", "Urgenza"},
    {"Ass.", "Assenso"},
    {"Luogo", "Luogo"},
    {"TipoInt", "TipoInt"},
    {"TerAnta", "TerAnta"},
    {"DurDeg", "DurataDeg"},
    {"Comp.", "Complicazioni"},
};

// One prepared statement, finalized on every way out.
class Istruzione
{
public:
    // The error text is taken before finalizing, so it still describes the failed prepare.
    Istruzione(sqlite3 *h, const QString &sql)
    {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(h, u.constData(), int(u.size()), &m_s, nullptr) != SQLITE_OK) {
            const QString err = db::describe(h);
            sqlite3_finalize(m_s);
            m_s = nullptr;
            throw RuntimeError(err);
        }
    }
    ~Istruzione() { sqlite3_finalize(m_s); }
    // Copying is forbidden so that one statement is never finalized twice.
    Istruzione(const Istruzione &) = delete;
    Istruzione &operator=(const Istruzione &) = delete;
    sqlite3_stmt *get() const { return m_s; }

private:
    sqlite3_stmt *m_s = nullptr;
};

// One row by rowid, with its columns in kGriglia's order, so that result column c is grid column
// c.
QString sqlRiga()
{
    QString sql = QStringLiteral("SELECT iif(DatiOK <> 0, 'SI', 'NO')");
    for (int i = 1; i < ModelloSchede::kColonne; ++i)
        sql += QStringLiteral(", ") + QLatin1String(kGriglia[i].campo);
    return sql + QStringLiteral(" FROM tabModQ40 WHERE rowid = ?");
}

} // namespace

ModelloSchede::ModelloSchede(QObject *parent)
    : QAbstractTableModel(parent)
{
}

ModelloSchede::~ModelloSchede() = default;

QString ModelloSchede::didascalia(int colonna)
{
    return colonna >= 0 && colonna < kColonne ? QString::fromUtf8(kGriglia[colonna].didascalia)
                                              : QString();
}

QString ModelloSchede::campo(int colonna)
{
    return colonna >= 0 && colonna < kColonne ? QString::fromLatin1(kGriglia[colonna].campo)
                                              : QString();
}

void ModelloSchede::imposta(std::shared_ptr<db::Connection> archivio, const QString &listaWhere)
{
    m_db = std::move(archivio);
    m_where = listaWhere;
    Refresh();
}

void ModelloSchede::leggiId()
{
    m_id.clear();
    m_complete = 0;
    // Without a connection the model is simply empty; only a connection with no open handle is an
    // error.
    if (!m_db)
        return;
    sqlite3 *h = m_db->handle();
    if (!h)
        throw RuntimeError(QStringLiteral("Archivio non aperto"));
    Istruzione s(h,
                 QStringLiteral("SELECT tabModQ40.rowid, tabModQ40.DatiOK <> 0 FROM tabModQ40 ") +
                     m_where + QStringLiteral(" ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda"));
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        m_id.push_back(sqlite3_column_int64(s.get(), 0));
        // "DatiOK <> 0" yields 0 or 1, so summing it counts the complete rows.
        m_complete += sqlite3_column_int(s.get(), 1);
    }
    if (rc != SQLITE_DONE) {
        // On a failed step the partial ids are discarded, so the grid shows no rows rather than a
        // truncated selection.
        m_id.clear();
        m_complete = 0;
        throw RuntimeError(db::describe(h));
    }
}

void ModelloSchede::Refresh()
{
    // Cached pages are cleared because the same row numbers may now map to other rowids.
    beginResetModel();
    m_pagine.clear();
    m_usate.clear();
    m_lette = 0;
    try {
        leggiId();
    } catch (...) {
        // endResetModel must follow beginResetModel even on failure, or attached views stay in the
        // reset state.
        endResetModel();
        throw;
    }
    endResetModel();
}

void ModelloSchede::chiudi()
{
    beginResetModel();
    m_id.clear();
    m_complete = 0;
    m_pagine.clear();
    m_usate.clear();
    // With the connection gone, pagina finds no handle and fills pages with empty rows.
    m_db.reset();
    endResetModel();
}

const ModelloSchede::Pagina &ModelloSchede::pagina(int numero) const
{
    auto it = m_pagine.find(numero);
    if (it != m_pagine.end()) {
        // A cache hit moves the page to the end of m_usate, so eviction always takes the least
        // recently used page.
        m_usate.removeOne(numero);
        m_usate.append(numero);
        return *it;
    }
    while (m_usate.size() >= kPagineTenute)
        m_pagine.remove(m_usate.takeFirst());

    Pagina p;
    const int da = numero * kPagina;
    // The last page is short. With 1000 ids, page 3 covers rows 768 to 999, which is 232 rows.
    const int a = std::min<int>(da + kPagina, int(m_id.size()));
    p.reserve(a - da);
    sqlite3 *h = m_db ? m_db->handle() : nullptr;
    if (h) {
        try {
            Istruzione s(h, sqlRiga());
            for (int r = da; r < a; ++r) {
                QStringList riga;
                sqlite3_bind_int64(s.get(), 1, m_id[r]);
                // A rowid deleted since the last Refresh returns no row and leaves an empty
                // QStringList, which testo shows as "".
                if (sqlite3_step(s.get()) == SQLITE_ROW) {
                    riga.reserve(kColonne);
                    for (int c = 0; c < kColonne; ++c)
                        riga.append(QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(s.get(), c)),
                            sqlite3_column_bytes(s.get(), c)));
                }
                // Resetting the statement lets the next rowid be bound to it.
                sqlite3_reset(s.get());
                p.push_back(std::move(riga));
            }
        } catch (const RuntimeError &) {
            // An archive that cannot be read shows empty rows; the next Refresh reports it.
        }
    }
    // The page always has one entry per row, even when a read error stopped the loop early, so the
    // offset used by testo stays in range.
    p.resize(a - da);
    ++m_lette;
    m_usate.append(numero);
    // The returned reference is used at once by testo; a later call can insert or remove pages.
    return *m_pagine.insert(numero, std::move(p));
}

QString ModelloSchede::testo(int riga, int colonna) const
{
    if (riga < 0 || riga >= int(m_id.size()) || colonna < 0 || colonna >= kColonne)
        return QString();
    // Row 600 is entry 88 of page 2.
    const QStringList &r = pagina(riga / kPagina)[riga % kPagina];
    return colonna < r.size() ? r[colonna] : QString();
}

int ModelloSchede::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_id.size());
}

int ModelloSchede::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColonne;
}

QVariant ModelloSchede::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return testo(index.row(), index.column());
}

QVariant ModelloSchede::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Only the columns have captions; rows get no header text.
    if (orientation == Qt::Horizontal)
        return didascalia(section);
    return QVariant();
}
