// The cross-field checks at save.
#include "frmQ40.h"

void frmQ40::ControlliIncrociati()
{
    // Comes with the cross-field checks.
}
