#pragma once
#include "QuestionarioWEK.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace prn {
class Printer;
}

// The questionnaire's generate dialog: writes the questionnaire file for the
// chosen period (or the record list's selection), shows it and prints it.
class FrmWekExp : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modal for the run `richiesta`, owned by `owner` (the
    // record list) or by no window.
    static FrmWekExp *Mostra(const QuestionarioWEK::Richiesta &richiesta, QWidget *owner = nullptr);
    static FrmWekExp *loaded();

    // The request of a run over the open archive: its path and reference year
    // with the period, the file and the filter given (the quarter's months, the
    // record list's ListaWhere, or "").
    static QuestionarioWEK::Richiesta sullArchivioAperto(qint16 periodo, const QString &file,
                                                         const QString &filtro);
    const QuestionarioWEK::Richiesta &richiesta() const { return m_richiesta; }

    // Prints the questionnaire file: a new document before the titles of the
    // previous pregnancies and the pain therapy. Throws RuntimeError.
    static void StampaQuestionario(prn::Printer &p, const QString &path);

    QPushButton *cbGenera;
    QPushButton *cbVisualizza;
    QPushButton *cbStampa;
    QPushButton *cbEsci;
    QLabel *LblInfo;
    QProgressBar *PrgBarExp;
    QLabel *LblUnoDi;

    void cbGenera_Click();
    void cbVisualizza_Click();
    void cbStampa_Click();
    void cbEsci_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    FrmWekExp(const QuestionarioWEK::Richiesta &richiesta, QWidget *owner);
    void GeneraQuestionario();
    QString info(const QString &stato) const; // LblInfo's text

    const QuestionarioWEK::Richiesta m_richiesta;
    bool m_inCorso = false;
    bool m_esci = false; // Esci during a run: unload when it ends
};
