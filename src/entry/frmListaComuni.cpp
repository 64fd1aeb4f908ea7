/*
 * Lets the operator pick a place code by name. A category click runs one of the SQL builders below
 * against the reference database and loads the rows into two list models. In the first category, a
 * province click narrows the municipality list. Each list click writes the code into lbCodSel as
 * "first three - last three", and SELEZIONA hands the label's two halves to the opener. Two
 * members are shared by all handlers: m_daCodice keeps selection changes made by code from
 * counting as clicks, and m_giaScelta lets a click on the row already chosen count again.
 */
#include "frmListaComuni.h"

#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "JOL2000_Main.h"
#include "Recordset.h"
#include "Vb.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace JOL2000_Main;

namespace
{

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so aperto() returns the last picker built that is still alive.
frmListaComuni *g_aperto = nullptr;

// cbSelezionaComune_Click compares the label with this text to tell that no code has been chosen
// yet.
const char *const kDesign = "Cod Comune"; // the code label before any code is chosen

// Codes are text: their halves are compared by their numbers, as the reference
// table's codes were meant.
const QString kSelect = QStringLiteral("SELECT Comuni_Residenza.CodComune, Comuni_Residenza.Comune "
                                       "FROM Comuni_Residenza ");
// Every builder appends this after its WHERE clause, so each list comes sorted by name rather than
// by code.
const QString kOrdine = QStringLiteral("ORDER BY Comuni_Residenza.Comune COLLATE ITALIAN;");

// Left list of the first category: codes ending in '888' whose first three characters read as a
// number below 200 or equal to 888, with '000888' excluded. For example '012888' passes, while
// '012034' fails on its last three.
QString provinceComuni()
{
    return kSelect +
           QStringLiteral(
               "WHERE Comuni_Residenza.CodComune <> '000888' AND "
               "(Val(substr(CodComune, 1, 3)) < 200 OR Val(substr(CodComune, 1, 3)) = 888) AND "
               "substr(CodComune, -3) = '888' ") +
           kOrdine;
}

// Right list of the first category until a province is clicked: codes not ending in '888' whose
// first three characters read as a non-zero number.
QString tuttiComuni()
{
    return kSelect +
           QStringLiteral(
               "WHERE substr(CodComune, -3) <> '888' AND "
               "(Val(substr(CodComune, 1, 3)) <> 0 OR Val(substr(CodComune, 1, 3)) = 888) ") +
           kOrdine;
}

// Left list of the second category: the same three conditions as provinceComuni, written in
// another order.
QString province()
{
    return kSelect +
           QStringLiteral(
               "WHERE Comuni_Residenza.CodComune <> '000888' AND "
               "substr(CodComune, -3) = '888' AND "
               "(Val(substr(CodComune, 1, 3)) < 200 OR Val(substr(CodComune, 1, 3)) = 888) ") +
           kOrdine;
}

// Left list of the third category: codes beginning '000' whose last three characters read above
// 199 or equal 888.
QString nazioni()
{
    return kSelect +
           QStringLiteral(
               "WHERE substr(CodComune, 1, 3) = '000' AND "
               "(Val(substr(CodComune, -3)) > 199 OR Val(substr(CodComune, -3)) = 888) ") +
           kOrdine;
}

// Takes one bound parameter, the first three characters of the province clicked. It keeps codes
// with that prefix or a prefix reading 888, drops '888888', and drops codes whose last three read
// as zero.
QString comuniDellaProvincia()
{
    return kSelect +
           QStringLiteral("WHERE Comuni_Residenza.CodComune <> '888888' AND "
                          "Val(substr(CodComune, -3)) <> 0 AND "
                          "(substr(CodComune, 1, 3) = ? OR Val(substr(CodComune, 1, 3)) = 888) ") +
           kOrdine;
}

// Bold caption used for each column heading of the grid.
QLabel *titolo(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont b = l->font();
    b.setBold(true);
    l->setFont(b);
    return l;
}

} // namespace

