// Per-field checks on leaving a box, the Enter-key check of the institute box and
// the silent test at save. The rules are those of RegoleCampo; this file adds the
// talk with the operator, the look-ups and the focus.
#include "frmQ40.h"

#include "Dialogs.h"
#include "Error.h"
#include "RegoleCampo.h"
#include "Steps.h"
#include "Vb.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace
{

const QString kIstitutoNonTrovato =
    QStringLiteral("Istituto non trovato\r\n\r\nvuoi vedere la Scheda Istituti");

bool stesso(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The institute box turns red while its code is not found, and back to the
// colour of window backgrounds once it is.
void coloraIstituto(QLineEdit *box, bool rosso)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, rosso ? vbColor(0x000000FF)
                                     : QApplication::palette(box).color(QPalette::Base));
    box->setPalette(p);
}

} // namespace

void frmQ40::collegaVerifiche()
{
    connect(txtMalformazioniFetali, &QLineEdit::textChanged, this,
            [this] { txtMalformazioniFetali_Change(); });
}

QString frmQ40::cittadinanzaScelta() const
{
    return adcmbCittadinanza->currentIndex() >= 0 ? adcmbCittadinanza->currentData().toString()
                                                  : QString();
}

void frmQ40::mostraIstituto(bool siglaProvincia)
{
    Recordset &rs = *recIstituti;
    lbIstituto->setText(QStringLiteral(" ") + testo(rs.Fields(QStringLiteral("Denominazione"))));
    lbComune->setText(QStringLiteral(" ") +
                      testo(rs.Fields(QStringLiteral("Denominazione comune"))));
    // " - " alone: neither an ASL code nor the name of a health unit.
    const QString usl = testo(rs.Fields(QStringLiteral("USL")));
    lbUsl->setText(usl == QLatin1String(" - ") ? QStringLiteral(" Sconosciuta")
                                               : QStringLiteral(" ") + usl);
    lbCodProv->setText(testo(rs.Fields(siglaProvincia ? QStringLiteral("Sigla provincia")
                                                      : QStringLiteral("Codice provincia"))));
}

void frmQ40::svuotaIstituto()
{
    txtCodIstituto->clear();
    lbIstituto->clear();
    lbComune->clear();
    lbUsl->clear();
    lbCodProv->clear();
}

