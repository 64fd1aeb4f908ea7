#include "EsportaOmbur.h"

#include "Database.h"
#include "Error.h"
#include "Statement.h"
#include "Files.h"
#include "Text.h"
#include "Vb.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>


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
    if (!v)
        throw RuntimeError(QStringLiteral("Tracciato non valido: %1 della voce %2 (\"%3\") non è un "
                                          "numero intero.")
                               .arg(cosa)
                               .arg(voce)
                               .arg(item));
    return *v;
}

// Types whose output depends on the record's value.
bool leggeValore(const Voce &v) { return v.Tipo != QLatin1String("P"); }

bool mancante(const QVariant &v) { return v.isNull() || v.toString().isEmpty(); }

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

void accodaTesto(QByteArray &out, const QString &s) { out += text::toAnsi(s); }

// The output bytes of one entry for a value in the engine's text (UTF-8).
void accodaVoce(QByteArray &out, const Voce &v, QByteArrayView val, bool nullo, qint32 &contatore)
{
    const int w = qMax<int>(0, v.Larghezza);
    const bool manca = nullo || val.isEmpty();
    if (v.Tipo == QLatin1String("N") && !manca && cifre(val)) {
        // The common case, written without a detour through numbers.
        qsizetype zeri = 0;
        while (zeri < val.size() - 1 && val[zeri] == '0')
            ++zeri;
        const QByteArrayView d = val.sliced(zeri);
        if (d.size() < w)
            out.append(w - d.size(), '0');
        out.append(d);
        return;
    }
    if (v.Tipo != QLatin1String("P") && v.Tipo != QLatin1String("S") && v.Tipo != QLatin1String("F") &&
        v.Tipo != QLatin1String("N") && !manca && ascii(val)) {
        if (val.size() < w && v.Flag != 1)
            out.append(w - val.size(), ' ');
        out.append(val);
        if (val.size() < w && v.Flag == 1)
            out.append(w - val.size(), ' ');
        return;
    }
    accodaTesto(out, testoVoce(v, nullo ? QVariant() : QVariant(QString::fromUtf8(val)), contatore));
}

} // namespace

QList<Voce> leggiTracciato(const QByteArray &bytes)
{
    const QString s = text::fromAnsi(bytes);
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
        if (!manca)
            return formatoCifre(v, valore);
        if (v.Nome.compare(QLatin1String("DurataDeg"), Qt::CaseInsensitive) == 0)
            return ripeti(u' ', w);
        if (v.Nome.compare(QLatin1String("CodPrvNasc"), Qt::CaseInsensitive) == 0 ||
            v.Nome.compare(QLatin1String("CodPrvRes"), Qt::CaseInsensitive) == 0 ||
            v.Nome.compare(QLatin1String("CodCittadinanza"), Qt::CaseInsensitive) == 0)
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
                     const QString &sorgente, const Avanzamento &avanzamento)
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
        throw RuntimeError(QStringLiteral("Non ci sono record da esportare: la selezione è vuota."));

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

    if (!files::FolderExists(QFileInfo(destinazione).absolutePath()))
        throw RuntimeError(QStringLiteral("La cartella di destinazione non esiste: ") +
                           QFileInfo(destinazione).absolutePath());
    text::Writer out(destinazione, text::Writer::Replace);
    QList<qint32> contatori(voci.size(), 0);
    int fatti = 0;
    QByteArray riga;
    while (q.next()) {
        riga.clear();
        for (qsizetype k = 0; k < voci.size(); ++k) {
            const int c = colonne[k];
            if (c >= 0)
                accodaVoce(riga, voci[k], q.text(c), q.isNull(c), contatori[k]);
            else
                accodaVoce(riga, voci[k], QByteArrayView(), true, contatori[k]);
        }
        riga += "\r\n";
        out.writeBytes(riga);
        ++fatti;
        if (avanzamento)
            avanzamento(fatti, totale);
    }
    out.commit();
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

void EsportazioneFissa::setCampo(int indice, const QVariant &valore)
{
    const int w = kCampi[indice].larghezza;
    m_campi[size_t(indice)] = text::toAnsi(valore.toString().left(w).leftJustified(w, u' '));
}

