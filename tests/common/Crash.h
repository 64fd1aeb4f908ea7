#pragma once
// What a crash leaves, made for real: the work runs in a child process that is
// killed with SIGKILL midway, so files, journals and claims stay exactly as the
// kernel leaves them.
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Ends the calling process at once, as a crash would.
[[noreturn]] inline void crashNow()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(99); // not reached
}

// Runs `work` in a child process, which `work` ends with crashNow(). True when the
// child died of SIGKILL (a child that returns exits normally: false).
inline bool crashDuring(const std::function<void()> &work)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        try {
            work();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Runs `sql` on the database at `path` in a write transaction that a crash cuts
// short: the cache is so small that changed pages have already reached the file,
// so the file is half written and its journal beside it is needed to undo that.
// True when the crash left the journal.
inline bool crashMidWrite(const QString &path, const QString &sql)
{
    const QByteArray p = QFile::encodeName(path), s = sql.toUtf8();
    const bool killed = crashDuring([&] {
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(p.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        sqlite3_exec(h, "PRAGMA cache_size = 2; BEGIN", nullptr, nullptr, nullptr);
        if (sqlite3_exec(h, s.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            crashNow();
    });
    return killed && QFile::exists(path + QStringLiteral("-journal"));
}
