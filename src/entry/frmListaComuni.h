#pragma once
// The code picker: a place of birth or residence chosen by name (a municipality
// of a province, a province as a whole, a foreign country) instead of its code.
// The record form's place buttons open it modal and preset it; SELEZIONA hands the
// chosen code back to the opener (selezionato), ANNULLA hands back nothing.
#include <QAbstractListModel>
#include <QDialog>
#include <QVariantList>

#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;

// The rows of a data list: the bound code and the name shown, when it shows one.
class ElencoLuoghi : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void carica(std::vector<std::pair<QString, QString>> righe);
    void mostraNome(bool on);
    bool nomeMostrato() const { return m_nome; }
    QString codice(int row) const;
    int riga(const QString &codice) const; // -1 when no row has it
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<std::pair<QString, QString>> m_righe;
    bool m_nome = true;
};

// One hidden data control of the picker: a record source over the reference database.
struct OrigineDati {
    QString RecordSource;
    QVariantList Parametri; // values bound into the record source, in order
};

class frmListaComuni : public QDialog
{
    Q_OBJECT

public:
    // Owned by `owner` (the record form for the birth place), or by none.
    explicit frmListaComuni(QWidget *owner = nullptr);
    ~frmListaComuni() override;

    // The picker on screen, or nullptr.
    static frmListaComuni *aperto();

    void dlProvince_Click();
    void dlComuni_Click();
    void lsCategorie_Click();
    void cbSelezionaComune_Click();
    void cbAnnullaComune_Click();

    // The bound column of the selected row; a code set that no row has is kept as text.
    QString BoundText(QListView *list) const;
    void setBoundText(QListView *list, const QString &code);
    // Selects a category as the opener does; its click fills the lists.
    void setCategoria(int index);

    QGroupBox *frameLista;
    QListWidget *lsCategorie;
    QListView *dlProvince;
    QListView *dlComuni;
    QLabel *lbCodSel;
    QPushButton *cbSelezionaComune;
    QPushButton *cbAnnullaComune;
    OrigineDati adcListaProvince, adcListaComuni;

signals:
    // SELEZIONA, before the picker closes: the province part and the municipality
    // part of the code chosen, or two empty texts while no code has been chosen.
    void selezionato(const QString &provincia, const QString &comune);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    ElencoLuoghi *modello(QListView *list) const;
    void aggiorna(OrigineDati &origine, QListView *list);
    void scelta(QListView *list);
    void chiudi();

    ElencoLuoghi *m_province;
    ElencoLuoghi *m_comuni;
    QString m_boundProvince, m_boundComuni; // codes set without a row to show them
    bool m_daCodice = false;                // the selection is being set by code
    int m_giaScelta = -1;                   // the row pressed was chosen already
};
