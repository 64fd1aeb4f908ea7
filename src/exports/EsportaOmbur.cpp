#include "EsportaOmbur.h"

#include "Database.h"
#include "Error.h"
#include "Statement.h"
#include "Files.h"
#include "RegoleCampo.h"
#include "Text.h"
#include "Vb.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace ombur {

namespace {


// One item of the layout file: quoted items keep everything between the quotes.
struct Lettore
{
    const QString &s;
    qsizetype i = 0;

    bool fine() const { return i >= s.size(); }
    static bool separatore(QChar c) { return c == u',' || c == u'\r' || c == u'\n'; }
    static bool bianco(QChar c) { return c == u' ' || c == u'\t'; }

    // Skips blanks and empty lines before the next item; false at the end.
    bool avanti()
    {
        while (!fine() && (bianco(s[i]) || s[i] == u'\r' || s[i] == u'\n'))
            ++i;
        return !fine();
    }

    QString item()
    {
        while (!fine() && bianco(s[i]))
            ++i;
        QString out;
        if (!fine() && s[i] == u'"') {
            ++i;
            while (!fine() && s[i] != u'"')
                out += s[i++];
            if (!fine())
                ++i; // closing quote
            while (!fine() && !separatore(s[i]))
                ++i; // anything after the quotes up to the separator
        } else {
            while (!fine() && !separatore(s[i]))
                out += s[i++];
            out = out.trimmed();
        }
        if (!fine()) {
            // A CR LF pair is one line end.
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            ++i;
        }
        return out;
    }
};

qint16 intero(const QString &item, const QString &cosa, int voce)
{
    const auto v = vb::CInt(item);
    if (v)
        return *v;
    // A whole number that a 16-bit entry cannot hold is not "not a number".
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]*([.,][0-9]*)?$"));
    const QString t = item.trimmed();
    if (t.contains(QRegularExpression(QStringLiteral("[0-9]"))) && numero.match(t).hasMatch())
        throw RuntimeError(QStringLiteral("Tracciato non valido: %1 della voce %2 (%3) è fuori dai "
                                          "limiti ammessi (da -32768 a 32767).")
                               .arg(cosa)
                               .arg(voce)
                               .arg(t));
    throw RuntimeError(QStringLiteral("Tracciato non valido: %1 della voce %2 (\"%3\") non è un "
                                      "numero intero.")
                           .arg(cosa)
                           .arg(voce)
                           .arg(item));
}

// Types whose output depends on the record's value.
bool leggeValore(const Voce &v) { return v.Tipo != QLatin1String("P"); }

bool mancante(const QVariant &v) { return v.isNull() || v.toString().isEmpty(); }

// The columns of the six-character place codes: province then municipality.
bool codiceLuogo(const Voce &v)
{
    return v.Nome.compare(QLatin1String("CodPrvNasc"), Qt::CaseInsensitive) == 0 ||
           v.Nome.compare(QLatin1String("CodPrvRes"), Qt::CaseInsensitive) == 0;
}

QString ripeti(QChar c, int n) { return n > 0 ? QString(n, c) : QString(); }

QString formatoTesto(const Voce &v, const QString &s)
{
    const int w = qMax<int>(0, v.Larghezza);
    if (s.size() >= w)
        return s;
    return v.Flag == 1 ? s.leftJustified(w, u' ') : s.rightJustified(w, u' ');
}

QString formatoCifre(const Voce &v, const QVariant &val)
{
    return vb::Format(val, QString(qMax<int>(0, v.Larghezza), u'0'));
}

