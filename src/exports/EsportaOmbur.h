#pragma once
// The two writers of the Ombur export, without widgets: the fixed-width export
// driven by the layout file "File_OMBUR.txt", and the fixed 74-character record.
// The dialog frmOmburExp runs them and shows their progress and messages.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

namespace db {
class Connection;
}

namespace ombur {

// Progress after each record written: records done, records in the selection.
using Avanzamento = std::function<void(int fatti, int totale)>;
// A message the writer shows and then goes on (the fixed export's institute look-up).
using Avviso = std::function<void(const QString &testo)>;

// One entry of the layout file.
struct Voce
{
    QString Nome;
    QString Tipo;       // "N", "S", "F", "P" or anything else
    qint16 Larghezza = 0;
    qint16 Flag = 0;    // 1 left-aligned, anything else right-aligned
};

constexpr int kMaxVoci = 100;

// Values that could not be written as the layout says, by kind, and what was
// written in their place; every line keeps its width all the same.
struct Difformita
{
    enum Tipo {
        Controllo,     // line ends, tabs, NUL and other control characters: blanks
        FuoriCodifica, // characters that Windows-1252 lacks: "?"
        NumeroLungo,   // a number that does not fit its entry: the entry's missing fill
        LuogoParziale, // a place code that is not six digits in a digit entry: the missing fill
        TestoLungo,    // a text longer than its entry: cut at the entry's width
        kTipi
    };
    std::array<qint64, kTipi> conteggi{};
    std::array<QString, kTipi> primo; // record and field of the first value of each kind

    void segna(int tipi, const QString &dove); // `tipi`: bits 1 << Tipo
    bool vuota() const;
    // The report for the operator: one line per kind met, with its count; "" when none.
    QString testo() const;
};

// Reads a layout: items separated by commas or line ends, each optionally in
// double quotes, four items an entry. Throws RuntimeError with an Italian
// description (unreadable file, an incomplete entry, a width or flag that is not
// a whole number, a width below 0, more than 100 entries).
QList<Voce> leggiTracciato(const QString &path);
QList<Voce> leggiTracciato(const QByteArray &bytes);

// The output text of one entry for one record. `contatore` is the entry's running
// counter (raised by a P entry). A place code of birth or residence that is not
// six digits (a half "058   " the form keeps as incomplete) is never written in
// the digit format, where it would read as another code: it gets the missing fill.
QString testoVoce(const Voce &v, const QVariant &valore, qint32 &contatore);

// The selection of the layout export: every record whose institute is known, with
// the institute's province, in record order; `listaWhere` is the record list's
// selection ("" when the list is not open).
QString selezioneTracciato(const QString &listaWhere);

// Writes one line per record of `sql` (run on the archive at `sorgente`) into
// `destinazione`, which is replaced only once the whole file is written. Returns
// the number of records written; values written otherwise than the layout says
// are counted in `difformita`. Throws RuntimeError: nothing is then replaced.
int EsportaTracciato(const QString &tracciato, const QString &destinazione, const QString &sql,
                     const QString &sorgente, const Avanzamento &avanzamento = {},
                     Difformita *difformita = nullptr);

// The fixed 74-character record of every record that the archive's stored
// selection "qrySchedeQ40" holds. Lines are appended one by one: a failure stops
// the export (RuntimeError) and keeps the whole lines written before it. The
// stored selection is run within bounds (kPassiPerScheda): one that gives more
// rows than the archive has records, or takes more steps, is refused before the
// output file is touched.
class EsportazioneFissa
{
public:
    static constexpr int kLunghezza = 74;
    // Engine steps allowed per record of the archive for each reading of the
    // stored selection; the system's own selections take fewer than 100.
    static constexpr qint64 kPassiPerScheda = 1000;

    // `codici` is the reference database holding the institutes.
    EsportazioneFissa(QString sorgente, QString destinazione, QString codici);
    ~EsportazioneFissa();

    void setAvanzamento(Avanzamento a) { m_avanzamento = std::move(a); }
    void setAvviso(Avviso a) { m_avviso = std::move(a); }

    // Returns the number of lines written.
    int EsportaOmburFisso();
    // Values of the last run written with blanks or "?" in place of characters.
    const Difformita &difformita() const { return m_difformita; }

    // The record being built: 34 fields of fixed width, blank between records.
    void PulisciRecord();
    // Sets the institute's province code and ASL code of the record; an institute
    // that is not found leaves both blank after a message.
    void LeggiIstituto(const QVariant &codice);
    // Left-aligned, cut at the width; returns the Difformita bits of what was
    // written in place of characters.
    int setCampo(int indice, const QVariant &valore);
    int setCampo(int indice, QByteArrayView ascii);

private:
    struct Istituto
    {
        bool trovato = false;
        QVariant asl, provincia;
    };
    const Istituto &istituto(const QString &codice);

    QString m_sorgente, m_destinazione, m_codici;
    Avanzamento m_avanzamento;
    Avviso m_avviso;
    std::array<QByteArray, 34> m_campi; // in the code page of the file
    std::unique_ptr<db::Connection> m_conn;
    QHash<QString, Istituto> m_istituti;
    QSet<QString> m_avvisati; // codes already reported in this run
    Difformita m_difformita;
};

// Appends one line ended by CR LF to a text file, creating it when missing.
void AccodaRiga(const QString &path, const QString &testo);

} // namespace ombur
