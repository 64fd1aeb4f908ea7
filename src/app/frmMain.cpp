/*
 * The main window, kept as one instance in g_form: a fixed-size window with a banner and a frame
 * of tool buttons. New and Open make an archive current through rendiAperto, which takes the
 * archive lock if needed, sets the archive globals and enables the archive buttons; the other
 * buttons open further windows through the hooks. An Operazione marks a running operation: while
 * any is alive the button frame is disabled, and a close request is held back until the last one
 * ends. Each activation rebuilds the caption from the globals.
 */
#include "frmMain.h"

#include "Archivio.h"
#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "Files.h"
#include "Importa.h"
#include "JOL2000_Main.h"
#include "Lock.h"
#include "Pictures.h"
#include "Vb.h"
#include "WindowHooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QEvent>
#include <QShowEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

using namespace JOL2000_Main;

namespace {
// Set by instance(), cleared by unload() and by the destructor.
frmMain *g_form = nullptr;

// Twips to pixels.
constexpr int px(int twips) { return twips / 15; }
} // namespace

// Created on first call; Form_Load runs once, right after construction, before anything shows the
// window.
frmMain *frmMain::instance()
{
    if (!g_form) {
        g_form = new frmMain;
        g_form->Form_Load();
    }
    return g_form;
}

frmMain *frmMain::loaded() { return g_form; }

// g_form is cleared before unloadForm, so loaded() returns null while the window waits for
// deletion.
void frmMain::unload()
{
    if (!g_form)
        return;
    frmMain *f = g_form;
    g_form = nullptr;
    unloadForm(f);
}

frmMain::frmMain() : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("JOL-2010"));
    // px divides twips by 15: 9480 gives 632 and 6945 gives 463 pixels.
    setFixedSize(px(9480), px(6945));
    setStyleSheet(QStringLiteral("frmMain { background: #ECECEC; }"));

    picBanner = new QWidget(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    // At 7,4 and 617x291 pixels.
    picBanner->setGeometry(px(105), px(60), px(9255), px(4365));
    auto *banner = new QLabel(picBanner);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setGeometry(0, 0, picBanner->width(), picBanner->height());
    banner->setPixmap(pictures::banner(picBanner->size()));

    lbEdizione = new QLabel(QStringLiteral("EDIZIONE 2010"), picBanner);
    lbEdizione->setObjectName(QStringLiteral("lbEdizione"));
    QFont vf(QStringLiteral("Verdana"));
    vf.setPointSizeF(14.25);
    lbEdizione->setFont(vf);
    lbEdizione->setAlignment(Qt::AlignCenter);
    lbEdizione->setStyleSheet(QStringLiteral("color: #000080; background: #E0E0E0; border: 1px solid #B0B0B0;"));
    // A 200x36 label kept 12 px in from the banner's bottom-right corner.
    lbEdizione->setGeometry(picBanner->width() - 200 - 12, picBanner->height() - 36 - 12, 200, 36);

    fraPulsanti = new QFrame(this);
    fraPulsanti->setObjectName(QStringLiteral("fraPulsanti"));
    fraPulsanti->setFrameShape(QFrame::StyledPanel);
    // Starts at y 298 and ends 4 px above the window's bottom, 463-298-4 = 161 high; makeButton
    // reads this size, so it must be set before the buttons are made.
    fraPulsanti->setGeometry(px(105), px(4470), px(9255), height() - px(4470) - px(60));

    cbNuovo = makeButton(QStringLiteral("cbNuovo"), QStringLiteral("Nuovo Archivio"), 0, 0, pictures::Nuovo);
    cbApri = makeButton(QStringLiteral("cbApri"), QStringLiteral("  Apri   Archivio"), 0, 1, pictures::Apri);
    cbSomma = makeButton(QStringLiteral("cbSomma"), QStringLiteral("Somma Archivi"), 0, 2, pictures::Somma);
    cbQ40 = makeButton(QStringLiteral("cbQ40"), QStringLiteral("  Modello  Q.40"), 0, 3, pictures::Modello);
    cbImporta = makeButton(QStringLiteral("cbImporta"), QStringLiteral("Importa Q40"), 1, 0, pictures::Importa);
    cbEsportaWek = makeButton(QStringLiteral("cbEsportaWek"), QStringLiteral("Questionario WEK"), 1, 1, pictures::Wek);
    cbEsportaOmbur = makeButton(QStringLiteral("cbEsportaOmbur"), QStringLiteral("Esport per OMBUR"), 1, 2, pictures::Ombur);
    cbUscita = makeButton(QStringLiteral("cbUscita"), QStringLiteral("Uscita"), 1, 3, pictures::Uscita);
    // Same cell (1,3) as cbUscita.
    cbListeQ40 = makeButton(QStringLiteral("cbListeQ40"), QStringLiteral("Elenchi Mod. Q40"), 1, 3, pictures::Elenchi);
    // cbUscita lies beneath cbListeQ40: out of the mouse's reach, still in the keyboard order.
    cbUscita->lower();

    // Keyboard order: Apri, EsportaOmbur, ListeQ40, Somma, EsportaWek, Nuovo, Uscita, Q40,
    // Importa.
    QWidget::setTabOrder(cbApri, cbEsportaOmbur);
    QWidget::setTabOrder(cbEsportaOmbur, cbListeQ40);
    QWidget::setTabOrder(cbListeQ40, cbSomma);
    QWidget::setTabOrder(cbSomma, cbEsportaWek);
    QWidget::setTabOrder(cbEsportaWek, cbNuovo);
    QWidget::setTabOrder(cbNuovo, cbUscita);
    QWidget::setTabOrder(cbUscita, cbQ40);
    QWidget::setTabOrder(cbQ40, cbImporta);

    connect(cbNuovo, &QToolButton::clicked, this, &frmMain::cbNuovo_Click);
    connect(cbApri, &QToolButton::clicked, this, &frmMain::cbApri_Click);
    connect(cbSomma, &QToolButton::clicked, this, &frmMain::cbSomma_Click);
    connect(cbQ40, &QToolButton::clicked, this, &frmMain::cbQ40_Click);
    connect(cbImporta, &QToolButton::clicked, this, &frmMain::cbImporta_Click);
    connect(cbEsportaWek, &QToolButton::clicked, this, &frmMain::cbEsportaWek_Click);
    connect(cbEsportaOmbur, &QToolButton::clicked, this, &frmMain::cbEsportaOmbur_Click);
    connect(cbListeQ40, &QToolButton::clicked, this, &frmMain::cbListeQ40_Click);
    connect(cbUscita, &QToolButton::clicked, this, &frmMain::cbUscita_Click);
}