// ---------------------------------------------------------------- the rows of a list

void ElencoLuoghi::carica(std::vector<std::pair<QString, QString>> righe)
{
    // A full reset makes the views drop their rows and selection before the moved-in vector
    // replaces the old rows.
    beginResetModel();
    m_righe = std::move(righe);
    endResetModel();
}

void ElencoLuoghi::mostraNome(bool on)
{
    // Returning early on no change avoids a needless repaint. Otherwise dataChanged over every row
    // makes the views show or blank the names.
    if (on == m_nome)
        return;
    m_nome = on;
    if (!m_righe.empty())
        emit dataChanged(index(0), index(int(m_righe.size()) - 1), {Qt::DisplayRole});
}

QString ElencoLuoghi::codice(int row) const
{
    // A row outside the list gives empty text, not an error.
    return row >= 0 && row < int(m_righe.size()) ? m_righe[size_t(row)].first : QString();
}

int ElencoLuoghi::riga(const QString &codice) const
{
    // Linear, case-insensitive search: with duplicate codes the first row wins.
    for (size_t i = 0; i < m_righe.size(); ++i)
        if (m_righe[i].first.compare(codice, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int ElencoLuoghi::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_righe.size());
}

QVariant ElencoLuoghi::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_righe.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_nome ? m_righe[size_t(index.row())].second : QString();
    if (role == Qt::UserRole)
        return m_righe[size_t(index.row())].first;
    return {};
}

Qt::ItemFlags ElencoLuoghi::flags(const QModelIndex &index) const
{
    // A list that shows no names offers nothing to choose.
    if (!m_nome)
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
}

// ---------------------------------------------------------------- the window

