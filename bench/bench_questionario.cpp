// The questionnaire of an archive of 100,000 records, from the rewrite of the
// stored query to the complete file; target under 1 s of work.
// Usage: bench_questionario [records] [rounds]
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "JOL2000_Main.h"
#include "QuestionarioWEK.h"
#include "Vb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace JOL2000_Main;

// Builds a temporary archive of n generated records, points the program's archive globals at it,
// then times the questionnaire for three filters, each repeated rounds times.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // std::atoi gives 0 for text that is not a number, so a wrong first argument makes an empty
    // archive rather than falling back to 100,000.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);
    // The output file below is written into this "wek" folder, so it must exist before the first
    // round.
    QDir(dir.path()).mkdir(QStringLiteral("wek"));
    const QString path = dir.filePath(QStringLiteral("Dati/Bench.Q40"));
    archivio::createFromTemplate(path, QStringLiteral("2010"), QStringLiteral("Bench"));
    {
        db::Connection c(path);
        // A single transaction around all n inserts, so they are committed once at the end.
        c.begin();
        QSqlQuery q = c.prepare(QStringLiteral(
            "INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, SiglaPrv, GNasc, MNasc, ANasc, CodPrvNasc, "
            "CodPrvRes, CodCittadinanza, StatCiv, TitStudio, CondProf, NatiVivi, NatiMorti, AbortSpont, NumJol, "
            "SettAmenor, GInt, MInt, AInt, GCer, MCer, ACer, Certificazione, Urgenza, Assenso, Luogo, TipoInt, "
            "TerAnta, DurataDeg, Complicazioni, MalfFet, DatiOK) VALUES "
            "(?, ?, '01000401', 'TO', ?, ?, ?, '001078', ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?, '2010', ?, ?, "
            "'2010', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Both tables are picked with r % 5, so every fifth record repeats the same pair: r = 7
        // takes the third entry of each.
        const char *const res[] = {"001078", "015146", "000201", "888888", "058091"};
        const char *const cit[] = {"100", "201", "401", "509", "301"};
        for (int r = 0; r < n; ++r) {
            // Values go in the order of the statement's ? marks. NomeFile groups a thousand
            // records per name (r = 2345 gives "F2" and NumScheda "345"), and the last value sets
            // DatiOK to 0 only when r is a multiple of 3, so two records in three get 1.
            const QVariantList v{QStringLiteral("F%1").arg(r / 1000), QString::number(r % 1000),
                                 QString::number(r % 28 + 1), QString::number(r % 12 + 1),
                                 QString::number(1960 + r % 40), QString::fromLatin1(res[r % 5]),
                                 QString::fromLatin1(cit[r % 5]), QString::number(r % 4 + 1),
                                 QString::number(r % 4 + 1), QString::number(r % 6 + 1),
                                 QString::number(r % 5), QString::number(r % 3), QString::number(r % 2),
                                 QString::number(r % 20 + 4), QString::number(r % 28 + 1),
                                 QString::number(r % 12 + 1), QString::number(r % 28 + 1),
                                 QString::number(r % 12 + 1), QString::number(r % 5 + 1),
                                 QString::number(r % 2 + 1), QString::number(r % 5),
                                 QString::number(r % 5 + 1), QString::number(r % 5 + 1),
                                 QString::number(r % 5 + 1), QString::number(r % 10),
                                 QString::number(r % 5 + 1), QString::number(r % 2), r % 3 ? 1 : 0};
            // Bound by position, so reordering v or the column list breaks the insert.
            for (int i = 0; i < v.size(); ++i)
                q.bindValue(i, v[i]);
            db::Connection::run(q);
        }
        c.commit();
    }
    // The globals are set as the application sets them after opening an archive; AnnoArchivio is
    // also passed to each run.
    NomeArchivio = QStringLiteral("Bench");
    AnnoArchivio = QStringLiteral("2010");
    ConnArchivio = vb::connString(path);
    const QString file = dir.filePath(QStringLiteral("wek/Bench_A.txt"));

    // The filter text goes as the last field of the questionnaire's parameters; an empty QString
    // means no filter.
    const struct { const char *name; QString filter; } runs[] = {
        {"year", QString()},
        {"quarter", QStringLiteral("Val([mint]) Between 04 And 06 ")},
        {"list", QStringLiteral("Where (tabModQ40.DatiOK = True) ")},
    };
    for (const auto &run : runs) {
        // Wall time, and the process's processor time, which a busy machine disturbs less.
        std::vector<double> ms, cpu;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            const std::clock_t c = std::clock();
            // Every round rewrites the same output file.
            QuestionarioWEK::GeneraQuestionario({path, file, AnnoArchivio, 0, run.filter});
            // std::clock counts processor ticks; dividing by CLOCKS_PER_SEC and multiplying by
            // 1000 gives milliseconds.
            cpu.push_back(double(std::clock() - c) * 1000.0 / CLOCKS_PER_SEC);
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        // After sorting, front() is the best round and index size/2 the median; with 5 rounds that
        // is the third value.
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("questionnaire %-8s %d records: median %.0f ms wall (best %.0f), %.0f ms processor "
                    "(best %.0f) over %d rounds; target < 1000 ms\n",
                    run.name, n, ms[ms.size() / 2], ms.front(), cpu[cpu.size() / 2], cpu.front(), rounds);
    }
    return 0;
}
