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

// Creates an archive at path from the template and fills n records. Rows with r up to condivisi
// share the name "Comune" and the same NumScheda in both archives, so the merge finds them as
// duplicates. NumScheda is r padded to six digits (42 gives "000042"), and every other column is
// (r*7 + length of the column name) % 9, the same in both archives.
void riempi(const QString &path, const QString &nome, int n, int condivisi)
{
    archivio::createFromTemplate(path, QStringLiteral("2010"), QStringLiteral("Generico"));
    fillBenchArchive(path, n, [&](int r, const QString &col) -> QVariant {
        const bool shared = r <= condivisi;
        if (col == QLatin1String("NomeFile"))
            return shared ? QStringLiteral("Comune") : nome;
        if (col == QLatin1String("NumScheda"))
            return QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0'));
        if (col == QLatin1String("DatiOK"))
            return 1;
        return QString::number((r * 7 + int(col.size())) % 9);
    });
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
    // Both questions answer yes and count themselves, so the printed number shows how often the
    // merge asked.
    s.chiediSovrascrivi = [&] { ++domande; return true; };
    s.chiediTutte = [&] { ++domande; return true; };
    QElapsedTimer t;
    t.start();
    // esegui returns the number of records in the merged archive, printed as tot.
    const int tot = s.esegui({a, b}, archivio::pathOf(QStringLiteral("Somma")), 2010, false);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("merge of 2 x %d records, 1000 shared: %d in the result, %d questions, %.1f ms\n", n, tot,
                domande, ms);
    return 0;
}
