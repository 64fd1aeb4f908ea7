/*
 * Provides a modal dialog for the registry of institutes. adcIstituti binds the boxes to the
 * Istituti table, and adcComune loads the municipality list that fills the dcComune combo. Two
 * flags are shared by all handlers: ControlloModifiche (tracking armed) and IstitutoModificato
 * (edited). Text and key handlers set them, and a 10 ms timer reads them to switch the buttons
 * between browsing (NUOVO/CERCA) and editing (SALVA or MODIFICA/ANNULLA). salva refuses a code
 * already stored with the same numeric value, takes the province and municipality from the combo,
 * and writes the row in one transaction. Only ESCI and SELEZIONA close the dialog, because Esc and
 * the close box are refused until chiudi sets m_chiuso.
 */
#include "frmIstituto.h"

#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "RegoleCampo.h"
#include "Steps.h"
#include "Vb.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

using namespace JOL2000_Main;

namespace
{

// The captions also serve as state: cbNuovo's text is compared with NUOVO, SALVA and MODIFICA, and
// cbCerca's with CERCA and ANNULLA, to decide what a click does. Changing a caption string changes
// behaviour.
const QString kNuovo = QStringLiteral("NUOVO");
const QString kModifica = QStringLiteral("MODIFICA");
const QString kSalva = QStringLiteral("SALVA");
const QString kCerca = QStringLiteral("CERCA");
const QString kAnnulla = QStringLiteral("ANNULLA");
const QString kTitolo = QStringLiteral("JOL-2010");

} // namespace

frmIstituto::frmIstituto(QWidget *owner, const QString &codiceScheda)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_codiceScheda(codiceScheda)
{
    setObjectName(QStringLiteral("frmIstituto"));
    setWindowTitle(QStringLiteral("Dati Luogo di Intervento"));
    setModal(true);
    // The controls must exist before the data sources are set up, because the bindings and
    // Form_Load use them.
    creaControlli();

    adcIstituti.RecordSource = QStringLiteral("SELECT Istituti.*\r\nFROM Istituti \r\n"
                                              "ORDER BY Istituti.\"Codice istituto\";\r\n");
    adcIstituti.Tabella = QStringLiteral("Istituti");
    adcComune.RecordSource = QStringLiteral("SELECT * \r\nFROM Comuni_Aborto\r\n"
                                            "ORDER BY Comuni_Aborto.Comune COLLATE ITALIAN;\r\n");
    // The handlers are attached before Form_Load, so moves and errors during loading already reach
    // them.
    adcIstituti.MoveComplete = [this](int reason) { adcIstituti_MoveComplete(reason); };
    adcIstituti.Error = [this](const QString &d, bool &c) { adcIstituti_Error(d, c); };
    adcComune.Error = [this](const QString &d, bool &c) { adcComune_Error(d, c); };

    Form_Load();
}

frmIstituto::~frmIstituto() = default;

