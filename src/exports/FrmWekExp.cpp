/*
 * Runs the WEK questionnaire generator on one request, shows its progress, then lets the operator
 * view or print the file it wrote. Mostra creates the dialog application-modal and records it in
 * g_loaded, which loaded() reads. The generator pumps events through the progress callback, so
 * while m_inCorso is set, every way out (Esci, closing the window, Escape) only sets m_esci, and
 * GeneraQuestionario closes the dialog once the generator returns. A QPointer is checked after
 * each event pump because the dialog may have been destroyed meanwhile.
 */
#include "FrmWekExp.h"

#include "Controlli.h"
#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "Printer.h"
#include "QuestionarioWEK.h"
#include "Text.h"
#include "Vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

using namespace JOL2000_Main;
using controlli::twips;

namespace {
QPointer<FrmWekExp> g_loaded;
QPushButton *pulsante(QWidget *parent, const char *name, const char *caption, int top)
{
    return controlli::pulsante(parent, name, QString::fromUtf8(caption),
                               twips(5280, top, 1095, 375));
}
} // namespace

FrmWekExp *FrmWekExp::Mostra(const QuestionarioWEK::Richiesta &richiesta, QWidget *owner)
{
    auto *f = new FrmWekExp(richiesta, owner);
    g_loaded = f;
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->activateWindow();
    return f;
}

FrmWekExp *FrmWekExp::loaded()
{
    // A cleared pointer or a dialog whose object name has been emptied both count as not loaded.
    return g_loaded && !g_loaded->objectName().isEmpty() ? g_loaded.data() : nullptr;
}

QuestionarioWEK::Richiesta FrmWekExp::sullArchivioAperto(qint16 periodo, const QString &file,
                                                         const QString &filtro)
{
    // The request takes its archive path and year from the archive that is open now, not from any
    // argument.
    return {vb::pathFromConn(ConnArchivio), file, AnnoArchivio, periodo, filtro};
}

FrmWekExp::FrmWekExp(const QuestionarioWEK::Richiesta &richiesta, QWidget *owner)
    : QDialog(owner), m_richiesta(richiesta)
{
    setObjectName(QStringLiteral("FrmWekExp"));
    setWindowTitle(QStringLiteral("Esporta Questionario JOL"));
    // Twips at 15 per pixel: 6525/15 = 435 by 2565/15 = 171 pixels.
    setFixedSize(6525 / 15, 2565 / 15);

    cbGenera = pulsante(this, "cbGenera", "&Genera", 360);
    cbVisualizza = pulsante(this, "cbVisualizza", "&Visualizza", 840);
    cbStampa = pulsante(this, "cbStampa", "&Stampa", 1320);
    cbEsci = pulsante(this, "cbEsci", "&Esci", 1800);
    cbVisualizza->setEnabled(false);
    cbStampa->setEnabled(false);

    LblInfo = controlli::info(this, twips(120, 480, 4935, 855));
    PrgBarExp = controlli::barra(this, twips(120, 1440, 4935, 375));
    LblUnoDi = new QLabel(this);
    LblUnoDi->setObjectName(QStringLiteral("LblUnoDi"));
    LblUnoDi->setGeometry(twips(120, 2040, 5055, 375));
    LblUnoDi->hide();

    connect(cbGenera, &QPushButton::clicked, this, &FrmWekExp::cbGenera_Click);
    connect(cbVisualizza, &QPushButton::clicked, this, &FrmWekExp::cbVisualizza_Click);
    connect(cbStampa, &QPushButton::clicked, this, &FrmWekExp::cbStampa_Click);
    connect(cbEsci, &QPushButton::clicked, this, &FrmWekExp::cbEsci_Click);

    // Load.
    ensurePolished();
    CentraForm(this);
    LblInfo->setText(info(QStringLiteral("Vuoi procedere con l'export?")));
}

QString FrmWekExp::info(const QString &stato) const
{
    return controlli::testoInfo(stato, m_richiesta.archivio, m_richiesta.file);
}

void FrmWekExp::cbGenera_Click()
{
    LblInfo->setText(info(QStringLiteral("Export in corso...")));
    GeneraQuestionario();
}

