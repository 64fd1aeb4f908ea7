#pragma once
// "Esporta Ombur": runs one export of the open archive (the layout export on a
// click of Genera, the fixed-record export on a right-button press) and shows it.
#include "Pace.h"

#include <QString>
#include <QWidget>

class QLabel;
class RuntimeError;
class QProgressBar;
class QPushButton;

class frmOmburExp : public QWidget
{
    Q_OBJECT
public:
    // Loads the dialog when it is not loaded (its load reads FileEsportazione and
    // takes `listaWhere`, the selection of the record list that opens it) and shows it.
    static frmOmburExp *Show(const QString &listaWhere = QString());
    static frmOmburExp *loaded();
    static void unload();

    QLabel *LblInfo;
    QProgressBar *PrgBarExp;
    QLabel *LblUnoDi;
    QPushButton *cbGenera;
    QPushButton *cbVisualizza;
    QPushButton *cbEsci;

    // Module state of the exports, set when the dialog loads.
    QString FileSorgente;
    QString FileDestinazione;
    QString ListaWhere; // "" when the main window opened it

    void cbGenera_Click();
    void cbGenera_MouseDown(Qt::MouseButton button);
    void cbVisualizza_Click();
    void cbEsci_Click();

    bool EsportaOmbur(); // false when it failed (told to the operator)
    void EsportaOmburFisso();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    frmOmburExp();
    ~frmOmburExp() override;
    void Form_Load(const QString &listaWhere);
    void avvia();
    void avanza(int fatti, int totale);
    void mostraAvanzamento();
    void nascondiAvanzamento();
    void fermato(const RuntimeError &e); // an export stopped: where, then why
    void termina(); // the dialog back to the operator, then the report of values written otherwise

    bool m_inCorso = false;
    Pace m_ritmo;
    int m_fatti = 0, m_totale = 0;
    QString m_difformita; // the report of values written otherwise than the layout says
};
