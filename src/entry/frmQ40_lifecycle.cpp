// New, save, modify, cancel and delete of a record: the two action buttons act
// on the caption they show, which only the edit-state timer sets.
#include "frmQ40.h"

#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "RegoleCampo.h"
#include "Vb.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QTabWidget>

using namespace JOL2000_Main;

namespace
{

// Two line breaks, so every message box here shows a blank line between the heading and the
// reason.
const QString kAcapo = QStringLiteral("\r\n\r\n");

QString titolo()
{
    return QString::fromLatin1(ui::kAppTitle);
}

// Shows a critical box with the failed action on top and the reason below, under the application
// title. Every archive failure in this file is reported this way.
void errore(const QString &cosa, const QString &descrizione)
{
    ui::msgBox(cosa + kAcapo + descrizione, ui::Buttons::Ok, ui::Icon::Critical, titolo());
}

// The institute code as the registry holds it: a number, compared by its value.
bool istitutoTrovato(Recordset *rs, const QString &codice)
{
    // Surrounding spaces don't count. A missing record set or an empty code is never found. " 0123
    // " becomes "0123" and is searched as 123, so it matches institute 123.
    const QString c = codice.trimmed();
    if (!rs || c.isEmpty())
        return false;
    for (QChar ch : c)
        if (!ch.isDigit())
            return false; // no search can find it
    try {
        // The search starts from the first record. A match must also leave a positive position,
        // and any runtime error counts as not found.
        rs->MoveFirst();
        return rs->FindEq(QStringLiteral("Codice istituto"), c.toDouble()) &&
               rs->AbsolutePosition() > 0;
    } catch (const RuntimeError &) {
        return false;
    }
}

} // namespace

// A click that arrives while m_occupato is set is ignored, and the Occupato object lives until the
// handler returns. The caption picks the action: NUOVO starts a record, SALVA stores a new one,
// and MODIFICA stores an edited one with the municipality boxes checked too. Any other caption
// does nothing.
void frmQ40::cbNuovo_Click()
{
    if (m_occupato)
        return;
    const Occupato occupato(this);
    const QString caption = cbNuovo->text();
    if (caption == QLatin1String("NUOVO"))
        nuovaScheda();
    else if (caption == QLatin1String("SALVA"))
        salvaScheda(false);
    else if (caption == QLatin1String("MODIFICA"))
        salvaScheda(true);
}

// Guarded the same way as cbNuovo_Click. CANCELLA deletes the shown record, ANNULLA drops pending
// changes, and any other caption is ignored.
void frmQ40::cbCancella_Click()
{
    if (m_occupato)
        return;
    const Occupato occupato(this);
    const QString caption = cbCancella->text();
    if (caption == QLatin1String("CANCELLA"))
        cancellaScheda();
    else if (caption == QLatin1String("ANNULLA"))
        annullaModifiche();
}

