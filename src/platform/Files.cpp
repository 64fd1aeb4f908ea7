/*
 * Wraps file and folder operations over POSIX calls so that every failure throws RuntimeError with
 * an Italian text. The text comes from describeErrno, or from describeText for Qt's error strings.
 * Copy and move refuse an existing target; the copy runs by hand through writeAll and removes a
 * partial target when it fails. ReplaceFile and SyncFile then sync the folder through SyncFolder,
 * which is built on trySyncFolder. The program folder lives in one global: setProgramFolder
 * overrides it, and while it is empty the executable's folder is used.
 */
#include "Files.h"

#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {
QString g_programFolder;
}

QString programFolder()
{
    if (g_programFolder.isEmpty())
        return QCoreApplication::applicationDirPath();
    return g_programFolder;
}

void setProgramFolder(const QString &folder) { g_programFolder = folder; }

QString inProgram(const QString &relative) { return programFolder() + QLatin1Char('/') + relative; }

bool FolderExists(const QString &path) { return QFileInfo(path).isDir(); }

void CreateFolder(const QString &path)
{
    // Any existing entry, file or folder, is refused with its own text. mkdir creates a single
    // level, so a missing parent folder makes the next step fail.
    if (QFileInfo::exists(path))
        throw RuntimeError(QStringLiteral("Impossibile creare la cartella %1: esiste già").arg(path));
    if (!QDir().mkdir(path))
        throw RuntimeError(QStringLiteral("Impossibile creare la cartella %1").arg(path));
}

bool FileExists(const QString &path)
{
    const QFileInfo fi(path);
    // A folder at the path counts as no file.
    return fi.exists() && !fi.isDir();
}

void CopyFile(const QString &from, const QString &to)
{
    if (!FileExists(from))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(from));
    // This early check gives a clearer text; the O_EXCL open below still settles a race.
    if (QFileInfo::exists(to))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    // By hand rather than through QFile::copy, whose failure on a full disk reads
    // "Unknown error": the system's own error number tells the operator why.
    auto failed = [&](int e) {
        return RuntimeError(
            QStringLiteral("Impossibile copiare %1 in %2: %3").arg(from, to, describeErrno(e)));
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw failed(errno);
    struct stat st;
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        throw failed(e);
    }
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL fails if anything appeared at `to` since the check. Mode 0600 keeps the partly
    // written copy private until fchmod gives it the source's mode.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        if (e == EEXIST)
            throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
        throw failed(e);
    }
    // Holds the first failure's errno; once set, later steps cannot replace it.
    int err = 0;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        // An interrupted read is retried; a return of 0 means end of file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                err = errno;
            break;
        }
        qsizetype done = 0;
        if (!writeAll(out, buf, n, done)) {
            err = errno;
            break;
        }
    }
    // The copy gets the source's permission bits only when everything before succeeded; 07777
    // includes the setuid, setgid and sticky bits.
    if (!err && ::fchmod(out, st.st_mode & 07777) != 0)
        err = errno;
    // close can report a delayed write error, so its failure counts too, but it never hides an
    // earlier one.
    if (::close(out) != 0 && !err)
        err = errno;
    ::close(in);
    if (err) {
        ::unlink(target.constData()); // no half copy stays behind
        throw failed(err);
    }
}

bool writeAll(int fd, const char *p, qsizetype n, qsizetype &done)
{
    done = 0;
    while (done < n) {
        const ssize_t r = ::write(fd, p + done, size_t(n - done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero-byte write for a non-empty request would loop for ever, so it is reported as
        // ENOSPC and describeErrno names it as a full disk.
        if (r == 0) {
            errno = ENOSPC;
            return false;
        }
        done += r;
    }
    return true;
}

void MoveFile(const QString &from, const QString &to)
{
    if (!FileExists(from))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(from));
    if (QFileInfo::exists(to))
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    // The test above leaves a moment for another program; the kernel's own
    // no-replace rename closes it.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return;
    const int e = errno;
    if (e == EEXIST)
        throw RuntimeError(QStringLiteral("Il file esiste già: %1").arg(to));
    // EINVAL and ENOSYS mean the flag or the call is not supported here; any other errno is a real
    // failure.
    if (e != EINVAL && e != ENOSYS)
        throw RuntimeError(
            QStringLiteral("Impossibile spostare %1 in %2: %3").arg(from, to, describeErrno(e)));
    // A file system without that rename.
    QFile src(from);
    if (!src.rename(to))
        throw RuntimeError(QStringLiteral("Impossibile spostare %1 in %2: %3")
                               .arg(from, to, describeText(src.errorString())));
}

void ReplaceFile(const QString &from, const QString &to)
{
    if (!FileExists(from))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(from));
    // Unlike MoveFile, `to` is not checked, because rename() replaces an existing target in one
    // step.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw RuntimeError(QStringLiteral("Impossibile sostituire %1 con %2: %3")
                               .arg(to, from, describeErrno(errno)));
    SyncFolder(QFileInfo(to).absolutePath());
}

void SyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw RuntimeError(
            QStringLiteral("Impossibile aprire il file %1: %2").arg(path, describeErrno(errno)));
    const int r = ::fsync(fd);
    // errno is saved before close so that close cannot overwrite the fsync failure.
    const int e = errno;
    ::close(fd);
    if (r != 0)
        throw RuntimeError(QStringLiteral("Impossibile scrivere su disco il file %1: %2")
                               .arg(path, describeErrno(e)));
    SyncFolder(QFileInfo(path).absolutePath());
}

int trySyncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0; // a folder that cannot be opened cannot be synced either; its files were
    const int r = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    // A file system that keeps no folder entries to sync says so; anything else
    // means the names in the folder may not be on the disk.
    if (r != 0 && e != EINVAL && e != EOPNOTSUPP)
        return e;
    return 0;
}

void SyncFolder(const QString &folder)
{
    // A nonzero return is the errno of a real failure.
    if (const int e = trySyncFolder(folder))
        throw RuntimeError(QStringLiteral("Impossibile scrivere su disco la cartella %1: %2")
                               .arg(folder, describeErrno(e)));
}

bool RemoveIfExists(const QString &path)
{
    // ENOENT counts as success because the goal is only that the file is gone. errno is read only
    // after a failed unlink.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    return false;
}

namespace {

// True when the file may not be used in `how` (R_OK, W_OK): the system refuses it
// to this user, or none of the permission bits `bits` is set. Nothing there, false.
bool refused(const QString &path, int how, mode_t bits)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return false; // nothing there to protect
    // access() alone lets the administrator through even when no permission bits are set. The bits
    // test catches that case: for mode 0444 run as root, access(W_OK) succeeds but no write bit is
    // set, so the file is read-only.
    return ::access(name.constData(), how) != 0 || (st.st_mode & bits) == 0;
}

} // namespace

bool isReadOnly(const QString &path) { return refused(path, W_OK, S_IWUSR | S_IWGRP | S_IWOTH); }

bool isUnreadable(const QString &path) { return refused(path, R_OK, S_IRUSR | S_IRGRP | S_IROTH); }

QString describeText(const QString &systemText)
{
    // Qt's texts end with the system's own words for the failure.
    static const int kKnown[] = {ENOSPC, EDQUOT, ENAMETOOLONG, EACCES, EPERM, EROFS, EIO, EISDIR};
    for (int e : kKnown) {
        const QString words = QString::fromLocal8Bit(std::strerror(e));
        if (systemText.contains(words, Qt::CaseInsensitive))
            return describeErrno(e);
    }
    return systemText;
}

QString describeErrno(int err)
{
    QString it;
    switch (err) {
    case ENOSPC:
    // Running out of quota reads to the operator as a full disk.
    case EDQUOT:
        it = QStringLiteral("Spazio esaurito sul disco");
        break;
    case ENAMETOOLONG:
        it = QStringLiteral("Nome del file troppo lungo");
        break;
    case EACCES:
    case EPERM:
        it = QStringLiteral("Accesso negato");
        break;
    case EROFS:
        it = QStringLiteral("Il disco è in sola lettura");
        break;
    case ENOENT:
        it = QStringLiteral("File o cartella non trovati");
        break;
    case EIO:
        it = QStringLiteral("Errore di lettura o scrittura sul disco");
        break;
    case EEXIST:
        it = QStringLiteral("Il file esiste già");
        break;
    case EISDIR:
        it = QStringLiteral("È una cartella, non un file");
        break;
    case EFBIG:
        it = QStringLiteral("Il file supera la dimensione consentita");
        break;
    default:
        // Only here do the system's own words tell what the failure was.
        return QStringLiteral("Errore del sistema (") + QString::fromLocal8Bit(std::strerror(err)) +
               QLatin1Char(')');
    }
    return it;
}

void DeleteFile(const QString &path)
{
    if (!FileExists(path))
        throw RuntimeError(QStringLiteral("File non trovato: %1").arg(path));
    QFile f(path);
    // Qt's error string is mapped through describeText, so familiar failures appear in Italian.
    if (!f.remove())
        throw RuntimeError(QStringLiteral("Impossibile eliminare %1: %2").arg(path, describeText(f.errorString())));
}

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

} // namespace files
