/*
 * The record list window, built in code and kept as one instance. On its first show it reads the
 * province, health-unit and institute lists from the archive, opens a connection for the grid and
 * shows every record with no place chosen. Each colour button or place picker goes through
 * filtraStato or filtraLuogo to applica, which calls AggiornaLista and puts back the status, place
 * and pickers when the archive refuses the change. AggiornaLista rewrites qrySchedeQ40, publishes
 * ListaWhere and refills the grid and its three counters. Double-clicking a row disables the list
 * until the record form calls tornaDallaScheda. The export buttons pass ListaWhere and a file name
 * built from the applied place, and ESCI or the close box resets the stored query before
 * unloading.
 */
#include "frmLista.h"

#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "FrmWekExp.h"
#include "JOL2000_Main.h"
#include "Lista.h"
#include "ModelloSchede.h"
#include "Vb.h"
#include "WindowHooks.h"
#include "frmOmburExp.h"
#include "frmQ40.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace JOL2000_Main;

namespace
{

// The single window: instance() creates it, while unload() and the destructor set it back to
// nullptr, so loaded() never returns a window that is being destroyed.
frmLista *g_form = nullptr;

const QString kDidascalia = QStringLiteral("LISTA SCHEDE Q40");

// Each colour is shared by a counter and its button, both through vbColor, so the button matches
// the count it selects.
constexpr quint32 kTutte = 0x00808000;
constexpr quint32 kComplete = 0x00C00000;
constexpr quint32 kIncomplete = 0x00000080;

void colora(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// Bold fixed-width counter whose minimum width fits eleven digits, so a larger count does not
// resize the panel.
QLabel *contatore(const QString &name, QWidget *parent, const QColor &testo, const QColor &sfondo)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    l->setFont(f);
    l->setAutoFillBackground(true);
    colora(l, QPalette::Window, sfondo);
    colora(l, QPalette::WindowText, testo);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QString(11, QLatin1Char('0'))));
    return l;
}

QPushButton *bottoneColore(const QString &name, QWidget *parent, const QColor &c,
                           const QString &tip)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFixedSize(30, 22);
    b->setToolTip(tip);
    colora(b, QPalette::Button, c);
    return b;
}

// Editable, but NoInsert means typed text never becomes an entry. Completion matches anywhere in
// the text, ignoring case. Text that names no entry later yields "" from testoLegato.
QComboBox *dataCombo(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    c->completer()->setFilterMode(Qt::MatchContains);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// A panel drawn as a tab strip of one tab: the strip, named, and the page it holds.
QWidget *pannello(QTabWidget *&strip, QWidget *parent, const QString &name, const QString &caption)
{
    // The strip is returned through the reference so the caller's member pointer (sstLuogo and the
    // others) is set before it is added to a layout.
    strip = new QTabWidget(parent);
    strip->setObjectName(name);
    auto *page = new QWidget;
    strip->addTab(page, caption);
    return page;
}

// Signals are blocked, so refilling fires no handler. The index -1 and the empty edit text leave
// no entry shown, which means no place filter.
void riempi(QComboBox *c, const QList<lista::Voce> &voci)
{
    const QSignalBlocker block(c);
    c->clear();
    for (const lista::Voce &v : voci)
        c->addItem(v.testo, v.valore);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

void svuota(QComboBox *c)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(-1);
    // Only the data combos are editable; ComboProvincia has no edit text to clear.
    if (c->isEditable())
        c->setEditText(QString());
}

} // namespace

// Creates the window but does not load it; Show runs Form_Load the first time.
frmLista *frmLista::instance()
{
    if (!g_form)
        g_form = new frmLista;
    return g_form;
}

frmLista *frmLista::loaded()
{
    return g_form;
}

void frmLista::unload()
{
    if (!g_form)
        return;
    // g_form is cleared before teardown so loaded() already returns nullptr. The model is closed
    // and both connections released before unloadForm.
    frmLista *f = g_form;
    g_form = nullptr;
    f->adcSchedeQ40->chiudi();
    f->m_griglia.reset();
    f->m_schema.reset();
    unloadForm(f);
}

frmLista::frmLista()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmLista"));
    setWindowTitle(kDidascalia);
    // Integer division: 9435 / 15 = 629 wide, 6765 / 15 = 451 high.
    setFixedSize(9435 / 15, 6765 / 15);
    // The model must exist before creaControlli, which hands it to the grid with setModel.
    adcSchedeQ40 = new ModelloSchede(this);
    creaControlli();
}