void FrmWekExp::GeneraQuestionario()
{
    cbEsci->setFocus();
    cbVisualizza->setEnabled(false);
    cbGenera->setEnabled(false);
    cbStampa->setEnabled(false);
    PrgBarExp->show();
    LblUnoDi->show();
    // The bar starts at 10 of 170 for the header step; later values come from the generator
    // through the callback below.
    PrgBarExp->setRange(0, 170);
    PrgBarExp->setValue(10);
    LblUnoDi->setText(QStringLiteral("Elaborazione Intestazione del Questionario WEK"));
    m_inCorso = true;
    QCoreApplication::processEvents();

    QPointer<FrmWekExp> self(this);
    // processEvents inside the callback can let the dialog be destroyed, so each call first checks
    // the guarded pointer.
    const auto avanzamento = [self](int valore, const QString &didascalia) {
        if (!self)
            return;
        self->PrgBarExp->setValue(valore);
        self->LblUnoDi->setText(didascalia);
        QCoreApplication::processEvents();
    };
    try {
        const auto esito = QuestionarioWEK::GeneraQuestionario(m_richiesta, avanzamento);
        if (!self)
            return;
        // NessunDato leaves Genera disabled and Visualizza and Stampa off, since no file was
        // produced.
        if (esito == QuestionarioWEK::Esito::NessunDato) {
            LblInfo->setText(QStringLiteral("Non ci sono dati nel periodo selezionato"));
        } else {
            LblUnoDi->setText(QStringLiteral("Elaborazione del Questionario WEK Terminata"));
            cbVisualizza->setEnabled(true);
            cbStampa->setEnabled(true);
            cbGenera->setEnabled(true);
            cbVisualizza->setFocus();
        }
    } catch (const RuntimeError &e) {
        if (!self)
            return;
        // Cleared before the message box so that an exit chosen while the error is shown closes at
        // once instead of being deferred.
        m_inCorso = false;
        ui::showError(e.description());
        if (!self)
            return;
        LblInfo->setText(info(QStringLiteral("Vuoi procedere con l'export?")));
        cbGenera->setEnabled(true);
    }
    // Reached after success or a handled error; an exit asked for during generation takes effect
    // here.
    m_inCorso = false;
    if (m_esci)
        unloadForm(this);
}

void FrmWekExp::cbVisualizza_Click() { ui::textViewer().open(m_richiesta.file); }

void FrmWekExp::StampaQuestionario(prn::Printer &p, const QString &path)
{
    const QStringList righe = text::readLines(path);
    QString font = p.fontName();
    // Courier wins over Courier New whatever the list order, since Courier New replaces only a
    // font that is not Courier; with neither, the printer's current font stays.
    for (const QString &nome : p.fontNames()) {
        if (nome == QLatin1String("Courier"))
            font = nome;
        else if (nome == QLatin1String("Courier New") && font != QLatin1String("Courier"))
            font = nome;
    }
    p.setFont(font, 8);
    for (const QString &r : righe) {
        // Each of these two section headings ends the current document, so the questionnaire
        // prints as up to three separate documents.
        if (r == QLatin1String(" GRAVIDANZE PRECEDENTI") || r == QLatin1String(" TERAPIA ANTALGICA"))
            p.endDoc();
        p.printLine(r);
    }
    p.endDoc();
}

void FrmWekExp::cbStampa_Click()
{
    prn::Printer &p = prn::printer();
    if (!p.available()) {
        ui::msgBox(QStringLiteral("Nessuna stampante disponibile: il questionario non può essere stampato."),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    try {
        ui::setHourglass();
        StampaQuestionario(p, m_richiesta.file);
        ui::setArrow();
    } catch (const RuntimeError &e) {
        ui::setArrow();
        // The document begun before the failure is closed before the error is shown.
        p.endDoc();
        ui::showError(e.description());
    }
}

void FrmWekExp::cbEsci_Click()
{
    if (m_inCorso) {
        m_esci = true;
        return;
    }
    unloadForm(this);
}

// The close is always refused here and routed through cbEsci_Click, so a close during generation
// is deferred like the Esci button.
void FrmWekExp::closeEvent(QCloseEvent *e)
{
    e->ignore();
    cbEsci_Click();
}

// Escape follows the same path, instead of QDialog's own rejection.
void FrmWekExp::reject() { cbEsci_Click(); }
