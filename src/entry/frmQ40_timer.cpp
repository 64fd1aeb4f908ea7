// The edit-state timer: change detection, button states, select-all on entry.
// Handlers change TipoEdit and raise ControllaCB; the next tick sets the captions.
#include "frmQ40.h"

#include "Error.h"
#include "Vb.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace
{
// The form's own text box that has (or last had) the focus, if its name begins with "txt".
QLineEdit *casellaAttiva(QWidget *form)
{
    auto *box = qobject_cast<QLineEdit *>(form->focusWidget());
    if (!box || !box->objectName().startsWith(QLatin1String("txt")))
        return nullptr;
    return box;
}
} // namespace

// The tick runs from the event loop, between window events, so handlers and
// ticks interleave without the tick letting events run itself; a tick never
// starts inside another (a message box opened by a tick's handler runs its own loop).
void frmQ40::TimerQ40_Timer()
{
    if (m_inTimer)
        return;
    m_inTimer = true;
    rilevaModifica();
    if (FormPronto) {
        if (ControllaCB) {
            statoPulsanti();
            ControllaCB = false;
        }
        selezionaTutto();
    }
    m_inTimer = false;
}

void frmQ40::rilevaModifica()
{
    // While a move reloads the controls, a box that the move handler focused on the way
    // may briefly differ from its column; that is no change of the operator's.
    if (m_ricarica)
        return;
    // A form that shows no record has nothing to change: a click or the focus in one
    // of its boxes is no edit. A new record being typed is judged below as always.
    if (TipoEdit != 1 && NumSchede < 1)
        return;
    QLineEdit *box = casellaAttiva(this);
    if (!box)
        return;
    const Campo *c = CampiScheda.Item(box->objectName());
    // What cannot be compared counts as a change: the municipality boxes are
    // halves of a column, and a record set without a current row has no value.
    bool diverso = true;
    if (c && recSchedeQ40) {
        try {
            const QVariant v = recSchedeQ40->Fields(c->Nome);
            diverso = !v.isNull() && v.toString() != box->text();
        } catch (const RuntimeError &) {
            diverso = true;
        }
    }
    if (!diverso)
        return;
    if (c && c->NumCar == 1 && box->text().isEmpty()) {
        // Cleared once: the group stays clear while the box stays empty.
        const QString nome = QStringLiteral("op") + c->Nome;
        if (OptionGroup *g = gruppo(nome)) {
            bool acceso = false;
            for (QRadioButton *b : std::as_const(*g))
                acceso = acceso || b->isChecked();
            if (acceso)
                opClear(nome, 0, false);
        }
    }
    segnaModifica();
}

void frmQ40::segnaModifica()
{
    if (TipoEdit != 1) {
        TipoEdit = 2;
        ControllaCB = true;
    }
}

void frmQ40::navigazionePerPosizione()
{
    const bool piu = NumSchede >= 2;
    const bool indietro = piu && PosScheda != 1;
    const bool avanti = piu && PosScheda != NumSchede;
    cbFirst->setEnabled(indietro);
    cbPrev->setEnabled(indietro);
    cbNext->setEnabled(avanti);
    cbLast->setEnabled(avanti);
}

void frmQ40::statoPulsanti()
{
    const auto navigazione = [&](bool on) {
        for (QPushButton *b : {cbFirst, cbPrev, cbNext, cbLast})
            b->setEnabled(on);
    };
    const auto stati = [&](bool on) {
        for (QPushButton *b : {cbTutte, cbComplete, cbIncomplete})
            b->setEnabled(on);
    };
    const QString caption = cbNuovo->text();

    if (NumSchede < 1) {
        if (!sstDati->isEnabled())
            return; // already settled
        cbNuovo->setText(QStringLiteral("NUOVO"));
        cbCancella->setText(QStringLiteral("CANCELLA"));
        cbCancella->setEnabled(false);
        cbEsci->setEnabled(true);
        navigazione(false);
        AbilitaSchede(false);
        return;
    }
    if (TipoEdit == 2 || TipoEdit == 1) {
        const QString voluta = TipoEdit == 2 ? QStringLiteral("MODIFICA") : QStringLiteral("SALVA");
        if (caption == voluta)
            return; // already settled
        cbNuovo->setText(voluta);
        cbCancella->setText(QStringLiteral("ANNULLA"));
        cbCancella->setEnabled(true);
        cbEsci->setEnabled(false);
        navigazione(false);
        stati(false);
        if (!sstDati->isEnabled())
            AbilitaSchede(true);
        return;
    }
    if (TipoEdit != 0)
        return;
    if (caption != QLatin1String("NUOVO")) {
        // Back to browse.
        cbNuovo->setText(QStringLiteral("NUOVO"));
        cbCancella->setText(QStringLiteral("CANCELLA"));
        cbCancella->setEnabled(true);
        cbEsci->setEnabled(true);
        navigazionePerPosizione();
        if (sstDati->isEnabled())
            AbilitaSchede(true);
    } else {
        cbCancella->setEnabled(true);
        navigazionePerPosizione();
    }
    // One record opened from the record list: no moving, no other selection.
    if (vb::Val(Chiamante) == 2) {
        navigazione(false);
        stati(false);
    } else {
        stati(true);
    }
}

void frmQ40::selezionaTutto()
{
    QLineEdit *box = casellaAttiva(this);
    if (!box)
        return;
    // From here on "modified" means typed into since this tick.
    const auto azzera = qScopeGuard([box] { box->setModified(false); });
    const int L = int(box->text().length());
    if (box->objectName() == UltimoTxt) {
        // A box that has just been filled is selected again, so the next key replaces it.
        if (box->maxLength() == L && int(box->selectedText().length()) < L)
            box->setSelection(0, L);
        return;
    }
    // Keys typed between the entry and this tick are the operator's new value, not
    // a value to replace: the entry selected the old one already.
    if (!box->isModified())
        box->setSelection(0, L);
    UltimoTxt = box->objectName();
}
