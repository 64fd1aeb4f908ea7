#pragma once
// Stands in for the system's fsync in the one test program that includes this
// header: syncs of folders are counted, and while `errore` is set they fail with
// that error number, as a disk that loses a folder's entries reports it. The
// syncs of files go to the system untouched.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spia {

inline int errore = 0;       // non-zero: every sync of a folder fails with it
inline int cartelle = 0;     // syncs of folders asked since the last azzera()
inline QByteArray ultima;    // the folder of the last one, by its path

inline void azzera()
{
    errore = 0;
    cartelle = 0;
    ultima.clear();
}

// Back to the system's own behaviour when a test leaves, whichever way it leaves.
struct Ripristina
{
    ~Ripristina() { azzera(); }
};

// Whether `folder` is the last folder synced.
inline bool ultimaSincronizzata(const QString &folder)
{
    struct stat a, b;
    return !ultima.isEmpty() && ::stat(ultima.constData(), &a) == 0 &&
           ::stat(QFile::encodeName(folder).constData(), &b) == 0 && a.st_ino == b.st_ino &&
           a.st_dev == b.st_dev;
}

} // namespace spia

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync sistema = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ++spia::cartelle;
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, path, sizeof path - 1);
        spia::ultima = n > 0 ? QByteArray(path, n) : QByteArray();
        if (spia::errore) {
            errno = spia::errore;
            return -1;
        }
    }
    return sistema(fd);
}