void frmIstituto::creaControlli()
{
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    main->addLayout(grid);
    // Every box gets this dialog as its event filter, so eventFilter sees its key presses. The
    // locked boxes (region, province, municipality code) are filled only from the chosen
    // municipality.
    const auto casella = [this](const char *name, int width, bool locked) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMaxLength(width);
        b->setReadOnly(locked);
        b->installEventFilter(this);
        return b;
    };
    const auto etichetta = [this, grid](const QString &text, int row, int col, int span = 1) {
        auto *l = new QLabel(text, this);
        grid->addWidget(l, row, col, 1, span);
        return l;
    };
    txtCodIstituto = casella("txtCodIstituto", 8, false);
    txtDenominazione = casella("txtDenominazione", 35, false);
    txtCodRegione = casella("txtCodRegione", 3, true);
    txtCodProvincia = casella("txtCodProvincia", 3, true);
    txtCodAsl = casella("txtCodAsl", 3, false);
    txtCodComune = casella("txtCodComune", 6, true);
    txtIndirizzo = casella("txtIndirizzo", 50, false);
    txtCAP = casella("txtCAP", 5, false);
    txtProv = casella("txtProv", 2, false);
    QFont bold = txtCodIstituto->font();
    bold.setBold(true);
    txtCodIstituto->setFont(bold);

    dcComune = new QComboBox(this);
    dcComune->setObjectName(QStringLiteral("dcComune"));
    dcComune->setEditable(true);
    dcComune->setInsertPolicy(QComboBox::NoInsert);
    dcComune->setMaxVisibleItems(15);
    dcComune->lineEdit()->setPlaceholderText(QStringLiteral("Scegli o Scrivi il Comune"));
    // The prompt is also put in as edit text; caricaComuni puts it back after replacing the model.
    dcComune->setEditText(QStringLiteral("Scegli o Scrivi il Comune"));
    dcComune->installEventFilter(this);
    // The filter goes on both the combo and its line edit: typing reaches the line edit, while
    // focus loss is checked on the combo.
    dcComune->lineEdit()->installEventFilter(this);

    etichetta(QStringLiteral("Codice Dorvane' dell'Istituto di Cura"), 0, 0, 2);
    etichetta(QStringLiteral("Denominazione"), 0, 2, 4);
    grid->addWidget(txtCodIstituto, 1, 0, 1, 2);
    grid->addWidget(txtDenominazione, 1, 2, 1, 4);
    etichetta(QStringLiteral("Codice Regione"), 2, 0);
    etichetta(QStringLiteral("Codice Provincia"), 2, 1);
    etichetta(QStringLiteral("Codice ASL"), 2, 2);
    etichetta(QStringLiteral("Cod. Comune"), 2, 3);
    etichetta(QStringLiteral("Comune"), 2, 4, 2);
    grid->addWidget(txtCodRegione, 3, 0);
    grid->addWidget(txtCodProvincia, 3, 1);
    grid->addWidget(txtCodAsl, 3, 2);
    grid->addWidget(txtCodComune, 3, 3);
    grid->addWidget(dcComune, 3, 4, 1, 2);
    etichetta(QStringLiteral("Indirizzo"), 4, 0, 4);
    etichetta(QStringLiteral("Cap"), 4, 4);
    etichetta(QStringLiteral("Prov."), 4, 5);
    grid->addWidget(txtIndirizzo, 5, 0, 1, 4);
    grid->addWidget(txtCAP, 5, 4);
    grid->addWidget(txtProv, 5, 5);
    grid->setColumnStretch(4, 2);

    auto *buttons = new QHBoxLayout;
    main->addLayout(buttons);
    const auto pulsante = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false); // Enter in a box presses no button
        b->setDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // The counter button shows position and total in the form 0000/0000; clicking it asks for a
    // position to go to.
    cbNRec = pulsante("cbNRec", QStringLiteral("0000/0000"));
    cbNRec->setToolTip(QStringLiteral("Istituto N° / Istituti Totali"));
    cbNRec->setFont(bold);
    cbNuovo = pulsante("cbNuovo", kNuovo);
    cbCerca = pulsante("cbCerca", kCerca);
    cbSeleziona = pulsante("cbSeleziona", QStringLiteral("SELEZIONA"));
    cbEsci = pulsante("cbEsci", QStringLiteral("ESCI"));
    main->addWidget(adcIstituti.creaBarra(this, QStringLiteral("adcIstituti")));

    TimerIstituti = new QTimer(this);
    TimerIstituti->setObjectName(QStringLiteral("TimerIstituti"));
    // The state is polled every 10 ms instead of being switched directly by each handler.
    TimerIstituti->setInterval(10);

    connect(cbNRec, &QPushButton::clicked, this, &frmIstituto::cbNRec_Click);
    connect(cbNuovo, &QPushButton::clicked, this, &frmIstituto::cbNuovo_Click);
    connect(cbCerca, &QPushButton::clicked, this, &frmIstituto::cbCerca_Click);
    connect(cbSeleziona, &QPushButton::clicked, this, &frmIstituto::cbSeleziona_Click);
    connect(cbEsci, &QPushButton::clicked, this, &frmIstituto::cbEsci_Click);
    connect(TimerIstituti, &QTimer::timeout, this, &frmIstituto::TimerIstituti_Timer);
    // textEdited fires only for the user's own edits, not for setText, so rows loaded through the
    // bindings do not mark the institute as modified.
    for (QLineEdit *b :
         {txtCAP, txtCodAsl, txtCodIstituto, txtDenominazione, txtIndirizzo, txtProv})
        connect(b, &QLineEdit::textEdited, this, &frmIstituto::txt_Change);
    connect(dcComune, &QComboBox::activated, this, &frmIstituto::dcComune_Change);
    // A choice from the list and typing in the combo both count as changes, subject to the arming
    // rule in dcComune_Change.
    connect(dcComune->lineEdit(), &QLineEdit::textEdited, this, &frmIstituto::dcComune_Change);

    adcIstituti.bind(txtCodIstituto, QStringLiteral("Codice istituto"));
    adcIstituti.bind(txtDenominazione, QStringLiteral("Denominazione"));
    adcIstituti.bind(txtCodRegione, QStringLiteral("Codice regione"));
    adcIstituti.bind(txtCodProvincia, QStringLiteral("Codice provincia"));
    adcIstituti.bind(txtCodAsl, QStringLiteral("Codice ASL"));
    adcIstituti.bind(txtCodComune, QStringLiteral("Codice comune"));
    // The same column feeds two controls, the code box and the combo.
    adcIstituti.bind(dcComune, QStringLiteral("Codice comune"));
    adcIstituti.bind(txtIndirizzo, QStringLiteral("Indirizzo istituto"));
    adcIstituti.bind(txtCAP, QStringLiteral("CAP"));
    adcIstituti.bind(txtProv, QStringLiteral("Sigla provincia"));

    // Works out to a fixed 640 by 230 pixels.
    setFixedSize(9600 / 15, 3450 / 15);
}

