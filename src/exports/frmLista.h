#pragma once
// The record list: the records of the open archive in a grid, narrowed by
// completeness and by one place of intervention, with their counters. Its
// selection is published as ListaWhere and stored in the archive as the query
// qrySchedeQ40, which the exports and the questionnaire read.
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class ModelloSchede;
class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;
class QTabWidget;

namespace db
{
class Connection;
}

class frmLista : public QWidget
{
    Q_OBJECT

public:
    static frmLista *instance(); // creates the window when it is not loaded (not yet its load)
    static frmLista *loaded();   // the loaded window, or nullptr
    static void unload();

    // Loads the window when needed and shows it; a load that fails is reported
    // and leaves the main window as it was.
    void Show();

    // The current selection as a WHERE text ("" for all records without a place),
    // given to the export dialogs the list opens.
    QString ListaWhere;

    // --- controls
    QTabWidget *sstLuogo, *sstConteggi, *sstSchede;
    QLabel *lbProvincia, *lbUSL, *lbIstituto;
    QComboBox *ComboProvincia;
    QComboBox *dcUSL;                 // shows Descrizione, bound to the health-unit code
    QComboBox *dcIstituti;            // shows Descrizione, bound to the institute code
    QList<QPushButton *> cmdTuttiRec; // indexes 0, 1, 2
    QLabel *lbNSchedeCaption, *lbCompleteCaption, *lbIncompleteCaption;
    QLabel *lbNSchede, *lbComplete, *lbIncomplete;
    QPushButton *cbTutte, *cbComplete, *cbIncomplete;
    QTableView *dgSchedeQ40;
    QPushButton *cbEsportaOmbur, *cbEsportaWek, *cbEsci;

    // The grid's rows (the record source of the grid).
    ModelloSchede *adcSchedeQ40;

    // --- handlers
    void cbTutte_Click();
    void cbComplete_Click();
    void cbIncomplete_Click();
    void cmdTuttiRec_Click(int Index);
    void ComboProvincia_Click();
    void dcUSL_Change();
    void dcIstituti_Change();
    void dgSchedeQ40_DblClick(const QModelIndex &index);
    void cbEsportaOmbur_Click();
    void cbEsportaWek_Click();
    void cbEsci_Click();

    // The bound value of a data combo: the code of the entry its text names, or "".
    static QString testoLegato(const QComboBox *dc);

    // The record form closes and the list takes over again with its grid reread.
    void tornaDallaScheda();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    frmLista();
    ~frmLista() override;
    bool Form_Load();
    void creaControlli();

    // The place of a selection, for the names of the output files.
    struct Luogo {
        QString sigla, usl, istituto;
    };

    void AggiornaLista(qint32 &TipoLista, QString &Filtro);
    // Runs a selection change; a failure is reported and the list stays usable.
    template <typename F> bool esegui(F &&f);
    void nessunLuogo(); // no province chosen, both data combos empty
    void filtraStato(qint32 tipo);
    void filtraLuogo(const QString &clausola, const Luogo &luogo);
    // Applies the status and place given; when the archive refuses, the list
    // keeps the selection it shows, pickers included.
    void applica(qint32 tipo, const QString &clausola, const Luogo &luogo);
    QString suffisso() const;

    QString FiltroLuogo;
    Luogo m_luogo; // of the selection applied, the one ListaWhere holds
    std::shared_ptr<db::Connection> m_schema; // held between runs, closed by ESCI
    std::shared_ptr<db::Connection> m_griglia;
    bool m_caricato = false;
};
