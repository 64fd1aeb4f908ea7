#include "Somma.h"

#include "Archivio.h"
#include "Database.h"
#include "Error.h"
#include "Files.h"
#include "Statement.h"
#include "Vb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>


namespace archivio {

namespace {

bool isArchivio(const QString &name) { return name.endsWith(QStringLiteral(".Q40"), Qt::CaseInsensitive); }

QString chiave(const db::Statement &st, int nomeFile, int numScheda)
{
    if (st.isNull(nomeFile) || st.isNull(numScheda))
        return QString(); // a record without its key never matches another
    return QString::fromUtf8(st.text(nomeFile)).toCaseFolded() + QChar(0x1F) +
           QString::fromUtf8(st.text(numScheda)).toCaseFolded();
}

// Every source must open, be of the first year and have the current layout, or
// nothing is written.
void controllaSorgente(const QString &path, qint16 anno)
{
    const QString nome = QFileInfo(path).fileName();
    const qint16 a = FileAnnoRil(nome);
    if (a != anno)
        throw RuntimeError(QStringLiteral("Il Primo File Selezionato Contiene Dati dell'Anno %1\r\n\r\n"
                                          "Mentre il File %2 si Riferisce all'Anno %3")
                               .arg(anno)
                               .arg(nome)
                               .arg(a));
    const QString v = db::archiveVersion(path);
    if (v != QStringLiteral("JOL-") + QLatin1String(db::kCurrentVersion))
        throw RuntimeError(QStringLiteral("L'archivio %1 è della versione %2: si possono sommare solo "
                                          "archivi della versione JOL-%3.")
                               .arg(nome, v.isEmpty() ? QStringLiteral("sconosciuta") : v,
                                    QLatin1String(db::kCurrentVersion)));
}

// The result under construction, hidden in "Dati" beside its place: one name per
// result, so that what a stopped merge left is known by the claim on that name.
const QString kLavoro = QStringLiteral(".somma-");

QString lavoroDi(const QString &nome) { return datiFolder() + QLatin1Char('/') + kLavoro + nome; }

// A source that fails while it is read (a page damaged in the middle): the
// operator is told which, in words of this program alone.
RuntimeError illeggibile(const db::Connection &sc, const QString &risultato)
{
    const int code = sqlite3_extended_errcode(sc.handle());
    const QString perche = db::cause(code);
    const QString come = (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB || perche.isEmpty()
                             ? QStringLiteral("è danneggiato e non si può leggere per intero.")
                             : QStringLiteral("non si può leggere per intero: ") + perche + QLatin1Char('.');
    return RuntimeError(QStringLiteral("L'archivio %1 %2\r\n\r\nLa somma è stata interrotta: "
                                       "l'archivio %3 non è stato scritto.")
                            .arg(QFileInfo(sc.path()).fileName(), come, QFileInfo(risultato).fileName()));
}

} // namespace

QString nomeRisultatoRifiutato(const QString &nome)
{
    const QString rifiuto = nomeRifiutato(nome);
    if (!rifiuto.isEmpty())
        return rifiuto;
    for (const QString &side : db::sideFiles(QString()))
        if (nome.endsWith(side, Qt::CaseInsensitive))
            return QStringLiteral("Il nome del File Risultante non può finire con \"%1\": è la desinenza dei "
                                  "file di lavoro del programma. Scegli un altro nome.")
                .arg(side);
    return QString();
}

void pulisciSomme()
{
    const QStringList names = QDir(datiFolder()).entryList({kLavoro + QLatin1Char('*')},
                                                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names) {
        // An archive is never a working file, whatever its name.
        if (isArchivio(n))
            continue;
        QString nome = n.mid(kLavoro.size());
        for (const QString &side : db::sideFiles(QString()))
            if (nome.endsWith(side))
                nome.chop(side.size());
        if (nome.isEmpty())
            continue;
        try {
            // Not while another copy of the program is merging into that name.
            const auto blocco = blocca(nome);
            db::discard(lavoroDi(nome));
        } catch (const RuntimeError &) {
        }
    }
}

QStringList archiviInDati()
{
    QStringList out;
    const auto entries = QDir(datiFolder()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : entries)
        if (isArchivio(fi.fileName()))
            out << fi.fileName();
    return out;
}

QString archivioEsistente(const QString &nomeFile)
{
    const QString exact = datiFolder() + QLatin1Char('/') + nomeFile;
    if (QFileInfo(exact).isFile())
        return exact;
    const auto entries = QDir(datiFolder()).entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(nomeFile, Qt::CaseInsensitive) == 0)
            return datiFolder() + QLatin1Char('/') + e;
    return QString();
}

qint16 FileAnnoRil(const QString &nomeFile)
{
    const QString path = datiFolder() + QLatin1Char('/') + nomeFile;
    QString anno;
    try {
        anno = readAnnoRil(path);
    } catch (const RuntimeError &e) {
        throw RuntimeError(QStringLiteral("L'archivio %1 non si può leggere:\r\n%2").arg(nomeFile, e.description()));
    }
    const auto v = vb::CInt(anno);
    if (!v)
        throw RuntimeError(QStringLiteral("L'anno di rilevazione dell'archivio %1 (\"%2\") non è un numero.")
                               .arg(nomeFile, anno));
    return *v;
}

int Somma::esegui(const QStringList &sorgenti, const QString &risultato, qint16 anno, bool sovrascrivi)
{
    const QString nomeRisultato = QFileInfo(risultato).completeBaseName();
    if (const QString rifiuto = nomeRisultatoRifiutato(nomeRisultato); !rifiuto.isEmpty())
        throw RuntimeError(rifiuto);
    // What stopped merges left goes first, as nobody is using it any more.
    pulisciSomme();
    for (const QString &s : sorgenti) {
        if (QFileInfo(s).absoluteFilePath().compare(QFileInfo(risultato).absoluteFilePath(),
                                                    Qt::CaseInsensitive) == 0)
            throw RuntimeError(QStringLiteral("L'archivio risultante non può essere uno degli archivi da "
                                              "sommare: %1")
                                   .arg(QFileInfo(s).fileName()));
        controllaSorgente(s, anno);
    }
    if (!sovrascrivi && QFileInfo::exists(risultato))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(risultato));
    // The result is never replaced under another copy of the program that has it open.
    const auto claim = blocca(nomeRisultato);