// Fills the combo from adcComune: each item shows the Comune name and carries CodComune as user
// data. The model's parent is the combo.
void frmIstituto::caricaComuni()
{
    // One model built at once: the municipalities are several thousand.
    auto *model = new QStandardItemModel(dcComune);
    Recordset &rs = adcComune.rs();
    QList<QStandardItem *> items;
    items.reserve(rs.RecordCount());
    const int iCod = rs.fieldIndex(QStringLiteral("CodComune"));
    const int iNome = rs.fieldIndex(QStringLiteral("Comune"));
    // This walk moves the cursor to the end, so it is put back on the first row afterwards when
    // there is one.
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        auto *it = new QStandardItem(testo(rs.Fields(iNome)));
        it->setData(testo(rs.Fields(iCod)), Qt::UserRole);
        items << it;
    }
    model->invisibleRootItem()->appendRows(items);
    // No combo signal reaches the change handlers while the model is replaced and the selection
    // reset.
    const QSignalBlocker block(dcComune);
    dcComune->setModel(model);
    // Starts with no municipality chosen; the prompt text is shown instead.
    dcComune->setCurrentIndex(-1);
    dcComune->setEditText(QStringLiteral("Scegli o Scrivi il Comune"));
    dcComune->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    dcComune->completer()->setCompletionMode(QCompleter::PopupCompletion);
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
}

void frmIstituto::Form_Load()
{
    CentraForm(this);
    adcComune.ConnectionString = ConnCodici;
    adcIstituti.ConnectionString = ConnCodici;
    // Municipalities come first, so the combo is filled before any institute row is positioned.
    for (AdoData *d : {&adcComune, &adcIstituti}) {
        try {
            d->Refresh();
            if (d == &adcComune)
                caricaComuni();
        } catch (const RuntimeError &e) {
            // A failed refresh goes to the source's error handler; both handlers leave cancel
            // false, so the error is shown. The loop then goes on, so a failed municipality list
            // still lets the institutes open.
            bool cancel = false;
            if (d->Error)
                d->Error(e.description(), cancel);
            if (!cancel)
                ui::showError(e.description());
        }
    }
    if (adcIstituti.isOpen()) {
        const QString &code = m_codiceScheda;
        // Positions on the institute whose code the record form passed; when none is given or it
        // is not found, the first row is shown.
        steps::silent([&] {
            if (code.isEmpty() || !trovaCodice(code))
                adcIstituti.rs().MoveFirst();
        });
    }
    // Starts armed with nothing modified, then the timer begins polling.
    ControlloModifiche = true;
    IstitutoModificato = false;
    TimerIstituti->start();
}

void frmIstituto::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Activated once, when it is shown: its own message and input boxes closing
    // are no activation of the window.
    if (!m_attivato) {
        m_attivato = true;
        // Runs only on the first show.
        Form_Activate();
    }
}