void frmQ40::nuovaScheda()
{
    // Records can only be added when Chiamante reads as 1.
    if (vb::Val(Chiamante) != 1) {
        ui::msgBox(QStringLiteral(" Non puoi aggiungere schede mentre è aperta la Lista Schede"),
                   ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    if (!recSchedeQ40) {
        errore(QStringLiteral("Non è possibile aggiungere una scheda:"),
               QStringLiteral("l'archivio non è aperto"));
        return;
    }
    // The number comes first: an archive that cannot be read leaves the form as it is.
    qint64 ultimo = 0;
    try {
        // Reads every number stored under this archive name on its own read-only connection. A
        // read error returns before AddNew, so no empty record is left pending.
        StrSQL = QStringLiteral("SELECT tabModQ40.NumScheda From tabModQ40 Where NomeFile = ? "
                                "ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda;");
        db::Connection conn(vb::pathFromConn(ConnArchivio), db::Connection::Plain,
                            db::Connection::ReadOnly);
        QSqlQuery q = conn.exec(StrSQL, {NomeArchivio});
        // The highest by value: an imported number without its leading zeros still counts.
        while (q.next())
            ultimo = std::max<qint64>(ultimo, qint64(vb::Val(q.value(0).toString())));
    } catch (const RuntimeError &e) {
        errore(QStringLiteral("Non è possibile aggiungere una scheda:"), e.description());
        return;
    }
    try {
        recSchedeQ40->AddNew();
    } catch (const RuntimeError &e) {
        errore(QStringLiteral("Non è possibile aggiungere una scheda:"), e.description());
        return;
    }
    PulisciCampi();
    // Six digits with leading zeros. An archive with no numbers yet starts at "000001".
    lbNumScheda->setText(vb::Format(ultimo + 1, QStringLiteral("000000")));

    // An empty record set restarts the count at 1. Otherwise the added record is one more than the
    // count shown.
    NumSchede = recSchedeQ40->RecordCount() < 1 ? 1 : NumSchede + 1;
    // The record set puts an added record after its last one, where the counter already shows it.
    PosScheda = NumSchede;
    aggiornaDidascalie();
    lbNomeFile->setText(QStringLiteral("  ") + NomeArchivio);
    TipoEdit = 1;
    AbilitaSchede(true);
    ControllaCB = true;
    // Focus goes to the institute code, the first box that CheckObbligatori checks.
    txtCodIstituto->setFocus(Qt::OtherFocusReason);
}

bool frmQ40::memorizza()
{
    // A refused row stays pending in the record set, for another try or ANNULLA;
    // the operator is told why.
    try {
        SalvaCampi();
    } catch (const RuntimeError &e) {
        errore(QStringLiteral("La scheda non è stata salvata:"), e.description());
        return false;
    }
    // Success needs an open record set with no edit left pending after SalvaCampi. A null record
    // set counts as failure.
    return recSchedeQ40 && recSchedeQ40->State() &&
           recSchedeQ40->EditMode() == Recordset::adEditNone;
}

void frmQ40::salvaScheda(bool modifica)
{
    // Mandatory fields come first. Their own message has already been shown when they fail.
    if (!CheckObbligatori())
        return;
    // DatiOK starts true. Only the first invalid box is reported, since the loop returns after it.
    CampiScheda.DatiOK = true;
    for (const Legame &l : m_legami) {
        // Every box but the free text; the municipality halves when modifying only.
        if (!l.casella || l.tipo == Legame::Tipo::Testo)
            continue;
        if (!modifica && l.tipo == Legame::Tipo::Comune)
            continue;
        const Campo &c = *l.campo;
        const QString &nome = c.Controllo;
        if (CampoValido(nome))
            continue;
        CampiScheda.DatiOK = false;
        QString testo = QStringLiteral("Il campo ") + c.Descrizione.toUpper() +
                        QStringLiteral(" è mancante o sbagliato") + kAcapo;
        if (nome == QLatin1String("txtMalformazioniFetali"))
            testo += QStringLiteral("se non ci sono malformazioni mettere il valore 9") + kAcapo;
        else if (nome == QLatin1String("txtAssenso"))
            testo += QStringLiteral("se maggiorenne mettere il valore 0") + kAcapo;
        testo += QStringLiteral("Salvo comunque la Scheda come Incompleta");
        const ui::Answer a =
            ui::msgBox(testo, ui::Buttons::YesNo, ui::Icon::Information, titolo());
        // Risposta keeps the operator's answer.
        Risposta = a == ui::Answer::Yes;
        // Yes stores the record as incomplete and takes its position from the record set. No
        // switches to the box's tab and focuses it for correction.
        if (a == ui::Answer::Yes) {
            if (!memorizza())
                return;
            PosScheda = recSchedeQ40->AbsolutePosition();
            aggiornaContatore();
            TipoEdit = 0;
            ControllaCB = true;
        } else {
            if (sstDati->currentIndex() != c.STab)
                sstDati->setCurrentIndex(c.STab);
            l.casella->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // Only when every box passes do the cross checks run, and they may still clear DatiOK.
    ControlliIncrociati();
    if (!CampiScheda.DatiOK)
        return;
    if (!memorizza())
        return;
    // A position of zero or less leaves PosScheda as it was.
    if (const int pos = recSchedeQ40->AbsolutePosition(); pos > 0)
        PosScheda = pos;
    aggiornaContatore();
    TipoEdit = 0;
    ControllaCB = true;
}

bool frmQ40::CheckObbligatori()
{
    // Shows the message, opens the given tab and focuses the box. It returns false so a check can
    // return it directly.
    const auto rifiuta = [&](const char *testo, int scheda, QLineEdit *box) {
        ui::msgBox(QString::fromUtf8(testo), ui::Buttons::Ok, ui::Icon::Critical, titolo());
        sstDati->setCurrentIndex(scheda);
        box->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // Positions 24 to 26 of the field table: the day, month and year of the intervention.
    // A text that is no number is no day, month or year, whatever it begins with.
    const auto entro = [&](QLineEdit *box, int posizione) {
        // Both the number test and the field's range must pass, and a missing field entry fails.
        // With a range of 1 to 31, "32" fails and "12a" fails even though Val reads 12.
        const Campo *c = CampiScheda.Item(posizione);
        const double v = vb::Val(box->text());
        return c && regole_campo::numero(box->text()) && v >= vb::Val(c->RangeMin) &&
               v <= vb::Val(c->RangeMax);
    };
    // Checked in order: institute, then day, month and year. The first failure stops the checks.
    if (!istitutoTrovato(recIstituti.get(), txtCodIstituto->text()))
        return rifiuta("IL CODICE DELL'ISTITUTO E' OBBLIGATORIO", 0, txtCodIstituto);
    if (!entro(txtGInt, 24))
        return rifiuta("IL GIORNO DELL'INTERVENTO E' OBBLIGATORIO", 1, txtGInt);
    if (!entro(txtMInt, 25))
        return rifiuta("IL MESE DELL'INTERVENTO E' OBBLIGATORIO", 1, txtMInt);
    if (!entro(txtAInt, 26))
        return rifiuta("L' ANNO DELL'INTERVENTO E' OBBLIGATORIO", 1, txtAInt);
    return true;
}

void frmQ40::cancellaScheda()
{
    if (vb::Val(Chiamante) != 1) {
        ui::msgBox(QStringLiteral(" Non puoi cancellare schede mentre è aperta la Lista Schede"),
                   ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    // The current field's name goes into the dialog title, or nothing if there is none.
    const QString campo = CampoCorrente ? CampoCorrente->Nome : QString();
    const ui::Answer a = ui::msgBox(QStringLiteral("Elimino questo Modello Q40 ") + kAcapo +
                                        QStringLiteral("sei sicuro"),
                                    ui::Buttons::YesNo, ui::Icon::Question,
                                    QStringLiteral("JOL-2010 - Campo: ") + campo);
    Risposta = a == ui::Answer::Yes;
    if (a != ui::Answer::Yes)
        return;
    // FormPronto is off while the record set moves. m_ricarica is true until the function returns,
    // and QScopedValueRollback restores it on every path.
    FormPronto = false;
    const QScopedValueRollback ricarica(m_ricarica, true);
    try {
        if (!recSchedeQ40)
            throw RuntimeError(QStringLiteral("l'archivio non è aperto"));
        recSchedeQ40->Delete();
    } catch (const RuntimeError &e) {
        errore(QStringLiteral("La scheda non è stata cancellata:"), e.description());
        // On failure the form is marked ready again, with fields and counters untouched.
        FormPronto = true;
        return;
    }
    PulisciCampi();
    cbNuovo->setFocus(Qt::OtherFocusReason);
    // An empty archive colours the number label as complete and zeroes both counters. Otherwise
    // the last record is shown.
    if (recSchedeQ40->RecordCount() <= 0) {
        coloraSfondo(lbSNumScheda, vbColor(coloriQ40::Completa));
        NumSchede = 0;
        PosScheda = 0;
    } else {
        NumSchede = recSchedeQ40->RecordCount();
        recSchedeQ40->MoveLast();
        PosScheda = recSchedeQ40->AbsolutePosition();
        LeggiCampi();
    }
    aggiornaDidascalie();
    TipoEdit = 0;
    ControllaCB = true;
    FormPronto = true;
}

void frmQ40::annullaModifiche()
{
    // Focus moves before anything else. A CancelUpdate with nothing pending throws, and that is
    // ignored.
    cbNuovo->setFocus(Qt::OtherFocusReason);
    FormPronto = false;
    const QScopedValueRollback ricarica(m_ricarica, true);
    try {
        if (recSchedeQ40)
            recSchedeQ40->CancelUpdate();
    } catch (const RuntimeError &) {
        // nothing was pending
    }
    // With no record set or no records, both counters go to zero and the boxes are cleared.
    if (!recSchedeQ40 || recSchedeQ40->RecordCount() <= 0) {
        NumSchede = 0;
        PosScheda = 0;
        PulisciCampi();
    } else {
        NumSchede = recSchedeQ40->RecordCount();
        if (recSchedeQ40->AbsolutePosition() < 1)
            recSchedeQ40->MoveLast(); // the record set stood on no record before the addition
        PosScheda = recSchedeQ40->AbsolutePosition();
        LeggiCampi();
    }
    aggiornaDidascalie();
    TipoEdit = 0;
    ControllaCB = true;
    FormPronto = true;
}

void frmQ40::cbControllaSCHEDE_Click()
{
    // Works from the current position to the last one inclusive. At position 3 of 5 it stores
    // three records. With both counters at 0 it still passes once.
    const qint16 da = qint16(PosScheda), a = qint16(NumSchede);
    for (qint16 i = da; i <= a; ++i) {
        // The caption is set before events run, so a pending tick sees SALVA while the record is
        // stored.
        cbNuovo->setText(QStringLiteral("SALVA"));
        QCoreApplication::processEvents();
        // Stored as the button's SALVA does, whatever caption a tick has put back meanwhile.
        {
            const Occupato occupato(this);
            salvaScheda(false);
        }
        QCoreApplication::processEvents();
        // Moves on through cbNext_Click, letting events run before the next pass.
        cbNext_Click();
        QCoreApplication::processEvents();
    }
}
