#pragma once
// Archive files: creation from the template, the tabInfo row, opening with
// version check and compaction, record count.
#include <QString>

namespace archivio {

QString datiFolder();                       // program folder + "/Dati"
QString pathOf(const QString &nome);        // Dati/<nome>.Q40
QString templatePath();                     // program folder + "/vuoto.dat"
void ensureDatiFolder();                    // creates "Dati" when missing; throws RuntimeError

// Copies the template to `path` (never overwriting) and writes the tabInfo row.
// On any failure after the copy the half-made file is removed, so that no
// archive without its tabInfo row is left behind. Throws RuntimeError.
void createFromTemplate(const QString &path, const QString &annoRil, const QString &operatore);

// AnnoRil of the tabInfo row, as text. Throws RuntimeError.
QString readAnnoRil(const QString &path);

// The edition line of the refusal message for a version text.
QString versionLine(const QString &version);

// Compacts an archive in place through <name>.tmp in the same folder. A leftover
// .tmp file makes it fail with the archive untouched; a failed compaction puts
// the archive back. `pump` runs between the steps. Throws RuntimeError.
void compactInPlace(const QString &path, void (*pump)() = nullptr);

// Number of rows of tabModQ40. Throws RuntimeError.
int countRecords(const QString &path);

// Opening an archive chosen by the operator: the checks, the compaction and the
// count, with nothing of the module state touched.
struct Apertura
{
    QString nome;      // the file name less its extension
    QString versione;  // the version found
    bool accettato = false; // only the current version is opened
    QString anno;      // AnnoRil after the compaction
    int numRecord = 0;
};
// Throws RuntimeError for a file that cannot be opened as an archive (left as it
// was), a file outside "Dati", a locked file or a failed compaction (the archive
// put back). A refused version returns with accettato false, the file untouched.
Apertura apri(const QString &chosen, void (*pump)() = nullptr);

} // namespace archivio