void frmIstituto::Form_Activate()
{
    // The base title has 24 characters, so the archive name is appended once; after that the title
    // is longer than 24 and the test fails.
    if (!NomeArchivio.isEmpty() && windowTitle().size() < 25)
        setWindowTitle(windowTitle() + QStringLiteral("  -  ( ") + NomeArchivio +
                       QStringLiteral("  -  ") + AnnoArchivio + QStringLiteral(" )"));
    // Nothing is repositioned when the source is closed or has no current row.
    if (!adcIstituti.isOpen() || adcIstituti.rs().AbsolutePosition() <= 0)
        return;
    const QString &code = m_codiceScheda;
    steps::silent([&] {
        if (!code.isEmpty()) {
            // No search is made when the shown row's code already equals the requested text
            // exactly. Otherwise the code is searched by value, and the first row is shown when it
            // is not found.
            if (code != testo(adcIstituti.rs().Fields(QStringLiteral("Codice istituto"))) &&
                !trovaCodice(code))
                adcIstituti.rs().MoveFirst();
        } else {
            adcIstituti.rs().MoveFirst();
        }
    });
    ControlloModifiche = true;
    IstitutoModificato = false;
}

// Returns false without moving when the text is not all digits, the source is closed, or it has no
// rows.
bool frmIstituto::trovaCodice(const QString &codice)
{
    // Codes are searched by their value, as numbers: "1000401" finds "01000401".
    const QString t = codice.trimmed();
    if (!regole_campo::numero(t) || !adcIstituti.isOpen())
        return false;
    Recordset &rs = adcIstituti.rs();
    if (rs.RecordCount() <= 0)
        return false;
    // The search starts from the first row, so where the cursor stood before does not matter.
    rs.MoveFirst();
    return rs.FindEq(QStringLiteral("Codice istituto"), t.toDouble());
}

// ---- change tracking

void frmIstituto::adcIstituti_MoveComplete(int)
{
    // Tracking is disarmed for the whole update of the counter.
    ControlloModifiche = false;
    Recordset &rs = adcIstituti.rs();
    const int pos = rs.AbsolutePosition();
    if (pos > 0) {
        // Position 7 of 123 reads "0007/0123".
        const QString c = vb::Format(pos, QStringLiteral("0000")) + QLatin1Char('/') +
                          vb::Format(rs.RecordCount(), QStringLiteral("0000"));
        if (cbNRec->text() != c)
            cbNRec->setText(c);
    }
    ControlloModifiche = false;
    // The bound combo reports the municipality of the new row as a change of its own,
    // which finds tracking disarmed: that re-arms it with nothing modified.
    dcComune_Change();
}

void frmIstituto::adcIstituti_Error(const QString &, bool &cancelDisplay)
{
    // Only the engine's "operation cancelled" (16389) is kept silent; none of ours is one.
    cancelDisplay = false;
}

void frmIstituto::adcComune_Error(const QString &, bool &cancelDisplay)
{
    // As for the institutes, every error is shown.
    cancelDisplay = false;
}

// Any user edit in the six free boxes marks the institute as modified, whatever the arming state.
void frmIstituto::txt_Change()
{
    IstitutoModificato = true;
}

// When armed, a combo change is a user change. When disarmed, it is taken as the echo of a
// programmatic load: the institute is marked unmodified and tracking is re-armed, so a single
// disarm absorbs one such report.
void frmIstituto::dcComune_Change()
{
    if (ControlloModifiche) {
        IstitutoModificato = true;
    } else {
        IstitutoModificato = false;
        ControlloModifiche = true;
    }
}

