#pragma once
// A data control of a window: a connection, a query text and the record set they
// give, re-run by Refresh. A visible one also has its navigation bar, the controls
// bound to its columns with their changed flags, and its record-moved and error
// events.
#include "Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A column's value as a bound box shows it: a column without a value is an empty text.
inline QString testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

class AdoData
{
public:
    AdoData();
    ~AdoData();
    AdoData(const AdoData &) = delete;
    AdoData &operator=(const AdoData &) = delete;

    QString ConnectionString; // in the form of the module state's connection strings
    QString RecordSource;     // SQL text
    // The table the rows are written back to; empty for a read-only control.
    QString Tabella;

    // Opens the record set anew with the current connection and query. Throws RuntimeError.
    void Refresh();
    Recordset &rs() { return *m_rs; }
    bool isOpen() const { return m_rs->State(); }

    // Record-moved event: after every move, once the bound controls show the new row.
    std::function<void(int reason)> MoveComplete;
    // Error event: a failure of the control's own moves. Setting the flag keeps the
    // description from being shown.
    std::function<void(const QString &description, bool &cancelDisplay)> Error;

    // Binding: a box shows the column as text; a combo selects the item whose data is
    // the column's value. Values that were never typed are written back as they are.
    void bind(QLineEdit *box, const QString &column);
    void bind(QComboBox *combo, const QString &column);
    // The operator changed the control since it last showed its column.
    bool DataChanged(const QWidget *control) const;
    bool anyChanged() const;
    void setDataChanged(const QWidget *control, bool on);
    // Shows the current row in every bound control (a column without a value as an
    // empty box; no row, every control empty) and clears the changed flags.
    void mostra();
    // The bound controls into the columns of the current row (not stored yet).
    void scrivi();

    // The navigation bar along the bottom of a window: first, previous, caption, next, last.
    QWidget *creaBarra(QWidget *parent, const QString &name);
    QWidget *barra() const { return m_barra; }
    QPushButton *pulsanteBarra(int i) const; // 0 first, 1 previous, 2 next, 3 last
    void setCaption(const QString &text);
    void setEnabled(bool on);
    bool isEnabled() const;

private:
    struct Legame {
        QWidget *control;
        QLineEdit *box;
        QComboBox *combo;
        QString column;
        bool changed;
    };
    void mossa(int reason);
    void muovi(const std::function<void()> &step);
    Legame *legame(const QWidget *control);
    const Legame *legame(const QWidget *control) const;

    std::unique_ptr<Recordset> m_rs = std::make_unique<Recordset>();
    QList<Legame> m_legami;
    QWidget *m_barra = nullptr;
    QLabel *m_caption = nullptr;
    QPushButton *m_pulsanti[4] = {};
    bool m_mostrando = false;
};