bool ascii(QByteArrayView b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool cifre(QByteArrayView b)
{
    if (b.isEmpty())
        return false;
    for (char c : b)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A present place code in a digit entry that is not a whole one (six digits), which
// the digit format would turn into another code ("058   " into 000058): it gets
// the missing fill instead.
bool luogoParziale(const Voce &v, const QVariant &valore)
{
    return v.Tipo == QLatin1String("N") && codiceLuogo(v) && !mancante(valore) &&
           !regole_campo::luogoIntero(valore.toString());
}

// Characters that would break a line or the file's reading: C0, DEL and C1.
bool controllo(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
// The same for one byte of ASCII text: C0 and DEL.
bool controllo(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool senzaControlli(QByteArrayView b)
{
    for (char c : b)
        if (controllo(c))
            return false;
    return true;
}

// The number a value reads as in the digit format, as vb::Format reads it.
bool numero(const QVariant &v, double *d)
{
    bool ok = false;
    *d = v.toString().trimmed().toDouble(&ok);
    return ok;
}

int bitOf(Difformita::Tipo t) { return 1 << t; }

// Control characters become blanks; the Difformita bit when there was one.
int bianchiAiControlli(QString &t)
{
    int tipi = 0;
    for (QChar &c : t)
        if (controllo(c.unicode())) {
            c = u' ';
            tipi = bitOf(Difformita::Controllo);
        }
    return tipi;
}

// Appends `t` in the file's code page; the Difformita bit when a character had no place in it.
int accodaAnsi(QByteArray &out, const QString &t)
{
    qsizetype persi = 0;
    out += text::toAnsi(t, persi);
    return persi > 0 ? bitOf(Difformita::FuoriCodifica) : 0;
}

RuntimeError selezioneVuota()
{
    return RuntimeError(QStringLiteral("Non ci sono record da esportare: la selezione è vuota."));
}

// The folder of the output file must exist: it is never made.
void cartellaDi(const QString &destinazione)
{
    const QString cartella = QFileInfo(destinazione).absolutePath();
    if (!files::FolderExists(cartella))
        throw RuntimeError(QStringLiteral("La cartella di destinazione non esiste: ") + cartella);
}

// The text written in place of a number the entry cannot hold.
QString riempimento(const Voce &v)
{
    if (v.Tipo == QLatin1String("P"))
        return ripeti(u'9', qMax<int>(0, v.Larghezza));
    qint32 nessuno = 0;
    return testoVoce(v, QVariant(), nessuno);
}

// Any entry: the output text of the layout, then made to fit its line: control
// characters become blanks, a number too wide for the entry its missing fill, a
// text too long is cut, a shorter one (text in a digit entry) aligned with blanks.
int accodaLento(QByteArray &out, const Voce &v, const QVariant &valore, qint32 &contatore)
{
    const int w = qMax<int>(0, v.Larghezza);
    int tipi = 0;
    double d = 0;
    const bool parziale = luogoParziale(v, valore);
    if (parziale)
        tipi |= bitOf(Difformita::LuogoParziale);
    const bool cifre = v.Tipo == QLatin1String("P") ||
                       (v.Tipo == QLatin1String("N") && !parziale && !mancante(valore) && numero(valore, &d));
    QString t;
    const double r = std::nearbyint(d);
    if (v.Tipo == QLatin1String("N") && cifre && (!std::isfinite(r) || std::fabs(r) >= 9.2e18)) {
        // Beyond what a whole number of digits can be written from.
        t = riempimento(v);
        tipi |= bitOf(Difformita::NumeroLungo);
    } else {
        t = testoVoce(v, valore, contatore);
    }
    tipi |= bianchiAiControlli(t);
    if (t.size() > w) {
        if (cifre) {
            t = riempimento(v);
            tipi |= bitOf(Difformita::NumeroLungo);
        } else {
            t.truncate(w);
            tipi |= bitOf(Difformita::TestoLungo);
        }
    } else if (t.size() < w) {
        t = v.Flag == 1 ? t.leftJustified(w, u' ') : t.rightJustified(w, u' ');
    }
    return tipi | accodaAnsi(out, t);
}

// The output bytes of one entry for a value in the engine's text (UTF-8); the
// Difformita bits of what was written otherwise than the layout says.
int accodaVoce(QByteArray &out, const Voce &v, QByteArrayView val, bool nullo, qint32 &contatore)
{
    const int w = qMax<int>(0, v.Larghezza);
    const bool manca = nullo || val.isEmpty();
    // Digits already: a place code that is not six of them takes the way of any
    // other odd value (luogoParziale).
    if (v.Tipo == QLatin1String("N") && !manca && cifre(val) && (val.size() == 6 || !codiceLuogo(v))) {
        // The common case, written without a detour through numbers.
        qsizetype zeri = 0;
        while (zeri < val.size() - 1 && val[zeri] == '0')
            ++zeri;
        const QByteArrayView d = val.sliced(zeri);
        if (d.size() <= w) {
            out.append(w - d.size(), '0');
            out.append(d);
            return 0;
        }
    } else if (v.Tipo != QLatin1String("P") && v.Tipo != QLatin1String("S") &&
               v.Tipo != QLatin1String("F") && v.Tipo != QLatin1String("N") && !manca && ascii(val) &&
               val.size() <= w && senzaControlli(val)) {
        if (v.Flag != 1)
            out.append(w - val.size(), ' ');
        out.append(val);
        if (v.Flag == 1)
            out.append(w - val.size(), ' ');
        return 0;
    }
    return accodaLento(out, v, nullo ? QVariant() : QVariant(QString::fromUtf8(val)), contatore);
}

// Which record a row of the selection is, for the messages.
class Scheda
{
public:
    explicit Scheda(const db::Statement &q)
        : m_q(q), m_nomeFile(q.indexOf(QStringLiteral("NomeFile"))),
          m_numScheda(q.indexOf(QStringLiteral("NumScheda")))
    {
    }
    // "scheda A 000003"
    QString testo() const
    {
        return QStringLiteral("scheda %1 %2").arg(valore(m_nomeFile), valore(m_numScheda));
    }
    // Where a value is: "scheda A 000003, campo MNasc".
    QString dove(const QString &campo) const
    {
        return QStringLiteral("%1, campo %2").arg(testo(), campo);
    }

private:
    QString valore(int c) const { return c >= 0 ? m_q.value(c).toString() : QString(); }
    const db::Statement &m_q;
    int m_nomeFile, m_numScheda;
};

} // namespace

void Difformita::segna(int tipi, const QString &luogo)
{
    for (int k = 0; k < kTipi; ++k)
        if (tipi & (1 << k)) {
            ++conteggi[size_t(k)];
            if (primo[size_t(k)].isEmpty())
                primo[size_t(k)] = luogo;
        }
}

bool Difformita::vuota() const
{
    for (qint64 n : conteggi)
        if (n > 0)
            return false;
    return true;
}

QString Difformita::testo() const
{
    if (vuota())
        return QString();
    // What a value of each kind is and what was written in its place: one, many.
    static const char *const kCosa[kTipi][2] = {
        {"con caratteri di controllo (a capo, tabulazioni e simili), scritti come spazi",
         "con caratteri di controllo (a capo, tabulazioni e simili), scritti come spazi"},
        {"con caratteri che la codifica Windows-1252 non ha, scritti come \"?\"",
         "con caratteri che la codifica Windows-1252 non ha, scritti come \"?\""},
        {"numerico che non sta nella larghezza della sua voce, scritto come dato mancante",
         "numerici che non stanno nella larghezza della loro voce, scritti come dato mancante"},
        {"di luogo che non è un codice di sei cifre, scritto come dato mancante",
         "di luogo che non sono codici di sei cifre, scritti come dato mancante"},
        {"più lungo della larghezza della sua voce, tagliato a quella larghezza",
         "più lunghi della larghezza della loro voce, tagliati a quella larghezza"}};
    QString t = QStringLiteral("Alcuni valori non si potevano scrivere come dice il tracciato; "
                               "ogni scheda è comunque una riga della sua larghezza.");
    for (int k = 0; k < kTipi; ++k) {
        const qint64 n = conteggi[size_t(k)];
        if (n == 0)
            continue;
        t += QStringLiteral("\r\n- ") +
             (n == 1 ? QStringLiteral("1 valore ") : QStringLiteral("%1 valori ").arg(n)) +
             QString::fromUtf8(kCosa[k][n == 1 ? 0 : 1]) + QStringLiteral(" (") +
             (n == 1 ? QStringLiteral("nella ") : QStringLiteral("il primo nella ")) + primo[size_t(k)] +
             QStringLiteral(").");
    }
    return t;
}

QList<Voce> leggiTracciato(const QByteArray &bytes)
{
    // A layout saved by an editor that marks UTF-8 is read as UTF-8, without its mark.
    const QString s = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.sliced(3))
                                                      : text::fromAnsi(bytes);
    Lettore r{s};
    QList<Voce> voci;
    while (r.avanti()) {
        const int n = int(voci.size()) + 1;
        if (n > kMaxVoci)
            throw RuntimeError(QStringLiteral("Il tracciato ha più di %1 voci: la voce %2 non può "
                                              "essere letta.")
                                   .arg(kMaxVoci)
                                   .arg(n));
        Voce v;
        QString items[4];
        for (int k = 0; k < 4; ++k) {
            if (k > 0 && r.fine())
                throw RuntimeError(QStringLiteral("Tracciato non valido: la voce %1 è incompleta "
                                                  "(servono nome, tipo, larghezza e allineamento).")
                                       .arg(n));
            items[k] = r.item();
        }
        v.Nome = items[0];
        v.Tipo = items[1];
        v.Larghezza = intero(items[2], QStringLiteral("la larghezza"), n);
        v.Flag = intero(items[3], QStringLiteral("l'allineamento"), n);
        if (v.Larghezza < 0)
            throw RuntimeError(QStringLiteral("Tracciato non valido: la larghezza della voce %1 (%2) "
                                              "è negativa.")
                                   .arg(n)
                                   .arg(v.Larghezza));
        voci << v;
    }
    return voci;
}

QList<Voce> leggiTracciato(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw RuntimeError(QStringLiteral("Il file del tracciato non si può leggere: ") + path);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw RuntimeError(QStringLiteral("Il file del tracciato non si può leggere: ") + path);
    return leggiTracciato(bytes);
}

QString testoVoce(const Voce &v, const QVariant &valore, qint32 &contatore)
{
    const int w = qMax<int>(0, v.Larghezza);
    const QString &t = v.Tipo;
    if (t == QLatin1String("P"))
        return formatoCifre(v, ++contatore);
    const bool manca = mancante(valore);
    if (t == QLatin1String("N")) {
        if (!manca && !luogoParziale(v, valore))
            return formatoCifre(v, valore);
        if (v.Nome.compare(QLatin1String("DurataDeg"), Qt::CaseInsensitive) == 0)
            return ripeti(u' ', w);
        if (codiceLuogo(v) || v.Nome.compare(QLatin1String("CodCittadinanza"), Qt::CaseInsensitive) == 0)
            return ripeti(u'8', w);
        return ripeti(u'9', w);
    }
    if (manca) {
        if (t != QLatin1String("S") && t != QLatin1String("F") &&
            v.Nome.compare(QLatin1String("TipoIntAltro"), Qt::CaseInsensitive) == 0)
            return ripeti(u' ', w);
        return ripeti(u'9', w);
    }
    if (t == QLatin1String("S"))
        return ripeti(v.Nome.isEmpty() ? u' ' : v.Nome[0], w);
    if (t == QLatin1String("F"))
        return formatoTesto(v, v.Nome);
    return formatoTesto(v, valore.toString());
}

QString selezioneTracciato(const QString &listaWhere)
{
    return QStringLiteral("SELECT tabModQ40.*, qryIstituti.[Codice provincia] "
                          "FROM tabModQ40 INNER JOIN qryIstituti ON tabModQ40.CodIstCura = "
                          "qryIstituti.[Codice istituto] ") +
           listaWhere + QStringLiteral("ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda;");
}

int EsportaTracciato(const QString &tracciato, const QString &destinazione, const QString &sql,
                     const QString &sorgente, const Avanzamento &avanzamento, Difformita *difformita)
{
    const QList<Voce> voci = leggiTracciato(tracciato);

    db::Connection conn(sorgente, db::Connection::Archive, db::Connection::ReadOnly);
    // The count first: the progress needs it, and an empty selection writes nothing.
    QString corpo = sql.trimmed();
    while (corpo.endsWith(u';'))
        corpo.chop(1);
    const int totale =
        conn.scalar(QStringLiteral("SELECT count(*) FROM (") + corpo + QStringLiteral(")")).toInt();
    if (totale == 0)
        throw selezioneVuota();

    db::Statement q(conn, sql);

    // Each entry's column, looked up once; a name that is not a column stops the run.
    QList<int> colonne;
    for (const Voce &v : voci) {
        int c = -1;
        if (leggeValore(v)) {
            c = q.indexOf(v.Nome);
            if (c < 0)
                throw RuntimeError(QStringLiteral("Il tracciato nomina la colonna \"%1\", che non "
                                                  "è tra i dati dell'archivio.")
                                       .arg(v.Nome));
        }
        colonne << c;
    }

    cartellaDi(destinazione);
    const Scheda scheda(q);
    text::Writer out(destinazione, text::Writer::Replace);
    QList<qint32> contatori(voci.size(), 0);
    int fatti = 0;
    QByteArray riga;
    Difformita scarto;
    while (q.next()) {
        riga.clear();
        for (qsizetype k = 0; k < voci.size(); ++k) {
            const int c = colonne[k];
            const int tipi = c >= 0 ? accodaVoce(riga, voci[k], q.text(c), q.isNull(c), contatori[k])
                                    : accodaVoce(riga, voci[k], QByteArrayView(), true, contatori[k]);
            if (tipi)
                scarto.segna(tipi, scheda.dove(voci[k].Nome));
        }
        riga += "\r\n";
        out.writeBytes(riga);
        ++fatti;
        if (avanzamento)
            avanzamento(fatti, totale);
    }
    out.commit();
    if (difformita)
        *difformita = scarto;
    return fatti;
}

// ---------------------------------------------------------------------------
// The fixed record

namespace {

struct Campo74
{
    const char *colonna; // nullptr: looked up from the institute
    int larghezza;
};

// In line order; the year of intervention is written twice.
constexpr Campo74 kCampi[34] = {
    {"AInt", 4},       {nullptr, 3},        {"CodIstCura", 8},  {nullptr, 3},
    {"MNasc", 2},      {"ANasc", 4},        {"CodPrvNasc", 3},  {"CodPrvRes", 3},
    {"CodCittadinanza", 3}, {"StatCiv", 1}, {"TitStudio", 1},   {"CondProf", 1},
    {"PosProf", 1},    {"RamoAtt", 1},      {"NatiVivi", 2},    {"NatiMorti", 2},
    {"AbortSpont", 2}, {"NumJol", 2},       {"EtaGest", 1},     {"SettAmenor", 2},
    {"GInt", 2},       {"MInt", 2},         {"AInt", 4},        {"GCer", 2},
    {"MCer", 2},       {"ACer", 4},         {"Certificazione", 1}, {"Urgenza", 1},
    {"Assenso", 1},    {"Luogo", 1},        {"TipoInt", 1},     {"TerAnta", 1},
    {"DurataDeg", 2},  {"Complicazioni", 1}};
constexpr int kProvincia = 1;
constexpr int kAsl = 3;
constexpr int kIstituto = 2;

} // namespace

EsportazioneFissa::EsportazioneFissa(QString sorgente, QString destinazione, QString codici)
    : m_sorgente(std::move(sorgente)), m_destinazione(std::move(destinazione)),
      m_codici(std::move(codici))
{
    PulisciRecord();
}

EsportazioneFissa::~EsportazioneFissa() = default;

void EsportazioneFissa::PulisciRecord()
{
    for (int i = 0; i < 34; ++i)
        m_campi[size_t(i)].fill(' ', kCampi[i].larghezza);
}

int EsportazioneFissa::setCampo(int indice, const QVariant &valore)
{
    const int w = kCampi[indice].larghezza;
    QString t = valore.toString().left(w);
    const int tipi = bianchiAiControlli(t);
    QByteArray &c = m_campi[size_t(indice)];
    c.clear();
    return tipi | accodaAnsi(c, t.leftJustified(w, u' '));
}

int EsportazioneFissa::setCampo(int indice, QByteArrayView ascii)
{
    const int w = kCampi[indice].larghezza;
    QByteArray &c = m_campi[size_t(indice)];
    c.fill(' ', w);
    const qsizetype n = qMin<qsizetype>(w, ascii.size());
    std::memcpy(c.data(), ascii.data(), size_t(n));
    if (senzaControlli(ascii.first(n)))
        return 0;
    for (qsizetype i = 0; i < n; ++i)
        if (controllo(c[i]))
            c[i] = ' ';
    return bitOf(Difformita::Controllo);
}

const EsportazioneFissa::Istituto &EsportazioneFissa::istituto(const QString &codice)
{
    auto it = m_istituti.constFind(codice);
    if (it != m_istituti.constEnd())
        return *it;
    if (!m_conn)
        m_conn = std::make_unique<db::Connection>(m_codici, db::Connection::Plain,
                                                  db::Connection::ReadOnly);
    // Codes compare by their value, as "1003001" finds "01003001".
    QSqlQuery q = m_conn->exec(
        QStringLiteral("SELECT i.\"Codice ASL\", p.CodProvincia FROM Istituti AS i "
                       "LEFT JOIN Lista_Province AS p ON p.Sigla = i.\"Sigla provincia\" "
                       "WHERE i.\"Codice istituto\" = ? OR (trim(?) GLOB '[0-9]*' AND trim(?) NOT GLOB "
                       "'*[^0-9]*' AND CAST(i.\"Codice istituto\" AS INTEGER) = CAST(? AS INTEGER)) "
                       "LIMIT 1"),
        {codice, codice, codice, codice});
    Istituto ist;
    if (q.next()) {
        ist.trovato = true;
        ist.asl = q.value(0);
        ist.provincia = q.value(1);
    }
    return *m_istituti.insert(codice, ist);
}

void EsportazioneFissa::LeggiIstituto(const QVariant &codice)
{
    const Istituto &ist = istituto(codice.toString());
    if (!ist.trovato || ist.asl.isNull() || ist.provincia.isNull()) {
        // Told once a run for each code: the same code on many records would
        // otherwise ask for one click per record.
        if (m_avviso && !m_avvisati.contains(codice.toString()))
            m_avviso(ist.trovato
                         ? QStringLiteral("L'istituto %1 non ha il codice ASL o il codice della "
                                          "provincia: i due campi restano vuoti.")
                               .arg(codice.toString())
                         : QStringLiteral("Istituto %1 non trovato: il codice della provincia e "
                                          "dell'ASL restano vuoti.")
                               .arg(codice.toString()));
        m_avvisati.insert(codice.toString());
        return;
    }
    setCampo(kAsl, ist.asl);
    setCampo(kProvincia, ist.provincia);
}

namespace {

// Bounds the work of every statement run on a connection while it lives: the
// engine stops one that takes more than `passi` steps (counted from riparti()).
class LimitePassi
{
public:
    LimitePassi(sqlite3 *h, qint64 passi) : m_h(h), m_passi(passi)
    {
        sqlite3_progress_handler(m_h, kOgni, &LimitePassi::gestoreProgresso, this);
    }
    ~LimitePassi() { sqlite3_progress_handler(m_h, 0, nullptr, nullptr); }
    LimitePassi(const LimitePassi &) = delete;
    LimitePassi &operator=(const LimitePassi &) = delete;

    void riparti() { m_fatti = 0; }
    bool superato() const { return m_superato; }

private:
    // The engine's progress handler, called every kOgni steps; non-zero stops the statement.
    static int gestoreProgresso(void *p)
    {
        auto *l = static_cast<LimitePassi *>(p);
        l->m_fatti += kOgni;
        if (l->m_fatti <= l->m_passi)
            return 0;
        l->m_superato = true;
        return 1;
    }
    static constexpr int kOgni = 1000;
    sqlite3 *m_h;
    qint64 m_passi, m_fatti = 0;
    bool m_superato = false;
};

RuntimeError fuoriLimiti(const QString &perche, const QString &coda)
{
    return RuntimeError(
        QStringLiteral("La selezione delle schede salvata nell'archivio (qrySchedeQ40) non si può "
                       "leggere entro limiti ragionevoli: %1. Non è un testo scritto dal programma: "
                       "aprendo e chiudendo la lista delle schede il programma la riscrive.%2")
            .arg(perche, coda));
}

} // namespace

int EsportazioneFissa::EsportaOmburFisso()
{
    m_difformita = Difformita();
    db::Connection conn(m_sorgente, db::Connection::Archive, db::Connection::ReadOnly);
    // The stored selection is text that may have been changed by hand: it may
    // give each record of the archive once, and read it in bounded work.
    const qint64 schede = conn.scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toLongLong();
    const qint64 passi = (schede + 1) * kPassiPerScheda;
    LimitePassi limite(conn.handle(), passi);
    auto troppi = [&](const QString &coda) {
        const QLocale it(QLocale::Italian, QLocale::Italy);
        return fuoriLimiti(QStringLiteral("chiede più di %1 passi al motore del database, %2 per "
                                          "ciascuna delle %3 schede dell'archivio")
                               .arg(it.toString(passi), it.toString(kPassiPerScheda), it.toString(schede)),
                           coda);
    };
    const QString intatto = QStringLiteral(" Il file %1 non è stato toccato.").arg(m_destinazione);

    db::Statement q(conn, QStringLiteral("SELECT * FROM qrySchedeQ40"));
    int col[34];
    for (int i = 0; i < 34; ++i) {
        col[i] = kCampi[i].colonna ? q.indexOf(QLatin1String(kCampi[i].colonna)) : -1;
        if (kCampi[i].colonna && col[i] < 0)
            throw RuntimeError(QStringLiteral("La selezione dell'archivio non ha la colonna ") +
                               QLatin1String(kCampi[i].colonna) + QLatin1Char('.'));
    }
    const Scheda scheda(q);

    // The count before the old file goes: a selection that cannot be read leaves it.
    qint64 totale = 0;
    try {
        totale = conn.scalar(QStringLiteral("SELECT count(*) FROM qrySchedeQ40")).toLongLong();
    } catch (const RuntimeError &) {
        if (limite.superato())
            throw troppi(intatto);
        throw;
    }
    if (totale > schede)
        throw fuoriLimiti(QStringLiteral("dà %1 righe, più delle %2 schede dell'archivio")
                              .arg(totale)
                              .arg(schede),
                          intatto);

    // What the operator protected is refused, not deleted.
    text::checkWritable(m_destinazione);
    if (files::FileExists(m_destinazione))
        files::DeleteFile(m_destinazione);

    if (totale == 0)
        throw selezioneVuota();
    cartellaDi(m_destinazione);

    // One file kept open for appending: the whole lines written before a failure stay.
    text::Writer out(m_destinazione, text::Writer::Append);
    int fatti = 0;
    QByteArray riga;
    limite.riparti();
    try {
        while (q.next()) {
            if (fatti >= totale)
                throw fuoriLimiti(QStringLiteral("dà più righe di quante ne ha contate (%1)").arg(totale),
                                  QString());
            PulisciRecord();
            for (int i = 0; i < 34; ++i) {
                if (i == kProvincia || i == kAsl)
                    continue;
                if (q.isNull(col[i]))
                    throw RuntimeError(
                        QStringLiteral("Utilizzo non valido di Null: la %1 non ha un valore nel "
                                       "campo %2. L'esportazione si ferma qui.")
                            .arg(scheda.testo(), QLatin1String(kCampi[i].colonna)));
                const QByteArrayView t = q.text(col[i]);
                const int tipi = ascii(t) ? setCampo(i, t) : setCampo(i, QVariant(QString::fromUtf8(t)));
                if (tipi)
                    m_difformita.segna(tipi, scheda.dove(QLatin1String(kCampi[i].colonna)));
                if (i == kIstituto)
                    LeggiIstituto(QString::fromUtf8(t));
            }
            riga.clear();
            for (const QByteArray &c : m_campi)
                riga += c;
            riga += "\r\n";
            out.writeBytes(riga);
            ++fatti;
            if (m_avanzamento)
                m_avanzamento(fatti, int(totale));
        }
    } catch (const RuntimeError &) {
        // The lines before the stop are kept; a failure to keep them is told instead.
        out.commit();
        if (limite.superato())
            throw troppi(QString());
        throw;
    }
    out.commit();
    return fatti;
}

void AccodaRiga(const QString &path, const QString &testo)
{
    text::Writer w(path, text::Writer::Append);
    w.writeLine(testo);
    w.commit();
}

} // namespace ombur