bool frmIstituto::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const auto *w = qobject_cast<QWidget *>(watched);
        // Characters and Backspace count only in controls whose name starts with txt, read-only
        // ones included. Delete counts in any watched control.
        const bool casella = w && w->objectName().startsWith(QLatin1String("txt"));
        // A character typed into a box, Backspace in a box or Delete anywhere is a
        // change; Enter, Tab and Esc type nothing.
        const QString t = k->text();
        const bool carattere = !t.isEmpty() && t.at(0).isPrint();
        if ((casella && (carattere || k->key() == Qt::Key_Backspace)) ||
            k->key() == Qt::Key_Delete) {
            IstitutoModificato = true;
            // Tracking is armed too, so the timer reacts even if a handler had disarmed it.
            ControlloModifiche = true;
        }
        // Enter has the combo look its text up by name, which finds the first of the
        // same name: the municipality chosen is kept before that.
        if (watched == dcComune && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
            tieniComune();
    } else if (e->type() == QEvent::FocusOut && (watched == dcComune)) {
        // Losing focus to another window or to the combo's own popup does not validate; tabbing or
        // clicking elsewhere does.
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            dcComune_Validate();
    }
    // The base result is returned, so the key still reaches the control.
    return QDialog::eventFilter(watched, e);
}

bool frmIstituto::tieniComune()
{
    // Several municipalities share a name (two Aggius, of provinces 090 and 104): the
    // one chosen, or shown, stays while its name is what the box holds, whatever the
    // letter case it was typed in; the box then writes it as the list does, so that
    // the combo's own look-up by name finds nothing to change.
    const int current = dcComune->currentIndex();
    // With no item chosen there is nothing to keep.
    if (current < 0)
        return false;
    const QString nome = dcComune->itemText(current);
    // Item "Aggius" with typed "aggius" matches; the box is then rewritten as "Aggius".
    if (nome.compare(dcComune->currentText(), Qt::CaseInsensitive) != 0)
        return false;
    if (dcComune->currentText() != nome) {
        // Signals are held back while the text is rewritten.
        const QSignalBlocker block(dcComune);
        dcComune->setEditText(nome);
    }
    return true;
}

// Resolves the combo's text to a list item, then copies that item's code into the province and
// municipality boxes and looks up its region.
void frmIstituto::dcComune_Validate()
{
    // Only a name other than the chosen municipality's is looked up, and its first row
    // taken. A name that is no municipality of the list goes back to the one chosen.
    if (!tieniComune()) {
        const int current = dcComune->currentIndex();
        // MatchFixedString ignores letter case and findText returns the first match, so "AGGIUS"
        // picks the first Aggius in the list.
        const int match = dcComune->findText(dcComune->currentText(), Qt::MatchFixedString);
        if (match >= 0) {
            dcComune->setCurrentIndex(match);
            // The combo's binding in adcIstituti is flagged as changed, and the change is reported
            // like a user edit.
            adcIstituti.setDataChanged(dcComune, true);
            dcComune_Change();
        } else {
            const QSignalBlocker block(dcComune);
            // An unknown name is replaced by the chosen item's name, or cleared when nothing is
            // chosen.
            dcComune->setEditText(current >= 0 ? dcComune->itemText(current) : QString());
        }
    }
    if (dcComune->currentIndex() < 0)
        return;
    const QString code = dcComune->currentData().toString();
    // The item data is the six-digit code: "123456" puts "123" in the province box and "456" in
    // the municipality box.
    txtCodProvincia->setText(code.left(3));
    txtCodComune->setText(code.mid(3));
    steps::silent([&] {
        Recordset &rs = adcComune.rs();
        rs.MoveFirst();
        // The region comes from the municipality row with the same numeric code; a code that is
        // not all digits leaves the region box as it was.
        if (regole_campo::numero(code) && rs.FindEq(QStringLiteral("CodComune"), code.toDouble()))
            txtCodRegione->setText(testo(rs.Fields(QStringLiteral("CodRegione"))));
    });
}

// ---- the three states

void frmIstituto::TimerIstituti_Timer()
{
    // Nothing happens while tracking is disarmed or the source is closed.
    if (!ControlloModifiche || !adcIstituti.isOpen())
        return;
    Recordset &rs = adcIstituti.rs();
    const bool aggiunta = rs.EditMode() == Recordset::adEditAdd;
    // Without a current row and not adding, there is nothing to switch.
    if (rs.AbsolutePosition() < 0 && !aggiunta)
        return;
    const bool nuovo = cbNuovo->text() == kNuovo;
    // Adding while the caption reads NUOVO switches to SALVA. An edit under NUOVO switches to
    // MODIFICA. No pending edit, a caption other than NUOVO and nothing modified switch back to
    // browsing. Each transition changes the caption, so each one fires once.
    if (aggiunta && nuovo) {
        statoModifica(kSalva);
    } else if (nuovo && IstitutoModificato) {
        // The position is kept so that ANNULLA can return to it.
        PosSalvata = rs.AbsolutePosition();
        statoModifica(kModifica);
    } else if (rs.EditMode() == Recordset::adEditNone && !nuovo && !IstitutoModificato) {
        statoConsultazione();
    }
}

