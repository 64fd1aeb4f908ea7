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
    incrociati::Dati d;
    d.GNasc = txtGNasc->text();
    d.MNasc = txtMNasc->text();
    d.ANasc = txtANasc->text();
    d.GInt = txtGInt->text();
    d.MInt = txtMInt->text();
    d.AInt = txtAInt->text();
    d.GCer = txtGCert->text();
    d.MCer = txtMCert->text();
    d.ACer = txtACert->text();
    d.StatCiv = txtStatCiv->text();
    d.TitStudio = txtTitStudio->text();
    d.Assenso = txtAssenso->text();
    d.EtaGest = txtEtaGest->text();
    d.SettAmenor = txtSettAmenorrea->text();
    d.Certificazione = txtCertificazione->text();

    const incrociati::Esito esito = incrociati::controlla(d);
    const QString titolo = QString::fromLatin1(ui::kAppTitle);
    for (const incrociati::Passo &p : esito.passi) {
        auto *box = findChild<QLineEdit *>(p.casella);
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
            if (Campo *c = CampiScheda.Item(p.casella); c && c->NumCar == 1) {
                const QString gruppoNome = QStringLiteral("op") + c->Nome;
                opClear(gruppoNome, 0, false);
                const int codice = int(vb::Val(p.valore));
                if (OptionGroup *g = gruppo(gruppoNome); g && g->contains(codice))
                    opClear(gruppoNome, qint16(codice), true);
            }
            break;
        }
    }
    CampiScheda.DatiOK = esito.DatiOK;
}
