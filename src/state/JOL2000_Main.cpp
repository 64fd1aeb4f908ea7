/*
 * Helpers shared by every window: finding a loaded window by object name, centring and unloading
 * windows, and building the main caption and the archive path from the module state.
 */
#include "JOL2000_Main.h"

#include "Files.h"
#include "WindowHooks.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace JOL2000_Main {

// Exact match on objectName; unloadForm clears the name, so a window stops matching at once,
// before it is deleted.
bool FormCaricato(const QString &name)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->objectName() == name)
            return true;
    return false;
}

// Uses the frame size; on a 1920x1080 screen at 0,0 an 800x600 window moves to 560,240.
void CentraForm(QWidget *form)
{
    const QScreen *s = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QRect scr = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const QSize own = form->frameGeometry().size();
    const int top = scr.height() / 2 - own.height() / 2;
    const int left = scr.width() / 2 - own.width() / 2;
    form->move(scr.x() + left, scr.y() + top);
}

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
    if (QWidget *f = hooks::loadedMain())
        f->setWindowTitle(mainCaption());
}

QString datiFolder() { return files::inProgram(QStringLiteral("Dati")); }

QString archivePath() { return datiFolder() + QLatin1Char('/') + NomeArchivio + QStringLiteral(".Q40"); }

} // namespace JOL2000_Main
