#pragma once
// What a handler does when one of its steps fails. Three policies, named for what
// the operator sees and what the caller does next:
//   showAndGoOn  the failure is shown; the caller goes on with its next step
//   showAndStop  the failure is shown; the caller ends where it is
//   silent       nothing is shown; the step is skipped
// A step is a callable without arguments; a failure is a RuntimeError, or any other
// exception of the standard library, which must not escape into the toolkit's
// event delivery.
#include "Dialogs.h"
#include "Error.h"

#include <exception>

namespace steps
{

// How a shown failure looks.
enum class Box {
    Error, // its description with the critical icon and the application's title
    Plain, // its description alone, in a plain message box
};

namespace detail
{
inline void show(const QString &description, Box box)
{
    if (box == Box::Error)
        ui::showError(description);
    else
        ui::msgBox(description);
}

template <typename F> bool run(F &&step, const Box *box)
{
    try {
        step();
        return true;
    } catch (const RuntimeError &e) {
        if (box)
            show(e.description(), *box);
    } catch (const std::exception &e) {
        if (box)
            show(QString::fromLocal8Bit(e.what()), *box);
    }
    return false;
}
} // namespace detail

// True when the step ran through; the caller goes on either way.
template <typename F> bool showAndGoOn(F &&step, Box box = Box::Error)
{
    return detail::run(step, &box);
}

// False when the step failed and was shown: the caller ends there.
template <typename F> [[nodiscard]] bool showAndStop(F &&step, Box box = Box::Error)
{
    return detail::run(step, &box);
}

// True when the step ran through; a failure skips it unseen.
template <typename F> bool silent(F &&step)
{
    return detail::run(step, nullptr);
}

} // namespace steps
