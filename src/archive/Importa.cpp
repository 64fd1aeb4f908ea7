/*
 * Imports a semicolon-separated text file into a new archive of "Dati" together with a log. Codici
 * loads the institute, citizenship and municipality codes from a database file. Verifica turns the
 * field table from CaricaCampiImport into numeric rules and checks each value against them or
 * against the codes. importa builds the archive under a working name from the template, stores
 * every accepted line through one prepared statement in one transaction, logs refused and
 * incomplete records, then installs the archive and renames the log. Any failure before the
 * install removes both working files and throws the "IMPORTAZIONE NON ESEGUITA" error.
 */
#include "Importa.h"

#include "Archivio.h"
#include "CampiImport.h"
#include "Database.h"
#include "Error.h"
#include "Files.h"
#include "SqlFunctions.h"
#include "Text.h"
#include "Vb.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <memory>

namespace importa
{

namespace
{

// The leading-number rule without a heap copy for the short values of a line.
// Only ASCII takes part in a number, so any other character may stand as 0x80.
double numero(QStringView s)
{
    // Most values are a few plain digits: read them here, exactly as the rule would.
    {
        // Fast path for blanks, an optional sign and up to 15 digits: " -42" gives -42, "12x"
        // gives 12 and "" gives 0. A 16th digit, a dot or an exponent falls through to the general
        // rule.
        qsizetype i = 0;
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
            ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            neg = s[i++] == u'-';
        qint64 v = 0;
        int digits = 0;
        while (i < s.size() && digits < 15 && s[i] >= u'0' && s[i] <= u'9') {
            v = v * 10 + (s[i++].unicode() - u'0');
            ++digits;
        }
        const bool more = i < s.size() && ((s[i] >= u'0' && s[i] <= u'9') || s[i] == u'.' ||
                                           s[i] == u'e' || s[i] == u'E');
        if (digits > 0 && !more)
            return neg ? -double(v) : double(v);
        if (digits == 0 && !more)
            return 0.0;
    }
    // Values longer than 64 characters go to vb::Val on a copy. Others are copied into `buf`, with
    // each non-ASCII character as 0x80, and passed with their length, not as a terminated string.
    char buf[64];
    if (s.size() > qsizetype(sizeof buf))
        return vb::Val(s.toString());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        buf[i] = c < 0x80 ? char(c) : char(0x80);
    }
    return sqlfn::leadingNumber(buf, std::size_t(s.size()));
}

// Codes compare without regard to case; digits need no folding.
bool soloCifre(QStringView s)
{
    // An empty view returns true, so fold keeps "" as it is.
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
QString fold(QStringView s)
{
    return soloCifre(s) ? s.toString() : s.toString().toCaseFolded();
}

// The values a line cannot do without: the institute and the date of intervention.
constexpr int kObbligatori[] = {1, 19, 20, 21};
bool obbligatorio(int k)
{
    return k == 1 || k == 19 || k == 20 || k == 21;
}

// Repainting after every line would cost more than the import itself.
constexpr int kIntervalloMs = 250;

} // namespace

QStringList dividi(const QString &riga)
{
    // Empty parts are kept so positions stay fixed: "a;;b" gives three parts.
    return riga.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

bool intestazioneValida(const QString &riga)
{
    // A header is valid when it has exactly 33 semicolons, that is 34 fields.
    return riga.count(QLatin1Char(';')) == kCampiImport - 1;
}

Anno giudicaAnno(const QString &risposta)
{
    bool ok = false;
    const QByteArray u = risposta.trimmed().toUtf8();
    const double v = sqlfn::leadingNumber(u.constData(), std::size_t(u.size()), &ok);
    // The whole answer must be the number: "2010a" is not a year.
    if (!ok || u.isEmpty())
        return Anno::NonNumerico;
    {
        qsizetype i = 0;
        // Past the sign only digits and a single dot may follow, with at least one digit: "2010.0"
        // passes, while "." and "20 10" are refused before the bounds are tested.
        if (u[0] == '+' || u[0] == '-')
            ++i;
        bool dot = false, digit = false;
        for (; i < u.size(); ++i) {
            if (u[i] >= '0' && u[i] <= '9')
                digit = true;
            else if (u[i] == '.' && !dot)
                dot = true;
            else
                return Anno::NonNumerico;
        }
        if (!digit)
            return Anno::NonNumerico;
    }
    if (v > kAnnoMassimo)
        return Anno::TroppoAlto;
    if (v < kAnnoMinimo)
        return Anno::TroppoBasso;
    return Anno::Valido;
}

std::optional<qint64> numeroIntero(QStringView s)
{
    // " 0123 " gives 123 and "12.000" gives 12; "12.5", "" and "+" give nothing. The guard refuses
    // any number above 999999999999999999, before v could overflow.
    s = s.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        neg = s[i] == u'-';
        ++i;
    }
    qint64 v = 0;
    int digits = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        if (v > (Q_INT64_C(999999999999999999) - 9) / 10)
            return std::nullopt; // more than any code can hold
        v = v * 10 + (s[i].unicode() - u'0');
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        for (++i; i < s.size(); ++i) {
            if (s[i] != u'0')
                return std::nullopt;
        }
    }
    if (i != s.size() || digits == 0)
        return std::nullopt;
    return neg ? -v : v;
}