frmLista::~frmLista()
{
    if (g_form == this)
        g_form = nullptr;
}

void frmLista::creaControlli()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(6);
    auto *alto = new QHBoxLayout;
    main->addLayout(alto);

    // Place filter.
    auto *pLuogo = pannello(sstLuogo, this, QStringLiteral("sstLuogo"),
                            QStringLiteral("Luogo dell'intervento"));
    auto *gl = new QGridLayout(pLuogo);
    gl->setContentsMargins(6, 6, 6, 6);
    gl->setVerticalSpacing(4);
    lbProvincia = new QLabel(QStringLiteral("PROVINCIA"), pLuogo);
    lbProvincia->setObjectName(QStringLiteral("lbProvincia"));
    lbUSL = new QLabel(QStringLiteral("USL"), pLuogo);
    lbUSL->setObjectName(QStringLiteral("lbUSL"));
    lbIstituto = new QLabel(QStringLiteral("ISTITUTO"), pLuogo);
    lbIstituto->setObjectName(QStringLiteral("lbIstituto"));
    ComboProvincia = new QComboBox(pLuogo);
    ComboProvincia->setObjectName(QStringLiteral("ComboProvincia"));
    dcUSL = dataCombo(QStringLiteral("dcUSL"), pLuogo);
    dcIstituti = dataCombo(QStringLiteral("dcIstituti"), pLuogo);
    const QList<QLabel *> etichette = {lbProvincia, lbUSL, lbIstituto};
    const QList<QComboBox *> scelte = {ComboProvincia, dcUSL, dcIstituti};
    // All three X buttons share one object name and carry their row in the Index property.
    // Whichever is clicked, cmdTuttiRec_Click clears every picker.
    for (int i = 0; i < 3; ++i) {
        auto *x = new QPushButton(QStringLiteral("X"), pLuogo);
        x->setObjectName(QStringLiteral("cmdTuttiRec"));
        x->setProperty("Index", i);
        x->setFixedSize(24, 22);
        cmdTuttiRec.append(x);
        gl->addWidget(etichette[i], i, 0);
        gl->addWidget(scelte[i], i, 1);
        gl->addWidget(x, i, 2);
        connect(x, &QPushButton::clicked, this, [this, i] { cmdTuttiRec_Click(i); });
    }
    gl->setColumnStretch(1, 1);
    alto->addWidget(sstLuogo, 1);

    // Counters.
    auto *pConta =
        pannello(sstConteggi, this, QStringLiteral("sstConteggi"), QStringLiteral("Schede"));
    auto *gc = new QGridLayout(pConta);
    gc->setContentsMargins(6, 6, 6, 6);
    gc->setVerticalSpacing(4);
    lbNSchedeCaption = new QLabel(QStringLiteral("N° Schede"), pConta);
    lbCompleteCaption = new QLabel(QStringLiteral("Complete"), pConta);
    lbIncompleteCaption = new QLabel(QStringLiteral("Incomplete"), pConta);
    lbNSchede = contatore(QStringLiteral("lbNSchede"), pConta, Qt::white, vbColor(kTutte));
    lbComplete = contatore(QStringLiteral("lbComplete"), pConta, Qt::yellow, vbColor(kComplete));
    lbIncomplete =
        contatore(QStringLiteral("lbIncomplete"), pConta, Qt::yellow, vbColor(kIncomplete));
    cbTutte = bottoneColore(QStringLiteral("cbTutte"), pConta, vbColor(kTutte),
                            QStringLiteral("TUTTE LE SCHEDE"));
    cbComplete = bottoneColore(QStringLiteral("cbComplete"), pConta, vbColor(kComplete),
                               QStringLiteral("SCHEDE COMPLETE"));
    cbIncomplete = bottoneColore(QStringLiteral("cbIncomplete"), pConta, vbColor(kIncomplete),
                                 QStringLiteral("SCHEDE INCOMPLETE"));
    const QList<QWidget *> righe[3] = {{lbNSchedeCaption, lbNSchede, cbTutte},
                                       {lbCompleteCaption, lbComplete, cbComplete},
                                       {lbIncompleteCaption, lbIncomplete, cbIncomplete}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            gc->addWidget(righe[r][c], r, c);
    alto->addWidget(sstConteggi, 0);

    // Records.
    auto *pSchede =
        pannello(sstSchede, this, QStringLiteral("sstSchede"), QStringLiteral("Schede Q40"));
    auto *vs = new QVBoxLayout(pSchede);
    vs->setContentsMargins(4, 4, 4, 4);
    dgSchedeQ40 = new QTableView(pSchede);
    dgSchedeQ40->setObjectName(QStringLiteral("dgSchedeQ40"));
    dgSchedeQ40->setModel(adcSchedeQ40);
    dgSchedeQ40->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgSchedeQ40->setSelectionMode(QAbstractItemView::SingleSelection);
    dgSchedeQ40->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSchedeQ40->setWordWrap(false);
    dgSchedeQ40->setAlternatingRowColors(true);
    dgSchedeQ40->verticalHeader()->hide();
    dgSchedeQ40->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dgSchedeQ40->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    {
        const QFontMetrics fm(dgSchedeQ40->horizontalHeader()->font());
        // Room for the caption, or for the values the column holds when they are wider.
        for (int c = 0; c < ModelloSchede::kColonne; ++c) {
            const QString campo = ModelloSchede::campo(c);
            int cifre = 2;
            if (campo == QLatin1String("NomeFile"))
                cifre = 12;
            else if (campo == QLatin1String("CodIstCura"))
                cifre = 8;
            else if (campo == QLatin1String("NumScheda") ||
                     campo.startsWith(QLatin1String("CodPrv")))
                cifre = 6;
            const int w = std::max(fm.horizontalAdvance(ModelloSchede::didascalia(c)),
                                   fm.horizontalAdvance(QString(cifre, QLatin1Char('0'))));
            dgSchedeQ40->setColumnWidth(c, w + 14);
        }
    }
    vs->addWidget(dgSchedeQ40, 1);
    auto *bottoni = new QHBoxLayout;
    cbEsportaOmbur = new QPushButton(QStringLiteral("Esport per OMBUR"), pSchede);
    cbEsportaOmbur->setObjectName(QStringLiteral("cbEsportaOmbur"));
    cbEsportaWek = new QPushButton(QStringLiteral("Questionario WEK"), pSchede);
    cbEsportaWek->setObjectName(QStringLiteral("cbEsportaWek"));
    cbEsci = new QPushButton(QStringLiteral("ESCI"), pSchede);
    cbEsci->setObjectName(QStringLiteral("cbEsci"));
    for (QPushButton *b : {cbEsportaOmbur, cbEsportaWek, cbEsci}) {
        b->setMinimumWidth(130);
        bottoni->addWidget(b);
    }
    // The stretch goes in at index 2, before ESCI, which keeps the two export buttons on the left
    // and ESCI on the right.
    bottoni->insertStretch(2, 1);
    vs->addLayout(bottoni);
    main->addWidget(sstSchede, 1);

    connect(cbTutte, &QPushButton::clicked, this, &frmLista::cbTutte_Click);
    connect(cbComplete, &QPushButton::clicked, this, &frmLista::cbComplete_Click);
    connect(cbIncomplete, &QPushButton::clicked, this, &frmLista::cbIncomplete_Click);
    // activated fires only on a user's choice, so setting an index from code never reruns the
    // filter.
    connect(ComboProvincia, &QComboBox::activated, this, &frmLista::ComboProvincia_Click);
    connect(dcUSL, &QComboBox::activated, this, &frmLista::dcUSL_Change);
    connect(dcIstituti, &QComboBox::activated, this, &frmLista::dcIstituti_Change);
    connect(dgSchedeQ40, &QTableView::activated, this, &frmLista::dgSchedeQ40_DblClick);
    connect(cbEsportaOmbur, &QPushButton::clicked, this, &frmLista::cbEsportaOmbur_Click);
    connect(cbEsportaWek, &QPushButton::clicked, this, &frmLista::cbEsportaWek_Click);
    connect(cbEsci, &QPushButton::clicked, this, &frmLista::cbEsci_Click);
}

