#pragma once
// "Somma Archivi": merges two or more archives of one reference year of "Dati"
// into a new archive, leaving the open archive as it is.
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class frmSomma : public QWidget
{
    Q_OBJECT
public:
    static frmSomma *Show(); // loads the window when it is not loaded
    static frmSomma *loaded();
    static void unload();

    QPushButton *cbElencoArchivi;
    QListWidget *lbArchivi;
    QPushButton *cbAggiungi;
    QPushButton *cbTogli;
    QPushButton *cbSomma;
    QPushButton *cbElencoSomma;
    QListWidget *lbFileSomma;
    QLabel *lbNomeFileSomma;
    QLineEdit *txtNomeFileSomma;
    QListWidget *flbModQ40; // hidden: the archive files of "Dati"

    qint16 PrimoAnno = 0; // reference year of the first archive chosen

    void cbAggiungi_Click();
    void cbTogli_Click();
    void cbSomma_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    frmSomma();
    ~frmSomma() override;
    void Form_Load();
    void inserisciOrdinato(const QString &name);
    void occupato(bool on);

    bool m_inCorso = false;
};