frmListaComuni::frmListaComuni(QWidget *owner)
    // A tool window: no border, no title bar, no place in the taskbar.
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmListaComuni"));
    setModal(true);
    setFixedSize(9210 / 15, 3825 / 15);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frameLista = new QGroupBox(QStringLiteral("SCELTA COMUNE DI NASCITA O DI RESIDENZA"), this);
    frameLista->setObjectName(QStringLiteral("frameLista"));
    {
        QFont b = frameLista->font();
        b.setBold(true);
        frameLista->setFont(b);
        frameLista->setStyleSheet(QStringLiteral(
            "QGroupBox#frameLista { background-color: #C0C0C0; border: 2px outset #E0E0E0; "
            "margin-top: 0px; padding-top: 16px; } "
            "QGroupBox#frameLista::title { color: #000080; subcontrol-origin: padding; "
            "subcontrol-position: top center; padding-top: 2px; }"));
    }
    outer->addWidget(frameLista);

    auto *grid = new QGridLayout(frameLista);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    QFont normale = font();
    grid->addWidget(titolo(QStringLiteral("CATEGORIA"), frameLista), 0, 0);
    lsCategorie = new QListWidget(frameLista);
    lsCategorie->setObjectName(QStringLiteral("lsCategorie"));
    lsCategorie->setFont(normale);
    lsCategorie->addItems(
        {QStringLiteral("COMUNI"), QStringLiteral("PROVINCE"), QStringLiteral("NAZIONALITA'")});
    // Tall enough for all three categories without scrolling.
    lsCategorie->setFixedHeight(3 * lsCategorie->sizeHintForRow(0) + 6);
    grid->addWidget(lsCategorie, 1, 0);

    grid->addWidget(titolo(QStringLiteral("CODICE SELEZIONATO"), frameLista), 2, 0);
    lbCodSel = new QLabel(QString::fromLatin1(kDesign), frameLista);
    lbCodSel->setObjectName(QStringLiteral("lbCodSel"));
    {
        QFont f = lbCodSel->font();
        f.setBold(true);
        f.setPointSize(12);
        lbCodSel->setFont(f);
        QPalette p = lbCodSel->palette();
        p.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        lbCodSel->setPalette(p);
    }
    lbCodSel->setAlignment(Qt::AlignCenter);
    lbCodSel->setFrameShape(QFrame::Panel);
    lbCodSel->setFrameShadow(QFrame::Sunken);
    grid->addWidget(lbCodSel, 3, 0);

    cbSelezionaComune = new QPushButton(QStringLiteral("SELEZIONA COMUNE"), frameLista);
    cbSelezionaComune->setObjectName(QStringLiteral("cbSelezionaComune"));
    cbSelezionaComune->setFont(normale);
    // Enter in the picker presses SELEZIONA.
    cbSelezionaComune->setDefault(true);
    cbAnnullaComune = new QPushButton(QStringLiteral("ANNULLA"), frameLista);
    cbAnnullaComune->setObjectName(QStringLiteral("cbAnnullaComune"));
    cbAnnullaComune->setFont(normale);
    grid->addWidget(cbSelezionaComune, 4, 0);
    grid->addWidget(cbAnnullaComune, 5, 0);
    grid->setRowStretch(6, 1);

    // Both models are children of the dialog; modello() maps each view to its model.
    m_province = new ElencoLuoghi(this);
    m_comuni = new ElencoLuoghi(this);
    // Builds one column: its caption in grid row 0 and the list beneath it.
    auto lista = [&](QListView *&l, const QString &name, ElencoLuoghi *m, const QString &caption,
                     int column) {
        grid->addWidget(titolo(caption, frameLista), 0, column);
        l = new QListView(frameLista);
        l->setObjectName(name);
        l->setFont(normale);
        l->setModel(m);
        l->setUniformItemSizes(true); // some eight thousand municipalities
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Spanning rows 1 to 6 keeps the list beside the whole left column of category, code and
        // buttons.
        grid->addWidget(l, 1, column, 6, 1);
        // A row chosen by the mouse or the keyboard (arrows, the first letters of a
        // name) is a click of the list; one chosen by the opener's code is not, nor the
        // row the list makes current, unchosen, when it takes the focus.
        connect(l->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, l](const QItemSelection &selected) {
                    if (!m_daCodice && !selected.isEmpty())
                        scelta(l);
                });
        // Clicking the row already chosen clicks the list again.
        l->viewport()->installEventFilter(this);
        // Clicking a row that is already selected changes no selection, so selectionChanged stays
        // silent. eventFilter records such a press in m_giaScelta, and this handler re-runs the
        // click, then forgets the row.
        connect(l, &QAbstractItemView::clicked, this, [this, l](const QModelIndex &i) {
            if (i.row() == m_giaScelta)
                scelta(l);
            m_giaScelta = -1;
        });
    };
    lista(dlProvince, QStringLiteral("dlProvince"), m_province,
          QStringLiteral("LISTA PROVINCE/CITTADINANZE"), 1);
    lista(dlComuni, QStringLiteral("dlComuni"), m_comuni, QStringLiteral("LISTA COMUNI"), 2);
    // The category and the code need little room; the names take the rest.
    for (QWidget *w : std::initializer_list<QWidget *>{lsCategorie, lbCodSel, cbSelezionaComune,
                                                       cbAnnullaComune})
        w->setFixedWidth(160);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    dlProvince->setMinimumWidth(200);
    dlComuni->setMinimumWidth(200);

    connect(lsCategorie, &QListWidget::currentRowChanged, this, [this] {
        // Category changes made by code do not reload here. setCategoria calls lsCategorie_Click
        // itself when the row does not change, because currentRowChanged would not fire.
        if (!m_daCodice)
            lsCategorie_Click();
    });
    connect(cbSelezionaComune, &QPushButton::clicked, this,
            &frmListaComuni::cbSelezionaComune_Click);
    connect(cbAnnullaComune, &QPushButton::clicked, this, &frmListaComuni::cbAnnullaComune_Click);
    setTabOrder(lsCategorie, dlProvince);
    setTabOrder(dlProvince, dlComuni);
    setTabOrder(dlComuni, cbSelezionaComune);
    setTabOrder(cbSelezionaComune, cbAnnullaComune);
    // Any picker built becomes the one aperto() reports.
    g_aperto = this;
}