// --- Codici -------------------------------------------------------------

QStringList Codici::carica(const QString &path)
{
    // chiudi runs first so a reload starts clean. A failed open marks all three tables as errored
    // and already reported, and the error is returned once.
    chiudi();
    QStringList guasti;
    std::unique_ptr<db::Connection> c;
    try {
        c = std::make_unique<db::Connection>(path, db::Connection::Plain, db::Connection::ReadOnly);
    } catch (const RuntimeError &e) {
        for (Tab &t : m_tab) {
            t.errore = e.description();
            t.segnalato = true;
        }
        return {e.description()};
    }
    // Each table is read on its own: one failing query does not stop the others, and `aperta` is
    // set only when its read finishes.
    auto leggi = [&](Tabella t, const QString &sql,
                     const std::function<void(const QString &)> &add) {
        try {
            QSqlQuery q = c->exec(sql);
            while (q.next())
                add(q.value(0).toString());
            m_tab[t].aperta = true;
        } catch (const RuntimeError &e) {
            m_tab[t].errore = e.description();
            m_tab[t].segnalato = true;
            guasti << e.description();
        }
    };
    leggi(Istituti, QStringLiteral("SELECT \"Codice istituto\" FROM Istituti"),
          [this](const QString &v) {
              // Institute codes are kept as integers, so "0123" in the table matches "123" in a
              // line; codes that are not whole numbers are dropped.
              if (const auto n = numeroIntero(v))
                  m_istituti.insert(*n);
          });
    leggi(Cittadinanze, QStringLiteral("SELECT CodCittadinanza FROM Cittadinanze"),
          [this](const QString &v) { m_cittadinanze.insert(fold(v)); });
    leggi(Comuni, QStringLiteral("SELECT CodComune FROM Comuni_Residenza"),
          [this](const QString &v) { m_comuni.insert(fold(v)); });
    return guasti;
}

void Codici::chiudi()
{
    for (Tab &t : m_tab)
        t = Tab();
    m_istituti.clear();
    m_cittadinanze.clear();
    m_comuni.clear();
}

QString Codici::guasto(Tabella t) const
{
    const Tab &tab = m_tab[t];
    // The reason is handed out only once per table, and never for one that opened or whose load
    // error was already returned by carica.
    if (tab.aperta || tab.segnalato)
        return QString();
    tab.segnalato = true;
    return tab.errore.isEmpty() ? QStringLiteral("La tabella dei codici non è aperta") : tab.errore;
}

bool Codici::istituto(QStringView valore) const
{
    const auto n = numeroIntero(valore);
    return n && m_istituti.contains(*n);
}

bool Codici::cittadinanza(QStringView valore) const
{
    return m_cittadinanze.contains(fold(valore));
}

bool Codici::luogo(QStringView valore) const
{
    return m_comuni.contains(fold(valore));
}

// --- Verifica -----------------------------------------------------------

Verifica::Verifica(const DatiQ40 &campi, const Codici &codici, Avviso avviso)
    : m_codici(codici)
    , m_avviso(std::move(avviso))
{
    // One rule per entry, in list order, so field k uses m_regole[k-1]; the bounds are parsed once
    // here, not for every value.
    m_regole.reserve(std::size_t(campi.Count()));
    for (const Campo &c : campi) {
        Regola r;
        r.numCar = c.NumCar;
        r.nome = c.Nome;
        r.min = numero(c.RangeMin);
        r.max = numero(c.RangeMax);
        r.mancante = numero(c.DatoMancante);
        r.durata = c.NumCar == 2 && c.Nome == QLatin1String("DurataDeg");
        // For GNasc this reads "Valore non valido [1 - 31]".
        r.nonValido = QStringLiteral("Valore non valido [") + c.RangeMin + QStringLiteral(" - ") +
                      c.RangeMax + QLatin1Char(']');
        m_regole.push_back(std::move(r));
    }
}

