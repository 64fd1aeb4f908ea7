#pragma once
// Damaging a database file as a failing disk or a stray writer would: the leaf
// pages that hold a stretch of a table's rows are overwritten with zeros, and the
// file's change counter moves, so that a connection already open reads them anew.
#include "Database.h"

#include <QFile>
#include <QSqlQuery>
#include <QtEndian>

#include <cmath>

// `da` and `a` are fractions (0 to 1) of the table's leaf pages in the order of its keys.
inline void danneggia(const QString &path, const QString &tabella, double da, double a)
{
    QList<qint64> pagine;
    qint64 dimensione = 0;
    {
        db::Connection c(path);
        dimensione = c.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        QSqlQuery q = c.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND "
                                            "pagetype = 'leaf' ORDER BY path"),
                             {tabella});
        while (q.next())
            pagine << q.value(0).toLongLong();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot damage %s", qPrintable(path));
    const qsizetype primo = qsizetype(std::floor(da * pagine.size()));
    const qsizetype ultimo = std::min<qsizetype>(pagine.size(), qsizetype(std::ceil(a * pagine.size())));
    for (qsizetype i = primo; i < ultimo; ++i) {
        f.seek((pagine[i] - 1) * dimensione);
        f.write(QByteArray(dimensione, '\0'));
    }
    f.seek(24);
    QByteArray contatore = f.read(4);
    const quint32 n = qFromBigEndian<quint32>(contatore.constData()) + 1;
    qToBigEndian(n, contatore.data());
    f.seek(24);
    f.write(contatore);
}
