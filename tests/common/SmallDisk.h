#pragma once
// A real small disk for the text files the system writes: a memory file system
// of a given size mounted over a folder, in a mount namespace of the test's own,
// so that no other program sees it and it goes when the test ends, however it
// ends. Needs the right to mount (root, or a user namespace); where there is none,
// mounted() is false and why() says so, for the test to skip.
#include <QString>

class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 bytes);
    ~SmallDisk(); // unmounted: the folder shows what it held before
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

    // Takes room with a file of its own until about `room` bytes are left.
    void fill(qint64 room);
    qint64 free() const;

private:
    QString m_folder, m_why;
    bool m_mounted = false;
};
