/*
 * Runs one export of the open archive in a single shared dialog, then lets the operator view the
 * written file. Show builds and loads the dialog once. A click on Genera runs the layout export,
 * and a right-button press on Genera, caught by eventFilter, runs the fixed-record export. Both
 * runs go through avvia and termina, which set and clear m_inCorso; while it is set, Esci, closing
 * and a second run are refused. The exports report counts through avanza, which repaints only when
 * m_ritmo allows, and each leaves its report of differing values in m_difformita for termina to
 * show.
 */
#include "frmOmburExp.h"

#include "Controlli.h"
#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "EsportaOmbur.h"
#include "Files.h"
#include "JOL2000_Main.h"
#include "Vb.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

using namespace JOL2000_Main;

namespace {

// The one loaded dialog, or nullptr; Show, loaded, unload and the destructor keep this in step.
frmOmburExp *g_form = nullptr;

// The failures of both exports: exclamation icon, the main window's caption as title.
void segnala(const QString &testo)
{
    ui::msgBox(testo, ui::Buttons::Ok, ui::Icon::Exclamation, mainCaption());
}

QString programma(const QString &relative) { return files::inProgram(relative); }

} // namespace

// Form_Load runs only when the dialog is built, so a listaWhere passed while a dialog is already
// loaded is ignored.
frmOmburExp *frmOmburExp::Show(const QString &listaWhere)
{
    if (!g_form) {
        g_form = new frmOmburExp;
        g_form->Form_Load(listaWhere);
    }
    g_form->show();
    g_form->raise();
    g_form->activateWindow();
    return g_form;
}

frmOmburExp *frmOmburExp::loaded() { return g_form; }

void frmOmburExp::unload()
{
    if (!g_form)
        return;
    // Cleared before unloadForm, so loaded() reports nothing from then on and the next Show builds
    // and loads a fresh dialog.
    frmOmburExp *f = g_form;
    g_form = nullptr;
    unloadForm(f);
}

frmOmburExp::frmOmburExp() : QWidget(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmOmburExp"));
    setWindowTitle(QStringLiteral("Esporta Ombur"));
    setFixedSize(6510 / 15, 2445 / 15);

    LblInfo = controlli::info(this, QRect(8, 8, 4935 / 15, 855 / 15));
    PrgBarExp = controlli::barra(this, QRect(8, 8 + 855 / 15 + 8, 4935 / 15, 375 / 15));

    LblUnoDi = new QLabel(this);
    LblUnoDi->setObjectName(QStringLiteral("LblUnoDi"));
    // Room for the end text with the largest counts, on two lines if need be.
    LblUnoDi->setWordWrap(true);
    LblUnoDi->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The top is taken from the bar's geometry, so the bar must be placed first.
    LblUnoDi->setGeometry(8, PrgBarExp->geometry().bottom() + 4, 4935 / 15,
                          qMax(255 / 15, 2 * LblUnoDi->fontMetrics().lineSpacing() + 2));
    LblUnoDi->setVisible(false);

    // width() already holds the fixed size set above; the buttons fill the column from 10 pixels
    // right of the label to 8 pixels from the border.
    const int x = 8 + 4935 / 15 + 10;
    const int w = width() - x - 8;
    auto bottone = [&](const char *name, const QString &caption, int y) {
        return controlli::pulsante(this, name, caption, QRect(x, y, w, 30));
    };
    cbGenera = bottone("cbGenera", QStringLiteral("&Genera"), 8);
    cbVisualizza = bottone("cbVisualizza", QStringLiteral("&Visualizza"), 46);
    cbEsci = bottone("cbEsci", QStringLiteral("&Esci"), 84);
    // Only termina enables it, after an export has run.
    cbVisualizza->setEnabled(false);
    setTabOrder(cbGenera, cbVisualizza);
    setTabOrder(cbVisualizza, cbEsci);

    // The filter sees Genera's mouse presses before the button does; that is how the right button
    // gets an action of its own.
    cbGenera->installEventFilter(this);
    connect(cbGenera, &QPushButton::clicked, this, &frmOmburExp::cbGenera_Click);
    connect(cbVisualizza, &QPushButton::clicked, this, &frmOmburExp::cbVisualizza_Click);
    connect(cbEsci, &QPushButton::clicked, this, &frmOmburExp::cbEsci_Click);
}

frmOmburExp::~frmOmburExp()
{
    // Cleared only while it still points here, so a dialog that unload has already detached cannot
    // clear a newer one.
    if (g_form == this)
        g_form = nullptr;
}

void frmOmburExp::Form_Load(const QString &listaWhere)
{
    CentraForm(this);
    // Source and target are read only here, so later changes to archivePath() or FileEsportazione
    // do not reach a loaded dialog.
    FileSorgente = archivePath();
    FileDestinazione = FileEsportazione;
    // The selection, like the target named after it, is the one of the load.
    ListaWhere = listaWhere;
    LblInfo->setText(controlli::testoInfo(QStringLiteral("Vuoi procedere con l'export?"),
                                          FileSorgente, FileDestinazione));
}

