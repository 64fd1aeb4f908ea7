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
