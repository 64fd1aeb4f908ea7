/*
 * Reaches the main window through its hooks; an unwired hook yields nullptr or does nothing.
 */
#include "WindowHooks.h"

#include <QWidget>

namespace hooks {

QWidget *showMain()
{
    QWidget *m = mainWindowInstance ? mainWindowInstance() : nullptr;
    if (m)
        m->show();
    return m;
}

QWidget *loadedMain() { return mainWindowLoaded ? mainWindowLoaded() : nullptr; }

void unloadMain() { run(mainWindowUnload); }

} // namespace hooks
