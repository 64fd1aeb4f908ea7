#pragma once
// Merging archives of one reference year into a new archive of "Dati".
#include <QString>
#include <QStringList>

#include <functional>

namespace archivio {

// Names (with extension) of the archive files of "Dati", the extension in either case.
QStringList archiviInDati();

// AnnoRil of the archive `nomeFile` (name with extension) of "Dati" as a 16-bit
// whole number. Throws RuntimeError with a clear description when the file cannot
// be opened, has no tabInfo row or its year is not a number.
qint16 FileAnnoRil(const QString &nomeFile);

// The file of "Dati" that an archive name names, letters compared without case;
// "" when there is none.
QString archivioEsistente(const QString &nomeFile);

// Why `nome` cannot name the result of a merge; "" when it can: the rule of every
// archive's name (nomeRifiutato), and no name ending as the engine's side files
// do ("-journal", "-wal", "-shm"), which the clean-up of stopped merges would
// take for a side file of the working file of another result.
QString nomeRisultatoRifiutato(const QString &nome);

// Removes what stopped merges left in "Dati" (their working files), except for a
// result that another copy of the program is making.
void pulisciSomme();

class Somma
{
public:
    // The operator's answers for a record already in the result: overwrite it?
    // and, after a yes, overwrite every later one without asking?
    std::function<bool()> chiediSovrascrivi;
    std::function<bool()> chiediTutte;
    // Source `indice` (0-based) starts: its record count.
    std::function<void(int indice, int totale)> inizioSorgente;
    // After each source record: its position (from 1) and the source's count.
    std::function<void(int posizione, int totale)> avanzamento;

    // Checks every source first (it opens, has its tabInfo year equal to `anno`
    // and the current layout), then builds the result in a temporary file of
    // "Dati" in one transaction and moves it to `risultato` only when complete:
    // an existing `risultato` is replaced only with `sovrascrivi`, after its
    // journal. Nothing is left behind by a failure, and what a stopped merge left
    // goes at the next one. A result named as no result may be
    // (nomeRisultatoRifiutato) is refused before anything is done. Returns the
    // number of records of the result. Throws RuntimeError.
    int esegui(const QStringList &sorgenti, const QString &risultato, qint16 anno, bool sovrascrivi);
};

} // namespace archivio