bool frmOmburExp::eventFilter(QObject *watched, QEvent *e)
{
    // A right press is swallowed even when Genera is disabled, so it never clicks the button; only
    // an enabled Genera starts the fixed export.
    if (watched == cbGenera && e->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::RightButton) {
            if (cbGenera->isEnabled())
                cbGenera_MouseDown(me->button());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmOmburExp::closeEvent(QCloseEvent *e)
{
    // Closing by the title bar is Esci; never while an export runs.
    e->ignore();
    if (!m_inCorso)
        cbEsci_Click();
}

void frmOmburExp::avvia()
{
    LblInfo->setText(controlli::testoInfo(QStringLiteral("Export in corso..."), FileSorgente,
                                          FileDestinazione));
    cbEsci->setFocus();
    // Genera is never enabled again: each loaded dialog runs one export at most.
    cbGenera->setEnabled(false);
    m_ritmo.reset();
    // Zero counts let fermato tell that a run stopped before its first progress report.
    m_fatti = m_totale = 0;
    m_difformita.clear();
    // One export at a time, and the dialog stays until it ends.
    m_inCorso = true;
    cbEsci->setEnabled(false);
}

void frmOmburExp::termina()
{
    // Cleared before the report box opens, so Esci already works once that box is dismissed.
    m_inCorso = false;
    cbEsci->setEnabled(true);
    cbVisualizza->setEnabled(true);
    cbVisualizza->setFocus();
    if (!m_difformita.isEmpty())
        segnala(m_difformita);
}

void frmOmburExp::avanza(int fatti, int totale)
{
    m_fatti = fatti;
    m_totale = totale;
    // Repainted at a rate the eye follows: a repaint for every record would take
    // far longer than the writing.
    if (!m_ritmo.due())
        return;
    mostraAvanzamento();
}

void frmOmburExp::mostraAvanzamento()
{
    const int fatti = m_fatti, totale = m_totale;
    // The maximum is set only when the total changes or the bar was hidden: with 500 records, the
    // first call sets 500 and shows the bar, and later calls only move the value.
    if (PrgBarExp->maximum() != totale || !PrgBarExp->isVisible()) {
        PrgBarExp->setMaximum(totale);
        PrgBarExp->setVisible(true);
    }
    if (!LblUnoDi->isVisible())
        LblUnoDi->setVisible(true);
    PrgBarExp->setValue(fatti);
    LblUnoDi->setText(QString::number(fatti) + QStringLiteral(" di ") + QString::number(totale));
    // Repainted at once; no other events run meanwhile.
    LblUnoDi->repaint();
    PrgBarExp->repaint();
}

void frmOmburExp::fermato(const RuntimeError &e)
{
    // With m_totale at 0 no count arrived, so no '0 di 0' is shown under the message.
    if (m_totale > 0)
        mostraAvanzamento(); // where it stopped, under the message
    segnala(e.description());
}

void frmOmburExp::nascondiAvanzamento()
{
    PrgBarExp->setVisible(false);
    LblUnoDi->setVisible(false);
}

void frmOmburExp::cbGenera_Click()
{
    // isEnabled refuses clicks after the one allowed run, and m_inCorso refuses clicks during it.
    if (!cbGenera->isEnabled() || m_inCorso)
        return;
    avvia();
    const bool fatto = EsportaOmbur();
    // EsportaOmbur hid the counter on its way out; it is shown again for the end text, which
    // reuses the last count, so 120 of 120 reads 'Esportazione Ombur Terminata di 120 di 120
    // record'.
    LblUnoDi->setVisible(true);
    // A failure is never shown as an export that ended.
    if (fatto)
        LblUnoDi->setText(QStringLiteral("Esportazione Ombur Terminata di ") + LblUnoDi->text() +
                          QStringLiteral(" record"));
    else
        LblUnoDi->setText(QStringLiteral("Esportazione Ombur non riuscita"));
    termina();
}

void frmOmburExp::cbGenera_MouseDown(Qt::MouseButton button)
{
    // No isEnabled test here: eventFilter makes it before calling.
    if (button != Qt::RightButton || m_inCorso)
        return;
    avvia();
    EsportaOmburFisso();
    termina();
}

bool frmOmburExp::EsportaOmbur()
{
    const QString sql = ombur::selezioneTracciato(ListaWhere);
    PrgBarExp->setValue(0);
    bool fatto = false;
    try {
        ombur::Difformita d;
        ombur::EsportaTracciato(programma(QStringLiteral("Ombur/File_OMBUR.txt")), FileDestinazione,
                                sql, FileSorgente,
                                [this](int fatti, int tot) { avanza(fatti, tot); }, &d);
        mostraAvanzamento(); // the last count, whatever the pace showed
        // Kept only on success; after a failure m_difformita stays empty from avvia, so termina
        // shows no report.
        m_difformita = d.testo();
        fatto = true;
    } catch (const RuntimeError &e) {
        // Only RuntimeError is caught; the progress is still hidden and false returned.
        fermato(e);
    }
    nascondiAvanzamento();
    return fatto;
}

void frmOmburExp::EsportaOmburFisso()
{
    ui::setHourglass();
    ombur::EsportazioneFissa exp(FileSorgente, FileDestinazione, vb::pathFromConn(ConnCodici));
    exp.setAvanzamento([this](int fatti, int tot) { avanza(fatti, tot); });
    // Each warning restores the arrow cursor before its message box, and the hourglass is not set
    // again afterwards.
    exp.setAvviso([&](const QString &t) {
        ui::setArrow();
        segnala(t);
    });
    try {
        exp.EsportaOmburFisso();
    } catch (const RuntimeError &e) {
        // The arrow comes back before the message box opens.
        ui::setArrow();
        fermato(e);
    }
    // The lines kept after a stop are told of too.
    m_difformita = exp.difformita().testo();
    nascondiAvanzamento();
    ui::setArrow();
}

void frmOmburExp::cbVisualizza_Click()
{
    // Checked first so the viewer never opens a missing file; this message keeps the default title
    // instead of segnala's caption.
    if (!files::FileExists(FileDestinazione)) {
        ui::msgBox(QStringLiteral("Il file da visualizzare non esiste: ") + FileDestinazione,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    ui::textViewer().open(FileDestinazione);
}

void frmOmburExp::cbEsci_Click()
{
    // The same guard as closeEvent, so a click that reaches Esci during a run does nothing.
    if (m_inCorso)
        return;
    unload();
}
