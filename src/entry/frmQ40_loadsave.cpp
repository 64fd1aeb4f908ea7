// Moving one record between the current row of the record set and the controls.
#include "frmQ40.h"

#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "RegoleCampo.h"
#include "Steps.h"
#include "Vb.h"
#include "frmIstituto.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace JOL2000_Main;

namespace
{

// The six-character place code of a province box and its municipality box, each
// formatted "000" (1 and 5 give 001005). For storing, a blank half keeps its three
// places as blanks, so that the next load shows the other half in its own box.
QString codiceLuogo(QLineEdit *prv, QLineEdit *com, bool perSalvare = false)
{
    QString p = vb::Format(prv->text(), QStringLiteral("000"));
    QString c = vb::Format(com->text(), QStringLiteral("000"));
    if (perSalvare) {
        const bool pVuota = p.trimmed().isEmpty(), cVuota = c.trimmed().isEmpty();
        if (pVuota && cVuota)
            return QString();
        if (pVuota)
            p = QStringLiteral("   ");
        if (cVuota)
            c = QStringLiteral("   ");
    }
    return p + c;
}

// A box that holds more than its own length is drawn as wide as its text, with the
// margins of its own width; then its own width again.
void adattaLarghezza(QLineEdit *t, int lunghezza)
{
    const int propria = t->property("larghezza").toInt();
    if (propria <= 0)
        return; // a box that follows its layout
    int w = propria;
    if (t->maxLength() > lunghezza) {
        const QFontMetrics fm = t->fontMetrics();
        const int margini = propria - fm.horizontalAdvance(QString(lunghezza, QLatin1Char('0')));
        w = std::max(propria, fm.horizontalAdvance(t->text()) + std::max(margini, 6));
    }
    if (t->maximumWidth() != w)
        t->setFixedWidth(w);
}

} // namespace

int frmQ40::lunghezzaPropria(const QLineEdit *box)
{
    const QVariant v = box->property("lunghezza");
    return v.isValid() ? v.toInt() : box->maxLength();
}

void frmQ40::collegaLunghezze()
{
    for (QLineEdit *t : caselle()) {
        t->setProperty("lunghezza", t->maxLength());
        if (t->minimumWidth() == t->maximumWidth())
            t->setProperty("larghezza", t->maximumWidth());
        // A box made longer for a stored value goes back to its own length as soon as
        // its text is shorter: what the operator types never exceeds the box.
        connect(t, &QLineEdit::textChanged, this, [t](const QString &testo) {
            const int propria = lunghezzaPropria(t);
            if (t->maxLength() <= propria || testo.size() >= t->maxLength())
                return;
            const int pos = t->cursorPosition();
            t->setMaxLength(std::max(propria, int(testo.size())));
            t->setCursorPosition(pos);
            adattaLarghezza(t, propria);
        });
    }
}

void frmQ40::mostraIntero(QLineEdit *box, const QString &testo)
{
    // A stored value longer than its box (an import keeps what it is given) is shown
    // whole, so that it is judged, and stored again, as the archive holds it.
    const int propria = lunghezzaPropria(box);
    box->setMaxLength(std::max(propria, int(testo.size())));
    box->setText(testo);
    adattaLarghezza(box, propria);
}

QVariant frmQ40::valoreDaSalvare(const Legame &l) const
{
    // A box as the record showed it stores the archive's own value, a missing one too.
    const auto mostrato = m_mostrati.constFind(l.campo->Controllo);
    const auto archivio = m_archivio.constFind(l.colonna);
    if (mostrato != m_mostrati.cend() && archivio != m_archivio.cend() &&
        *mostrato == l.casella->text())
        return *archivio;
    return l.casella->text();
}

