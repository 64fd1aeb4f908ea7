/*
 * Merges two or more archives of the same reference year into one result archive. Show makes a
 * single window, kept in g_form, and fills the left list in case-insensitive order from the
 * archives in the data folder. The arrow buttons and double-clicks move names between that list
 * and the list to merge, and the first name added fixes PrimoAnno. cbSomma_Click checks the result
 * name and hands the sources to archivio::Somma, whose callbacks drive the progress caption and
 * the overwrite questions. While the merge runs, m_inCorso blocks every handler and the window's
 * close.
 */
#include "frmSomma.h"

#include "Archivio.h"
#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "Pace.h"
#include "Somma.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

using namespace JOL2000_Main;

namespace {

// The one loaded window, or nullptr: Show sets it, while unload and the destructor clear it.
frmSomma *g_form = nullptr;

// Converts form units at 15 per pixel, so the window's 7380 by 4485 becomes 492 by 299 pixels.
constexpr int px(int twips) { return twips / 15; }

const QString kTitoloSomma = QStringLiteral("ARCHIVI DA SOMMARE");

void errore(const QString &testo) { ui::msgBox(testo, ui::Buttons::Ok, ui::Icon::Critical); }

} // namespace

// Only the first call creates the window and runs Form_Load; later calls just bring the existing
// window to the front.
frmSomma *frmSomma::Show()
{
    if (!g_form) {
        g_form = new frmSomma;
        g_form->Form_Load();
    }
    g_form->show();
    g_form->raise();
    g_form->activateWindow();
    return g_form;
}

frmSomma *frmSomma::loaded() { return g_form; }

void frmSomma::unload()
{
    if (!g_form)
        return;
    // The pointer is cleared before unloadForm, so loaded() already returns nullptr and a repeated
    // unload returns early.
    frmSomma *f = g_form;
    g_form = nullptr;
    unloadForm(f);
}