bool Verifica::lookupFallito(Codici::Tabella t) const
{
    if (m_codici.disponibile(t))
        return false;
    // A value that cannot be checked is not known to be right: it counts as
    // failed, so no record is stored as complete without its check.
    const QString why = m_codici.guasto(t);
    // The warning goes out only on the first failed lookup of each table, but every such lookup
    // counts as failed.
    if (!why.isEmpty() && m_avviso)
        m_avviso(why);
    return true;
}

namespace
{
const QString kNonVerificabile =
    QStringLiteral("Valore non verificabile: la tabella dei codici non è disponibile");
}

QString Verifica::CheckCampo(qint16 NumCampo, QString &Valore) const
{
    bool alMassimo = false;
    QString msg = CheckCampo(NumCampo, QStringView(Valore), alMassimo);
    // The overload with a QString writes the clamped "90" back into the caller's value.
    if (alMassimo)
        Valore = QStringLiteral("90");
    return msg;
}

QString Verifica::CheckCampo(qint16 NumCampo, QStringView Valore, bool &alMassimo) const
{
    alMassimo = false;
    // Field numbers outside 1..count() pass without a check.
    if (NumCampo < 1 || NumCampo > count())
        return QString();
    const Regola &r = m_regole[std::size_t(NumCampo - 1)];
    // Lengths 1, 2 and 4 are numeric ranges, 3, 6 and 8 are code lookups, and any other length
    // passes. GNasc "32" is outside [1, 31] and is not 99, so it gets nonValido.
    switch (r.numCar) {
    case 1:
    case 2:
    case 4: {
        const double v = numero(Valore);
        if (r.min <= v && v <= r.max)
            return QString();
        if (v == r.mancante)
            return QString();
        // DurataDeg "95" gets here and is clamped, while "90" already passed the range [0, 90]
        // above.
        if (r.durata && v >= 90) {
            alMassimo = true;
            return QStringLiteral("Si è immesso un valore superiore a 90 \r\n\r\n"
                                  "il dato verrà cambiato al valore massimo");
        }
        return r.nonValido;
    }
    // Citizenship codes give their own message rather than the range text.
    case 3:
        if (lookupFallito(Codici::Cittadinanze))
            return kNonVerificabile;
        if (m_codici.cittadinanza(Valore))
            return QString();
        return QStringLiteral("Il valore non è valido");
    case 6:
        if (lookupFallito(Codici::Comuni))
            return kNonVerificabile;
        if (m_codici.luogo(Valore))
            return QString();
        return r.nonValido;
    case 8:
        if (lookupFallito(Codici::Istituti))
            return kNonVerificabile;
        if (m_codici.istituto(Valore))
            return QString();
        return r.nonValido;
    default:
        return QString();
    }
}

// --- The run ------------------------------------------------------------

QString logPath(const QString &nome)
{
    return archivio::datiFolder() + QLatin1Char('/') + nome + QStringLiteral(".log");
}

QString workPath(const QString &nome)
{
    // The working archive is "<nome>.Q40-imp" beside where the archive will stand, and the working
    // log is "<nome>.log-imp".
    return archivio::pathOf(nome) + QStringLiteral("-imp");
}

QString workLogPath(const QString &nome)
{
    return logPath(nome) + QStringLiteral("-imp");
}

namespace
{

void removeWork(const QString &nome)
{
    db::discard(workPath(nome));
    files::RemoveIfExists(workLogPath(nome));
}

} // namespace

void pulisciAvanzi()
{
    QSet<QString> nomi;
    for (const QString &n : QDir(archivio::datiFolder()).entryList(QDir::Files)) {
        // Each of these endings yields the archive name of a working file left by an interrupted
        // run.
        for (const char *suffix : {".Q40-imp", ".Q40-imp-journal", ".log-imp"}) {
            if (n.endsWith(QLatin1String(suffix)))
                nomi.insert(n.left(n.size() - qsizetype(qstrlen(suffix))));
        }
    }
    for (const QString &nome : nomi) {
        try {
            // Not while another copy of the program is importing it.
            const auto blocco = archivio::blocca(nome);
            removeWork(nome);
        } catch (const RuntimeError &) {
        }
    }
}

