#pragma once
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
    // Shows the dialog modal, owned by `owner` (the record list) or by no window.
    // PeriodoQuestionario, FileQuestionario and, for a quarter, MeseIniziale and
    // MeseFinale must be set before.
    static FrmWekExp *Mostra(QWidget *owner = nullptr);
    static FrmWekExp *loaded();

    // The selection of a run: the quarter's months, else the record list's
    // ListaWhere while the list is loaded, else "".
    static QString filtro();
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
    explicit FrmWekExp(QWidget *owner);
    void GeneraQuestionario(const QString &filtro);
    QString percorsi() const;

    bool m_inCorso = false;
    bool m_esci = false; // Esci during a run: unload when it ends
};