// While editing, leaving, choosing and navigating are all disabled.
void frmIstituto::statoModifica(const QString &caption)
{
    cbNuovo->setText(caption);
    cbCerca->setText(kAnnulla);
    cbSeleziona->setEnabled(false);
    cbEsci->setEnabled(false);
    adcIstituti.setEnabled(false);
    // Going to another institute would leave the edit behind unseen.
    cbNRec->setEnabled(false);
}

void frmIstituto::statoConsultazione()
{
    cbNuovo->setText(kNuovo);
    cbCerca->setText(kCerca);
    cbSeleziona->setEnabled(true);
    cbEsci->setEnabled(true);
    adcIstituti.setEnabled(true);
    cbNRec->setEnabled(true);
}

// ---- buttons

void frmIstituto::cbNuovo_Click()
{
    // One button serves all three captions; SALVA and MODIFICA both save.
    const QString c = cbNuovo->text();
    if (c == kNuovo) {
        // The position is kept before AddNew for ANNULLA. When the step reports failure, focus is
        // not moved.
        if (!steps::showAndStop([&] {
                PosSalvata = adcIstituti.rs().AbsolutePosition();
                adcIstituti.rs().AddNew();
            }))
            return;
        txtCodIstituto->setFocus(Qt::OtherFocusReason);
    } else if (c == kSalva || c == kModifica) {
        salva();
    }
}

