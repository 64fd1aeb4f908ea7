/*
 * Implements the data control. Refresh opens the record set on a new connection, read-write only
 * when a write-back table is set. Every move the record set reports goes through mossa, which
 * repaints the bound controls with mostra before raising MoveComplete. Bound line edits and combos
 * carry a changed flag: operator edits set it, and each repaint clears it. scrivi copies the
 * controls into the current row's fields. creaBarra builds the four navigation buttons, whose
 * clicks run through muovi so that a failing move reaches the Error event before any message box.
 */
#include "AdoData.h"

#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "Vb.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// m_rs is owned by this object and goes with it, so the captured this stays valid for as long as
// the record set can call back.
AdoData::AdoData()
{
    m_rs->setMoveComplete([this](int reason, Recordset &) { mossa(reason); });
}

AdoData::~AdoData() = default;

void AdoData::Refresh()
{
    // Both texts are required; an empty one throws before any connection is made.
    if (ConnectionString.isEmpty() || RecordSource.isEmpty())
        throw RuntimeError(QStringLiteral("Origine dati non impostata"));
    // A non-empty Tabella sets both the connection mode and the record set's lock: read-write with
    // Optimistic, otherwise read-only on both.
    const bool scrive = !Tabella.isEmpty();
    auto conn = std::make_shared<db::Connection>(
        vb::pathFromConn(ConnectionString), db::Connection::Plain,
        scrive ? db::Connection::ReadWrite : db::Connection::ReadOnly);
    m_rs->Open(conn, RecordSource, {}, scrive ? Recordset::Optimistic : Recordset::ReadOnly,
               Tabella);
}

void AdoData::mossa(int reason)
{
    // The bound controls follow every move, then the window hears of it.
    mostra();
    if (MoveComplete)
        MoveComplete(reason);
}

// textEdited fires only for the operator's typing, not for the setText in mostra, so a repaint
// never marks the box changed.
void AdoData::bind(QLineEdit *box, const QString &column)
{
    m_legami.append({box, box, nullptr, column, false});
    QObject::connect(box, &QLineEdit::textEdited, box, [this, box] { setDataChanged(box, true); });
}

void AdoData::bind(QComboBox *combo, const QString &column)
{
    // activated fires only on the operator's choice; an editable combo has its typing tracked as
    // well, through its line edit.
    m_legami.append({combo, nullptr, combo, column, false});
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this, combo] { setDataChanged(combo, true); });
    if (combo->lineEdit())
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [this, combo] { setDataChanged(combo, true); });
}

// Linear search for the first binding of the control; an unbound control gives null, so
// DataChanged reads it as unchanged and setDataChanged ignores it.
AdoData::Legame *AdoData::legame(const QWidget *control)
{
    for (Legame &l : m_legami)
        if (l.control == control)
            return &l;
    return nullptr;
}

const AdoData::Legame *AdoData::legame(const QWidget *control) const
{
    for (const Legame &l : m_legami)
        if (l.control == control)
            return &l;
    return nullptr;
}

bool AdoData::DataChanged(const QWidget *control) const
{
    const Legame *l = legame(control);
    return l && l->changed;
}

bool AdoData::anyChanged() const
{
    for (const Legame &l : m_legami)
        if (l.changed)
            return true;
    return false;
}

void AdoData::setDataChanged(const QWidget *control, bool on)
{
    if (Legame *l = legame(control))
        l->changed = on;
}

void AdoData::mostra()
{
    // With no bindings or a closed record set nothing is repainted, and the changed flags keep
    // their values.
    if (m_legami.isEmpty() || !m_rs->State())
        return;
    // Past either end there is no row: the controls show nothing.
    const bool adding = m_rs->EditMode() == Recordset::adEditAdd;
    // A row being added counts as a row, whatever BOF and EOF report.
    const bool riga = adding || !(m_rs->IsBOF() || m_rs->IsEOF());
    for (Legame &l : m_legami) {
        QVariant v;
        // A column the record set cannot read leaves v null, so that control is emptied instead of
        // the whole repaint failing.
        try {
            if (riga)
                v = m_rs->Fields(l.column);
        } catch (const RuntimeError &) {
        }
        const QString t = testo(v);
        if (l.box) {
            l.box->setText(t);
            // The cursor goes back to the start, so a long value shows its beginning.
            l.box->setCursorPosition(0);
        } else if (l.combo) {
            // Signals are blocked, so changing the selection here is not heard as a change by the
            // combo's listeners.
            const QSignalBlocker block(l.combo);
            // The combo is matched on item data, not on the shown text: the value "3" selects the
            // item whose data is "3". An empty or unmatched value selects nothing (index -1), and
            // an editable combo then also clears its text.
            const int i = t.isEmpty() ? -1 : l.combo->findData(t);
            l.combo->setCurrentIndex(i);
            if (i < 0 && l.combo->isEditable())
                l.combo->setEditText(QString());
        }
        l.changed = false;
    }
}