void frmLista::Show()
{
    // The load runs once per window. On failure the window has already been unloaded, so nothing
    // is shown.
    if (!m_caricato) {
        m_caricato = true;
        if (!Form_Load())
            return;
    }
    setVisible(true);
    activateWindow();
}

bool frmLista::Form_Load()
{
    // The main window stays on screen until the list takes its place: while
    // the load lets events run, it must not start a second operation.
    QWidget *principale = hooks::loadedMain();
    if (principale)
        principale->setEnabled(false);
    try {
        lista::Luoghi luoghi;
        {
            // The connection is scoped, so the archive closes once the three lists are read.
            db::Connection archivio(archivePath(), db::Connection::Archive);
            luoghi = lista::luoghi(archivio);
        }
        {
            const QSignalBlocker block(ComboProvincia);
            ComboProvincia->clear();
            for (const lista::Voce &v : luoghi.province)
                ComboProvincia->addItem(v.testo, v.valore);
        }
        // Lets the screen repaint between the fills of the long lists.
        QCoreApplication::processEvents();
        CentraForm(this);
        cbEsportaOmbur->setText(QStringLiteral("Esport per OMBUR"));
        riempi(dcUSL, luoghi.unitaSanitarie);
        QCoreApplication::processEvents();
        riempi(dcIstituti, luoghi.istituti);
        QCoreApplication::processEvents();
        // The grid keeps its own connection for as long as the list is loaded, separate from
        // m_schema, which AggiornaLista replaces on each selection.
        m_griglia = std::make_shared<db::Connection>(archivePath());
        nessunLuogo();
        // Starts on all records (status 1) with no place, so ListaWhere and m_luogo begin in
        // agreement.
        TipoListaCorrente = 1;
        FiltroLuogo.clear();
        m_luogo = Luogo();
        AggiornaLista(TipoListaCorrente, FiltroLuogo);
    } catch (const RuntimeError &e) {
        ui::setArrow();
        ui::showError(e.description());
        // The main window is enabled again only if it is still the one loaded, and is left alone
        // if it was replaced meanwhile.
        if (principale && hooks::loadedMain() == principale)
            principale->setEnabled(true);
        unload();
        return false;
    }
    // The archive name and year are appended only while the title is no longer than the bare
    // caption, so a reload does not append them twice.
    if (!NomeArchivio.isEmpty() && windowTitle().size() <= kDidascalia.size())
        setWindowTitle(kDidascalia + QStringLiteral("  -  ( ") + NomeArchivio +
                       QStringLiteral("  -  ") + AnnoArchivio + QStringLiteral(" )"));
    setVisible(true);
    // The main window is unloaded only after the list is visible, so some window is always on
    // screen.
    hooks::unloadMain();
    ui::setArrow();
    // Right after loading the count is written with "#,#": an empty archive shows blanks.
    lbNSchede->setText(vb::Format(vb::Format(adcSchedeQ40->rowCount(), QStringLiteral("#,#")),
                                  QStringLiteral("@@@@@@@@@")));
    return true;
}

