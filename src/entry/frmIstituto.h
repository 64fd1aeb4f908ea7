#pragma once
// The institute registry: browses, searches, adds and modifies the institutes of
// the reference database, and chooses one for the record being typed. Opened
// modal, only through the record form's frmQ40::cbModUSL_Click; it hands the
// institute chosen back to the record form (selezionato) and closes accepted by
// SELEZIONA, rejected by ESCI.
#include "AdoData.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The institute SELEZIONA chose, as the registry's boxes show it.
struct IstitutoScelto {
    QString codice, denominazione;
    QString regione, asl;           // the codes of its region and its health unit
    QString comune, siglaProvincia; // the name of its municipality, its province's letters
};

class frmIstituto : public QDialog
{
    Q_OBJECT

public:
    // `codiceScheda` is the code in the record form's institute box: the registry
    // opens on that institute.
    frmIstituto(QWidget *owner, const QString &codiceScheda);
    ~frmIstituto() override;

    // Load and activation, as showing the window runs them.
    void Form_Load();
    void Form_Activate();

    // The two data controls.
    AdoData adcIstituti, adcComune;

    // Bound controls.
    QLineEdit *txtCodIstituto, *txtDenominazione, *txtCodRegione, *txtCodProvincia, *txtCodAsl;
    QLineEdit *txtCodComune, *txtIndirizzo, *txtCAP, *txtProv;
    QComboBox *dcComune;

    QPushButton *cbNRec, *cbNuovo, *cbCerca, *cbSeleziona, *cbEsci;
    QTimer *TimerIstituti;

    // Handlers.
    void adcIstituti_MoveComplete(int adReason);
    void adcIstituti_Error(const QString &description, bool &cancelDisplay);
    void adcComune_Error(const QString &description, bool &cancelDisplay);
    void dcComune_Change();
    void dcComune_Validate();
    void txt_Change(); // the six editable boxes
    void TimerIstituti_Timer();
    void cbNuovo_Click();
    void cbCerca_Click();
    void cbNRec_Click();
    void cbSeleziona_Click();
    void cbEsci_Click();

signals:
    // SELEZIONA with an institute shown, before the registry closes.
    void selezionato(const IstitutoScelto &istituto);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;

private:
    void creaControlli();
    void caricaComuni();
    void MostraIstituto();
    // True when the municipality chosen in dcComune is the one its box names.
    bool tieniComune();
    qint16 ChiediSalvataggio();
    // Stores the institute shown; false when it was refused (reported, the edit stays).
    bool salva();
    // Moves to the institute with this code; false when the code is no plain number or unknown.
    bool trovaCodice(const QString &codice);
    // Browse, modify or add: captions and what is enabled.
    void statoConsultazione();
    void statoModifica(const QString &caption);
    void chiudi(int esito);

    QString m_codiceScheda;
    int PosSalvata = 0;
    bool ControlloModifiche = false;
    bool IstitutoModificato = false;
    bool m_attivato = false;
    bool m_chiuso = false;
};
