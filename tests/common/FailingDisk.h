#pragma once
// A disk that fills up: while armed, every database file the engine opens from
// then on goes through a layer that fails writes with "database or disk is full"
// once `budget` bytes have been written (the archive, its journal, a compacted
// copy alike). Deterministic, unlike a real full disk.
#include <QtGlobal>

class FailingDisk
{
public:
    explicit FailingDisk(qint64 budget);
    ~FailingDisk(); // back to the real disk
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;

    qint64 written() const;  // bytes written since armed
    int failures() const;    // writes refused
};
