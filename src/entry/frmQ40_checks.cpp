// Per-field checks on leaving a box, the Enter-key check, the silent test and
// the cross-field checks at save.
#include "frmQ40.h"

bool frmQ40::CheckCampo(const QString &)
{
    // Comes with the per-field checks.
    return true;
}

void frmQ40::campoLasciato(const QString &)
{
    // Comes with the per-field checks.
}

void frmQ40::CheckCampoInvio(const QString &)
{
    // Comes with the Enter-key check.
}

bool frmQ40::CampoValido(const QString &)
{
    // Comes with the silent test.
    return true;
}
