/*
 * Counts the bytes written to database files and refuses writes once a budget is spent, through a
 * layer placed in front of the engine's default VFS. The constructor copies the default VFS once,
 * swaps in its own xOpen and registers the copy as the default. From then on, each opened file
 * gets a wrapper whose methods forward to the real file object stored right after it. Only xWrite
 * does more: it checks the shared counters first. The destructor makes the real VFS the default
 * again.
 */
#include "FailingDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// This is the default VFS found at the first arming. Every wrapper call forwards to it, and the
// destructor restores it.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
// These counters are shared by every wrapped file, so the archive and its journal draw on one
// budget together. Each new FailingDisk resets them.
std::atomic<qint64> g_budget{0};
std::atomic<qint64> g_written{0};
std::atomic<int> g_failures{0};

struct File
{
    sqlite3_file base;
    sqlite3_file *real; // follows this struct in the same allocation
};

// Gets the real file object back from the handle the engine passes in, which is the wrapper's
// first member.
sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

int xClose(sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
// A write that would take the total past the budget is refused whole, counted, and adds nothing to
// g_written. For example, with a budget of 8192 and 4096-byte pages, two page writes pass and the
// third gets SQLITE_FULL.
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    if (g_written + n > g_budget) {
        ++g_failures;
        return SQLITE_FULL;
    }
    g_written += n;
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); }
int xSync(sqlite3_file *f, int fl) { return real(f)->pMethods->xSync(real(f), fl); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return real(f)->pMethods->xFileSize(real(f), s); }
int xLock(sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file *f, int op, void *a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

// Version 1: no shared memory and no memory mapping, which the archives do not use.
const sqlite3_io_methods kMethods = {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock,
                                     xUnlock, xCheckReservedLock, xFileControl, xSectorSize,
                                     xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *w = reinterpret_cast<File *>(f);
    // The engine allocates szOsFile bytes for f, which the constructor sized as a File followed by
    // the real layer's file object. So w + 1 is where that object starts.
    w->real = reinterpret_cast<sqlite3_file *>(w + 1);
    const int rc = g_real->xOpen(g_real, name, w->real, flags, outFlags);
    // A file the real layer did not open must not be closed through ours.
    w->base.pMethods = rc == SQLITE_OK && w->real->pMethods ? &kMethods : nullptr;
    return rc;
}

} // namespace

FailingDisk::FailingDisk(qint64 budget)
{
    if (!g_real) {
        // This runs only at the first arming. A later FailingDisk keeps the VFS found then and
        // just resets the counters.
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = *g_real;
        g_vfs.zName = "failing-disk";
        g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
        g_vfs.xOpen = xOpen;
        g_vfs.pNext = nullptr;
    }
    g_budget = budget;
    g_written = 0;
    g_failures = 0;
    // Registering with makeDflt 1 makes connections that name no VFS use this one. Files that were
    // already open keep their real methods.
    sqlite3_vfs_register(&g_vfs, 1);
}

FailingDisk::~FailingDisk()
{
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_real, 1);
}

qint64 FailingDisk::written() const { return g_written; }
int FailingDisk::failures() const { return g_failures; }
