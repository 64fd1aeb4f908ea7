#include "Wiring.h"

#include "WindowHooks.h"

void wireWindows()
{
    // Each window's folder plugs its window in here as it is built.
}