QVariant frmQ40::luogoDaSalvare(const Legame &l) const
{
    const bool provincia = l.tipo == Legame::Tipo::Provincia;
    QLineEdit *P = provincia ? l.casella : l.coppia;
    QLineEdit *C = provincia ? l.coppia : l.casella;
    const auto archivio = m_archivio.constFind(l.luogo);
    if (archivio != m_archivio.cend() && m_mostrati.value(P->objectName()) == P->text() &&
        m_mostrati.contains(C->objectName()) && m_mostrati.value(C->objectName()) == C->text())
        return *archivio;
    return codiceLuogo(P, C, true);
}

void frmQ40::ricordaMostrati()
{
    m_mostrati.clear();
    m_archivio.clear();
    if (!recSchedeQ40)
        return;
    for (const Legame &l : m_legami) {
        if (!l.casella)
            continue;
        m_mostrati.insert(l.campo->Controllo, l.casella->text());
        if (l.colonna.isEmpty())
            continue; // halves of the place codes, which are their province's columns
        steps::silent([&] { m_archivio.insert(l.colonna, recSchedeQ40->Fields(l.colonna)); });
    }
}

void frmQ40::abilitaLavoro(bool on)
{
    txtPosProf->setEnabled(on);
    txtRamoAtt->setEnabled(on);
    framePosProf->setEnabled(on);
    frameRamoAtt->setEnabled(on);
}

void frmQ40::impostaCittadinanza(const QString &code)
{
    // The combo shows the nationality whose code is bound; an unknown code shows none.
    const int i = code.isEmpty() ? -1 : adcmbCittadinanza->findData(code);
    adcmbCittadinanza->setCurrentIndex(i);
    if (i < 0)
        adcmbCittadinanza->setEditText(QString());
}

void frmQ40::apriIstituti()
{
    // Every institute, with its health unit when there is one: a missing unit
    // still gives its ASL code followed by " - ".
    StrSQL =
        QStringLiteral("SELECT Istituti.\"Codice istituto\", \"Unità Sanitarie Locali\".\"Codice "
                       "Regione\", "
                       "Istituti.\"Codice ASL\", Istituti.Denominazione, Istituti.\"Denominazione "
                       "comune\", "
                       "Istituti.\"Codice provincia\", Istituti.\"Sigla provincia\", "
                       "COALESCE(Istituti.\"Codice ASL\", '') || ' - ' || "
                       "COALESCE(\"Unità Sanitarie Locali\".\"Denominazione USL\", '') AS USL ") +
        QStringLiteral(
            "FROM Istituti LEFT JOIN \"Unità Sanitarie Locali\" ON "
            "(\"Unità Sanitarie Locali\".\"Codice ASL\" = Istituti.\"Codice ASL\") AND "
            "(\"Unità Sanitarie Locali\".\"Codice Regione\" = Istituti.\"Codice regione\") ") +
        QStringLiteral("ORDER BY Istituti.\"Codice istituto\";");
    if (recIstituti)
        recIstituti->Close();
    recIstituti = std::make_unique<Recordset>();
    auto conn = std::make_shared<db::Connection>(vb::pathFromConn(ConnCodici),
                                                 db::Connection::Plain, db::Connection::ReadOnly);
    recIstituti->Open(conn, StrSQL);
}

bool frmQ40::trovaIstituto(const QString &codice)
{
    // The code is searched as a number: "1000401" finds "01000401". Anything but
    // digits cannot be such a number and finds nothing.
    const QString t = codice.trimmed();
    if (t.isEmpty() || !regole_campo::numero(t) || !recIstituti || !recIstituti->State())
        return false;
    try {
        recIstituti->MoveFirst();
        return recIstituti->FindEq(QStringLiteral("Codice istituto"), t.toDouble());
    } catch (const RuntimeError &) {
        return false;
    }
}