void frmLista::AggiornaLista(qint32 &TipoLista, QString &Filtro)
{
    // The previous connection is released before the new one opens, so one connection at a time
    // holds the stored query.
    m_schema.reset();
    m_schema = std::make_shared<db::Connection>(archivePath());
    const QString where = lista::listaWhere(TipoLista, Filtro);
    m_schema->setQuerySql(QStringLiteral("qrySchedeQ40"), lista::sqlSchede(where));
    // The exports read ListaWhere and the stored query alike: it follows the
    // query only once the archive holds it.
    ListaWhere = where;

    // The grid reads the rows of the stored selection and counts them as it goes:
    // one pass gives the rows and the three counters.
    TestoSQL = lista::sqlGriglia(ListaWhere);
    adcSchedeQ40->imposta(m_griglia, ListaWhere);
    const int schede = adcSchedeQ40->rowCount();
    lbNSchede->setText(lista::testoContatore(schede));
    lbComplete->setText(lista::testoContatore(adcSchedeQ40->complete()));
    // Incomplete is derived, not counted: 120 rows with 85 complete show 35.
    lbIncomplete->setText(lista::testoContatore(schede - adcSchedeQ40->complete()));
}

// Only RuntimeError is caught and shown; any other exception propagates to the caller.
template <typename F> bool frmLista::esegui(F &&f)
{
    try {
        f();
        return true;
    } catch (const RuntimeError &e) {
        ui::setArrow();
        ui::showError(e.description());
        return false;
    }
}

QString frmLista::testoLegato(const QComboBox *dc)
{
    // Only an exact match of the whole text counts. A partial typed text like the start of a name
    // returns "".
    const int i = dc->findText(dc->currentText(), Qt::MatchExactly);
    return i >= 0 ? dc->itemData(i).toString() : QString();
}