    // The result is built beside its place and moved there whole; until then, any
    // way out of here takes it away.
    const QString lavoro = lavoroDi(nomeRisultato);
    db::discard(lavoro);
    files::CopyFile(templatePath(), lavoro);
    struct Pulizia {
        const QString &file;
        bool fatto = false;
        ~Pulizia()
        {
            if (!fatto)
                db::discard(file);
        }
    } pulizia{lavoro};
    // A write of the result that fails is told by the result's name, not the working one.
    auto nonScritto = [&risultato](sqlite3 *h) {
        return RuntimeError(QStringLiteral("La somma è stata interrotta: l'archivio %1 non può essere "
                                           "scritto.\r\n\r\n%2")
                                .arg(QFileInfo(risultato).fileName(),
                                     db::describe(sqlite3_extended_errcode(h),
                                                  QString::fromUtf8(sqlite3_errmsg(h)))));
    };

    int totaleRisultato = 0;
    {
        db::Connection c(lavoro);
        sqlite3 *h = c.handle();
        // The file is nobody's until it is complete and is thrown away on any
        // failure, so it needs no journal; it is synced once, before it moves.
        c.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        c.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        c.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        c.begin();
        try {
            c.exec(QStringLiteral("INSERT INTO tabInfo (AnnoRil, Operatore, DataCrea, Versione) VALUES (?, ?, ?, ?)"),
                   {QString::number(anno), QStringLiteral("Generico"),
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    QString::fromLatin1(db::kCurrentVersion)});
            const QStringList cols = c.columnNames(QStringLiteral("tabModQ40"));
            const int n = int(cols.size());
            const int iNome = int(cols.indexOf(QStringLiteral("NomeFile")));
            const int iNum = int(cols.indexOf(QStringLiteral("NumScheda")));
            QStringList marks, sets;
            for (int i = 0; i < n; ++i) {
                marks << QStringLiteral("?");
                sets << QStringLiteral("\"%1\" = ?").arg(cols[i]);
            }
            db::Statement ins(h, QStringLiteral("INSERT INTO main.tabModQ40 VALUES (%1)").arg(marks.join(',')));
            db::Statement upd(h, QStringLiteral("UPDATE main.tabModQ40 SET %1 WHERE rowid = ?").arg(sets.join(',')));
            QHash<QString, qint64> presenti; // key of each record of the result, its row
            bool tutte = false;

            for (int k = 0; k < sorgenti.size(); ++k) {
                // Each source through a connection of its own: any number of them, read only.
                db::Connection sc(sorgenti[k], db::Connection::Plain, db::Connection::ReadOnly);
                int totale = 0;
                std::unique_ptr<db::Statement> sel;
                try {
                    totale = sc.scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt();
                    sel = std::make_unique<db::Statement>(
                        sc, QStringLiteral("SELECT * FROM tabModQ40 ORDER BY NomeFile, NumScheda"));
                } catch (const RuntimeError &) {
                    throw illeggibile(sc, risultato);
                }
                if (inizioSorgente)
                    inizioSorgente(k, totale);
                if (sel->columnCount() < n)
                    throw RuntimeError(QStringLiteral("L'archivio %1 non ha le colonne di un archivio della "
                                                      "versione corrente.")
                                           .arg(QFileInfo(sorgenti[k]).fileName()));
                auto prossimo = [&] {
                    try {
                        return sel->next();
                    } catch (const RuntimeError &) {
                        throw illeggibile(sc, risultato);
                    }
                };
                int pos = 0;
                while (prossimo()) {
                    ++pos;
                    const QString key = chiave(*sel, iNome, iNum);
                    auto it = key.isNull() ? presenti.end() : presenti.find(key);
                    db::Statement *dest = nullptr;
                    if (it == presenti.end()) {
                        dest = &ins;
                    } else {
                        bool scrivi = tutte;
                        if (!scrivi && chiediSovrascrivi && chiediSovrascrivi()) {
                            scrivi = true;
                            if (chiediTutte && chiediTutte())
                                tutte = true;
                        }
                        if (scrivi) {
                            dest = &upd;
                            upd.bindInt64(n + 1, *it);
                        }
                    }
                    if (dest) {
                        // Column by column in the order of the table, values unchanged.
                        for (int i = 0; i < n; ++i)
                            dest->bindRaw(i + 1, sel->raw(i));
                        try {
                            dest->execute();
                        } catch (const RuntimeError &) {
                            throw nonScritto(h);
                        }
                        if (dest == &ins && !key.isNull())
                            presenti.insert(key, sqlite3_last_insert_rowid(h));
                        dest->clearBindings();
                    }
                    if (avanzamento)
                        avanzamento(pos, totale);
                }
            }
            totaleRisultato = c.scalar(QStringLiteral("SELECT count(*) FROM tabModQ40")).toInt();
            try {
                c.commit();
            } catch (const RuntimeError &) {
                throw nonScritto(h);
            }
        } catch (...) {
            c.rollback();
            throw;
        }
    }
    // The working file is the owner's alone; an archive is read and written like the others.
    QFile::setPermissions(lavoro, QFileInfo::exists(risultato)
                                      ? QFile::permissions(risultato)
                                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    files::SyncFile(lavoro);
    // In one step, after what the old file left beside it: an old result is never
    // half gone, and the new one opens as it was written.
    db::install(lavoro, risultato, sovrascrivi ? db::Place::Replace : db::Place::New);
    pulizia.fatto = true;
    return totaleRisultato;
}

} // namespace archivio
