/*
 * Program start-up and window helpers. Main clears what interrupted work left behind, sets the
 * reference-code connection and shows the main window. The other functions find top-level windows
 * by object name, center and unload windows, and build the main caption and archive path from the
 * archive globals NomeArchivio, AnnoArchivio and NumRecord.
 */
#include "JOL2000_Main.h"

#include "Archivio.h"
#include "Database.h"
#include "Error.h"
#include "Files.h"
#include "Importa.h"
#include "Somma.h"
#include "Text.h"
#include "Vb.h"
#include "frmMain.h"

#include <QApplication>
#include <QToolButton>
#include <QScreen>
#include <QWidget>

namespace JOL2000_Main {

// Without a word: what cannot be put right now is told by the operation that meets it.
void pulisciAvvio()
{
    // A recovery that fails is ignored here.
    try {
        db::recover(db::referencePath());
    } catch (const RuntimeError &) {
    }
    // What exports and questionnaires stopped half way left beside their files.
    text::Writer::removeLeftovers(files::inProgram(QStringLiteral("Ombur")));
    text::Writer::removeLeftovers(files::inProgram(QStringLiteral("wek")));
    // With no Dati folder there is nothing of the archives to clean, so the last three cleanups
    // are skipped.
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

// Matches on objectName, which unloadForm clears, so a window waiting for deletion is no longer
// found.
bool FormCaricato(const QString &name)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->objectName() == name)
            return true;
    return false;
}

// Falls back on the primary screen, then on a 1024x768 rectangle. A 632x463 frame on a 1024x768
// screen gets left 512-316 = 196 and top 384-231 = 153.
void CentraForm(QWidget *form)
{
    const QScreen *s = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QRect scr = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const QSize own = form->frameGeometry().size();
    const int top = scr.height() / 2 - own.height() / 2;
    const int left = scr.width() / 2 - own.width() / 2;
    form->move(scr.x() + left, scr.y() + top);
}

// Hidden and nameless at once, deleted only once control returns to the event loop; a null form is
// ignored.
void unloadForm(QWidget *form)
{
    if (!form)
        return;
    form->hide();
    form->setObjectName(QString());
    form->deleteLater();
}

QString mainCaption()
{
    return QStringLiteral("JOL-") + QLatin1String(kVersion) + QStringLiteral("  -  ( ") + NomeArchivio +
           QStringLiteral("  -  ") + AnnoArchivio + QStringLiteral("  -  N°Record: ") +
           QString::number(NumRecord) + QStringLiteral(")");
}

void refreshMainCaption()
{
    if (frmMain *f = frmMain::loaded())
        f->setWindowTitle(mainCaption());
}

QString datiFolder() { return files::inProgram(QStringLiteral("Dati")); }

QString archivePath() { return datiFolder() + QLatin1Char('/') + NomeArchivio + QStringLiteral(".Q40"); }

} // namespace JOL2000_Main
