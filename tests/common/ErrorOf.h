#pragma once
// The description of the failure a step throws, for tests that read what the
// operator would be told.
#include "Error.h"

#include <QString>

#include <functional>

// "" when `f` does not fail.
inline QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RuntimeError &e) {
        return e.description();
    }
    return QString();
}

// The engine's and the system's English for failures that the Italian of the
// messages names itself: a message that holds one says its cause twice.
inline QString englishCause(const QString &message)
{
    static const char *const kWords[] = {
        "database is locked", "file is not a database", "disk image is malformed",
        "unable to open database", "database or disk is full", "readonly database",
        "no such table", "no such column", "disk I/O error", "File name too long",
        "Permission denied", "No space left", "Read-only file system", "Input/output error",
        "No such file or directory"};
    for (const char *w : kWords)
        if (message.contains(QLatin1String(w), Qt::CaseInsensitive))
            return QLatin1String(w);
    return QString();
}