namespace
{

// What the operator reads when a run fails: nothing was made, it can be run again.
RuntimeError fallita(const QString &perche)
{
    // Every failure of the run reaches the operator through this wrapper, telling them that
    // neither the archive nor the log was made.
    return RuntimeError(QStringLiteral("IMPORTAZIONE NON ESEGUITA\r\n\r\n") + perche +
                        QStringLiteral("\r\n\r\nNon è stato creato né l'archivio né il log: "
                                       "rimosso il motivo, si può ripetere l'importazione."));
}

// The log, written under its working name; any failure to write it ends the run.
class Log
{
public:
    explicit Log(const QString &path) : m_file(path)
    {
        // The log is truncated on open; chiudi flushes and syncs it to disk before closing, so an
        // unwritten log fails the run.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw RuntimeError(QStringLiteral("Impossibile scrivere il file %1: %2")
                                   .arg(path, files::describeText(m_file.errorString())));
        m_writer = std::make_unique<text::Writer>(&m_file);
    }
    void riga(const QString &r) { m_writer->writeLine(r); }
    void chiudi()
    {
        if (!m_file.flush() || ::fsync(m_file.handle()) != 0)
            throw RuntimeError(QStringLiteral("Errore di scrittura del file %1: %2")
                                   .arg(m_file.fileName(), files::describeErrno(errno)));
        m_file.close();
    }

private:
    QFile m_file;
    std::unique_ptr<text::Writer> m_writer;
};

} // namespace

