#pragma once
// Import of a ';'-separated record file into a new archive: line splitting, the
// value check of the import field table, and the run that writes archive and log.
// No widgets here: the main window asks the questions and shows the messages.
#include "DatiQ40.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace importa
{

// Reference years an import accepts.
inline constexpr int kAnnoMinimo = 2010;
inline constexpr int kAnnoMassimo = 2010;

// The values of a line, exactly as they stand (blanks kept; no quoting).
QStringList dividi(const QString &riga);
// A header has exactly 34 fields; their texts are not looked at.
bool intestazioneValida(const QString &riga);

enum class Anno { Valido, NonNumerico, TroppoAlto, TroppoBasso };
// The answer of the year box: empty or not a number, above or below the accepted years.
Anno giudicaAnno(const QString &risposta);

// An integer read from a whole text (blanks around allowed, a fraction of zeros
// too); no value for anything else. Institute codes are compared this way.
std::optional<qint64> numeroIntero(QStringView s);

// The three code look-ups of the reference database the check needs.
class Codici
{
public:
    // Loads the institutes, nationalities and places of the database at `path`.
    // A table that cannot be read stays unavailable; the descriptions of the
    // failures are returned for the caller to report.
    QStringList carica(const QString &path);
    void chiudi();

    enum Tabella { Istituti, Cittadinanze, Comuni };
    bool disponibile(Tabella t) const { return m_tab[t].aperta; }
    // Why a table is unavailable; "" once the caller has been told (or when open).
    QString guasto(Tabella t) const;

    bool istituto(QStringView valore) const;     // compared as a number
    bool cittadinanza(QStringView valore) const; // compared as text
    bool luogo(QStringView valore) const;        // compared as text

private:
    struct Tab {
        bool aperta = false;
        QString errore;
        mutable bool segnalato = false;
    };
    Tab m_tab[3];
    QSet<qint64> m_istituti;
    QSet<QString> m_cittadinanze;
    QSet<QString> m_comuni;
};

// The check of one value against its entry of the import field table.
class Verifica
{
public:
    using Avviso = std::function<void(const QString &)>;
    // `avviso` shows a failure of the check itself (a look-up that cannot be made).
    Verifica(const DatiQ40 &campi, const Codici &codici, Avviso avviso = {});

    // "" when `Valore` is acceptable at position `NumCampo` (1-based), else the log
    // text. May change `Valore` (a stay above 90 days becomes "90").
    QString CheckCampo(qint16 NumCampo, QString &Valore) const;
    // The same for a value seen in place, where the run reads its lines without a
    // copy of each value: `alMassimo` tells that the value to store is "90".
    QString CheckCampo(qint16 NumCampo, QStringView Valore, bool &alMassimo) const;

    int count() const { return int(m_regole.size()); }
    const QString &nome(int numCampo) const { return m_regole[numCampo - 1].nome; }

private:
    struct Regola {
        qint16 numCar = 0;
        QString nome;
        double min = 0, max = 0, mancante = 0;
        bool durata = false;
        QString nonValido; // "Valore non valido [min - max]"
    };
    const Codici &m_codici;
    Avviso m_avviso;
    std::vector<Regola> m_regole;
    bool lookupFallito(Codici::Tabella t) const;
};

struct Segnalazioni {
    std::function<void(const QString &)> errore; // a run-time failure; the run goes on
    std::function<void(int n)> avanzamento;      // the line being imported, a few times a second
    std::function<void()> eventi;                // let pending window events run
};

struct Esito {
    int righe = 0;           // data lines read
    int importati = 0;       // records stored in the archive
    bool registrato = false; // a line was refused or a value failed
    bool logScritto = false; // the log is complete on disk
    QString archivio;        // path of the new archive
    QString log;             // path of the log
};

// The data lines of a record file, one per call, after its header; false after
// the last. May throw RuntimeError (a failed read).
using Righe = std::function<bool(QString &riga)>;

// Builds Dati/<nome>.Q40 from the template (tabInfo with `anno`) with the
// acceptable data lines, and Dati/<nome>.log. Both are written under working
// names (workPath, workLogPath) and renamed into place only once complete and
// on the disk, so that a failure of the store or of the reading, or a crash,
// leaves neither. Throws RuntimeError with the one message for the operator when
// the run fails; everything the run made is removed by then. Failures that let
// the run go on (a short line, a code table that cannot be read) are reported
// through `s`, each kind once with how many lines it hit.
Esito importa(const Righe &righe, const QString &nome, const QString &anno, const DatiQ40 &campi,
              const Codici &codici, const Segnalazioni &s);
// The same for lines in memory; line 0 is the header.
Esito importa(const QStringList &linee, const QString &nome, const QString &anno,
              const DatiQ40 &campi, const Codici &codici, const Segnalazioni &s);

// Removes what killed runs of imports left in "Dati" (their working files),
// except for a name that another copy of the program is importing.
void pulisciAvanzi();

// Working names of the archive and the log while an import builds them.
QString workPath(const QString &nome);
QString workLogPath(const QString &nome);

// Dati/<nome>.log
QString logPath(const QString &nome);

} // namespace importa
