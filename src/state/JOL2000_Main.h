#pragma once
// The state of the open archive shared by every window, and the helpers every
// window uses. No window is included here: the main window is reached through
// the hooks of WindowHooks.h, and the start-up procedure Main lives with the
// program's composition (src/program/Avvio.h).
#include <QString>

#include <memory>

class QWidget;
namespace files {
class Lock;
}

namespace JOL2000_Main {

inline QString NomeArchivio;      // name of the open archive, "" while none is open
inline QString AnnoArchivio;      // its reference year, as stored or typed
inline QString ConnArchivio;      // connection string of the open archive
inline QString ConnCodici;        // connection string of CodOmbur.dat
inline qint32 NumRecord = 0;      // record count of the main-window caption
inline qint32 TipoListaCorrente = 0; // 1 all, -1 complete only, 0 incomplete only
inline QString FileEsportazione;  // output path of the fixed-width export
inline QString FileQuestionario;  // output path of the questionnaire
inline qint16 PeriodoQuestionario = 0; // 0 the year, 1 to 4 a quarter
inline QString MeseIniziale;      // first and last month of the questionnaire's period, "01".."12"
inline QString MeseFinale;
inline QString TestoSQL;          // scratch text

// This program's claim on the open archive (archivio::blocca): held for as long
// as it is the open one, so that no other copy of the program opens, compacts or
// writes it meanwhile. Whatever writes the open archive may rely on it.
inline std::shared_ptr<files::Lock> BloccoArchivio;
// Takes `blocco` as the open archive's claim, releasing the one held before.
inline void tieniBlocco(std::shared_ptr<files::Lock> blocco) { BloccoArchivio = std::move(blocco); }
// Releases it: no archive is the open one any more for other programs.
inline void rilasciaBlocco() { BloccoArchivio.reset(); }

inline const char *kVersion = "2010.01";

// True when a loaded window of the application has exactly this name.
bool FormCaricato(const QString &name);
// Centres a window on the screen (top first, then left).
void CentraForm(QWidget *form);
// Unloads a window: it stops counting as loaded at once and is deleted later.
void unloadForm(QWidget *form);

// "JOL-2010.01  -  ( name  -  year  -  N°Record: n)"
QString mainCaption();
// Rewrites the main window's caption from the module state when it is loaded;
// an unloaded main window rebuilds it when it is shown again.
void refreshMainCaption();

// Folder "Dati" of the program folder, and the path of the open archive in it.
QString datiFolder();
QString archivePath();

} // namespace JOL2000_Main