frmListaComuni::~frmListaComuni()
{
    if (g_aperto == this)
        g_aperto = nullptr;
}

frmListaComuni *frmListaComuni::aperto()
{
    return g_aperto;
}

ElencoLuoghi *frmListaComuni::modello(QListView *list) const
{
    // Any view other than dlProvince maps to the municipality model.
    return list == dlProvince ? m_province : m_comuni;
}

// Opens its own read-only connection on ConnCodici for each load and reads column 0 as code,
// column 1 as name. TestoSQL keeps the last query run, and a read error shows its description and
// loads an empty list.
void frmListaComuni::aggiorna(OrigineDati &origine, QListView *list)
{
    std::vector<std::pair<QString, QString>> righe;
    try {
        TestoSQL = origine.RecordSource;
        auto conn = std::make_shared<db::Connection>(
            vb::pathFromConn(ConnCodici), db::Connection::Plain, db::Connection::ReadOnly);
        Recordset rs;
        rs.Open(conn, TestoSQL, origine.Parametri);
        // A negative record count reserves nothing instead of failing.
        righe.reserve(size_t(qMax(0, rs.RecordCount())));
        for (; rs.RecordCount() > 0 && !rs.IsEOF(); rs.MoveNext())
            righe.emplace_back(rs.Fields(0).toString(), rs.Fields(1).toString());
    } catch (const RuntimeError &e) {
        // An unreadable reference database leaves the list empty and says why.
        ui::showError(e.description());
    }
    // The previous flag value is restored rather than false, so the reset of rows never counts as
    // a click, even inside another code-driven change. Codes kept for the old rows are cleared
    // too.
    const bool was = m_daCodice;
    m_daCodice = true;
    modello(list)->carica(std::move(righe));
    (list == dlProvince ? m_boundProvince : m_boundComuni).clear();
    m_daCodice = was;
}

QString frmListaComuni::BoundText(QListView *list) const
{
    // Returns the selected row's code. With nothing selected it falls back to the code
    // setBoundText kept, or empty text.
    const QModelIndexList sel = list->selectionModel()->selectedIndexes();
    if (!sel.isEmpty())
        return modello(list)->codice(sel.first().row());
    return list == dlProvince ? m_boundProvince : m_boundComuni;
}

void frmListaComuni::setBoundText(QListView *list, const QString &code)
{
    const bool was = m_daCodice;
    m_daCodice = true;
    // A code found (case-insensitively) is selected and centred. A code no row has clears the
    // selection and is kept so BoundText still returns it. Neither case counts as a click.
    const int row = modello(list)->riga(code);
    if (row >= 0) {
        const QModelIndex i = modello(list)->index(row);
        list->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        list->scrollTo(i, QAbstractItemView::PositionAtCenter);
        (list == dlProvince ? m_boundProvince : m_boundComuni).clear();
    } else {
        list->selectionModel()->clear();
        (list == dlProvince ? m_boundProvince : m_boundComuni) = code;
    }
    m_daCodice = was;
}

void frmListaComuni::setCategoria(int index)
{
    // currentRowChanged fires only on a change, so the unchanged row is clicked directly.
    if (lsCategorie->currentRow() == index) {
        lsCategorie_Click(); // selecting the item again clicks it again
        return;
    }
    lsCategorie->setCurrentRow(index);
}

