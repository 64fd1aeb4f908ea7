#pragma once
// What every test of the record form shares: a program folder of its own with its
// reference database, the archive it works on made the open archive, the form
// opened as the operator opens it (from the main window's button), and the windows
// a test leaves loaded taken away. A test class derives from ProvaScheda and calls
// it from its own slots (initTestCase, init, cleanup, cleanupTestCase).
#include "ArchivioProva.h"
#include "Database.h"
#include "JOL2000_Main.h"
#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "Vb.h"
#include "Wiring.h"
#include "frmMain.h"
#include "frmQ40.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>
#include <memory>

class ProvaScheda : public QObject
{
public:
    // What a test sets, reads or runs of the form's inside on its own.
    using PerProve = frmQ40::PerProve;

    std::unique_ptr<TestProgram> prog;

    // initTestCase: the program folder with its Dati, the reference database the windows
    // read (changed first by `codici`, given its path), the windows wired to each other.
    void preparaProgramma(const std::function<void(const QString &codici)> &codici = {})
    {
        prog = std::make_unique<TestProgram>();
        QDir().mkpath(prog->dati());
        const QString cod = prog->file(QStringLiteral("CodOmbur.dat"));
        if (codici)
            codici(cod);
        JOL2000_Main::ConnCodici = vb::connString(cod);
        wireWindows();
    }

    // cleanupTestCase.
    void chiudiProgramma()
    {
        scarica();
        prog.reset();
    }

    // init: dialogs answered by the test's script, and the status selection of the
    // records (1 all, -1 complete, 0 incomplete) the form opens on.
    static ui::ScriptedDialogs &preparaProva(qint32 tipoLista = 1)
    {
        JOL2000_Main::TipoListaCorrente = tipoLista;
        return ui::ScriptedDialogs::install();
    }

    // cleanup: the form and the main window unloaded, and gone.
    static void scarica()
    {
        frmQ40::unload();
        frmMain::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString percorso(const QString &nome) const
    {
        return prog->dati() + QLatin1Char('/') + nome + QStringLiteral(".Q40");
    }

    // Archive `nome` made the open archive, as opening it does (NumRecord its records).
    QString usa(const QString &nome, const QString &anno = QStringLiteral("2010")) const
    {
        const QString path = percorso(nome);
        prova::apri(nome, path, anno);
        JOL2000_Main::NumRecord =
            db::Connection(path).scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt();
        return path;
    }

    // Archive `nome` of `anno`, made from the template and filled by `riempi` (given its
    // path) when it is missing, then made the open archive. Tests that share an
    // archive keep it; nuovoArchivio makes it again.
    QString archivio(const QString &nome, const QString &anno = QStringLiteral("2010"),
                     const std::function<void(const QString &path)> &riempi = {}) const
    {
        if (!QFile::exists(percorso(nome))) {
            const QString path = prova::creaArchivio(*prog, nome, anno);
            if (riempi)
                riempi(path);
        }
        return usa(nome, anno);
    }
    QString nuovoArchivio(const QString &nome, const QString &anno = QStringLiteral("2010"),
                          const std::function<void(const QString &path)> &riempi = {}) const
    {
        QFile::remove(percorso(nome));
        return archivio(nome, anno, riempi);
    }

    enum class Timer { Fermo, Acceso };

    // The form opened on the open archive from the main window's button, and active.
    // Its edit-state timer is stopped unless asked for, so that the test runs each tick
    // itself. nullptr when the form did not open.
    static frmQ40 *apri(Timer timer = Timer::Fermo)
    {
        frmMain *m = frmMain::instance();
        m->show();
        m->abilitaArchivio(true);
        m->cbQ40->click();
        frmQ40 *f = frmQ40::loaded();
        if (f) {
            if (timer == Timer::Fermo)
                f->TimerQ40->stop();
            f->activateWindow();
            if (!QTest::qWaitForWindowActive(f))
                qWarning("record form not active");
        }
        return f;
    }

    // The data tab that holds `w` shown, as the operator shows it before typing there.
    static void mostraScheda(frmQ40 *f, QWidget *w)
    {
        for (int i = 0; i < f->sstDati->count(); ++i)
            if (f->sstDati->widget(i)->isAncestorOf(w))
                f->sstDati->setCurrentIndex(i);
    }
};