bool frmQ40::CheckCampo(const QString &NomeCampo)
{
    using namespace regole_campo;
    const Legame *l = m_legami.di(NomeCampo);
    QLineEdit *box = l ? l->casella : nullptr;
    Campo *c = l ? l->campo : nullptr;
    ControlloCorrente = box;
    if (!box || !c) {
        ui::msgBox(QStringLiteral("Campo non trovato: ") + NomeCampo);
        return false;
    }
    const QString titoloCampo = titolo(*c);

    if (box->text().isEmpty()) {
        if (stesso(NomeCampo, "txtDurataDeg")) {
            ui::msgBox(messaggioVuoto(*c), ui::Buttons::Ok, ui::Icon::Question, titoloCampo);
            return false;
        }
        return true;
    }
    TestoMessaggio = messaggioIntervallo(*c);

    switch (l->tipo) {
    case Legame::Tipo::Numero: {
        // A soft limit is a warning once for its value: the value is accepted, and
        // leaving the box again with it moves on.
        const auto avvisato = m_avvisati.constFind(box->objectName());
        const bool giaAvvisato = avvisato != m_avvisati.cend() && *avvisato == box->text();
        m_avvisati.remove(box->objectName());
        switch (giudica(*c, box->text())) {
        case Esito::Accettato:
            return true;
        case Esito::Avviso:
            m_avvisati.insert(box->objectName(), box->text());
            if (giaAvvisato)
                return true;
            ui::msgBox(messaggioAvviso(*c), ui::Buttons::Ok, ui::Icon::Exclamation, titoloCampo);
            box->setFocus(Qt::OtherFocusReason);
            return true;
        case Esito::Mancante:
            ui::msgBox(messaggioMancante(), ui::Buttons::Ok, ui::Icon::Exclamation, titoloCampo);
            return true;
        case Esito::Limitato:
            ui::msgBox(messaggioLimite(), ui::Buttons::Ok, ui::Icon::Exclamation, titoloCampo);
            box->setText(QString::fromLatin1(kDurataMassima));
            return true;
        case Esito::Obbligatorio:
            ui::msgBox(TestoMessaggio, ui::Buttons::Ok, ui::Icon::Critical, titoloCampo);
            box->clear();
            return false;
        case Esito::FuoriIntervallo: {
            const ui::Answer a =
                ui::msgBox(TestoMessaggio, ui::Buttons::YesNo, ui::Icon::Question, titoloCampo);
            Risposta = int(a);
            if (a != ui::Answer::Yes)
                return false;
            box->setText(c->DatoMancante);
            // A year keeps the focus: leaving it again confirms the missing code.
            return c->NumCar == 2;
        }
        }
        return false;
    }

    case Legame::Tipo::Cittadinanza: {
        steps::showAndGoOn(
            [&] { impostaCittadinanza(vb::Format(box->text(), QStringLiteral("000"))); },
            steps::Box::Plain);
        if (cittadinanzaScelta().isEmpty()) {
            const ui::Answer a = ui::msgBox(QStringLiteral("Codice di Cittadinanza non valido "
                                                           "\r\n\r\nvuoi che inserisco codice "
                                                           "dato mancante"),
                                            ui::Buttons::YesNo, ui::Icon::Question, titoloCampo);
            Risposta = int(a);
            if (a == ui::Answer::Yes) {
                box->setText(c->DatoMancante);
                steps::showAndGoOn(
                    [&] { impostaCittadinanza(vb::Format(box->text(), QStringLiteral("000"))); },
                    steps::Box::Plain);
            }
        }
        // Typing turned the box red; a code the list knows is confirmed by leaving it as by
        // Enter, so the box does not stay marked as wrong under the nationality it shows.
        if (!cittadinanzaScelta().isEmpty()) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, QApplication::palette(box).color(QPalette::Base));
            box->setPalette(p);
        }
        box->setSelection(0, int(box->text().size()));
        // A code still unknown is caught by the test at save.
        return true;
    }

    case Legame::Tipo::Istituto: {
        bool trovato = false;
        steps::showAndGoOn([&] { trovato = trovaIstituto(box->text()); }, steps::Box::Plain);
        if (trovato)
            return steps::showAndStop([&] { mostraIstituto(true); }, steps::Box::Plain);
        const ui::Answer a = ui::msgBox(kIstitutoNonTrovato, ui::Buttons::YesNo,
                                        ui::Icon::Question, QString::fromLatin1(ui::kAppTitle));
        Risposta = int(a);
        svuotaIstituto();
        if (a == ui::Answer::Yes)
            cbModUSL_Click();
        return false;
    }

    default:
        return false;
    }
}

void frmQ40::campoLasciato(const QString &Nome)
{
    // The focus a check's own box takes away, or gives back, is no leaving.
    if (m_inVerifica)
        return;
    const QScopedValueRollback guard(m_inVerifica, true);

    QLineEdit *box = m_legami.casella(Nome);
    if (!box)
        return;
    const auto indietro = [&] { box->setFocus(Qt::OtherFocusReason); };

    if (stesso(Nome, "txtGNasc")) {
        if (!CheckCampo(QStringLiteral("txtGnasc")))
            indietro();
    } else if (stesso(Nome, "txtSettAmenorrea")) {
        if (!CheckCampo(Nome)) {
            sstDati->setCurrentIndex(0);
            indietro();
        }
    } else if (stesso(Nome, "txtDurataDeg")) {
        if (!CheckCampo(Nome))
            indietro();
        if (sstDati->currentIndex() == 0 && focusWidget() == txtGInt)
            sstDati->setCurrentIndex(1);
    } else {
        static const char *const semplici[] = {
            "txtCodIstituto", "txtMNasc", "txtANasc", "txtCodCittadinanza",
            "txtNatiVivi",    "txtNatiMorti", "txtAborSpont", "txtNJOL",
            "txtGInt",        "txtMInt",  "txtAInt",  "txtGCert",
            "txtMCert",       "txtACert"};
        for (const char *n : semplici) {
            if (stesso(Nome, n)) {
                if (!CheckCampo(Nome))
                    indietro();
                return;
            }
        }
        // The one-digit codes are filtered while typed; the place boxes and the
        // complications box have handlers of their own.
    }
}