frmSomma::frmSomma()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSomma"));
    setWindowTitle(QStringLiteral("Somma Archivi"));
    setFixedSize(px(7380), px(4485));

    // Two lists 180 wide flank the arrow buttons: midX works out to 196, rightX to 244 and sommaX
    // to 432.
    const int listW = 180, top = 8, headH = 26, listH = 200;
    cbElencoArchivi = new QPushButton(QStringLiteral("ELENCO ARCHIVI"), this);
    cbElencoArchivi->setObjectName(QStringLiteral("cbElencoArchivi"));
    cbElencoArchivi->setGeometry(8, top, listW, headH);
    cbElencoArchivi->setFocusPolicy(Qt::NoFocus);
    lbArchivi = new QListWidget(this);
    lbArchivi->setObjectName(QStringLiteral("lbArchivi"));
    lbArchivi->setGeometry(8, top + headH + 2, listW, listH);

    const int midX = 8 + listW + 8;
    cbAggiungi = new QPushButton(this);
    cbAggiungi->setObjectName(QStringLiteral("cbAggiungi"));
    cbAggiungi->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cbAggiungi->setToolTip(QStringLiteral("Aggiungi"));
    cbAggiungi->setGeometry(midX, top + headH + 50, 40, 40);
    cbTogli = new QPushButton(this);
    cbTogli->setObjectName(QStringLiteral("cbTogli"));
    cbTogli->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    cbTogli->setToolTip(QStringLiteral("Togli"));
    cbTogli->setGeometry(midX, top + headH + 110, 40, 40);

    const int rightX = midX + 40 + 8;
    cbElencoSomma = new QPushButton(kTitoloSomma, this);
    cbElencoSomma->setObjectName(QStringLiteral("cbElencoSomma"));
    cbElencoSomma->setGeometry(rightX, top, listW, headH);
    cbElencoSomma->setFocusPolicy(Qt::NoFocus);
    lbFileSomma = new QListWidget(this);
    lbFileSomma->setObjectName(QStringLiteral("lbFileSomma"));
    lbFileSomma->setGeometry(rightX, top + headH + 2, listW, listH);

    const int sommaX = rightX + listW + 8;
    cbSomma = new QPushButton(this);
    cbSomma->setObjectName(QStringLiteral("cbSomma"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    cbSomma->setFont(f);
    // On the 492-pixel window this gives a button only 52 wide and 228 tall, hence the vertical
    // caption set in Form_Load.
    cbSomma->setGeometry(sommaX, top, width() - sommaX - 8, headH + 2 + listH);

    lbNomeFileSomma = new QLabel(QStringLiteral("Nome File Risultante"), this);
    lbNomeFileSomma->setObjectName(QStringLiteral("lbNomeFileSomma"));
    lbNomeFileSomma->setGeometry(8, top + headH + listH + 14, 150, 22);
    txtNomeFileSomma = new QLineEdit(this);
    txtNomeFileSomma->setObjectName(QStringLiteral("txtNomeFileSomma"));
    txtNomeFileSomma->setGeometry(160, top + headH + listH + 14, width() - 160 - 8, 22);
    lbNomeFileSomma->setBuddy(txtNomeFileSomma);

    // Hidden list that receives the raw archive names before they are copied, sorted, into
    // lbArchivi.
    flbModQ40 = new QListWidget(this);
    flbModQ40->setObjectName(QStringLiteral("flbModQ40"));
    flbModQ40->setVisible(false);

    setTabOrder(lbArchivi, cbAggiungi);
    setTabOrder(cbAggiungi, cbTogli);
    setTabOrder(cbTogli, lbFileSomma);
    setTabOrder(lbFileSomma, cbSomma);
    setTabOrder(cbSomma, txtNomeFileSomma);

    connect(cbAggiungi, &QPushButton::clicked, this, &frmSomma::cbAggiungi_Click);
    connect(lbArchivi, &QListWidget::itemDoubleClicked, this, [this] { cbAggiungi_Click(); });
    connect(cbTogli, &QPushButton::clicked, this, &frmSomma::cbTogli_Click);
    connect(lbFileSomma, &QListWidget::itemDoubleClicked, this, [this] { cbTogli_Click(); });
    connect(cbSomma, &QPushButton::clicked, this, &frmSomma::cbSomma_Click);
}

frmSomma::~frmSomma()
{
    // Clears the global only when it still points to this window.
    if (g_form == this)
        g_form = nullptr;
}

void frmSomma::Form_Load()
{
    CentraForm(this);
    // One letter per line, so the word fits the tall, narrow button.
    cbSomma->setText(QStringLiteral(" \r\nS\r\nO\r\nM\r\nM\r\nA\r\n "));
    // Reset here, and set again by cbAggiungi_Click when the first archive enters an empty merge
    // list.
    PrimoAnno = 0;
    flbModQ40->clear();
    flbModQ40->addItems(archivio::archiviInDati());
    for (int i = 0; i < flbModQ40->count(); ++i)
        inserisciOrdinato(flbModQ40->item(i)->text());
}

// The event is ignored in both cases: while a merge runs the window stays, otherwise unload
// removes it and clears g_form.
void frmSomma::closeEvent(QCloseEvent *e)
{
    // A merge in progress finishes first.
    if (m_inCorso) {
        e->ignore();
        return;
    }
    e->ignore();
    unload();
}

// Linear scan past every entry that sorts at or before name, ignoring case, so a name equal to an
// existing one goes after it; with ALFA and beta listed, Beta lands at index 2.
void frmSomma::inserisciOrdinato(const QString &name)
{
    int i = 0;
    while (i < lbArchivi->count() && lbArchivi->item(i)->text().compare(name, Qt::CaseInsensitive) <= 0)
        ++i;
    lbArchivi->insertItem(i, name);
}

void frmSomma::cbAggiungi_Click()
{
    if (m_inCorso)
        return;
    QListWidgetItem *it = lbArchivi->currentItem();
    // A current item need not be selected, so both conditions are required before anything moves.
    if (!it || !it->isSelected())
        return;
    const QString name = it->text();
    qint16 anno = 0;
    try {
        anno = archivio::FileAnnoRil(name);
    } catch (const RuntimeError &e) {
        errore(e.description());
        return;
    }
    // The list is empty only for the first pick, so that archive's year becomes the year every
    // later pick must match; an archive of 2016 after one of 2015 is refused.
    if (lbFileSomma->count() == 0)
        PrimoAnno = anno;
    if (anno != PrimoAnno) {
        errore(QStringLiteral("Il Primo File Selezionato Contiene Dati dell'Anno ") + QString::number(PrimoAnno) +
               QStringLiteral("\r\n\r\nMentre il File Selezionato si Riferisce all'Anno ") +
               QString::number(anno));
        return;
    }
    lbFileSomma->addItem(name);
    // takeItem only detaches the item, so it is deleted here after its text has been copied to the
    // other list.
    delete lbArchivi->takeItem(lbArchivi->row(it));
}

void frmSomma::cbTogli_Click()
{
    if (m_inCorso)
        return;
    QListWidgetItem *it = lbFileSomma->currentItem();
    if (!it || !it->isSelected())
        return;
    // The name goes back to its sorted place, not to the end.
    inserisciOrdinato(it->text());
    delete lbFileSomma->takeItem(lbFileSomma->row(it));
}

// Disables the six interactive controls; cbElencoSomma stays as it is because it carries the
// progress caption.
void frmSomma::occupato(bool on)
{
    m_inCorso = on;
    for (QWidget *w : {static_cast<QWidget *>(lbArchivi), static_cast<QWidget *>(cbAggiungi),
                       static_cast<QWidget *>(cbTogli), static_cast<QWidget *>(cbSomma),
                       static_cast<QWidget *>(lbFileSomma), static_cast<QWidget *>(txtNomeFileSomma)})
        w->setEnabled(!on);
}

void frmSomma::cbSomma_Click()
{
    if (m_inCorso)
        return;
    QString nome = txtNomeFileSomma->text();
    if (nome.isEmpty()) {
        errore(QStringLiteral("Devi Prima Scrivere il nome del File Risultante"));
        return;
    }
    if (lbFileSomma->count() < 2) {
        errore(QStringLiteral("Bisogna Selezionare 2 o più File"));
        cbElencoSomma->setText(kTitoloSomma);
        ui::setArrow();
        return;
    }
    ui::setHourglass();
    // Everything from the first dot onward is dropped and shown back to the user, so
    // Totale.2015.Q40 becomes Totale.
    const qsizetype dot = nome.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        nome = nome.left(dot);
        txtNomeFileSomma->setText(nome);
    }
    if (nome.trimmed().isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\'))) {
        ui::setArrow();
        errore(QStringLiteral("Il nome del File Risultante non è valido: scrivi solo il nome, senza "
                              "cartelle (né \"/\" né \"\\\")."));
        txtNomeFileSomma->setFocus();
        return;
    }
    if (const QString rifiuto = archivio::nomeRisultatoRifiutato(nome); !rifiuto.isEmpty()) {
        ui::setArrow();
        errore(rifiuto);
        txtNomeFileSomma->setFocus();
        return;
    }

    QStringList sorgenti;
    for (int i = 0; i < lbFileSomma->count(); ++i)
        sorgenti << archivio::datiFolder() + QLatin1Char('/') + lbFileSomma->item(i)->text();

    const QString nomeFile = nome + QStringLiteral(".Q40");
    // An empty answer means no archive by that file name exists yet, and the result then goes in
    // the data folder.
    QString risultato = archivio::archivioEsistente(nomeFile);
    const bool esiste = !risultato.isEmpty();
    if (!esiste)
        risultato = archivio::datiFolder() + QLatin1Char('/') + nomeFile;
    // Compared by file name, ignoring case, against the open archive, which cannot be the merge
    // target.
    if (!NomeArchivio.isEmpty() &&
        QFileInfo(risultato).fileName().compare(NomeArchivio + QStringLiteral(".Q40"), Qt::CaseInsensitive) == 0) {
        ui::setArrow();
        errore(QStringLiteral("L'archivio %1 è quello aperto: scegli un altro nome per il File Risultante.")
                   .arg(NomeArchivio));
        txtNomeFileSomma->setFocus();
        return;
    }
    // The result may not overwrite one of its own sources.
    for (const QString &s : sorgenti)
        if (QFileInfo(s).fileName().compare(QFileInfo(risultato).fileName(), Qt::CaseInsensitive) == 0) {
            ui::setArrow();
            errore(QStringLiteral("Il File Risultante non può essere uno degli archivi da sommare: %1")
                       .arg(QFileInfo(s).fileName()));
            txtNomeFileSomma->setFocus();
            return;
        }
    // Answering No also clears the name, so the next attempt needs a new one.
    if (esiste) {
        if (ui::msgBox(QStringLiteral("File già Esistente\r\n\r\nVuoi Sovrascriverlo"), ui::Buttons::YesNo,
                       ui::Icon::Critical) != ui::Answer::Yes) {
            txtNomeFileSomma->clear();
            txtNomeFileSomma->setFocus();
            ui::setArrow();
            return;
        }
    }

    // The caption follows the copy at a rate the eye follows, and is brought up to
    // the last record copied whenever a question stops the run.
    Pace pace;
    // Shared by the callbacks below; repaint paints the header button at once instead of waiting
    // for the event loop.
    int copiati = 0, totale = 0;
    auto mostra = [&] {
        cbElencoSomma->setText(QStringLiteral("Copiati: ") + QString::number(copiati) + QLatin1Char('/') +
                               QString::number(totale));
        cbElencoSomma->repaint();
    };
    archivio::Somma somma;
    // The caption is brought up to date before the question, so the user sees which record is in
    // conflict.
    somma.chiediSovrascrivi = [&] {
        mostra();
        return ui::msgBox(QStringLiteral("La Scheda Q40 che si stà Importando già Esiste\r\n\r\nSovrascrivo la "
                                         "Scheda con quella Nuova"),
                          ui::Buttons::YesNo, ui::Icon::Critical) == ui::Answer::Yes;
    };
    somma.chiediTutte = [] {
        return ui::msgBox(QStringLiteral("Sovrascrivo Tutte le Schede Esistenti"), ui::Buttons::YesNo,
                          ui::Icon::Information) == ui::Answer::Yes;
    };
    // Highlights the source being copied and restarts the count at 1 of its n records.
    somma.inizioSorgente = [&](int indice, int n) {
        lbFileSomma->setCurrentRow(indice);
        copiati = 1;
        totale = n;
        mostra();
    };
    somma.avanzamento = [&](int pos, int n) {
        copiati = pos;
        totale = n;
        // Redrawn only when pace.due() is true or at the last record, so the final count is always
        // shown.
        if (pos == n || pace.due())
            mostra();
    };
    // The controls stay disabled for the whole run, and are enabled again after both a normal end
    // and a caught error.
    occupato(true);
    try {
        somma.esegui(sorgenti, risultato, PrimoAnno, esiste);
    } catch (const RuntimeError &e) {
        ui::setArrow();
        errore(e.description());
    }
    occupato(false);
    // Restores the header that the progress caption replaced.
    cbElencoSomma->setText(kTitoloSomma);
    ui::setArrow();
}