// Covers deletion by another path, such as WA_DeleteOnClose after a close, so that instance()
// builds a new window rather than returning a deleted one.
frmMain::~frmMain()
{
    if (g_form == this)
        g_form = nullptr;
}

// Places the button in a grid of four columns and two rows, the frame's spare space split into
// equal gaps. With w 153, h 76 and a 617x161 frame, gapX is (617-612)/5 = 1 and gapY is
// (161-152)/3 = 3, so cell (1,2) lands at x 309, y 82.
QToolButton *frmMain::makeButton(const QString &name, const QString &caption, int row, int col, int kind)
{
    auto *b = new QToolButton(fraPulsanti);
    b->setText(caption);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFocusPolicy(Qt::StrongFocus);
    const int w = px(2300), h = px(1150);
    const int gapX = (fraPulsanti->width() - 4 * w) / 5;
    const int gapY = (fraPulsanti->height() - 2 * h) / 3;
    b->setGeometry(gapX + col * (w + gapX), gapY + row * (h + gapY), w, h);
    // MS Sans Serif where it exists; else a sans serif of the same narrow metrics.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(12);
    f.setBold(true);
    b->setFont(f);
    // kind arrives as an int and is cast back to pictures::Kind.
    b->setIcon(pictures::button(static_cast<pictures::Kind>(kind)));
    b->setIconSize(QSize(36, 36));
    // Graphical style: the picture above the caption, on light grey.
    b->setStyleSheet(QStringLiteral(
        "QToolButton { background: #E0E0E0; border: 1px solid #8A8A8A; border-radius: 3px; "
        "padding: 4px 2px 2px 2px; }"
        "QToolButton:hover { background: #EAEAEA; }"
        "QToolButton:pressed { background: #D0D0D0; }"
        "QToolButton:focus { border: 2px solid #000080; }"
        "QToolButton:disabled { color: #9A9A9A; }"));
    return b;
}

// Every activation refreshes the caption and cursor, whatever else handles the event.
bool frmMain::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

// A show the program asks for activates the window and refreshes it at once.
void frmMain::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return; // restored from the task bar: the desktop activates it
    activateWindow();
    Form_Activate();
}

// Counts nested operations; only the outermost one disables the frame.
frmMain::Operazione::Operazione(frmMain *f) : m_f(f)
{
    if (m_f->m_occupato++ == 0)
        m_f->fraPulsanti->setEnabled(false);
}

