/*
 * Shows a modeless dialog where the user picks the whole year or one quarter for the
 * questionnaire, and remembers the choice in shared globals. The pick is passed along through each
 * radio button's "Tag" property. It holds two-digit first and last months. Choosing a quarter
 * copies its tag onto the "Trimestre" button, and Ok reads the months from the checked period
 * button. Ok then fixes the period, the output file name and the month filter into a request. It
 * unloads this dialog and opens the generate dialog with that request.
 */
#include "FrmWekPar.h"

#include "Controlli.h"
#include "FrmWekExp.h"
#include "Files.h"
#include "JOL2000_Main.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace JOL2000_Main;
using controlli::twips;

namespace {
// A QPointer becomes null by itself when the dialog is deleted, so Mostra can tell whether a
// loaded instance still exists.
QPointer<FrmWekPar> g_loaded;
} // namespace

FrmWekPar *FrmWekPar::Mostra()
{
    // A new dialog is built when none exists or the existing one's object name is empty; otherwise
    // the same window, with its last choice, is shown again.
    if (!g_loaded || g_loaded->objectName().isEmpty())
        g_loaded = new FrmWekPar();
    g_loaded->show();
    g_loaded->activateWindow();
    return g_loaded;
}

FrmWekPar::FrmWekPar()
{
    setObjectName(QStringLiteral("FrmWekPar"));
    // The dialog must not be deleted on close; its lifetime is left to unloadForm.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Parametri Questionario WEK"));
    // The twips size divided by 15 gives the pixel size, here 330 by 154.
    setFixedSize(4950 / 15, 2310 / 15);

    CmdOk = controlli::pulsante(this, "CmdOk", QStringLiteral("&Ok"), twips(3720, 120, 1095, 375));
    CmdOk->setDefault(true);
    CmdAnnulla = controlli::pulsante(this, "CmdAnnulla", QStringLiteral("&Annulla"),
                                     twips(3720, 600, 1095, 375));

    fraPeriodo = new QGroupBox(QStringLiteral("Scelta periodo di rilevazione"), this);
    fraPeriodo->setObjectName(QStringLiteral("fraPeriodo"));
    fraPeriodo->setGeometry(twips(120, 120, 3375, 1935));

    m_periodo = new QButtonGroup(this);
    m_trim = new QButtonGroup(this);
    // Index 0 of each table is unused, so the buttons keep 1-based indexes; the year's tag "0112"
    // gives months 01 to 12.
    const char *captions[] = {"", "Anno", "Trimestre"};
    const char *tags[] = {"", "0112", ""};
    for (int i = 1; i <= 2; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(captions[i]), fraPeriodo);
        b->setObjectName(QStringLiteral("OptPeriodo%1").arg(i));
        b->setProperty("Tag", QString::fromLatin1(tags[i]));
        b->setGeometry(twips(360, 480 + (i - 1) * 360, 1815, 375));
        m_periodo->addButton(b, i);
        OptPeriodo[i] = b;
        connect(b, &QRadioButton::clicked, this, [this, i] { OptPeriodo_Click(i); });
    }
    const char *trim[] = {"", "  I", " II", "III", "IV"};
    const char *trimTags[] = {"", "0103", "0406", "0709", "1012"};
    for (int i = 1; i <= 4; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(trim[i]), fraPeriodo);
        b->setObjectName(QStringLiteral("OptTrim%1").arg(i));
        b->setProperty("Tag", QString::fromLatin1(trimTags[i]));
        b->setGeometry(twips(720 + (i - 1) * 600, 1320, 500, 255));
        // The quarter buttons stay hidden until "Trimestre" is chosen.
        b->hide();
        m_trim->addButton(b, i);
        OptTrim[i] = b;
        connect(b, &QRadioButton::clicked, this, [this, i] { OptTrim_Click(i); });
    }
    OptPeriodo[1]->setChecked(true);

    connect(CmdOk, &QPushButton::clicked, this, &FrmWekPar::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmWekPar::CmdAnnulla_Click);

    ensurePolished();
    CentraForm(this);
}

void FrmWekPar::OptPeriodo_Click(int index)
{
    if (index == 1) {
        for (int i = 1; i <= 4; ++i)
            OptTrim[i]->hide();
        return;
    }
    for (int i = 1; i <= 4; ++i)
        OptTrim[i]->show();
    // setChecked does not emit clicked, so OptTrim_Click is called directly to copy quarter I's
    // tag and set its period and file.
    OptTrim[1]->setChecked(true);
    OptTrim_Click(1);
}

void FrmWekPar::OptTrim_Click(int index)
{
    // Copying the quarter's tag onto the "Trimestre" button is what lets CmdOk_Click read the
    // months from the checked period button. For example, quarter III gives "0709".
    OptPeriodo[2]->setProperty("Tag", OptTrim[index]->property("Tag"));
    PeriodoQuestionario = qint16(index);
    FileQuestionario = files::inProgram(QStringLiteral("wek/") + NomeArchivio + QLatin1Char('_') +
                                        QString::number(index) + QStringLiteral(".txt"));
}

void FrmWekPar::CmdOk_Click()
{
    if (OptPeriodo[1]->isChecked()) {
        const QString tag = OptPeriodo[1]->property("Tag").toString();
        // The tag's first two characters are the first month and the last two are the last month:
        // "0112" gives "01" and "12".
        MeseIniziale = tag.mid(0, 2);
        MeseFinale = tag.mid(2, 2);
        // Period 0 marks the whole year. Because of it, the month filter below stays empty and the
        // file gets the "_A" suffix.
        PeriodoQuestionario = 0;
        FileQuestionario = files::inProgram(QStringLiteral("wek/") + NomeArchivio + QStringLiteral("_A.txt"));
    } else {
        const QString tag = OptPeriodo[2]->property("Tag").toString();
        MeseIniziale = tag.mid(0, 2);
        MeseFinale = tag.mid(2, 2);
        // Named now, after the archive whose records it will hold: the dialog is
        // modeless, and another archive may have been opened since the quarter
        // was clicked.
        FileQuestionario = files::inProgram(QStringLiteral("wek/") + NomeArchivio + QLatin1Char('_') +
                                            QString::number(PeriodoQuestionario) + QStringLiteral(".txt"));
    }
    // The run is fixed here, over the archive the file is named after.
    const QString filtro =
        PeriodoQuestionario > 0 ? QuestionarioWEK::filtroMesi(MeseIniziale, MeseFinale) : QString();
    const QuestionarioWEK::Richiesta richiesta =
        FrmWekExp::sullArchivioAperto(PeriodoQuestionario, FileQuestionario, filtro);
    // The request is built before the dialog is unloaded. The generate dialog then opens with no
    // owner window.
    unloadForm(this);
    FrmWekExp::Mostra(richiesta);
}

void FrmWekPar::CmdAnnulla_Click() { unloadForm(this); }

void FrmWekPar::closeEvent(QCloseEvent *e)
{
    // The close is accepted, but unloading goes through unloadForm, the same as Annulla and Esc
    // (reject).
    e->accept();
    unloadForm(this);
}

void FrmWekPar::reject() { unloadForm(this); }
