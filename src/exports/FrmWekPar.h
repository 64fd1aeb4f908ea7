#pragma once
#include <QDialog>

#include <array>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The questionnaire's period dialog: the whole year or one quarter, and the
// name of the questionnaire file; Ok opens the generate dialog.
class FrmWekPar : public QDialog
{
    Q_OBJECT
public:
    // Shows the dialog modeless, loading it in its first state when it is not loaded.
    static FrmWekPar *Mostra();

    QPushButton *CmdOk;
    QPushButton *CmdAnnulla;
    QGroupBox *fraPeriodo;
    std::array<QRadioButton *, 3> OptPeriodo{}; // indexes 1 and 2
    std::array<QRadioButton *, 5> OptTrim{};    // indexes 1 to 4

    void OptPeriodo_Click(int index);
    void OptTrim_Click(int index);
    void CmdOk_Click();
    void CmdAnnulla_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    FrmWekPar();
    QButtonGroup *m_periodo;
    QButtonGroup *m_trim;
};
