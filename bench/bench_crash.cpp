// The driver of bench/crash.sh: the import, the opening's compaction and the
// merge as the windows run them, without the windows, so that the script can
// kill them at any moment and look at what is left.
// Usage:
//   bench_crash prepare DIR N      program folder DIR, DIR/grande.csv of N lines,
//                                  the archive Dati/Compatta.Q40 of N records and
//                                  the merge's sources Dati/SommaA.Q40 and
//                                  Dati/SommaB.Q40 of N records each, sharing
//                                  min(1000, N/2) of them
//   bench_crash import DIR         imports DIR/grande.csv into Dati/grande.Q40
//   bench_crash compact DIR        opens (and so compacts) Dati/Compatta.Q40
//   bench_crash merge DIR          merges the two sources into Dati/Somma.Q40,
//                                  over the one there as after a Yes, B's copy of
//                                  each shared record winning
//   bench_crash check DIR NAME N   what starting again finds: the start's clean-up,
//                                  then prints "complete" (N records there, the
//                                  file sound, nothing left beside it), "absent"
//                                  or "BROKEN ..."; exit status 0 unless broken
// Exit status of import, compact and merge: 0 done, 1 failed (with the message).
#include "Archivio.h"
#include "Avvio.h"
#include "CampiImport.h"
#include "Database.h"
#include "Error.h"
#include "Files.h"
#include "Importa.h"
#include "JOL2000_Main.h"
#include "Lock.h"
#include "Somma.h"
#include "Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace
{

QByteArray makeFile(int n)
{
    QByteArray b;
    b.reserve(qsizetype(n) * 110);
    QStringList h;
    for (int i = 1; i <= 34; ++i)
        h << QStringLiteral("C%1").arg(i);
    b += h.join(QLatin1Char(';')).toLatin1() + "\r\n";
    for (int r = 1; r <= n; ++r)
        b += "01000401;" + QByteArray::number(r % 28 + 1) + ';' + QByteArray::number(r % 12 + 1) +
             ';' + QByteArray::number(1960 + r % 35) +
             ";001078;001078;100;1;2;3;0;0;1;0;0;0;1;8;" + QByteArray::number(r % 28 + 1) + ';' +
             QByteArray::number(r % 12 + 1) + ";2010;1;3;2010;1;2;0;3;4;;1;2;1;1\r\n";
    return b;
}

int runImport(const QString &dir)
{
    const QString csv = dir + QStringLiteral("/grande.csv");
    const QString nome = QStringLiteral("grande");
    text::LineReader reader(csv);
    QString intestazione;
    if (!reader.next(intestazione) || !importa::intestazioneValida(intestazione))
        throw RuntimeError(QStringLiteral("FORMATO DEL FILE NON RICONOSCIUTO"));
    DatiQ40 campi;
    CaricaCampiImport(campi, QStringLiteral("2010"));
    importa::Codici codici;
    codici.carica(db::referencePath());
    const auto blocco = archivio::blocca(nome);
    if (archivio::esiste(nome))
        throw RuntimeError(QStringLiteral("Esiste già un file di dati con quel nome"));
    importa::Segnalazioni s;
    s.errore = [](const QString &d) { std::fprintf(stderr, "%s\n", qPrintable(d)); };
    const importa::Esito e = importa::importa([&](QString &r) { return reader.next(r); }, nome,
                                              QStringLiteral("2010"), campi, codici, s);
    std::printf("imported %d\n", e.importati);
    return 0;
}

int runMerge()
{
    const QString out = archivio::pathOf(QStringLiteral("Somma"));
    archivio::Somma s;
    s.chiediSovrascrivi = [] { return true; };
    s.chiediTutte = [] { return true; };
    const int n = s.esegui({archivio::pathOf(QStringLiteral("SommaA")), archivio::pathOf(QStringLiteral("SommaB"))},
                           out, 2010, files::FileExists(out));
    std::printf("merged %d\n", n);
    return 0;
}

// What a stopped run may leave in "Dati" and its claims, after the start's clean-up.
QStringList leftovers()
{
    QStringList out;
    const QDir dati(archivio::datiFolder());
    for (const QString &f : dati.entryList(QDir::Files | QDir::Hidden))
        if (f.startsWith(QLatin1String(".somma-")) || f.endsWith(QLatin1String("-imp")) ||
            f.endsWith(QLatin1String("-journal")) || f.endsWith(QLatin1String(".tmp")))
            out << f;
    for (const QString &f : QDir(dati.filePath(QStringLiteral(".blocchi"))).entryList(QDir::Files | QDir::Hidden))
        out << QStringLiteral(".blocchi/") + f;
    return out;
}

int check(const QString &nome, int n)
{
    // What the program does first when it starts again.
    JOL2000_Main::pulisciAvvio();
    const QString path = archivio::pathOf(nome);
    if (!files::FileExists(path)) {
        const QStringList left = leftovers();
        if (!left.isEmpty()) {
            std::printf("BROKEN left after a new start: %s\n", qPrintable(left.join(' ')));
            return 1;
        }
        std::printf("absent\n");
        return 0;
    }
    try {
        // What the opening does first.
        const auto blocco = archivio::blocca(nome);
        archivio::recupera(path);
        archivio::verifica(path);
        const int count = archivio::countRecords(path);
        if (count != n) {
            std::printf("BROKEN %d records of %d\n", count, n);
            return 1;
        }
        if (files::FileExists(archivio::tmpOf(path)) ||
            files::FileExists(path + QStringLiteral("-journal"))) {
            std::printf("BROKEN leftovers beside the archive\n");
            return 1;
        }
    } catch (const RuntimeError &e) {
        std::printf("BROKEN %s\n", qPrintable(e.description()));
        return 1;
    }
    const QStringList left = leftovers();
    if (!left.isEmpty()) {
        std::printf("BROKEN left after a new start: %s\n", qPrintable(left.join(' ')));
        return 1;
    }
    std::printf("complete\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3) {
        std::fprintf(stderr, "usage: bench_crash prepare|import|compact|check DIR ...\n");
        return 2;
    }
    const QString mode = a[1];
    const QString dir = QDir(a[2]).absolutePath();
    files::setProgramFolder(dir);
    try {
        if (mode == QLatin1String("prepare")) {
            const int n = a.value(3, QStringLiteral("200000")).toInt();
            QDir().mkpath(dir + QStringLiteral("/Dati"));
            const QString built = QStringLiteral(JOL_BUILT_PROGRAM_DIR);
            for (const char *f : {"CodOmbur.dat", "vuoto.dat"}) {
                QFile::remove(dir + QLatin1Char('/') + QLatin1String(f));
                QFile::copy(built + QLatin1Char('/') + QLatin1String(f), dir + QLatin1Char('/') + QLatin1String(f));
            }
            QFile f(dir + QStringLiteral("/grande.csv"));
            if (!f.open(QIODevice::WriteOnly) || f.write(makeFile(n)) < 0)
                throw RuntimeError(QStringLiteral("cannot write the record file"));
            f.close();
            runImport(dir);
            files::MoveFile(archivio::pathOf(QStringLiteral("grande")), archivio::pathOf(QStringLiteral("Compatta")));
            QFile::remove(importa::logPath(QStringLiteral("grande")));
            const QString a = archivio::pathOf(QStringLiteral("SommaA")), b = archivio::pathOf(QStringLiteral("SommaB"));
            files::CopyFile(archivio::pathOf(QStringLiteral("Compatta")), a);
            files::CopyFile(a, b);
            db::Connection c(b);
            c.exec(QStringLiteral("UPDATE tabModQ40 SET GInt = '9'"));
            c.exec(QStringLiteral("UPDATE tabModQ40 SET NomeFile = 'altro' WHERE rowid > ?"), {qMin(1000, n / 2)});
            return 0;
        }
        if (mode == QLatin1String("import"))
            return runImport(dir);
        if (mode == QLatin1String("compact")) {
            const archivio::Apertura ap = archivio::apri(archivio::pathOf(QStringLiteral("Compatta")));
            std::printf("compacted %d\n", ap.numRecord);
            return ap.accettato ? 0 : 1;
        }
        if (mode == QLatin1String("merge"))
            return runMerge();
        if (mode == QLatin1String("check"))
            return check(a.value(3), a.value(4).toInt());
    } catch (const RuntimeError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 2;
}
