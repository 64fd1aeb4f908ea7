#pragma once
// The rows of the record list's grid. Refresh reads only the row ids of the
// selection, in the list's order; a row's values are read when the grid first
// shows it, a page at a time, and only the pages in use are kept. No statement
// stays open between calls, so the record form can write to the archive while
// the list is open.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db
{
class Connection;
}

class ModelloSchede : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColonne = 35;
    static constexpr int kPagina = 256; // rows read at once
    static constexpr int kPagineTenute = 16;

    explicit ModelloSchede(QObject *parent = nullptr);
    ~ModelloSchede() override;

    // The archive to read and the selection (a WHERE text over tabModQ40 or "").
    // Throws RuntimeError.
    void imposta(std::shared_ptr<db::Connection> archivio, const QString &listaWhere);
    // Reads the selection again (rows may have been changed, added or deleted).
    void Refresh();
    void chiudi();

    // Caption and column of the record set for grid column i.
    static QString didascalia(int colonna);
    static QString campo(int colonna);
    // The text shown in a cell ("" for a row deleted since the last Refresh).
    QString testo(int riga, int colonna) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Complete rows of the selection, counted as its row ids are read (any true DatiOK).
    int complete() const { return m_complete; }

    // Pages read from the archive since the last Refresh (for tests and benchmarks).
    int pagineLette() const { return m_lette; }

private:
    using Pagina = std::vector<QStringList>;
    const Pagina &pagina(int numero) const;
    void leggiId();

    std::shared_ptr<db::Connection> m_db;
    QString m_where;
    std::vector<qint64> m_id;
    int m_complete = 0;
    mutable QHash<int, Pagina> m_pagine;
    mutable QList<int> m_usate; // most recent last
    mutable int m_lette = 0;
};