void frmQ40::mostraLuogo(bool nascita, const QString &code)
{
    AdoData &adc = nascita ? adcProvNasc : adcProvRes;
    QPushButton *b = nascita ? cbComuneNascita : cbComuneResidenza;
    bool found = false;
    QString comune;
    try {
        if (regole_campo::luogoIntero(code)) {
            adc.rs().setFilter(Recordset::Criteria{{QStringLiteral("CodComune"), code}});
            found = adc.rs().RecordCount() > 0;
            if (found)
                comune = testo(adc.rs().Fields(QStringLiteral("Comune")));
        }
    } catch (const RuntimeError &) {
        found = false; // a code the look-up cannot read is not found
    }
    b->setText(found ? comune : QStringLiteral("NON TROVATO"));
}

void frmQ40::LeggiCampi()
{
    const SenzaVerifiche senzaVerifiche(this); // showing a record leaves no box
    ControllaCB = false;
    sstLuogoIntervento->setEnabled(true);
    sstDati->setEnabled(true);
    if (!recSchedeQ40)
        return;
    steps::silent([&] { PosScheda = recSchedeQ40->AbsolutePosition(); });

    Recordset &rs = *recSchedeQ40;
    // A column that cannot be read shows as an empty box too: never the record before.
    const auto colonna = [&rs](const QString &nome) {
        try {
            return testo(rs.Fields(nome));
        } catch (const RuntimeError &) {
            return QString();
        }
    };
    for (const Legame &l : m_legami) {
        steps::silent([&] { mostraCampo(l, colonna); });
        steps::silent([&] { seguiCampo(l, colonna); });
    }

    bool completa = false;
    steps::silent([&] {
        const QVariant ok = rs.Fields(QStringLiteral("DatiOK"));
        completa = !ok.isNull() && ok.toInt() != 0;
    });
    coloraSfondo(lbSNumScheda, vbColor(completa ? coloriQ40::Completa : coloriQ40::Incompleta));
    CampiScheda.DatiOK = completa;
    ricordaMostrati();
    m_avvisati.clear();
    cbNuovo->setFocus(Qt::OtherFocusReason);
}

void frmQ40::mostraCampo(const Legame &l, const Colonna &colonna)
{
    using T = Legame::Tipo;
    switch (l.tipo) {
    case T::EtichettaFile:
        l.etichetta->setText(QStringLiteral("  ") + colonna(l.colonna));
        break;
    case T::EtichettaNumero:
        l.etichetta->setText(colonna(l.colonna));
        break;
    case T::Provincia: {
        const QString code = colonna(l.colonna);
        // A code shorter than six characters lacks its municipality: the province half
        // is never shown twice. One longer shows all the rest.
        mostraIntero(l.casella, code.left(3).trimmed());
        mostraIntero(l.coppia, code.mid(3).trimmed());
        AdoData &adc = l.nascita ? adcProvNasc : adcProvRes;
        if (!adc.isOpen()) {
            adc.Refresh();
            QCoreApplication::processEvents();
        }
        break;
    }
    case T::Comune:
        break; // shown with its province
    default:
        mostraIntero(l.casella, colonna(l.colonna));
        break;
    }
}