// Only the last operation to end re-enables the frame and, if a close was asked meanwhile, posts
// it.
frmMain::Operazione::~Operazione()
{
    if (--m_f->m_occupato > 0)
        return;
    m_f->fraPulsanti->setEnabled(true);
    if (m_f->m_chiusuraRinviata) {
        m_f->m_chiusuraRinviata = false;
        // After the handler has returned, not inside it.
        QMetaObject::invokeMethod(m_f, &QWidget::close, Qt::QueuedConnection);
    }
}

void frmMain::closeEvent(QCloseEvent *e)
{
    // While an operation runs, the close is refused and remembered for Operazione's destructor.
    if (occupato()) {
        // Unloaded midway, the operation would go on over a window that is gone.
        m_chiusuraRinviata = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// With no archive named, the archive buttons start disabled.
void frmMain::Form_Load()
{
    CentraForm(this);
    if (NomeArchivio.isEmpty())
        abilitaArchivio(false);
    ui::setArrow();
}

void frmMain::Form_Activate()
{
    // Without an archive the caption is fixed text; the title is set only when it differs.
    const QString caption = NomeArchivio.isEmpty() ? QStringLiteral("JOL-2010.01") : mainCaption();
    if (windowTitle() != caption)
        setWindowTitle(caption);
    cbEsportaOmbur->setText(QStringLiteral("Esport per OMBUR"));
    ui::setArrow();
}

void frmMain::abilitaArchivio(bool on)
{
    cbQ40->setEnabled(on);
    cbEsportaOmbur->setEnabled(on);
    cbEsportaWek->setEnabled(on);
    cbListeQ40->setEnabled(on);
}

// Makes an archive current. Without a lock from the caller it tries to take one; a refusal leaves
// blocco null and the archive opens all the same. The lock goes to tieniBlocco before the globals,
// caption and buttons change.
void frmMain::rendiAperto(const QString &nome, const QString &anno, const QString &path, qint32 numRecord,
                          std::shared_ptr<files::Lock> blocco)
{
    if (!blocco) {
        try {
            blocco = archivio::blocca(nome);
        } catch (const RuntimeError &) {
            // The caller made it without a claim; the claim stays with whoever holds it.
        }
    }
    tieniBlocco(std::move(blocco));
    NomeArchivio = nome;
    AnnoArchivio = anno;
    ConnArchivio = vb::connString(path);
    NumRecord = numRecord;
    setWindowTitle(mainCaption());
    abilitaArchivio(true);
}

void frmMain::cbNuovo_Click()
{
    const QString nome = ui::inputBox(QStringLiteral("INSERIRE IL NOME DELL'ARCHIVIO DA CREARE"),
                                      QStringLiteral("JOL-2010"), QString());
    // An empty answer ends the command without a message.
    if (nome.isEmpty())
        return;
    // "/" separates folders here as "\" does elsewhere: both are refused.
    if (nome.contains(QLatin1Char('\\')) || nome.contains(QLatin1Char(' ')) || nome.contains(QLatin1Char('/'))) {
        ui::msgBox(QStringLiteral("IL NOME PUO' CONTENERE SOLO CARATTERI ALFABETICI"), ui::Buttons::Ok,
                   ui::Icon::Critical, QStringLiteral("JOL-2010"));
        return;
    }
    // Further rules on the name come from archivio::nomeRifiutato, whose text is shown as it is.
    const QString rifiuto = archivio::nomeRifiutato(nome);
    if (!rifiuto.isEmpty()) {
        ui::msgBox(rifiuto, ui::Buttons::Ok, ui::Icon::Critical, QStringLiteral("JOL-2010"));
        return;
    }
    const QString anno = ui::inputBox(QStringLiteral("INSERIRE ANNO DI RIFERIMENTO \r\n\r\nDEI MODELLI Q.40"),
                                      QStringLiteral("JOL-2010"),
                                      QString::number(QDate::currentDate().year()));
    if (anno.isEmpty())
        return;
    // The operation starts only after both prompts, so the buttons stay enabled while the operator
    // types.
    const Operazione op(this);
    // Only years 2010 to 2012 pass; text that Val reads as 0 is refused as well.
    const double year = vb::Val(anno);
    if (year < 2010 || year > 2012) {
        ui::msgBox(QStringLiteral("ANNO DI RIFERIMENTO ERRATO"), ui::Buttons::Ok, ui::Icon::Critical,
                   QStringLiteral("JOL-2010"));
        return;
    }
    ui::setHourglass();
    try {
        archivio::ensureDatiFolder();
        const QString path = archivio::pathOf(nome);
        // Claimed before the test, so that no other copy makes it meanwhile.
        auto blocco = archivio::blocca(nome);
        // Refused if the file already exists or archivio::esiste reports the name.
        if (QFileInfo::exists(path) || archivio::esiste(nome)) {
            ui::msgBox(QStringLiteral("Esiste già un file di dati con quel nome"), ui::Buttons::Ok,
                       ui::Icon::None, QStringLiteral("JOL-2010"));
            ui::setArrow();
            return;
        }
        // The new archive uses the "Generico" template and the typed year, and opens with 0
        // records and the lock taken above.
        archivio::createFromTemplate(path, anno, QStringLiteral("Generico"));
        rendiAperto(nome, anno, path, 0, std::move(blocco));
        ui::setArrow();
    } catch (const RuntimeError &e) {
        ui::setArrow();
        ui::showError(e.description());
    }
}

void frmMain::cbApri_Click()
{
    // The operation covers the whole open, the file dialog included.
    const Operazione op(this);
    // Leftovers are cleared and orphan copies offered before the dialog, so a restored archive can
    // be chosen in it.
    importa::pulisciAvanzi();
    offriCopieOrfane();
    ui::FileRequest req;
    req.defaultExt = QStringLiteral(".Q40");
    req.title = QStringLiteral("JOL-") + QLatin1String(kVersion) + QStringLiteral("  -  Apri Archivio");
    req.filter = QStringLiteral("Modelli Q.40 (*.Q40)|*.Q40");
    req.initialFolder = datiFolder() + QLatin1Char('/');
    QString chosen;
    try {
        chosen = ui::dialogs().openFile(req);
    } catch (const RuntimeError &e) {
        ui::showError(e.description());
        return;
    }
    if (chosen.isEmpty())
        return;
    ui::setHourglass();
    try {
        // The callback lets the window repaint during a long open; the button frame stays disabled
        // meanwhile.
        const archivio::Apertura a = archivio::apri(chosen, [] { QCoreApplication::processEvents(); });
        // A refused version shows the version line and leaves the current archive as it was.
        if (!a.accettato) {
            ui::msgBox(QStringLiteral(" L'ARCHIVIO CHE SI STA APRENDO E' STATO CREATO CON: \r\n\r\n") +
                           archivio::versionLine(a.versione) +
                           QStringLiteral("\r\n\r\n USARE LA VERSIONE APPROPRIATA PER APRIRLO "),
                       ui::Buttons::Ok, ui::Icon::Critical);
            ui::setArrow();
            return;
        }
        rendiAperto(a.nome, a.anno, archivio::pathOf(a.nome), a.numRecord, a.blocco);
        ui::setArrow();
        QCoreApplication::processEvents();
    } catch (const RuntimeError &e) {
        ui::setArrow();
        ui::showError(e.description());
    }
}

// Asks about each name from copieOrfane; No skips it, and a failed restore is reported before the
// loop moves on to the next name.
void frmMain::offriCopieOrfane()
{
    QStringList nomi;
    try {
        nomi = archivio::copieOrfane();
    } catch (const RuntimeError &) {
        return; // a "Dati" that cannot be listed: the dialog will tell
    }
    for (const QString &nome : nomi) {
        const ui::Answer r = ui::msgBox(
            QStringLiteral("Nella cartella Dati c'è la copia dell'archivio %1 rimasta da una "
                           "compattazione interrotta (%1.tmp), ma l'archivio %1.Q40 non c'è.\r\n\r\n"
                           "Ripristinare l'archivio %1 da questa copia?")
                .arg(nome),
            ui::Buttons::YesNo, ui::Icon::Question);
        if (r != ui::Answer::Yes)
            continue;
        try {
            archivio::ripristina(nome);
        } catch (const RuntimeError &e) {
            ui::showError(QStringLiteral("L'archivio %1 non può essere ripristinato:\r\n\r\n%2")
                              .arg(nome, e.description()));
        }
    }
}

// An unwired hook does nothing.
void frmMain::cbSomma_Click() { hooks::run(hooks::showSomma); }

void frmMain::cbQ40_Click()
{
    ui::setHourglass();
    hooks::run(hooks::showQ40);
}

void frmMain::cbEsportaWek_Click() { hooks::run(hooks::showWekPar); }

void frmMain::cbEsportaOmbur_Click()
{
    // The export file is named before the window opens: Ombur/<archive>.txt in the program folder.
    FileEsportazione = files::inProgram(QStringLiteral("Ombur/")) + NomeArchivio + QStringLiteral(".txt");
    hooks::run(hooks::showOmburExp);
}

void frmMain::cbListeQ40_Click()
{
    ui::setHourglass();
    hooks::run(hooks::showLista);
}

// Ends the event loop with code 0 directly; it does not go through closeEvent, so a running
// operation does not hold it back.
void frmMain::cbUscita_Click() { QApplication::exit(0); }
