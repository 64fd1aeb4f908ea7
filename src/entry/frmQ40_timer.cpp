// The edit-state timer: change detection, button states, select-all on entry.
#include "frmQ40.h"

void frmQ40::TimerQ40_Timer()
{
    // The button state machine comes with the edit-state timer; until then a tick does nothing.
}
