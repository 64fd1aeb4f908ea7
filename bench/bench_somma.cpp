// Merging two archives of 50,000 records each that share 1,000 keys, the shared
// records overwritten after one "yes to all".
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "Somma.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void riempi(const QString &path, const QString &nome, int n, int condivisi)
{
    archivio::createFromTemplate(path, QStringLiteral("2010"), QStringLiteral("Generico"));
    db::Connection c(path);
    c.begin();
    const QStringList cols = c.columnNames(QStringLiteral("tabModQ40"));
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q = c.prepare(QStringLiteral("INSERT INTO tabModQ40 VALUES (%1)").arg(marks.join(',')));
    for (int r = 1; r <= n; ++r) {
        const bool shared = r <= condivisi;
        for (int i = 0; i < cols.size(); ++i) {
            QVariant v = QString::number((r * 7 + i) % 9);
            if (cols[i] == QLatin1String("NomeFile"))
                v = shared ? QStringLiteral("Comune") : nome;
            else if (cols[i] == QLatin1String("NumScheda"))
                v = QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0'));
            else if (cols[i] == QLatin1String("DatiOK"))
                v = 1;
            q.bindValue(i, v);
        }
        db::Connection::run(q);
    }
    c.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);
    const QString a = archivio::pathOf(QStringLiteral("A")), b = archivio::pathOf(QStringLiteral("B"));
    riempi(a, QStringLiteral("A"), n, 1000);
    riempi(b, QStringLiteral("B"), n, 1000);

    archivio::Somma s;
    int domande = 0;
    s.chiediSovrascrivi = [&] { ++domande; return true; };
    s.chiediTutte = [&] { ++domande; return true; };
    QElapsedTimer t;
    t.start();
    const int tot = s.esegui({a, b}, archivio::pathOf(QStringLiteral("Somma")), 2010, false);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("merge of 2 x %d records, 1000 shared: %d in the result, %d questions, %.1f ms\n", n, tot,
                domande, ms);
    return 0;
}