void AdoData::scrivi()
{
    // Every bound column is written, changed or not; a combo with nothing selected writes an empty
    // text.
    for (const Legame &l : m_legami) {
        QString t;
        if (l.box)
            t = l.box->text();
        else if (l.combo)
            t = l.combo->currentIndex() >= 0 ? l.combo->currentData().toString() : QString();
        m_rs->setField(l.column, t);
    }
}

QWidget *AdoData::creaBarra(QWidget *parent, const QString &name)
{
    m_barra = new QWidget(parent);
    m_barra->setObjectName(name);
    auto *row = new QHBoxLayout(m_barra);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const char *segni[] = {"|<", "<", ">", ">|"};
    const char *nomi[] = {"Primo", "Precedente", "Successivo", "Ultimo"};
    for (int i = 0; i < 4; ++i) {
        m_pulsanti[i] = new QPushButton(QString::fromLatin1(segni[i]), m_barra);
        m_pulsanti[i]->setObjectName(name + QString::fromLatin1(nomi[i]));
        m_pulsanti[i]->setAutoDefault(false);
        // Without focus the buttons never take the cursor from the box being edited, and without
        // auto-default Enter in a dialog does not press them.
        m_pulsanti[i]->setFocusPolicy(Qt::NoFocus);
        m_pulsanti[i]->setFixedWidth(28);
    }
    m_caption = new QLabel(m_barra);
    m_caption->setObjectName(name + QStringLiteral("Caption"));
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);
    row->addWidget(m_pulsanti[0]);
    row->addWidget(m_pulsanti[1]);
    // Only the caption has a stretch factor, so it takes the spare width while the buttons stay 28
    // pixels wide.
    row->addWidget(m_caption, 1);
    row->addWidget(m_pulsanti[2]);
    row->addWidget(m_pulsanti[3]);

    // At either end the bar stays on the first or the last row.
    QObject::connect(m_pulsanti[0], &QPushButton::clicked, m_barra,
                     [this] { muovi([this] { m_rs->MoveFirst(); }); });
    QObject::connect(m_pulsanti[1], &QPushButton::clicked, m_barra, [this] {
        muovi([this] {
            // Positions count from 1 here: at position 1 Previous does nothing, and with 5 records
            // at position 5 Next does nothing.
            if (m_rs->AbsolutePosition() > 1)
                m_rs->MovePrevious();
        });
    });
    QObject::connect(m_pulsanti[2], &QPushButton::clicked, m_barra, [this] {
        muovi([this] {
            if (m_rs->AbsolutePosition() < m_rs->RecordCount())
                m_rs->MoveNext();
        });
    });
    QObject::connect(m_pulsanti[3], &QPushButton::clicked, m_barra,
                     [this] { muovi([this] { m_rs->MoveLast(); }); });
    return m_barra;
}

QPushButton *AdoData::pulsanteBarra(int i) const
{
    return i >= 0 && i < 4 ? m_pulsanti[i] : nullptr;
}

void AdoData::muovi(const std::function<void()> &step)
{
    try {
        // An empty record set makes every button do nothing. The count is read inside the try, so
        // a failure there is reported too.
        if (m_rs->RecordCount() > 0)
            step();
    } catch (const RuntimeError &e) {
        // The flag starts false, so with no Error handler, or one that leaves it unset, the
        // description is shown.
        bool cancel = false;
        if (Error)
            Error(e.description(), cancel);
        if (!cancel)
            ui::showError(e.description());
    }
}

void AdoData::setCaption(const QString &text)
{
    if (m_caption)
        m_caption->setText(text);
}

void AdoData::setEnabled(bool on)
{
    if (m_barra)
        m_barra->setEnabled(on);
}

bool AdoData::isEnabled() const
{
    return m_barra && m_barra->isEnabled();
}
