/*
 * Reads and resets what the main window and the module state hold about the open archive, so that
 * a test can compare the state before and after an operation and leave no archive or window behind
 * for the next one.
 */
#include "MainState.h"

#include "JOL2000_Main.h"
#include "frmMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>

using namespace JOL2000_Main;

MainState mainState()
{
    frmMain *f = frmMain::instance();
    const bool b = f->cbQ40->isEnabled();
    // The four archive buttons are enabled and disabled together. If they disagree, mainState has
    // no single value to report, so the run stops.
    if (f->cbEsportaOmbur->isEnabled() != b || f->cbEsportaWek->isEnabled() != b || f->cbListeQ40->isEnabled() != b)
        qFatal("archive buttons out of step");
    return {NomeArchivio, AnnoArchivio, ConnArchivio, f->windowTitle(), NumRecord, b};
}

void resetMainState()
{
    NomeArchivio.clear();
    AnnoArchivio.clear();
    ConnArchivio.clear();
    NumRecord = 0;
    rilasciaBlocco();
    frmMain::unload();
    // Windows scheduled for deletion by the unload are deleted here, before the next test opens
    // new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
