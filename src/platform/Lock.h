#pragma once
// A claim of this program on a file, held for as long as the Lock lives: another
// program (or another Lock of this one) asking for the same claim is refused.
// The claim is an OS lock on a small lock file, so the kernel drops it when its
// holder dies: a lock left by a crashed program never blocks.
#include <QString>

#include <memory>

namespace files {

class Lock
{
public:
    // Claims `lockPath` (created when missing). Throws RuntimeError when another
    // holder has it; `busyText` is then the description.
    Lock(const QString &lockPath, const QString &busyText);
    ~Lock(); // releases the claim and removes the lock file
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    const QString &path() const { return m_path; }

    // The claim that this program already holds on `lockPath`, or a new one:
    // an operation on an archive that is already the open one shares its claim.
    static std::shared_ptr<Lock> acquire(const QString &lockPath, const QString &busyText);
    // True while some Lock of this program holds `lockPath`.
    static bool held(const QString &lockPath);
    // Removes the lock files ("*.lck") of `folder` that no one holds: those of
    // programs that died holding them, which the kernel released but left there.
    static void removeStale(const QString &folder);

private:
    QString m_path;
    int m_fd = -1;
};

// Removes the files of `folder` whose names match `pattern` that no one holds
// locked: those that programs which died left there. One a live program holds,
// this one included, stays.
void removeUnheld(const QString &folder, const QString &pattern);

} // namespace files