void frmQ40::seguiCampo(const Legame &l, const Colonna &colonna)
{
    using T = Legame::Tipo;
    const Campo &c = *l.campo;
    switch (l.tipo) {
    case T::Codice: {
        if (c.Nome == QLatin1String("RegRicovero"))
            QCoreApplication::processEvents();
        const QString v = l.casella->text();
        if (v.isEmpty() || (c.Nome == QLatin1String("Assenso") && vb::Val(v) == 0))
            opClear(l.nomeGruppo(), 0, false);
        else
            opClear(l.nomeGruppo(), qint16(vb::Val(v)), true);
        if (c.Nome == QLatin1String("CondProf")) {
            if (v == QLatin1String("1") || v == QLatin1String("9")) {
                abilitaLavoro(true);
            } else {
                txtPosProf->setText(QStringLiteral("0"));
                txtRamoAtt->setText(QStringLiteral("0"));
                opClear(QStringLiteral("opPosProf"), 0, false);
                opClear(QStringLiteral("opRamoAtt"), 0, false);
                abilitaLavoro(false);
            }
        } else if (c.Nome == QLatin1String("TipoInt")) {
            txtTipoIntAltro->setEnabled(v == QLatin1String("5"));
        }
        break;
    }
    case T::Comune:
        // The place named is the one of the stored code: one that is no code of six
        // digits names none, though its halves might read as one.
        mostraLuogo(l.nascita, colonna(l.luogo));
        break;
    case T::Cittadinanza:
        impostaCittadinanza(vb::Format(l.casella->text(), QStringLiteral("000")));
        QCoreApplication::processEvents();
        break;
    case T::Istituto: {
        const QString code = colonna(l.colonna);
        mostraIntero(l.casella, code);
        if (!trovaIstituto(code)) {
            l.casella->clear();
            lbIstituto->clear();
            lbUsl->clear();
            lbCodProv->clear();
            lbComune->clear();
            break;
        }
        // Each label on its own: one that cannot be read stays empty.
        const auto campo = [&](const char *nome) {
            try {
                return testo(recIstituti->Fields(QString::fromUtf8(nome)));
            } catch (const RuntimeError &) {
                return QString();
            }
        };
        lbIstituto->setText(QStringLiteral(" ") + campo("Denominazione"));
        lbComune->setText(QStringLiteral(" ") + campo("Denominazione comune"));
        const QString usl = campo("USL");
        lbUsl->setText(usl == QLatin1String(" - ") ? QStringLiteral(" Sconosciuta")
                                                   : QStringLiteral(" ") + usl);
        lbCodProv->setText(campo("Codice provincia"));
        break;
    }
    default:
        break;
    }
}

void frmQ40::SalvaCampi()
{
    if (!recSchedeQ40)
        throw RuntimeError(QStringLiteral("Nessuna scheda corrente in cui scrivere."));
    Recordset &rs = *recSchedeQ40;
    // Without a row being added or a current one there is nothing to store into.
    if (!rs.State() || (rs.EditMode() == Recordset::adEditNone && (rs.IsBOF() || rs.IsEOF()))) {
        throw RuntimeError(QStringLiteral("Nessuna scheda corrente in cui scrivere."));
    }
    // A record the archive can no longer give takes no change: each field's store
    // would fail on its own, silently, and nothing of it be stored.
    if (rs.EditMode() == Recordset::adEditNone)
        rs.Fields(0);
    for (const Legame &l : m_legami) {
        steps::silent([&] {
            switch (l.tipo) {
            case Legame::Tipo::EtichettaFile:
                rs.setField(l.colonna, l.etichetta->text().trimmed());
                break;
            case Legame::Tipo::EtichettaNumero:
                rs.setField(l.colonna, l.etichetta->text());
                break;
            case Legame::Tipo::Provincia:
                rs.setField(l.colonna, luogoDaSalvare(l));
                break;
            case Legame::Tipo::Comune:
                break; // stored with its province
            default:
                rs.setField(l.colonna, valoreDaSalvare(l));
                break;
            }
        });
    }
    // The health unit and the province letters follow the institute; an empty or
    // unknown code leaves none, so no other institute's unit survives a change.
    QString asl, sigla;
    if (trovaIstituto(txtCodIstituto->text())) {
        steps::silent([&] { asl = testo(recIstituti->Fields(QStringLiteral("Codice ASL"))); });
        steps::silent(
            [&] { sigla = testo(recIstituti->Fields(QStringLiteral("Sigla provincia"))); });
    }
    steps::silent([&] { rs.setField(QStringLiteral("CodUSL"), asl); });
    steps::silent([&] { rs.setField(QStringLiteral("SiglaPrv"), sigla); });
    steps::silent([&] { rs.setField(QStringLiteral("DatiOK"), CampiScheda.DatiOK ? 1 : 0); });

    // A refused store goes to the caller, which tells the operator; the row stays
    // pending in the record set, so that the same values can be stored again.
    rs.Update();
    coloraSfondo(lbSNumScheda,
                 vbColor(CampiScheda.DatiOK ? coloriQ40::Completa : coloriQ40::Incompleta));
    // The row now holds what the boxes show.
    ricordaMostrati();
}