void frmLista::nessunLuogo()
{
    svuota(ComboProvincia);
    svuota(dcUSL);
    svuota(dcIstituti);
}

// There are three outcomes. Success keeps the new selection. If the query was stored but the grid
// failed, ListaWhere already equals the new WHERE, so the new place is kept too. If storing
// failed, ListaWhere is unchanged and everything reverts.
void frmLista::applica(qint32 tipo, const QString &clausola, const Luogo &luogo)
{
    const qint32 tipoPrima = TipoListaCorrente;
    const QString filtroPrima = FiltroLuogo;
    TipoListaCorrente = tipo;
    FiltroLuogo = clausola;
    if (esegui([&] { AggiornaLista(TipoListaCorrente, FiltroLuogo); })) {
        m_luogo = luogo;
        return;
    }
    if (ListaWhere == lista::listaWhere(TipoListaCorrente, FiltroLuogo)) {
        m_luogo = luogo; // stored; only the grid failed
        return;
    }
    // Back to the selection the archive still holds, pickers included.
    TipoListaCorrente = tipoPrima;
    FiltroLuogo = filtroPrima;
    // Blocking signals keeps the restore from firing any handler while the pickers are reset.
    const QSignalBlocker b1(ComboProvincia), b2(dcUSL), b3(dcIstituti);
    ComboProvincia->setCurrentIndex(m_luogo.sigla.isEmpty() ? -1 : ComboProvincia->findData(m_luogo.sigla));
    dcUSL->setCurrentIndex(m_luogo.usl.isEmpty() ? -1 : dcUSL->findData(m_luogo.usl));
    dcIstituti->setCurrentIndex(m_luogo.istituto.isEmpty() ? -1 : dcIstituti->findData(m_luogo.istituto));
    // The data combos are editable, so index -1 alone would leave the refused text showing.
    for (QComboBox *c : {dcUSL, dcIstituti})
        if (c->currentIndex() < 0)
            c->setEditText(QString());
}

void frmLista::filtraStato(qint32 tipo)
{
    // A status change drops any place filter and clears the pickers.
    nessunLuogo();
    applica(tipo, QString(), Luogo());
}

void frmLista::filtraLuogo(const QString &clausola, const Luogo &luogo)
{
    // A place change keeps the current status.
    applica(TipoListaCorrente, clausola, luogo);
}

void frmLista::cbTutte_Click()
{
    // Status codes: 1 all records, -1 complete, 0 incomplete, which is the code the OMBUR export
    // refuses.
    filtraStato(1);
}
void frmLista::cbComplete_Click()
{
    filtraStato(-1);
}
void frmLista::cbIncomplete_Click()
{
    filtraStato(0);
}

void frmLista::cmdTuttiRec_Click(int)
{
    // The index is ignored: each X clears all three places.
    ui::setHourglass();
    nessunLuogo();
    filtraLuogo(QString(), Luogo());
    ui::setArrow();
}

void frmLista::ComboProvincia_Click()
{
    // An empty province text means no place, with the current status kept.
    if (ComboProvincia->currentText().isEmpty()) {
        filtraLuogo(QString(), Luogo());
        return;
    }
    // Only one kind of place filters at a time, so choosing a province empties the other two
    // pickers.
    svuota(dcUSL);
    svuota(dcIstituti);
    const QString sigla = ComboProvincia->currentData().toString();
    filtraLuogo(lista::clausolaProvincia(sigla), {sigla, QString(), QString()});
}

void frmLista::dcUSL_Change()
{
    const QString codice = testoLegato(dcUSL);
    // Text that names no entry changes nothing, neither the filter nor the other pickers.
    if (codice.isEmpty())
        return;
    // Scrolls the edit back to the start of a long description.
    dcUSL->lineEdit()->setCursorPosition(0);
    svuota(ComboProvincia);
    svuota(dcIstituti);
    filtraLuogo(lista::clausolaUSL(codice), {QString(), codice, QString()});
}

void frmLista::dcIstituti_Change()
{
    const QString codice = testoLegato(dcIstituti);
    if (codice.isEmpty())
        return;
    dcIstituti->lineEdit()->setCursorPosition(0);
    svuota(ComboProvincia);
    svuota(dcUSL);
    filtraLuogo(lista::clausolaIstituto(codice), {QString(), QString(), codice});
}

