/*
 * Keeps the archive files of the "Dati" folder: it applies the naming rules, creates archives from
 * the template, claims names against other copies of the program, recovers after a crash, compacts
 * through a checked working copy and opens a file the operator chose. apri is the main path: it
 * checks the file's place, link, extension and name, takes the claim with blocca, refuses
 * unreadable or read-only files, recovers with recupera, checks the version, probes for write
 * access, renames to the exact ".Q40" ending and compacts. compactInPlace takes conteggi of the
 * archive before building the ".tmp" copy and hands them to verifica, so the copy replaces the
 * archive only when every table's row count matches. tmpOf names the working copy that recupera,
 * copieOrfane and ripristina all look for.
 */
#include "Archivio.h"

#include "Database.h"
#include "Error.h"
#include "Files.h"
#include "Lock.h"

#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QSqlQuery>
#include <QFile>
#include <QFileInfo>

namespace archivio {

QString datiFolder() { return files::inProgram(QStringLiteral("Dati")); }

// No check is made on `nome` here: "Prova" gives "<program>/Dati/Prova.Q40", and callers are
// expected to have passed it through nomeRifiutato.
QString pathOf(const QString &nome) { return datiFolder() + QLatin1Char('/') + nome + QStringLiteral(".Q40"); }

QString templatePath() { return files::inProgram(QStringLiteral("vuoto.dat")); }

void ensureDatiFolder()
{
    if (!files::FolderExists(datiFolder()))
        files::CreateFolder(datiFolder());
}

// Tests run in order: empty, then a leading dot, then length. The first failing test gives the
// message, and an empty result means the name is accepted.
QString nomeRifiutato(const QString &nome)
{
    if (nome.isEmpty())
        return QStringLiteral("Il nome dell'archivio è vuoto.");
    if (nome.startsWith(QLatin1Char('.')))
        return QStringLiteral("Il nome di un archivio non può cominciare con un punto (\"%1\").").arg(nome);
    // The claim is named by the folded name, which may be longer.
    const qsizetype bytes =
        qMax(QFile::encodeName(nome).size(), QFile::encodeName(nome.toCaseFolded()).size());
    // The larger of the plain and case-folded encodings is compared, so with kNomeMax = 255 - 33 =
    // 222 a name of 222 bytes passes and one of 223 is refused.
    if (bytes > kNomeMax)
        return QStringLiteral("Nome troppo lungo: il nome di un archivio può avere al più %1 caratteri "
                              "(una lettera accentata ne conta due), questo ne ha %2.")
            .arg(kNomeMax)
            .arg(bytes);
    return QString();
}

// The existence test comes before the copy, so an existing file is never overwritten; makeWay runs
// before the copy so nothing left under the name reaches the new file.
void createFromTemplate(const QString &path, const QString &annoRil, const QString &operatore)
{
    if (QFileInfo::exists(path))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(path));
    // A journal left under this name would be replayed into the new file.
    db::makeWay(path);
    files::CopyFile(templatePath(), path);
    // Only the connection and the insert are guarded: any exception removes the copied file and is
    // rethrown unchanged, so the caller sees the original error.
    try {
        db::Connection c(path);
        c.exec(QStringLiteral("INSERT INTO tabInfo (AnnoRil, Operatore, DataCrea, Versione) "
                              "VALUES (?, ?, ?, ?)"),
               {annoRil, operatore,
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                QString::fromLatin1(db::kCurrentVersion)});
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

QString readAnnoRil(const QString &path)
{
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    QSqlQuery q = c.exec(QStringLiteral("SELECT AnnoRil FROM tabInfo LIMIT 1"));
    // Only the first row of tabInfo is read; a table with no rows throws instead of returning an
    // empty year.
    if (!q.next())
        throw RuntimeError(QStringLiteral("La tabella tabInfo del file %1 non contiene dati").arg(path));
    return q.value(0).toString();
}

// The six 2007 editions collapse into one line, and any other text is padded with a space on each
// side, e.g. "JOL-2010" gives " JOL-2010 ".
QString versionLine(const QString &version)
{
    if (version == QLatin1String("JOL-2000"))
        return QStringLiteral(" JOL-2000 ");
    if (version == QLatin1String("JOL-2004"))
        return QStringLiteral(" JOL-2004 ");
    static const char *const k2007[] = {"JOL-2007.01", "JOL-2007.02", "JOL-2007.03",
                                        "JOL-2007.04", "JOL-2007.05", "JOL-2007.06"};
    for (const char *v : k2007)
        if (version == QLatin1String(v))
            return QStringLiteral(" JOL-2007 ");
    return QLatin1Char(' ') + version + QLatin1Char(' ');
}

bool esiste(const QString &nome)
{
    const QDir dati(datiFolder());
    // Hidden and system files are listed too, and the comparison ignores case, so "prova" counts
    // as taken when "Prova.Q40" or "PROVA.tmp" exists.
    const QStringList names = dati.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names)
        if (n.compare(nome + QStringLiteral(".Q40"), Qt::CaseInsensitive) == 0 ||
            n.compare(nome + QStringLiteral(".tmp"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// A folder of their own keeps the claims out of the way of whatever lists "Dati".
QString cartellaBlocchi() { return datiFolder() + QStringLiteral("/.blocchi"); }

} // namespace

std::shared_ptr<files::Lock> blocca(const QString &nome)
{
    ensureDatiFolder();
    const QString folder = cartellaBlocchi();
    if (!QDir().mkpath(folder))
        throw RuntimeError(QStringLiteral("Impossibile creare la cartella %1").arg(folder));
    // The lock file is named after the case-folded name, so "Prova" and "PROVA" contend for the
    // same claim; the folder is made first and a failure to make it throws.
    return files::Lock::acquire(
        folder + QLatin1Char('/') + nome.toCaseFolded() + QStringLiteral(".lck"),
        QStringLiteral("L'archivio %1 è aperto in un'altra copia del programma.\r\n\r\n"
                       "Chiuderlo in quella copia prima di usarlo qui.")
            .arg(nome));
}

void pulisciBlocchi() { files::Lock::removeStale(cartellaBlocchi()); }

QString tmpOf(const QString &path)
{
    const QFileInfo fi(path);
    // completeBaseName drops only the last suffix: ".../Dati/Prova.Q40" gives
    // ".../Dati/Prova.tmp".
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".tmp");
}

void recupera(const QString &path)
{
    const QString tmp = tmpOf(path);
    // The working copy is discarded only when the archive itself exists, so a ".tmp" standing
    // alone, which copieOrfane offers back, is kept.
    if (files::FileExists(path) && (files::FileExists(tmp) || files::FileExists(tmp + QStringLiteral("-journal"))))
        db::discard(tmp);
    db::recover(path);
}

QStringList copieOrfane()
{
    QStringList out;
    const QStringList names = QDir(datiFolder()).entryList(QDir::Files);
    QSet<QString> archivi;
    for (const QString &n : names)
        if (n.endsWith(QStringLiteral(".Q40"), Qt::CaseInsensitive))
            archivi.insert(n.left(n.size() - 4).toCaseFolded());
    // The first pass gathers the folded archive names; this pass keeps ".tmp" files with no
    // matching archive. A bare ".tmp" (size 4) is skipped, and a copy whose version cannot be read
    // or differs is silently left out.
    for (const QString &n : names) {
        if (!n.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive) || n.size() <= 4)
            continue;
        const QString nome = n.left(n.size() - 4);
        if (archivi.contains(nome.toCaseFolded()))
            continue;
        // Only what can be brought back is offered: an archive of this version.
        try {
            if (db::archiveVersion(datiFolder() + QLatin1Char('/') + n) ==
                QStringLiteral("JOL-") + QLatin1String(db::kCurrentVersion))
                out << nome;
        } catch (const RuntimeError &) {
        }
    }
    return out;
}

void ripristina(const QString &nome)
{
    const QString tmp = datiFolder() + QLatin1Char('/') + nome + QStringLiteral(".tmp");
    // The claim is held through recovery, the integrity check, the version check and the install,
    // so no other copy of the program can open the name meanwhile.
    const auto lock = blocca(nome);
    db::recover(tmp);
    verifica(tmp);
    if (db::archiveVersion(tmp) != QStringLiteral("JOL-") + QLatin1String(db::kCurrentVersion))
        throw RuntimeError(QStringLiteral("Il file %1 non è un archivio di questa versione").arg(tmp));
    files::SyncFile(tmp);
    db::install(tmp, pathOf(nome), db::Place::New);
}

QStringList conteggi(const QString &path)
{
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    QStringList tables;
    {
        QSqlQuery q = c.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (q.next())
            tables << q.value(0).toString();
    }
    QStringList out;
    for (const QString &t : tables) {
        // Table names are double-quoted with inner quotes doubled (a"b becomes "a""b"); since the
        // names come sorted, two calls on equal files give equal lists element by element.
        const QString quoted = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                               QLatin1Char('"');
        out << t + QLatin1Char('=') +
                   c.scalar(QStringLiteral("SELECT count(*) FROM main.%1").arg(quoted)).toString();
    }
    return out;
}

void verifica(const QString &path, const QStringList &expected)
{
    {
        // The inner block closes this read-only connection before conteggi opens its own.
        db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
        // The structure of every page and tree; what the full check adds (indexes
        // against their tables) a copy that the engine has just built cannot lack.
        QSqlQuery q = c.exec(QStringLiteral("PRAGMA quick_check(20)"));
        QStringList problems;
        while (q.next())
            problems << q.value(0).toString();
        // The check must yield exactly one row reading "ok"; otherwise up to 20 reported problems
        // are joined into the message.
        if (problems != QStringList{QStringLiteral("ok")})
            throw RuntimeError(QStringLiteral("Il file %1 è danneggiato (%2)")
                                   .arg(path, problems.join(QStringLiteral("; "))));
    }
    // An empty `expected` skips the row counts, so ripristina checks only the structure.
    if (!expected.isEmpty() && conteggi(path) != expected)
        throw RuntimeError(
            QStringLiteral("La copia compattata %1 non contiene tutte le righe dell'archivio").arg(path));
}

void compactInPlace(const QString &path, void (*pump)())
{
    const QString tmp = tmpOf(path);
    auto step = [pump] {
        if (pump)
            pump();
    };
    // A working copy left by an interrupted run is only a partial copy: the
    // archive is the whole truth.
    db::discard(tmp);
    try {
        // Steps run in a fixed order: count the archive, compact into the copy, sync the copy,
        // check it against those counts, then install it over the archive. The catch discards the
        // copy, so a failure at any step leaves no ".tmp" behind.
        const QStringList counts = conteggi(path);
        db::compact(path, tmp);
        files::SyncFile(tmp);
        step();
        verifica(tmp, counts);
        step();
        db::install(tmp, path, db::Place::Replace);
        step();
    } catch (...) {
        db::discard(tmp);
        throw;
    }
}

int countRecords(const QString &path)
{
    db::Connection c(path, db::Connection::Plain, db::Connection::ReadOnly);
    return c.scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt();
}

Apertura apri(const QString &chosen, void (*pump)())
{
    const QFileInfo fi(chosen);
    // The open archive is always reached in "Dati": a file elsewhere is refused.
    if (QFileInfo(fi.absolutePath()).canonicalFilePath() != QFileInfo(datiFolder()).canonicalFilePath())
        throw RuntimeError(QStringLiteral("L'archivio deve trovarsi nella cartella Dati del programma:\r\n%1")
                               .arg(datiFolder()));
    // A link is refused: its file is elsewhere, and the compaction would put a copy
    // in its place that the file it names never sees.
    if (fi.isSymLink())
        throw RuntimeError(QStringLiteral("Il file %1 è un collegamento a un altro file (%2) e non viene "
                                          "aperto: si aprono solo gli archivi che stanno nella cartella Dati.")
                               .arg(chosen, fi.symLinkTarget()));
    // This test comes after the link test because isFile follows links and would accept a link to
    // a regular file.
    if (!fi.isFile())
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(chosen));
    const QString fileName = fi.fileName();
    if (!fileName.endsWith(QStringLiteral(".Q40"), Qt::CaseInsensitive))
        throw RuntimeError(QStringLiteral("Il file %1 non è un archivio: gli archivi hanno l'estensione .Q40. "
                                          "Il file non è stato aperto né cambiato.")
                               .arg(chosen));
    Apertura a;
    // "Prova.q40" gives nome "Prova"; the extension test above ignores case.
    a.nome = fileName.left(fileName.size() - 4);
    const QString rifiuto = nomeRifiutato(a.nome);
    if (!rifiuto.isEmpty())
        throw RuntimeError(QStringLiteral("Il file %1 non viene aperto. %2").arg(chosen, rifiuto));
    // Another copy of the program using it is told before anything is read.
    a.blocco = blocca(a.nome);
    // A file kept from reading is not a read-only one: nothing of it can be used.
    if (files::isUnreadable(chosen))
        throw RuntimeError(QStringLiteral("L'archivio %1 non si può leggere: i permessi del file %2 non "
                                          "consentono di leggerlo (accesso negato).\r\n\r\n"
                                          "Per usarlo, consentirne la lettura e la scrittura e aprirlo di nuovo.")
                               .arg(a.nome, chosen));
    // A file kept from writing is left exactly as it is: not even an interrupted
    // write is rolled back into it.
    if (files::isReadOnly(chosen))
        throw RuntimeError(QStringLiteral("L'archivio %1 è in sola lettura e non viene aperto: "
                                          "l'apertura lo compatta e vi si scrivono le schede.\r\n\r\n"
                                          "Per usarlo, consentirne la scrittura (proprietà del file "
                                          "%2) e aprirlo di nuovo.")
                               .arg(a.nome, chosen));
    // Recovery writes to the file, so it comes only after the claim and the permission checks: a
    // file refused earlier stays untouched.
    recupera(chosen);
    // The value is discarded: the call serves only to throw when tabInfo has no row.
    readAnnoRil(chosen);
    a.versione = db::archiveVersion(chosen);
    if (a.versione != QStringLiteral("JOL-") + QLatin1String(db::kCurrentVersion)) {
        // A refused version releases the claim at once and returns with accettato false, before
        // anything is moved or compacted.
        a.blocco.reset();
        return a;
    }
    a.accettato = true;
    const QString path = pathOf(a.nome);
    // Nothing is moved unless the file can be written: a locked archive fails
    // here, untouched.
    {
        // BEGIN IMMEDIATE needs the write lock and is rolled back straight away, so nothing is
        // written. The connection closes at the end of the block, before the file is moved.
        db::Connection probe(chosen);
        probe.exec(QStringLiteral("BEGIN IMMEDIATE"));
        probe.rollback();
    }
    // Only a case difference in the extension gets here, e.g. "Prova.q40" is moved to "Prova.Q40".
    if (fi.fileName() != QFileInfo(path).fileName())
        files::MoveFile(chosen, path);
    compactInPlace(path, pump);
    // The year and the count are read from the compacted file at its final path, not from
    // `chosen`.
    a.anno = readAnnoRil(path);
    a.numRecord = countRecords(path);
    return a;
}

} // namespace archivio
