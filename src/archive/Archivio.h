#pragma once
// Archive files: creation from the template, the tabInfo row, opening with
// version check and compaction, record count.
#include <QString>
#include <QStringList>

#include <memory>

namespace files {
class Lock;
}

namespace archivio {

QString datiFolder();                       // program folder + "/Dati"
QString pathOf(const QString &nome);        // Dati/<nome>.Q40
QString templatePath();                     // program folder + "/vuoto.dat"
void ensureDatiFolder();                    // creates "Dati" when missing; throws RuntimeError

// The longest name of an archive, counted in bytes of its file name: the file
// system's limit for one name (255) less the longest ending that the program
// gives a file named after an archive. That is the working file of an export or
// a questionnaire of one institute's records, "<name>_Ist_<8 digits>_-1.txt.in-scrittura"
// (33 bytes); the files beside the archive end in less: "<name>.Q40-imp-journal",
// "<name>.Q40-journal", "<name>.tmp-journal", ".somma-<name>-journal", "<name>.log-imp".
inline constexpr int kNomeMax = 255 - 33;

// Why `nome` cannot name an archive of "Dati", in words for the operator; ""
// when it can. Every way of making an archive or opening one asks it: a name
// is not empty, does not begin with a dot (a hidden file, and the working files
// of the program are named so) and is not longer than kNomeMax ("nome troppo
// lungo").
QString nomeRifiutato(const QString &nome);

// Copies the template to `path` (never overwriting) and writes the tabInfo row.
// On any failure after the copy the half-made file is removed, so that no
// archive without its tabInfo row is left behind. Throws RuntimeError.
void createFromTemplate(const QString &path, const QString &annoRil, const QString &operatore);

// AnnoRil of the tabInfo row, as text. Throws RuntimeError.
QString readAnnoRil(const QString &path);

// The edition line of the refusal message for a version text.
QString versionLine(const QString &version);

// Whether the name `nome` is taken in "Dati": by an archive whose name differs
// at most in letter case (names of archives compare without case, as the
// records' NomeFile does), or by the copy of an interrupted compaction.
bool esiste(const QString &nome);

// This program's claim on the archive `nome` (any letter case), held while the
// returned object lives. The open archive's claim is shared by every operation
// on it. Throws RuntimeError when another copy of the program holds it.
std::shared_ptr<files::Lock> blocca(const QString &nome);

// Removes the claims of "Dati" that programs which died left behind.
void pulisciBlocchi();

// <name>.tmp beside the archive at `path`: the compaction's working copy.
QString tmpOf(const QString &path);

// Makes an archive readable after a crash or a failed run: a compaction's
// working copy beside the archive is dropped (the archive was never touched by
// it) and an interrupted write of the archive is rolled back by the engine.
// Throws RuntimeError.
void recupera(const QString &path);

// Names whose compaction copy "<name>.tmp" stands in "Dati" without the archive
// (an interrupted compaction of an earlier edition): the copy holds the archive.
QStringList copieOrfane();
// Checks the copy of `nome` and brings it back as Dati/<nome>.Q40. Throws RuntimeError.
void ripristina(const QString &nome);

// Compacts an archive in place. The archive is only read until a complete
// compacted copy (<name>.tmp) has been written, synced and checked (integrity
// and row counts of every table); that copy then replaces it in one atomic
// rename. A failure at any step leaves the archive as it was and no copy.
// `pump` runs between the steps. Throws RuntimeError.
void compactInPlace(const QString &path, void (*pump)() = nullptr);

// Checks an archive file: the engine's check of its structure, and when `expected` is
// not empty the row count of every table ("table=count" pairs). Throws RuntimeError.
void verifica(const QString &path, const QStringList &expected = {});
// "table=count" for every table of the file, in name order.
QStringList conteggi(const QString &path);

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
    std::shared_ptr<files::Lock> blocco; // the claim on it, for the module state to keep
};
// Throws RuntimeError for a file that cannot be opened as an archive (left as it
// was), a file outside "Dati", a file whose name does not end in ".Q40" or is one
// that no archive may have (nomeRifiutato), a symbolic link (neither it nor the file it names
// is touched), a locked file, an archive that another copy of the program holds
// (refused before anything is read) or a failed compaction (the archive as it
// was), a file that may not be read or a read-only file (left as they are). A
// file whose extension differs in case from ".Q40" is renamed to it, so that it
// is reached by its name as every archive is. A refused version returns with
// accettato false, the file untouched.
Apertura apri(const QString &chosen, void (*pump)() = nullptr);

} // namespace archivio