bool frmIstituto::salva()
{
    // Tracking stays disarmed while saving, so programmatic changes do not count; every exit path
    // re-arms it.
    ControlloModifiche = false;
    Recordset &rs = adcIstituti.rs();
    const QString code = txtCodIstituto->text().trimmed();
    // Shows the refusal, re-arms tracking, puts focus on the code box and returns false, so
    // callers can return its result directly.
    const auto rifiuta = [this](const QString &text) {
        ui::msgBox(text, ui::Buttons::Ok, ui::Icon::Critical, kTitolo);
        ControlloModifiche = true;
        txtCodIstituto->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (code.isEmpty())
        return rifiuta(QStringLiteral("IL CODICE DELL'ISTITUTO E' OBBLIGATORIO.\n"
                                      "L'istituto non è stato salvato."));
    // The code is the key, compared by its value: the same code with other leading
    // zeros is the same institute.
    try {
        QString stored;
        // A stored code is read only for an existing row, not for one being added.
        if (rs.EditMode() != Recordset::adEditAdd && rs.AbsolutePosition() > 0)
            stored = testo(rs.Fields(QStringLiteral("Codice istituto")));
        // Stored "01000401" and typed "1000401" are both digits with equal values, so they count
        // as the same code and no duplicate query is run.
        const bool stessoCodice =
            !stored.isEmpty() &&
            (stored.compare(code, Qt::CaseInsensitive) == 0 ||
             (regole_campo::numero(stored) && regole_campo::numero(code) && stored.toDouble() == code.toDouble()));
        if (!stessoCodice) {
            // n is null when the code has non-digits, which makes the query's numeric branch
            // false; then only an exact text match counts.
            const QVariant n = regole_campo::numero(code) ? QVariant(code.toLongLong()) : QVariant();
            // In SQLite, GLOB '*[^0-9]*' matches codes holding any non-digit, so the numeric
            // comparison covers only non-empty, all-digit stored codes.
            const int dup =
                rs.connection()
                    ->scalar(QStringLiteral(
                                 "SELECT count(*) FROM Istituti WHERE \"Codice istituto\" = ? "
                                 "OR (? IS NOT NULL AND \"Codice istituto\" <> '' AND "
                                 "\"Codice istituto\" NOT GLOB '*[^0-9]*' AND "
                                 "CAST(\"Codice istituto\" AS INTEGER) = ?)"),
                             {code, n, n})
                    .toInt();
            // Any match refuses the save before anything is written.
            if (dup > 0)
                return rifiuta(QStringLiteral("Esiste già un istituto con il codice %1.\n"
                                              "L'istituto non è stato salvato.")
                                   .arg(code));
        }
    } catch (const RuntimeError &) {
        // The database itself refuses a duplicate below.
    }

    // The province is the one of the municipality the combo is bound to.
    dcComune_Validate();
    const bool conComune = dcComune->currentIndex() >= 0;
    const QString comune = conComune ? dcComune->currentData().toString() : QString();
    QString provincia = txtCodProvincia->text();
    if (conComune) {
        steps::silent([&] {
            Recordset &c = adcComune.rs();
            c.MoveFirst();
            // The province comes from the municipality row; when that is not found, it stays as
            // the province box shows it.
            if (regole_campo::numero(comune) && c.FindEq(QStringLiteral("CodComune"), comune.toDouble()))
                provincia = testo(c.Fields(QStringLiteral("CodProvincia")));
        });
    }

    // One transaction: a refused write leaves the reference database as it was.
    std::shared_ptr<db::Connection> conn = rs.connection();
    try {
        // The bound values are written first, and the explicit fields then overwrite them, so the
        // trimmed code and the values taken from the combo win over the box texts.
        conn->begin();
        adcIstituti.scrivi();
        rs.setField(QStringLiteral("Codice istituto"), code);
        rs.setField(QStringLiteral("Codice provincia"), provincia);
        // The municipality code's first three characters go into CodPrvCom; this is empty when no
        // municipality is chosen.
        rs.setField(QStringLiteral("CodPrvCom"), comune.left(3));
        rs.setField(QStringLiteral("Codice comune"), comune);
        // The name is stored as the combo shows it.
        rs.setField(QStringLiteral("Denominazione comune"),
                    conComune ? dcComune->currentText() : QString());
        rs.Update();
        conn->commit();
    } catch (const RuntimeError &e) {
        try {
            // A failed rollback is ignored, so the write error is what gets reported.
            conn->rollback();
        } catch (const RuntimeError &) {
        }
        return rifiuta(QStringLiteral("L'istituto non è stato salvato.\n\n") + e.description());
    }
    // The buttons are re-enabled here; the timer then restores the browsing captions, since
    // nothing is pending or modified and the caption is no longer NUOVO.
    cbSeleziona->setEnabled(true);
    cbEsci->setEnabled(true);
    adcIstituti.setEnabled(true);
    adcIstituti.mostra(); // the boxes show what was stored, with nothing left to store
    const int pos = rs.AbsolutePosition();
    if (pos > 0)
        cbNRec->setText(vb::Format(pos, QStringLiteral("0000")) + QLatin1Char('/') +
                        vb::Format(rs.RecordCount(), QStringLiteral("0000")));
    IstitutoModificato = false;
    ControlloModifiche = true;
    return true;
}

void frmIstituto::cbCerca_Click()
{
    Recordset &rs = adcIstituti.rs();
    if (cbCerca->text() == kCerca) {
        const QString answer =
            ui::inputBox(QStringLiteral("Immettere il codice dell'Istituto da ricercare"), kTitolo);
        if (answer.isEmpty() || !adcIstituti.isOpen())
            return;
        // The position is kept so a failed search can return to it.
        const int pos = rs.AbsolutePosition();
        const QString t = answer.trimmed();
        bool found = false;
        try {
            if (regole_campo::numero(t)) {
                found = trovaCodice(t);
            } else {
                bool numero = false;
                // "12,5" parses as a number, so no search is made; "Aggius" does not, so it is
                // searched as a municipality name, untrimmed.
                QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&numero);
                // A number that is no plain digit string is no institute code.
                if (!numero && rs.RecordCount() > 0) {
                    rs.MoveFirst();
                    found = rs.FindEq(QStringLiteral("Denominazione comune"), answer);
                }
            }
        } catch (const RuntimeError &) {
            found = false;
        }
        if (!found) {
            ui::msgBox(QStringLiteral("Istituto non trovato"), ui::Buttons::Ok, ui::Icon::None,
                       kTitolo);
            // A failed search may have moved the cursor, so it is put back where it was.
            steps::silent([&] {
                if (pos > 0)
                    rs.setAbsolutePosition(pos);
            });
        }
    } else if (cbCerca->text() == kAnnulla) {
        // ANNULLA disarms tracking and drops the pending edit. Under SALVA (a new row) it returns
        // to the position kept at NUOVO; under MODIFICA it reloads the current row. Then it
        // re-arms and returns to browsing.
        ControlloModifiche = false;
        cbSeleziona->setEnabled(true);
        cbEsci->setEnabled(true);
        adcIstituti.setEnabled(true);
        IstitutoModificato = false;
        steps::showAndGoOn([&] {
            rs.CancelUpdate();
            if (cbNuovo->text() != kModifica) {
                // A kept position outside 1 to the row count is not used.
                if (PosSalvata > 0 && PosSalvata <= rs.RecordCount())
                    rs.setAbsolutePosition(PosSalvata);
            } else {
                MostraIstituto();
            }
        });
        ControlloModifiche = true;
        IstitutoModificato = false;
        statoConsultazione();
    }
}

