// The record set of the form, the move buttons, the go-to box and the status filters.
#include "frmQ40.h"

#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "Steps.h"
#include "Vb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

using namespace JOL2000_Main;

namespace
{

// Columns of the record set, each once, in the archive's order of reading.
const char *const kColonne[] = {"NomeFile",
                                "NumScheda",
                                "CodIstCura",
                                "CodUSL",
                                "SiglaPrv",
                                "GNasc",
                                "MNasc",
                                "ANasc",
                                "CodPrvNasc",
                                "CodPrvRes",
                                "CodCittadinanza",
                                "StatCiv",
                                "TitStudio",
                                "CondProf",
                                "PosProf",
                                "RamoAtt",
                                "NatiVivi",
                                "NatiMorti",
                                "AbortSpont",
                                "NumJol",
                                "EtaGest",
                                "SettAmenor",
                                "MalfFet",
                                "GInt",
                                "MInt",
                                "AInt",
                                "GCer",
                                "MCer",
                                "ACer",
                                "Certificazione",
                                "Urgenza",
                                "Assenso",
                                "Luogo",
                                "TipoInt",
                                "TerAnta",
                                "DurataDeg",
                                "Complicazioni",
                                "DatiOK",
                                "TipoIntAltro",
                                "RegRicovero"};

// A record the archive can no longer give (its file damaged since the records were
// counted) shows as empty boxes: the operator is told why.
void segnalaIlleggibile(const std::unique_ptr<Recordset> &rs)
{
    if (!rs || !rs->State() || rs->EditMode() == Recordset::adEditAdd || rs->IsBOF() ||
        rs->IsEOF())
        return;
    steps::showAndGoOn([&] { rs->Fields(0); });
}

} // namespace

QString frmQ40::didascaliaForm() const
{
    return QStringLiteral(" Modello Q.40  -  ( ") + NomeArchivio + QStringLiteral("  -  ") +
           AnnoArchivio + QStringLiteral("  -  N°Record: ") + QString::number(NumSchede) +
           QStringLiteral(" )");
}

void frmQ40::aggiornaContatore()
{
    cbNScheda->setText(vb::Format(PosScheda, QStringLiteral("000000")) + QStringLiteral(" / ") +
                       vb::Format(NumSchede, QStringLiteral("000000")));
}

void frmQ40::aggiornaDidascalie()
{
    aggiornaContatore();
    NumRecord = NumSchede;
    refreshMainCaption();
    setWindowTitle(didascaliaForm());
}

void frmQ40::caricaCittadinanze()
{
    // The combo lists the names and is bound to the code; its current choice survives a refresh.
    const QString bound = adcmbCittadinanza->currentIndex() >= 0
                              ? adcmbCittadinanza->currentData().toString()
                              : QString();
    const QString text = adcmbCittadinanza->currentText();
    const QSignalBlocker block(adcmbCittadinanza);
    adcmbCittadinanza->clear();
    Recordset &rs = adcCittadinanza.rs();
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            adcmbCittadinanza->addItem(rs.Fields(QStringLiteral("Cittadinanza")).toString(),
                                       rs.Fields(QStringLiteral("codCittadinanza")).toString());
        rs.MoveFirst();
    }
    const int i = bound.isEmpty() ? -1 : adcmbCittadinanza->findData(bound);
    adcmbCittadinanza->setCurrentIndex(i);
    if (i < 0)
        adcmbCittadinanza->setEditText(text);
}