void EsportazioneFissa::setCampo(int indice, QByteArrayView ascii)
{
    const int w = kCampi[indice].larghezza;
    QByteArray &c = m_campi[size_t(indice)];
    c.fill(' ', w);
    std::memcpy(c.data(), ascii.data(), size_t(qMin<qsizetype>(w, ascii.size())));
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

int EsportazioneFissa::EsportaOmburFisso()
{
    db::Connection conn(m_sorgente, db::Connection::Archive, db::Connection::ReadOnly);
    db::Statement q(conn, QStringLiteral("SELECT * FROM qrySchedeQ40"));
    int col[34];
    for (int i = 0; i < 34; ++i) {
        col[i] = kCampi[i].colonna ? q.indexOf(QLatin1String(kCampi[i].colonna)) : -1;
        if (kCampi[i].colonna && col[i] < 0)
            throw RuntimeError(QStringLiteral("La selezione dell'archivio non ha la colonna ") +
                               QLatin1String(kCampi[i].colonna) + QLatin1Char('.'));
    }
    const int iNomeFile = q.indexOf(QStringLiteral("NomeFile"));
    const int iNumScheda = q.indexOf(QStringLiteral("NumScheda"));

    if (files::FileExists(m_destinazione))
        files::DeleteFile(m_destinazione);

    const int totale =
        conn.scalar(QStringLiteral("SELECT count(*) FROM qrySchedeQ40")).toInt();
    if (totale == 0)
        throw RuntimeError(QStringLiteral("Non ci sono record da esportare: la selezione è vuota."));
    if (!files::FolderExists(QFileInfo(m_destinazione).absolutePath()))
        throw RuntimeError(QStringLiteral("La cartella di destinazione non esiste: ") +
                           QFileInfo(m_destinazione).absolutePath());

    // One file kept open for appending: what was written before a failure stays.
    QFile out(m_destinazione);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        throw RuntimeError(QStringLiteral("Il file non si può scrivere: ") + m_destinazione +
                           QStringLiteral(" (") + out.errorString() + QLatin1Char(')'));
    auto scrivi = [&](const QByteArray &b) {
        if (out.write(b) != b.size())
            throw RuntimeError(QStringLiteral("Scrittura non riuscita in ") + m_destinazione +
                               QStringLiteral(" (") + out.errorString() + QLatin1Char(')'));
    };

    int fatti = 0;
    QByteArray riga;
    while (q.next()) {
        PulisciRecord();
        for (int i = 0; i < 34; ++i) {
            if (i == kProvincia || i == kAsl)
                continue;
            if (q.isNull(col[i]))
                throw RuntimeError(
                    QStringLiteral("Utilizzo non valido di Null: la scheda %1 %2 non ha un valore "
                                   "nel campo %3. L'esportazione si ferma qui.")
                        .arg(iNomeFile >= 0 ? q.value(iNomeFile).toString() : QString(),
                             iNumScheda >= 0 ? q.value(iNumScheda).toString() : QString(),
                             QLatin1String(kCampi[i].colonna)));
            const QByteArrayView t = q.text(col[i]);
            if (ascii(t))
                setCampo(i, t);
            else
                setCampo(i, QVariant(QString::fromUtf8(t)));
            if (i == kIstituto)
                LeggiIstituto(QString::fromUtf8(t));
        }
        riga.clear();
        for (const QByteArray &c : m_campi)
            riga += c;
        riga += "\r\n";
        scrivi(riga);
        ++fatti;
        if (m_avanzamento)
            m_avanzamento(fatti, totale);
    }
    if (!out.flush())
        throw RuntimeError(QStringLiteral("Scrittura non riuscita in ") + m_destinazione +
                           QStringLiteral(" (") + out.errorString() + QLatin1Char(')'));
    return fatti;
}

void AccodaRiga(const QString &path, const QString &testo)
{
    text::Writer w(path, text::Writer::Append);
    w.writeLine(testo);
}

} // namespace ombur