void frmQ40::PulisciCampi()
{
    FormPronto = false;
    lbNumScheda->clear();
    lbNomeFile->clear();
    m_mostrati.clear();
    m_archivio.clear();
    m_avvisati.clear();
    for (QLineEdit *t : caselle()) {
        t->clear(); // which gives a box made longer for a record its own length again
        if (Campo *c = CampiScheda.Item(t->objectName()); c && c->NumCar == 1)
            opClear(QStringLiteral("op") + c->Nome, 0, false);
    }
    lbIstituto->clear();
    lbUsl->clear();
    lbCodProv->clear();
    lbComune->clear();
    cbComuneNascita->setText(QString());
    cbComuneResidenza->setText(QString());
    impostaCittadinanza(QString());
    opClear(QStringLiteral("opPosProf"), 0, false);
    opClear(QStringLiteral("opRamoAtt"), 0, false);
    abilitaLavoro(false);
    UltimoTxt.clear();
    sstDati->setCurrentIndex(0);
    FormPronto = true;
}

void frmQ40::AbilitaSchede(bool on)
{
    sstDati->setCurrentIndex(0);
    sstLuogoIntervento->setEnabled(on);
    sstDati->setEnabled(on);
}

std::unique_ptr<frmIstituto> frmQ40::registroIstituti()
{
    auto registro = std::make_unique<frmIstituto>(this, txtCodIstituto->text());
    connect(registro.get(), &frmIstituto::selezionato, this, &frmQ40::istitutoScelto);
    // Closed by SELEZIONA or ESCI, the registry leaves the operator in the institute box;
    // a choice also asks for the buttons to be recomputed.
    connect(registro.get(), &QDialog::finished, this, [this](int esito) {
        if (esito == QDialog::Accepted)
            ControllaCB = true;
        txtCodIstituto->setFocus(Qt::OtherFocusReason);
    });
    return registro;
}

void frmQ40::istitutoScelto(const IstitutoScelto &i)
{
    // Choosing the institute the record already has changes nothing. The health unit
    // is written "region-unit" here, and named once the registry has closed.
    if (i.codice == txtCodIstituto->text())
        return;
    txtCodIstituto->setText(i.codice);
    lbComune->setText(QStringLiteral(" ") + i.comune);
    lbCodProv->setText(i.siglaProvincia);
    lbUsl->setText(i.regione + QLatin1Char('-') + i.asl);
    lbIstituto->setText(i.denominazione);
    if (TipoEdit != 1)
        TipoEdit = 2;
}

void frmQ40::cbModUSL_Click()
{
    FormPronto = false;
    registroIstituti()->exec();
    // The registry may have added or changed institutes, also when it chose none:
    // read them again, so that a code stored there is found at once. Then show the
    // health unit of the one chosen, written "region-unit" by the registry.
    steps::showAndGoOn([&] { apriIstituti(); });
    if (!txtCodIstituto->text().isEmpty()) {
        const QString usl = lbUsl->text();
        const qsizetype trattino = usl.indexOf(QLatin1Char('-'));
        if (trattino >= 0 && recIstituti && recIstituti->State()) {
            steps::silent([&] {
                recIstituti->setFilter(Recordset::Criteria{
                    {QStringLiteral("Codice Regione"), vb::Val(usl.left(trattino))},
                    {QStringLiteral("Codice ASL"), vb::Val(usl.mid(trattino + 1))}});
                if (recIstituti->RecordCount() > 0)
                    lbUsl->setText(testo(recIstituti->Fields(QStringLiteral("USL"))));
            });
        }
        if (recIstituti && recIstituti->State())
            steps::silent([&] { recIstituti->setFilter(QString()); });
    }
    // The form is active again when the modal registry has gone, whatever the desktop
    // reports: its activation lets the buttons follow the edit state once more.
    Form_Activate();
}
