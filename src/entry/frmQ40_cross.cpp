// The cross-field checks at save: the rules live in Incrociati; here their
// findings become message boxes, corrections of the boxes and the focus.
#include "frmQ40.h"

#include "Dialogs.h"
#include "Incrociati.h"
#include "Vb.h"

#include <QLineEdit>
#include <QTabWidget>

void frmQ40::ControlliIncrociati()
{
    const incrociati::Dati d =
        incrociati::leggi([this](const QString &colonna) { return m_legami.testo(colonna); });

    const incrociati::Esito esito = incrociati::controlla(d);
    const QString titolo = QString::fromLatin1(ui::kAppTitle);
    for (const incrociati::Passo &p : esito.passi) {
        const Legame *l = m_legami.di(p.casella);
        QLineEdit *box = l ? l->casella : nullptr;
        switch (p.tipo) {
        case incrociati::Passo::Avviso:
            ui::msgBox(p.testo, ui::Buttons::Ok, ui::Icon::Information, titolo);
            break;
        case incrociati::Passo::Errore: {
            ui::msgBox(p.testo, ui::Buttons::Ok, ui::Icon::Critical, titolo);
            sstDati->setCurrentIndex(p.scheda);
            if (box)
                box->setFocus(Qt::OtherFocusReason);
            coloraSfondo(lbSNumScheda, vbColor(coloriQ40::Incompleta));
            break;
        }
        case incrociati::Passo::Correzione:
            if (!box)
                break;
            box->setText(p.valore);
            // Its option group follows the corrected code: none for a code without a button.
            if (l->tipo == Legame::Tipo::Codice && l->gruppo) {
                opClear(l->nomeGruppo(), 0, false);
                const int codice = int(vb::Val(p.valore));
                if (l->gruppo->contains(codice))
                    opClear(l->nomeGruppo(), qint16(codice), true);
            }
            break;
        }
    }
    CampiScheda.DatiOK = esito.DatiOK;
}
