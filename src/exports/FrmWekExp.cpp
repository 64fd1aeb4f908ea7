#include "FrmWekExp.h"

#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "Printer.h"
#include "QuestionarioWEK.h"
#include "Text.h"
#include "Vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

using namespace JOL2000_Main;

namespace {
QPointer<FrmWekExp> g_loaded;
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
QPushButton *pulsante(QWidget *parent, const char *name, const char *caption, int top)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(twips(5280, top, 1095, 375));
    return b;
}
} // namespace

FrmWekExp *FrmWekExp::Mostra(const QuestionarioWEK::Richiesta &richiesta, QWidget *owner)
{
    auto *f = new FrmWekExp(richiesta, owner);
    g_loaded = f;
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->activateWindow();
    return f;
}

FrmWekExp *FrmWekExp::loaded()
{
    return g_loaded && !g_loaded->objectName().isEmpty() ? g_loaded.data() : nullptr;
}

QuestionarioWEK::Richiesta FrmWekExp::sullArchivioAperto(qint16 periodo, const QString &file,
                                                         const QString &filtro)
{
    return {vb::pathFromConn(ConnArchivio), file, AnnoArchivio, periodo, filtro};
}

FrmWekExp::FrmWekExp(const QuestionarioWEK::Richiesta &richiesta, QWidget *owner)
    : QDialog(owner), m_richiesta(richiesta)
{
    setObjectName(QStringLiteral("FrmWekExp"));
    setWindowTitle(QStringLiteral("Esporta Questionario JOL"));
    setFixedSize(6525 / 15, 2565 / 15);

    cbGenera = pulsante(this, "cbGenera", "&Genera", 360);
    cbVisualizza = pulsante(this, "cbVisualizza", "&Visualizza", 840);
    cbStampa = pulsante(this, "cbStampa", "&Stampa", 1320);
    cbEsci = pulsante(this, "cbEsci", "&Esci", 1800);
    cbVisualizza->setEnabled(false);
    cbStampa->setEnabled(false);

    LblInfo = new QLabel(this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setGeometry(twips(120, 480, 4935, 855));
    LblInfo->setWordWrap(true);
    LblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PrgBarExp = new QProgressBar(this);
    PrgBarExp->setObjectName(QStringLiteral("PrgBarExp"));
    PrgBarExp->setGeometry(twips(120, 1440, 4935, 375));
    PrgBarExp->setTextVisible(false);
    PrgBarExp->hide();
    LblUnoDi = new QLabel(this);
    LblUnoDi->setObjectName(QStringLiteral("LblUnoDi"));
    LblUnoDi->setGeometry(twips(120, 2040, 5055, 375));
    LblUnoDi->hide();

    connect(cbGenera, &QPushButton::clicked, this, &FrmWekExp::cbGenera_Click);
    connect(cbVisualizza, &QPushButton::clicked, this, &FrmWekExp::cbVisualizza_Click);
    connect(cbStampa, &QPushButton::clicked, this, &FrmWekExp::cbStampa_Click);
    connect(cbEsci, &QPushButton::clicked, this, &FrmWekExp::cbEsci_Click);

    // Load.
    ensurePolished();
    CentraForm(this);
    LblInfo->setText(QStringLiteral("Vuoi procedere con l'export?\n\n") + percorsi());
}

QString FrmWekExp::percorsi() const
{
    return QStringLiteral(" da ") + m_richiesta.archivio + QStringLiteral(" a ") + m_richiesta.file;
}

void FrmWekExp::cbGenera_Click()
{
    LblInfo->setText(QStringLiteral("Export in corso...\n\n") + percorsi());
    GeneraQuestionario();
}

void FrmWekExp::GeneraQuestionario()
{
    cbEsci->setFocus();
    cbVisualizza->setEnabled(false);
    cbGenera->setEnabled(false);
    cbStampa->setEnabled(false);
    PrgBarExp->show();
    LblUnoDi->show();
    PrgBarExp->setRange(0, 170);
    PrgBarExp->setValue(10);
    LblUnoDi->setText(QStringLiteral("Elaborazione Intestazione del Questionario WEK"));
    m_inCorso = true;
    QCoreApplication::processEvents();

    QPointer<FrmWekExp> self(this);
    const auto avanzamento = [self](int valore, const QString &didascalia) {
        if (!self)
            return;
        self->PrgBarExp->setValue(valore);
        self->LblUnoDi->setText(didascalia);
        QCoreApplication::processEvents();
    };
    try {
        const auto esito = QuestionarioWEK::GeneraQuestionario(m_richiesta, avanzamento);
        if (!self)
            return;
        if (esito == QuestionarioWEK::Esito::NessunDato) {
            LblInfo->setText(QStringLiteral("Non ci sono dati nel periodo selezionato"));
        } else {
            LblUnoDi->setText(QStringLiteral("Elaborazione del Questionario WEK Terminata"));
            cbVisualizza->setEnabled(true);
            cbStampa->setEnabled(true);
            cbGenera->setEnabled(true);
            cbVisualizza->setFocus();
        }
    } catch (const RuntimeError &e) {
        if (!self)
            return;
        m_inCorso = false;
        ui::showError(e.description());
        if (!self)
            return;
        LblInfo->setText(QStringLiteral("Vuoi procedere con l'export?\n\n") + percorsi());
        cbGenera->setEnabled(true);
    }
    m_inCorso = false;
    if (m_esci)
        unloadForm(this);
}

void FrmWekExp::cbVisualizza_Click() { ui::textViewer().open(m_richiesta.file); }

void FrmWekExp::StampaQuestionario(prn::Printer &p, const QString &path)
{
    const QStringList righe = text::readLines(path);
    QString font = p.fontName();
    for (const QString &nome : p.fontNames()) {
        if (nome == QLatin1String("Courier"))
            font = nome;
        else if (nome == QLatin1String("Courier New") && font != QLatin1String("Courier"))
            font = nome;
    }
    p.setFont(font, 8);
    for (const QString &r : righe) {
        if (r == QLatin1String(" GRAVIDANZE PRECEDENTI") || r == QLatin1String(" TERAPIA ANTALGICA"))
            p.endDoc();
        p.printLine(r);
    }
    p.endDoc();
}

void FrmWekExp::cbStampa_Click()
{
    prn::Printer &p = prn::printer();
    if (!p.available()) {
        ui::msgBox(QStringLiteral("Nessuna stampante disponibile: il questionario non può essere stampato."),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    try {
        ui::setHourglass();
        StampaQuestionario(p, m_richiesta.file);
        ui::setArrow();
    } catch (const RuntimeError &e) {
        ui::setArrow();
        p.endDoc();
        ui::showError(e.description());
    }
}

void FrmWekExp::cbEsci_Click()
{
    if (m_inCorso) {
        m_esci = true;
        return;
    }
    unloadForm(this);
}

void FrmWekExp::closeEvent(QCloseEvent *e)
{
    e->ignore();
    cbEsci_Click();
}

void FrmWekExp::reject() { cbEsci_Click(); }
