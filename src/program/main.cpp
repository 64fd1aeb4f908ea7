/*
 * Starts the application with its name and the Italian locale, loads Qt's Italian texts when
 * found, then wires the windows, shows the main window and runs the event loop.
 */
#include "Avvio.h"
#include "Wiring.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("JOL-2010"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Qt's own Italian texts for the standard buttons ("Sì", "No", "Annulla").
    QTranslator qtIt;
    if (qtIt.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtIt);
    // Before Main, so the hooks are set before the main window is shown.
    wireWindows();
    JOL2000_Main::Main();
    return app.exec();
}