void frmLista::dgSchedeQ40_DblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The key read from columns 1 and 2 is later matched as NomeFile and NumScheda.
    const QString nomeFile = adcSchedeQ40->testo(index.row(), 1);
    const QString numScheda = adcSchedeQ40->testo(index.row(), 2);
    ui::setHourglass();
    // The list waits for the record form: a second record opened over a record
    // being edited would lose its changes.
    setEnabled(false);
    // The callback is set before Show. It goes through loaded(), so it does nothing once the list
    // has been unloaded.
    frmQ40::tornaAllaLista = [] {
        if (frmLista *l = frmLista::loaded())
            l->tornaDallaScheda();
    };
    frmQ40 *f = frmQ40::instance();
    f->Chiamante = QStringLiteral("2");
    f->Show();
    if (frmQ40::loaded() != f) {
        ui::setArrow(); // the form could not read the records and has given the list back
        return;
    }
    try {
        // The form loads the records of the list's status and is then narrowed to the clicked
        // record; fields are read only if it is found.
        f->Aggiorna_SchedeQ40(TipoListaCorrente);
        f->recSchedeQ40->setFilter(Recordset::Criteria{{QStringLiteral("NomeFile"), nomeFile},
                                                       {QStringLiteral("NumScheda"), numScheda}});
        if (f->recSchedeQ40->RecordCount() > 0)
            f->LeggiCampi();
    } catch (const RuntimeError &e) {
        ui::showError(e.description());
    }
    QCoreApplication::processEvents();
    // Navigation and status buttons are disabled so the form stays on the one record opened from
    // the list.
    for (QPushButton *b : {f->cbFirst, f->cbLast, f->cbNext, f->cbPrev, f->cbNScheda, f->cbTutte,
                           f->cbComplete, f->cbIncomplete})
        b->setEnabled(false);
    f->activateWindow();
    ui::setArrow();
}

void frmLista::tornaDallaScheda()
{
    setEnabled(true);
    setVisible(true);
    activateWindow();
    // A reread that fails is reported, and the list is already enabled and usable.
    esegui([&] { adcSchedeQ40->Refresh(); });
}

QString frmLista::suffisso() const
{
    // The selection applied, not what the pickers show now: a text typed into a
    // data combo that names no entry leaves the filter, and so the name, as they were.
    return lista::suffissoUscita(m_luogo.sigla, m_luogo.usl, m_luogo.istituto, TipoListaCorrente);
}

void frmLista::cbEsportaOmbur_Click()
{
    if (TipoListaCorrente == 0) {
        ui::msgBox(QStringLiteral("NON POSSO ESPORTARE DATI OMBUR DELLE SOLO SCHEDE INCOMPLETE"));
        return;
    }
    // The file name comes from the applied place and status (suffisso), not from what the pickers
    // show.
    FileEsportazione = lista::fileOmbur(NomeArchivio, suffisso());
    frmOmburExp::Show(ListaWhere);
}

void frmLista::cbEsportaWek_Click()
{
    // Period 0 tells the questionnaire to use the list's selection, not a quarter.
    PeriodoQuestionario = 0;
    FileQuestionario = lista::fileWek(NomeArchivio, suffisso());
    FrmWekExp::Mostra(FrmWekExp::sullArchivioAperto(0, FileQuestionario, ListaWhere), this);
}

void frmLista::cbEsci_Click()
{
    ui::setHourglass();
    // The stored query is left on the complete records for the exports that
    // read it later; should the archive refuse, the list still closes.
    esegui([&] {
        // m_schema is null if the last AggiornaLista threw while opening its connection, so one is
        // opened here.
        if (!m_schema)
            m_schema = std::make_shared<db::Connection>(archivePath());
        m_schema->setQuerySql(QStringLiteral("qrySchedeQ40"), lista::sqlChiusura());
    });
    hooks::showMain();
    // The callback is cleared only when no record form is loaded; an open form keeps it, and it
    // does nothing once loaded() returns nullptr.
    if (frmQ40::tornaAllaLista && !frmQ40::loaded())
        frmQ40::tornaAllaLista = nullptr;
    unload();
    ui::setArrow();
}

void frmLista::closeEvent(QCloseEvent *e)
{
    // The close box leaves the list the way ESCI does, main window and stored query included.
    e->ignore();
    if (isEnabled())
        cbEsci_Click();
}