void frmQ40::Aggiorna_SchedeQ40(qint32 &TipoLista)
{
    const QScopedValueRollback ricarica(m_ricarica, true);
    StrSQL = QStringLiteral("SELECT ");
    QStringList cols;
    for (const char *c : kColonne)
        cols << QStringLiteral("tabModQ40.") + QLatin1String(c);
    StrSQL += cols.join(QStringLiteral(", "));
    StrSQL += QStringLiteral(" From tabModQ40 ");
    if (TipoLista == -1)
        StrSQL += QStringLiteral(" Where (tabModQ40.DatiOK <> 0) ");
    else if (TipoLista == 0)
        StrSQL += QStringLiteral(" Where (tabModQ40.DatiOK = 0) ");
    StrSQL += QStringLiteral("ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda;");

    // The records of the new selection are read before those shown are let go: an
    // archive that cannot give them all leaves the form on the records it showed,
    // never on a part of the new ones.
    const QString archivio = vb::pathFromConn(ConnArchivio);
    auto conn = std::make_shared<db::Connection>(archivio);
    QStringList mancanti;
    const QStringList presenti = conn->columnNames(QStringLiteral("tabModQ40"));
    for (const char *c : kColonne)
        if (!presenti.contains(QLatin1String(c), Qt::CaseInsensitive))
            mancanti << QLatin1String(c);
    if (!mancanti.isEmpty()) {
        const QString manca = mancanti.size() == 1 ? QStringLiteral("manca la colonna")
                                                   : QStringLiteral("mancano le colonne");
        throw RuntimeError(QStringLiteral("Le schede dell'archivio %1 non possono essere lette: "
                                          "alla tabella tabModQ40 %2 %3 (il file è stato "
                                          "alterato fuori dal programma)")
                               .arg(archivio, manca, mancanti.join(QStringLiteral(", "))));
    }
    auto nuovo = std::make_unique<Recordset>();
    nuovo->Open(conn, StrSQL, {}, Recordset::Optimistic, QStringLiteral("tabModQ40"));

    switch (TipoLista) {
    case -1:
        coloraSfondo(lbNomeFile, vbColor(coloriQ40::Completa));
        break;
    case 0:
        coloraSfondo(lbNomeFile, vbColor(coloriQ40::Incompleta));
        break;
    case 1:
        coloraSfondo(lbNomeFile, vbColor(coloriQ40::Tutte));
        break;
    default:
        break;
    }
    if (recSchedeQ40 && recSchedeQ40->State())
        recSchedeQ40->Close();
    recSchedeQ40 = std::move(nuovo);
    recSchedeQ40->setMoveComplete(
        [this](int reason, Recordset &rs) { recSchedeQ40_MoveComplete(reason, rs); });
    // What the opening of the record set tells the form, now that it is the form's.
    recSchedeQ40_MoveComplete(Recordset::adRsnMove, *recSchedeQ40);

    adcProvNasc.Refresh();
    adcProvRes.Refresh();
    adcCittadinanza.Refresh();
    caricaCittadinanze();
    QCoreApplication::processEvents();

    mostraPrimaScheda();
    segnalaIlleggibile(recSchedeQ40);
    // A selection without records shows no record, rather than the one shown before it.
    if (NumSchede == 0)
        steps::silent([&] { PulisciCampi(); });
    aggiornaDidascalie();
}

void frmQ40::mostraPrimaScheda()
{
    if (!recSchedeQ40 || recSchedeQ40->RecordCount() <= 0) {
        PosScheda = 0;
        NumSchede = 0;
        return;
    }
    recSchedeQ40->MoveLast();
    NumSchede = recSchedeQ40->RecordCount();
    setVisible(true);
    recSchedeQ40->MoveFirst();
    LeggiCampi();
    PosScheda = recSchedeQ40->AbsolutePosition();
}

void frmQ40::recSchedeQ40_MoveComplete(int adReason, Recordset &pRecordset)
{
    try {
        if (!isVisible())
            return;
        if (pRecordset.RecordCount() < 1 || pRecordset.AbsolutePosition() < 0) {
            if (cbCancella->isEnabled())
                cbCancella->setEnabled(false);
            return;
        }
    } catch (const RuntimeError &) {
        return;
    }
    steps::silent([&] {
        if (!cbCancella->isEnabled())
            cbCancella->setEnabled(true);
    });
    steps::silent([&] {
        if (pRecordset.RecordCount() != NumSchede) {
            PosScheda = pRecordset.AbsolutePosition();
            NumSchede = pRecordset.RecordCount();
            aggiornaDidascalie();
        }
    });
    FormPronto = false;
    switch (adReason) {
    case Recordset::adRsnRequery:
    case Recordset::adRsnResynch:
    case Recordset::adRsnMove:
    case Recordset::adRsnMoveFirst:
    case Recordset::adRsnMoveNext:
    case Recordset::adRsnMovePrevious:
    case Recordset::adRsnMoveLast:
        steps::silent([&] { LeggiCampi(); });
        break;
    default:
        break;
    }
    steps::silent([&] {
        AbilitaSchede(true);
        txtCodIstituto->setFocus(Qt::OtherFocusReason);
    });
    FormPronto = true;
}

// The move buttons are disabled on an empty record set; should one be pressed
// anyway, nothing moves and the position stays 0.
void frmQ40::cbFirst_Click()
{
    if (m_occupato)
        return;
    const QScopedValueRollback ricarica(m_ricarica, true);
    if (!recSchedeQ40 || recSchedeQ40->RecordCount() < 1)
        return;
    steps::silent([&] {
        recSchedeQ40->MoveFirst();
        PosScheda = 1;
        LeggiCampi();
    });
    aggiornaContatore();
    segnalaIlleggibile(recSchedeQ40);
    ControllaCB = true;
}

void frmQ40::cbLast_Click()
{
    if (m_occupato)
        return;
    const QScopedValueRollback ricarica(m_ricarica, true);
    if (!recSchedeQ40 || recSchedeQ40->RecordCount() < 1)
        return;
    steps::silent([&] {
        recSchedeQ40->MoveLast();
        PosScheda = recSchedeQ40->AbsolutePosition();
        LeggiCampi();
    });
    aggiornaContatore();
    segnalaIlleggibile(recSchedeQ40);
    ControllaCB = true;
}

