#pragma once
// What an operation on the main window may change: the open archive's module
// state, the caption and the four archive buttons.
#include <QString>

struct MainState
{
    QString nome, anno, conn, caption;
    qint32 num = 0;
    bool buttons = false;
    bool operator==(const MainState &o) const = default;
};

// Reads it from the (loaded) main window; the four buttons must agree.
MainState mainState();
// No archive open, the main window unloaded.
void resetMainState();
