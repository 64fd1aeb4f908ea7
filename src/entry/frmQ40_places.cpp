// Place and nationality codes: the four place boxes, the nationality box and combo.
#include "frmQ40.h"

void frmQ40::txtCodComNasc_LostFocus()
{
    // Comes with the place look-ups.
}

void frmQ40::txtCodComRes_LostFocus()
{
    // Comes with the place look-ups.
}