bool frmListaComuni::eventFilter(QObject *watched, QEvent *e)
{
    // Only mouse presses on the two lists' viewports are inspected. The row is noted before the
    // press alters the selection, and the event always goes on to the dialog.
    if (e->type() == QEvent::MouseButtonPress) {
        for (QListView *l : {dlProvince, dlComuni}) {
            if (watched != l->viewport())
                continue;
            const QModelIndex i = l->indexAt(static_cast<QMouseEvent *>(e)->position().toPoint());
            m_giaScelta = i.isValid() && l->selectionModel()->isSelected(i) ? i.row() : -1;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmListaComuni::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Ready for typing the first letters of a name: the municipalities when choosing
    // one, otherwise the provinces or countries.
    (lsCategorie->currentRow() == 0 ? dlComuni : dlProvince)->setFocus(Qt::OtherFocusReason);
}

void frmListaComuni::scelta(QListView *list)
{
    // Routes a chosen row to the handler of its list.
    if (list == dlProvince)
        dlProvince_Click();
    else
        dlComuni_Click();
}

// ---------------------------------------------------------------- handlers

void frmListaComuni::lsCategorie_Click()
{
    // Only the first category loads the municipality list. The other two keep its old rows but
    // hide their names, which also makes them unselectable. No current row (-1) returns without
    // further work.
    switch (lsCategorie->currentRow()) {
    case 0:
        adcListaProvince = {provinceComuni(), {}};
        aggiorna(adcListaProvince, dlProvince);
        adcListaComuni = {tuttiComuni(), {}};
        aggiorna(adcListaComuni, dlComuni);
        m_comuni->mostraNome(true);
        cbSelezionaComune->setText(QStringLiteral("SELEZIONA COMUNE"));
        break;
    case 1:
        adcListaProvince = {province(), {}};
        aggiorna(adcListaProvince, dlProvince);
        m_comuni->mostraNome(false);
        cbSelezionaComune->setText(QStringLiteral("SELEZIONA PROVINCIA"));
        break;
    case 2:
        adcListaProvince = {nazioni(), {}};
        aggiorna(adcListaProvince, dlProvince);
        m_comuni->mostraNome(false);
        cbSelezionaComune->setText(QStringLiteral("SELEZIONA NAZIONALITA'"));
        break;
    default:
        return;
    }
    QCoreApplication::processEvents();
}

void frmListaComuni::dlProvince_Click()
{
    const QString prov = BoundText(dlProvince);
    if (lsCategorie->currentRow() == 0) {
        // Restricts the municipalities to the first three characters of the province code.
        adcListaComuni = {comuniDellaProvincia(), {prov.left(3)}};
        aggiorna(adcListaComuni, dlComuni);
        m_comuni->mostraNome(true);
        QCoreApplication::processEvents();
    }
    // A province or a country stands for itself: a municipality left chosen in
    // the list of another category is no part of it.
    const QString com = lsCategorie->currentRow() == 0 ? BoundText(dlComuni) : QString();
    lbCodSel->setText(prov.left(3) + QStringLiteral(" - ") + (com.isEmpty() ? prov : com).right(3));
    QCoreApplication::processEvents();
}

void frmListaComuni::dlComuni_Click()
{
    // In the first category both halves come from the municipality code, so '012034' gives "012 -
    // 034". Otherwise the first half comes from the province.
    const QString com = BoundText(dlComuni);
    const QString prima = lsCategorie->currentRow() == 0 ? com : BoundText(dlProvince);
    lbCodSel->setText(prima.left(3) + QStringLiteral(" - ") + com.right(3));
    QCoreApplication::processEvents();
}

void frmListaComuni::cbSelezionaComune_Click()
{
    const QString cod = lbCodSel->text();
    // Before any code is chosen there is nothing to hand back.
    const bool scelto = cod != QLatin1String(kDesign) && cod.size() >= 9;
    emit selezionato(scelto ? cod.left(3) : QString(), scelto ? cod.right(3) : QString());
    QCoreApplication::processEvents();
    chiudi();
}

void frmListaComuni::cbAnnullaComune_Click()
{
    chiudi();
}

// Both buttons end with Rejected, so the dialog result never tells them apart; only selezionato
// does.
void frmListaComuni::chiudi()
{
    frameLista->hide();
    done(QDialog::Rejected);
    QCoreApplication::processEvents();
}
