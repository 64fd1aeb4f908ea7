#include "Avvio.h"

#include "Archivio.h"
#include "Database.h"
#include "Error.h"
#include "Files.h"
#include "Importa.h"
#include "JOL2000_Main.h"
#include "Somma.h"
#include "Text.h"
#include "Vb.h"
#include "frmMain.h"

#include <QToolButton>

namespace JOL2000_Main {

// Without a word: what cannot be put right now is told by the operation that meets it.
void pulisciAvvio()
{
    try {
        db::recover(db::referencePath());
    } catch (const RuntimeError &) {
    }
    // What exports and questionnaires stopped half way left beside their files.
    text::Writer::removeLeftovers(files::inProgram(QStringLiteral("Ombur")));
    text::Writer::removeLeftovers(files::inProgram(QStringLiteral("wek")));
    if (!files::FolderExists(archivio::datiFolder()))
        return;
    importa::pulisciAvanzi();
    archivio::pulisciSomme();
    archivio::pulisciBlocchi();
}

void Main()
{
    pulisciAvvio();
    ConnCodici = vb::connString(files::inProgram(QStringLiteral("CodOmbur.dat")));
    frmMain *f = frmMain::instance();
    f->cbEsportaOmbur->setText(QStringLiteral("Esport per OMBUR"));
    f->show();
}

} // namespace JOL2000_Main