// The parts run in order: clear leftovers, build the working archive and log, store the lines,
// commit, recount, close the log, install the archive, then rename the log.
Esito importa(const Righe &righe, const QString &nome, const QString &anno, const DatiQ40 &campi,
              const Codici &codici, const Segnalazioni &s)
{
    Esito es;
    es.archivio = archivio::pathOf(nome);
    es.log = logPath(nome);
    const QString work = workPath(nome);

    auto eventi = [&] {
        if (s.eventi)
            s.eventi();
    };

    archivio::ensureDatiFolder();
    // What a crashed or failed run of the same import left.
    removeWork(nome);
    // Removes both working files on every exit, normal or thrown, until `fatto` is set after the
    // install.
    struct Pulizia {
        const QString &nome;
        bool fatto = false;
        ~Pulizia()
        {
            if (!fatto)
                removeWork(nome);
        }
    } pulizia{nome};

    std::unique_ptr<Log> log;
    std::unique_ptr<db::Connection> conn;
    sqlite3_stmt *ins = nullptr;
    // Finalizes the statement on every exit; once the statement is finalized explicitly `ins` is
    // nulled, which sqlite3_finalize accepts.
    struct Fine {
        sqlite3_stmt *&ins;
        ~Fine() { sqlite3_finalize(ins); }
    } fine{ins};

    try {
        archivio::createFromTemplate(work, anno, QStringLiteral("Import Automatico"));
        eventi();
        log = std::make_unique<Log>(workLogPath(nome));

        // Values go to the columns by position: the layout of tabModQ40 is fixed.
        // The rows go through one statement of the engine's own interface in one
        // transaction: a value is bound straight from the line, never copied.
        conn = std::make_unique<db::Connection>(work);
        const QStringList cols = conn->columnNames(QStringLiteral("tabModQ40"));
        const qsizetype iDatiOK = cols.indexOf(QStringLiteral("DatiOK"), 0);
        // At least 38 columns are needed because the highest index used is 37.
        if (cols.size() < kCampiImport + 4 || iDatiOK < 0)
            throw RuntimeError(
                QStringLiteral("La tabella tabModQ40 del modello vuoto.dat non ha la struttura attesa"));
        auto q = [](const QString &c) {
            return QLatin1Char('"') + QString(c).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
        };
        // Field 1 goes to column 2 and field k of 2..34 to column k+3 (field 2 to column 5, field
        // 34 to column 37), while columns 3 and 4 stay unfilled. Parameter 1 is the name, 2 the
        // record number and 37 DatiOK.
        QStringList names{q(cols[0]), q(cols[1]), q(cols[2])};
        for (int k = 2; k <= kCampiImport; ++k)
            names << q(cols[k + 3]);
        names << q(cols[iDatiOK]);
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO tabModQ40 (%1) VALUES (%2)")
                                   .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        // The transaction opens before the statement is prepared, so every insert falls inside it
        // and a rollback removes them all.
        conn->begin();
        if (sqlite3_prepare_v2(conn->handle(), sql.constData(), int(sql.size()), &ins, nullptr) !=
            SQLITE_OK)
            throw RuntimeError(db::describe(conn->handle()));
    } catch (const RuntimeError &e) {
        throw fallita(e.description());
    }
    // The values are bound as the engine stores them, in UTF-8, straight from the
    // line: a conversion and a copy of each value by the engine cost more than the
    // rest of the row.
    auto testo = [&](int i, const char *p, qsizetype len) {
        // SQLITE_STATIC means the engine keeps the pointer, so `rigaU8`, `nomeU8` and `scheda`
        // must stay unchanged until sqlite3_step has run for the row.
        sqlite3_bind_text(ins, i, p, int(len), SQLITE_STATIC);
    };
    const QByteArray nomeU8 = nome.toUtf8();

    const Verifica verifica(campi, codici, s.errore);
    int inseriti = 0;
    // Lines too short to hold the mandatory values: told once, with their number.
    int corte = 0, primaCorta = 0;
    QElapsedTimer orologio;
    orologio.start();
    // Starting one interval back makes the first line report progress at once.
    qint64 ultimo = -kIntervalloMs;

    int n = 0;
    try {
        QString riga;
        QByteArray rigaU8;
        // Each value of the line seen in place, as text and as the bytes to store.
        QStringView v[kCampiImport];
        qsizetype da[kCampiImport], lung[kCampiImport];
        while (righe(riga)) {
            ++n;
            rigaU8 = riga.toUtf8();
            int presenti = 1;
            {
                // ';' is one byte in UTF-8 as in the text: both splits agree.
                qsizetype a = 0, b = 0;
                // Only the first 34 values are recorded, each as a text view and as a byte offset
                // and length in `rigaU8`; `presenti` counts all values, so "a;b;" gives 3 with an
                // empty third value.
                for (int k = 0;; ++k) {
                    const qsizetype fa = riga.indexOf(QLatin1Char(';'), a);
                    const qsizetype fb = rigaU8.indexOf(';', b);
                    if (k < kCampiImport) {
                        v[k] = QStringView(riga).mid(a, (fa < 0 ? riga.size() : fa) - a);
                        da[k] = b;
                        lung[k] = (fb < 0 ? rigaU8.size() : fb) - b;
                    }
                    if (fa < 0)
                        break;
                    ++presenti;
                    a = fa + 1;
                    b = fb + 1;
                }
            }

            QString voci;
            bool obbligatoriOk = true;
            bool corta = false;
            for (int k : kObbligatori) {
                QString msg;
                // A mandatory field beyond the last value marks the line short with an empty
                // message. Field 1's entry has no line break after it, so the next one is joined
                // to it by two spaces.
                if (k > presenti) {
                    corta = true;
                } else {
                    bool alMassimo = false;
                    msg = verifica.CheckCampo(qint16(k), v[k - 1], alMassimo);
                    if (msg.isEmpty())
                        continue;
                }
                obbligatoriOk = false;
                if (!voci.isEmpty() && !voci.endsWith(QLatin1String("\r\n")))
                    voci += QStringLiteral("  ");
                voci += vb::Format(verifica.nome(k), QStringLiteral("!@@@@@@@@@@@@@@@@@@@@")) +
                        QStringLiteral(": ") + msg;
                if (k != 1)
                    voci += QStringLiteral("\r\n");
            }
            // The post-increment means only the first short line sets `primaCorta`.
            if (corta && corte++ == 0)
                primaCorta = n;

            auto record = [n] {
                return QStringLiteral("Record ") + vb::Format(n, QStringLiteral("!@@@@@@")) +
                       QStringLiteral(" -> ");
            };
            // A line with a failed mandatory value is logged and not stored.
            if (!obbligatoriOk) {
                log->riga(record() + voci);
                es.registrato = true;
            } else {
                // Other failures are logged but the record is still stored, with DatiOK 0. A
                // clamped DurataDeg is logged as "90" and stored as "90".
                bool tutti = true;
                bool novanta[kCampiImport] = {};
                const int m = qMin(presenti, kCampiImport);
                for (int k = 1; k <= m; ++k) {
                    if (!obbligatorio(k)) {
                        const QString msg =
                            verifica.CheckCampo(qint16(k), v[k - 1], novanta[k - 1]);
                        if (!msg.isEmpty()) {
                            tutti = false;
                            es.registrato = true;
                            log->riga(record() + verifica.nome(k) + QStringLiteral(" (") +
                                      (novanta[k - 1] ? QStringLiteral("90") : v[k - 1].toString()) +
                                      QStringLiteral(") : ") + msg);
                        }
                    }
                }
                char scheda[16];
                // Record 7 gives "000007".
                const int lScheda = std::snprintf(scheda, sizeof scheda, "%06d", n);
                testo(1, nomeU8.constData(), nomeU8.size());
                testo(2, scheda, lScheda);
                for (int k = 1; k <= kCampiImport; ++k) {
                    // Values the line does not carry are stored as NULL.
                    if (k > m)
                        sqlite3_bind_null(ins, k + 2);
                    else if (novanta[k - 1])
                        testo(k + 2, "90", 2);
                    else
                        testo(k + 2, rigaU8.constData() + da[k - 1], lung[k - 1]);
                }
                sqlite3_bind_int(ins, kCampiImport + 3, tutti ? 1 : 0);
                // One record that cannot be stored (a full disk, a failing device)
                // ends the run: an archive with some of the records would pass
                // for the whole file.
                if (sqlite3_step(ins) != SQLITE_DONE)
                    throw RuntimeError(
                        QStringLiteral("Impossibile memorizzare il record %1: %2")
                            .arg(n)
                            .arg(db::describe(conn->handle())));
                sqlite3_reset(ins);
                ++inseriti;
            }

            const qint64 ora = orologio.elapsed();
            // Progress and event handling run at most every 250 ms, plus one last report after the
            // loop.
            if (ora - ultimo >= kIntervalloMs) {
                ultimo = ora;
                if (s.avanzamento)
                    s.avanzamento(n);
                eventi();
            }
        }
        if (n > 0 && s.avanzamento)
            s.avanzamento(n);
        es.righe = n;

        // The statement is finalized before the commit, and `ins` is nulled so Fine does not
        // finalize it again.
        sqlite3_finalize(ins);
        ins = nullptr;
        conn->commit();
        conn.reset();
        eventi();
        // The recount reads the committed file through a new connection, after this one has
        // closed.
        es.importati = archivio::countRecords(work);
        if (es.importati != inseriti)
            throw RuntimeError(QStringLiteral("L'archivio contiene %1 record invece di %2")
                                   .arg(es.importati)
                                   .arg(inseriti));
        log->riga(QString());
        log->riga(QStringLiteral("Numero di Record Importati: ") + QString::number(es.importati));
        log->chiudi();
        files::SyncFile(work);
    } catch (const RuntimeError &e) {
        if (conn)
            conn->rollback();
        conn.reset();
        log.reset();
        throw fallita(e.description());
    }

    // The archive first: its records are what matters; then its log.
    try {
        db::install(work, es.archivio, db::Place::New);
    } catch (const RuntimeError &e) {
        throw fallita(e.description());
    }
    // From here the archive stands, so a failed log rename is only reported and does not fail the
    // run.
    pulizia.fatto = true;
    try {
        files::ReplaceFile(workLogPath(nome), es.log);
        es.logScritto = true;
    } catch (const RuntimeError &e) {
        files::RemoveIfExists(workLogPath(nome));
        if (s.errore)
            s.errore(e.description());
    }

    if (corte > 0 && s.errore) {
        s.errore(corte == 1
                     ? QStringLiteral("Riga %1 del file (record %2): contiene meno di 21 valori, "
                                      "mancano valori obbligatori e non è stata importata.")
                           .arg(primaCorta + 1)
                           .arg(primaCorta)
                     : QStringLiteral("%1 righe del file contengono meno di 21 valori: mancano "
                                      "valori obbligatori e non sono state importate (la prima è "
                                      "la Riga %2 del file, record %3). Il log le elenca tutte.")
                           .arg(corte)
                           .arg(primaCorta + 1)
                           .arg(primaCorta));
    }
    return es;
}

Esito importa(const QStringList &linee, const QString &nome, const QString &anno,
              const DatiQ40 &campi, const Codici &codici, const Segnalazioni &s)
{
    // Starting at 1 skips the header, linee[0].
    qsizetype i = 1;
    return importa(
        [&](QString &riga) {
            if (i >= linee.size())
                return false;
            riga = linee[i++];
            return true;
        },
        nome, anno, campi, codici, s);
}

} // namespace importa
