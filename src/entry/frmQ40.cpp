#include "frmQ40.h"

#include "CampiScheda.h"
#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "Files.h"
#include "JOL2000_Main.h"
#include "Steps.h"
#include "Vb.h"
#include "WindowHooks.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace JOL2000_Main;

namespace
{
frmQ40 *g_form = nullptr;
} // namespace

QColor vbColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void coloraSfondo(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

frmQ40 *frmQ40::instance()
{
    if (!g_form)
        g_form = new frmQ40;
    return g_form;
}

frmQ40 *frmQ40::loaded()
{
    return g_form;
}

void frmQ40::unload()
{
    if (!g_form)
        return;
    frmQ40 *f = g_form;
    g_form = nullptr;
    f->Form_Unload();
    unloadForm(f);
}

// Fixed single border, no maximise button and no control box: ESCI is the only way out.
frmQ40::frmQ40()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmQ40"));
    setWindowTitle(QStringLiteral("MODELLO Q.40"));
    setFixedSize(9450 / 15, 6975 / 15);
    creaControlli();
    collegaVerifiche();
    Form_Initialize();
}

frmQ40::~frmQ40()
{
    if (g_form == this)
        g_form = nullptr;
}

void frmQ40::Form_Initialize()
{
    const QString conn = vb::connString(files::inProgram(QStringLiteral("CodOmbur.dat")));
    adcProvRes.ConnectionString = conn;
    adcCittadinanza.ConnectionString = conn;
    adcProvNasc.ConnectionString = conn;
}

void frmQ40::Show()
{
    if (!m_caricato) {
        m_caricato = true;
        if (!Form_Load())
            return;
    }
    show();
    // The operator types into the form at once, whatever the desktop does with new windows.
    activateWindow();
}

bool frmQ40::Form_Load()
{
    // A step of the load that fails is shown, with the arrow pointer from then on,
    // and the load goes on with the next one.
    const auto passo = [](auto &&f) {
        if (!steps::showAndGoOn(f))
            ui::setArrow();
    };
    passo([&] { campi_scheda::carica(CampiScheda, AnnoArchivio); });
    passo([&] {
        m_legami.costruisci(CampiScheda, *this, [this](const QString &n) { return gruppo(n); });
    });
    passo([&] {
        cbComuneNascita->setProperty("Tag", QStringLiteral("False"));
        cbComuneResidenza->setProperty("Tag", QStringLiteral("False"));
    });
    passo([&] {
        if (cbCancella->isEnabled())
            cbCancella->setEnabled(false);
    });
    passo([&] { PulisciCampi(); });
    passo([&] {
        adcCittadinanza.ConnectionString = ConnCodici;
        adcProvRes.ConnectionString = ConnCodici;
        adcProvNasc.ConnectionString = ConnCodici;
    });
    passo([&] { apriIstituti(); });
    QCoreApplication::processEvents();
    recSchedeQ40.reset();
    passo([&] {
        if (vb::Val(Chiamante) == 1)
            TipoListaCorrente = 1;
        Aggiorna_SchedeQ40(TipoListaCorrente);
    });
    if (!recSchedeQ40 || !recSchedeQ40->State()) {
        // The records of the archive cannot be read (a damaged file, a table altered
        // by hand): the form, told why above, does not open on none or a part of them,
        // and the window that opened it takes the operator back.
        if (vb::Val(Chiamante) != 1) {
            if (tornaAllaLista)
                tornaAllaLista();
        } else {
            if (QWidget *m = hooks::showMain())
                m->activateWindow();
        }
        unload();
        ui::setArrow();
        return false;
    }
    passo([&] {
        mostraPrimaScheda();
        aggiornaContatore();
    });
    passo([&] { CentraForm(this); });
    passo([&] {
        NumRecord = NumSchede;
        refreshMainCaption();
    });
    passo([&] { setWindowTitle(didascaliaForm()); });
    passo([&] {
        setVisible(true);
        cbNuovo->setFocus(Qt::OtherFocusReason);
    });
    TipoEdit = 0;
    ControllaCB = true;
    FormPronto = true;
    passo([&] { hooks::unloadMain(); });
    ui::setArrow();
    TimerQ40->start();
    return true;
}

void frmQ40::Form_Activate()
{
    setWindowTitle(didascaliaForm());
    // A window manager activates the form again when a box of the Enter check
    // closes: the check keeps the timer's button work off until it ends.
    if (m_invioInCorso == 0)
        FormPronto = true;
}

void frmQ40::cbEsci_Click()
{
    if (m_occupato)
        return; // an operation is still at work on this window
    ui::setHourglass();
    if (vb::Val(Chiamante) != 1) {
        hide();
        if (tornaAllaLista)
            tornaAllaLista();
        ui::setArrow();
    } else {
        hooks::showMain();
    }
    unload();
    ui::setArrow();
}

void frmQ40::Form_Unload()
{
    TimerQ40->stop();
    try {
        if (recIstituti)
            recIstituti->Close();
    } catch (...) {
    }
    recIstituti.reset();
    try {
        if (recSchedeQ40)
            recSchedeQ40->Close();
    } catch (...) {
    }
    recSchedeQ40.reset();
    for (AdoData *d : {&adcProvNasc, &adcProvRes, &adcCittadinanza}) {
        try {
            if (d->isOpen())
                d->rs().Close();
        } catch (...) {
        }
    }
}

bool frmQ40::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && m_caricato)
        Form_Activate();
    return QWidget::event(e);
}

void frmQ40::closeEvent(QCloseEvent *e)
{
    // No control box: the window closes only through ESCI.
    e->ignore();
}