void frmQ40::cbNext_Click()
{
    if (m_occupato)
        return;
    const QScopedValueRollback ricarica(m_ricarica, true);
    const bool avanti = PosScheda < NumSchede;
    if (avanti) {
        steps::silent([&] {
            recSchedeQ40->MoveNext();
            PosScheda = PosScheda + 1;
            LeggiCampi();
        });
    } else {
        cbNext->setEnabled(false);
        cbLast->setEnabled(false);
    }
    aggiornaContatore();
    if (avanti)
        segnalaIlleggibile(recSchedeQ40);
    ControllaCB = true;
}

void frmQ40::cbPrev_Click()
{
    if (m_occupato)
        return;
    const QScopedValueRollback ricarica(m_ricarica, true);
    const bool indietro = PosScheda >= 2;
    if (indietro) {
        steps::silent([&] {
            recSchedeQ40->MovePrevious();
            PosScheda = PosScheda - 1;
            LeggiCampi();
        });
    }
    aggiornaContatore();
    if (indietro)
        segnalaIlleggibile(recSchedeQ40);
    ControllaCB = true;
}

void frmQ40::cbNScheda_GotFocus()
{
    if (m_inGoTo)
        return;
    // Moving away from a pending new record or a modification would store it unasked.
    if (TipoEdit != 0) {
        cbNuovo->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_inGoTo = true;
    const QScopedValueRollback ricarica(m_ricarica, true);
    qint32 numero = 0;
    try {
        // Empty, not a number or beyond the 16-bit range: no record to go to.
        const auto n = vb::CInt(ui::inputBox(QStringLiteral("Numero Scheda a cui andare")));
        numero = n ? *n : 0;
    } catch (...) {
        numero = 0;
    }
    if (numero > 0 && numero <= NumSchede) {
        steps::silent([&] {
            PosScheda = numero;
            recSchedeQ40->MoveFirst();
            // Showing the first record resets PosScheda to 1: the distance comes from the answer.
            recSchedeQ40->Move(numero - 1);
            LeggiCampi();
        });
        aggiornaContatore();
        ControllaCB = true;
        if (PosScheda == NumSchede) {
            cbNext->setEnabled(false);
            cbLast->setEnabled(false);
        }
        segnalaIlleggibile(recSchedeQ40);
    }
    cbEsci->setFocus(Qt::OtherFocusReason);
    cbNScheda->setDown(false);
    m_inGoTo = false;
}

bool frmQ40::eventFilter(QObject *watched, QEvent *e)
{
    if (filtraEvento(watched, e))
        return true;
    if (watched == cbNScheda && e->type() == QEvent::FocusIn) {
        // A box or another window giving the focus back is no visit of the counter.
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // A click gives the focus before the button takes its press: the box opens once
        // the press has been handled, so the button is not left drawn pressed.
        if (reason == Qt::MouseFocusReason)
            QTimer::singleShot(0, this, [this] { cbNScheda_GotFocus(); });
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            cbNScheda_GotFocus();
    }
    return QWidget::eventFilter(watched, e);
}

namespace
{
// A status filter whose records cannot be read is reported, and the form stays on
// the selection it showed; without one it shows no records.
void filtra(frmQ40 *f, qint32 tipo, const std::function<void()> &svuota)
{
    const qint32 prima = TipoListaCorrente;
    const Recordset *mostrate = f->recSchedeQ40.get();
    TipoListaCorrente = tipo;
    try {
        f->Aggiorna_SchedeQ40(TipoListaCorrente);
    } catch (const RuntimeError &e) {
        ui::showError(e.description());
        if (!f->recSchedeQ40 || !f->recSchedeQ40->State())
            svuota();
        else if (f->recSchedeQ40.get() == mostrate)
            TipoListaCorrente = prima; // the selection shown is still the one before
    }
    // Whatever the form now shows, its buttons and panels follow that position and
    // count at the next tick, not the record shown before the filter.
    f->ControllaCB = true;
}
} // namespace

void frmQ40::svuotaDopoErrore()
{
    NumSchede = 0;
    PosScheda = 0;
    steps::silent([&] { PulisciCampi(); });
    aggiornaDidascalie();
}

void frmQ40::cbTutte_Click()
{
    if (m_occupato)
        return;
    filtra(this, 1, [this] { svuotaDopoErrore(); });
}
void frmQ40::cbComplete_Click()
{
    if (m_occupato)
        return;
    filtra(this, -1, [this] { svuotaDopoErrore(); });
}
void frmQ40::cbIncomplete_Click()
{
    if (m_occupato)
        return;
    filtra(this, 0, [this] { svuotaDopoErrore(); });
}