void frmIstituto::cbNRec_Click()
{
    const QString answer =
        ui::inputBox(QStringLiteral("Immettere il N° di Istituto su cui andare"), kTitolo);
    if (!answer.isEmpty() && adcIstituti.isOpen()) {
        // A non-numeric answer, or a number outside 1 to the row count, moves nothing.
        const auto n = vb::CInt(answer);
        Recordset &rs = adcIstituti.rs();
        if (n && *n > 0 && *n <= rs.RecordCount()) {
            steps::silent([&] {
                rs.setAbsolutePosition(*n);
                MostraIstituto();
            });
        }
    }
    // Focus goes to CERCA whatever the answer.
    cbCerca->setFocus(Qt::OtherFocusReason);
}

// Reloads the boxes with tracking disarmed, so the load is not counted, then re-arms with nothing
// modified.
void frmIstituto::MostraIstituto()
{
    ControlloModifiche = false;
    IstitutoModificato = false;
    adcIstituti.mostra();
    ControlloModifiche = true;
}

void frmIstituto::cbSeleziona_Click()
{
    // With no institute shown (none in the registry, or it could not be read) there
    // is nothing to choose: the record form keeps its own.
    if (adcIstituti.isOpen() && adcIstituti.rs().AbsolutePosition() > 0)
        emit selezionato({txtCodIstituto->text(), txtDenominazione->text(), txtCodRegione->text(),
                          txtCodAsl->text(), dcComune->currentText(), txtProv->text()});
    // The dialog closes as accepted even when nothing was emitted.
    chiudi(QDialog::Accepted);
}

// Returns 0 when nothing changed, 6 for yes, 7 for no and 2 for any other answer.
qint16 frmIstituto::ChiediSalvataggio()
{
    if (!adcIstituti.anyChanged())
        return 0;
    switch (ui::msgBox(QStringLiteral("Istituto modificato vuoi salvare le modifiche"),
                       ui::Buttons::YesNoCancel, ui::Icon::Question, kTitolo)) {
    case ui::Answer::Yes:
        return 6;
    case ui::Answer::No:
        return 7;
    default:
        return 2;
    }
}

void frmIstituto::cbEsci_Click()
{
    const qint16 r = ChiediSalvataggio();
    // On cancel the dialog stays open.
    if (r == 2)
        return;
    if (r == 6 && !salva())
        return; // refused: the registry stays open with the operator's values
    if (r == 7) {
        // On no, the pending edit is dropped before closing.
        steps::silent([&] { adcIstituti.rs().CancelUpdate(); });
    }
    chiudi(QDialog::Rejected);
}

void frmIstituto::chiudi(int esito)
{
    // m_chiuso is set before done, so reject and closeEvent let the close through.
    m_chiuso = true;
    TimerIstituti->stop();
    done(esito);
}

// Esc in a QDialog calls reject, which here does nothing until chiudi has run.
void frmIstituto::reject()
{
    // No control box: Esc does not close the registry; ESCI and SELEZIONA do.
    if (m_chiuso)
        QDialog::reject();
}

// The window's close request is refused until chiudi has run.
void frmIstituto::closeEvent(QCloseEvent *e)
{
    if (m_chiuso)
        e->accept();
    else
        e->ignore();
}

void frmIstituto::keyPressEvent(QKeyEvent *e)
{
    // The key is ignored before the base class sees it, so QDialog's Esc handling never runs.
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}