void frmQ40::txtMalformazioniFetali_Change()
{
    if (CheckCampo(QStringLiteral("txtMalformazioniFetali")))
        return;
    // While a record is loaded into a hidden form (or tab) the box cannot take the focus.
    if (txtMalformazioniFetali->isVisible() && txtMalformazioniFetali->isEnabled())
        txtMalformazioniFetali->setFocus(Qt::OtherFocusReason);
}

void frmQ40::CheckCampoInvio(const QString &Nome)
{
    ++m_invioInCorso;
    const QScopedValueRollback parla(m_inVerifica, true);
    const auto fine = qScopeGuard([this] {
        --m_invioInCorso;
        FormPronto = true;
    });
    QCoreApplication::processEvents();
    FormPronto = false;

    const Legame *l = m_legami.di(Nome);
    QLineEdit *box = l ? l->casella : nullptr;
    ControlloCorrente = box;
    CampoCorrente = l ? l->campo : nullptr;
    if (!box)
        return;

    // Enter that reaches the box after a button or the nationality list took the focus.
    if (QWidget *attivo = focusWidget()) {
        const QString n = attivo->objectName();
        if (n.startsWith(QLatin1String("cb")) || n.startsWith(QLatin1String("adcmb")))
            return;
    }

    if (box->text().isEmpty()) {
        ui::msgBox(QStringLiteral("Il Codice dell'Istituto di Cura è OBBLIGATORIO"),
                   ui::Buttons::Ok, ui::Icon::Critical, QString::fromLatin1(ui::kAppTitle));
        box->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    } else {
        bool trovato = false;
        steps::silent([&] { trovato = trovaIstituto(box->text()); });
        if (trovato) {
            steps::silent([&] { mostraIstituto(false); });
            coloraIstituto(box, false);
        } else {
            const ui::Answer a = ui::msgBox(kIstitutoNonTrovato, ui::Buttons::YesNo,
                                            ui::Icon::Question, QString::fromLatin1(ui::kAppTitle));
            Risposta = int(a);
            svuotaIstituto();
            if (a == ui::Answer::Yes) {
                cbModUSL_Click();
            } else {
                box->setFocus(Qt::OtherFocusReason);
            }
            // Also after a code chosen in the registry: Enter confirms it.
            coloraIstituto(box, true);
        }
    }
    QCoreApplication::processEvents();
}

bool frmQ40::luogoValido(const Legame &l)
{
    // The place as its two boxes stand, which is the code a store writes: a look-up
    // made earlier on this side (of another record, or of half a code) says nothing
    // of it, and a code with an empty half is missing.
    const QString codice = luogoDaSalvare(l).toString();
    if (!regole_campo::luogoIntero(codice))
        return false;
    AdoData &adc = l.nascita ? adcProvNasc : adcProvRes;
    bool trovato = false;
    steps::silent([&] {
        if (!adc.isOpen())
            adc.Refresh();
        adc.rs().setFilter(Recordset::Criteria{{QStringLiteral("CodComune"), codice}});
        trovato = adc.rs().RecordCount() > 0;
    });
    return trovato;
}

bool frmQ40::CampoValido(const QString &Nome)
{
    bool valido = false;
    const Legame *l = m_legami.di(Nome);
    QLineEdit *box = l ? l->casella : nullptr;
    Campo *c = l ? l->campo : nullptr;
    ControlloCorrente = box;
    CampoCorrente = c;

    if (box && c && !box->text().isEmpty()) {
        const QString v = box->text();
        switch (l->tipo) {
        case Legame::Tipo::Codice:
        case Legame::Tipo::Numero:
            valido = regole_campo::valido(*c, v, m_legami.testo(QStringLiteral("CondProf")));
            break;
        case Legame::Tipo::Cittadinanza:
            steps::silent([&] { impostaCittadinanza(vb::Format(v, QStringLiteral("000"))); });
            valido = !cittadinanzaScelta().isEmpty();
            break;
        case Legame::Tipo::Provincia:
        case Legame::Tipo::Comune:
            valido = luogoValido(*l);
            break;
        case Legame::Tipo::Istituto:
            steps::silent([&] { valido = trovaIstituto(v); });
            if (valido) {
                steps::silent([&] { mostraIstituto(false); });
                coloraIstituto(box, false);
            }
            break;
        default:
            break;
        }
    }

    QCoreApplication::processEvents();
    FormPronto = true;
    return valido;
}
