/*
 * Mounts a size-limited tmpfs over a folder so that writes there run out of room for real, and
 * fills it to a chosen amount of free space. Each SmallDisk first enters a private mount
 * namespace, made once per process. The mount is then taken away by the destructor, or with the
 * namespace when the process ends. If any step fails, m_why keeps the reason and nothing is
 * mounted.
 */
#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The whole text must go out in one write. A failed open or a short write gives false.
bool writeTo(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Once per process: a mount namespace of its own, whose mounts nobody else sees.
QString ownNamespace()
{
    // The static makes the namespace switch happen once. Later calls return the same reason, which
    // is empty on success.
    static const QString why = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            const int first = errno;
            // Without the right to mount: as root of a user namespace of our own.
            const uid_t uid = ::getuid();
            const gid_t gid = ::getgid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(first)));
            // An unprivileged process has to deny setgroups before it may write its gid_map. Each
            // map sends the caller's own id to itself, one id long.
            writeTo("/proc/self/setgroups", "deny");
            if (!writeTo("/proc/self/uid_map", QByteArray::number(uid) + " " + QByteArray::number(uid) + " 1") ||
                !writeTo("/proc/self/gid_map", QByteArray::number(gid) + " " + QByteArray::number(gid) + " 1"))
                return QStringLiteral("no user namespace mapping");
        }
        // Making every mount below / private keeps the tmpfs mounted later from propagating to the
        // namespace the process came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts not private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return why;
}

} // namespace

SmallDisk::SmallDisk(const QString &folder, qint64 bytes) : m_folder(folder)
{
    m_why = ownNamespace();
    if (!m_why.isEmpty())
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // The size option caps the file system at `bytes`. For example, 65536 gives a disk of 64 KiB.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_why = QStringLiteral("cannot mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

qint64 SmallDisk::free() const
{
    struct statvfs s;
    if (::statvfs(QFile::encodeName(m_folder).constData(), &s) != 0)
        return -1;
    // Gives the blocks available to an unprivileged writer, times the fragment size. If statvfs
    // fails it returns -1, which also ends the loop in fill at once.
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

void SmallDisk::fill(qint64 room)
{
    const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/.riempimento"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Writing in 4096-byte blocks stops at the first block that brings free space to `room` or
    // below. A full disk makes write fail and ends the loop too.
    while (free() > room)
        if (::write(fd, block.constData(), size_t(block.size())) <= 0)
            break;
    ::close(fd);
}
