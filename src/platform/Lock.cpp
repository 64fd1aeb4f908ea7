#include "Lock.h"

#include "Error.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QHash<QString, std::weak_ptr<Lock>> &registry()
{
    static QHash<QString, std::weak_ptr<Lock>> r;
    return r;
}

QString key(const QString &lockPath) { return QFileInfo(lockPath).absoluteFilePath(); }

} // namespace

Lock::Lock(const QString &lockPath, const QString &busyText) : m_path(key(lockPath))
{
    const QByteArray name = QFile::encodeName(m_path);
    // The file may be unlinked by its last holder between our open and our lock:
    // then the claim is on a dead inode, so open again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            throw RuntimeError(QStringLiteral("Impossibile creare il file di blocco %1: %2")
                                   .arg(m_path, describeErrno(errno)));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK)
                throw RuntimeError(busyText);
            throw RuntimeError(QStringLiteral("Impossibile bloccare il file %1: %2")
                                   .arg(m_path, describeErrno(e)));
        }
        struct stat a, b;
        if (::fstat(fd, &a) == 0 && ::stat(name.constData(), &b) == 0 && a.st_ino == b.st_ino &&
            a.st_dev == b.st_dev) {
            m_fd = fd;
            // Who holds it, for whoever looks at the folder.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
                // The claim is the lock, not the text.
            }
            return;
        }
        ::close(fd);
    }
    throw RuntimeError(QStringLiteral("Impossibile bloccare il file %1").arg(m_path));
}

Lock::~Lock()
{
    if (m_fd < 0)
        return;
    // Unlinked while still held, so no one can take a claim on a file about to go.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

std::shared_ptr<Lock> Lock::acquire(const QString &lockPath, const QString &busyText)
{
    const QString k = key(lockPath);
    auto &r = registry();
    if (auto held = r.value(k).lock())
        return held;
    auto l = std::make_shared<Lock>(k, busyText);
    r.insert(k, l);
    return l;
}

bool Lock::held(const QString &lockPath) { return !registry().value(key(lockPath)).expired(); }

void Lock::removeStale(const QString &folder) { removeUnheld(folder, QStringLiteral("*.lck")); }

void removeUnheld(const QString &folder, const QString &pattern)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names) {
        const QByteArray name = QFile::encodeName(dir.filePath(n));
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Taken, so nobody holds it (this program neither: a second open of a held
        // file is refused the lock too): removed while taken, as its holder would
        // have, unless the name already stands for another file.
        struct stat a, b;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &a) == 0 &&
            ::stat(name.constData(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev)
            ::unlink(name.constData());
        ::close(fd);
    }
}

} // namespace files
