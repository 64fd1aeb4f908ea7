// New, save, modify, cancel and delete of a record.
#include "frmQ40.h"

void frmQ40::cbNuovo_Click()
{
    // Comes with the record life cycle.
}

void frmQ40::cbCancella_Click()
{
    // Comes with the record life cycle.
}

void frmQ40::cbControllaSCHEDE_Click()
{
    // Comes with the record life cycle.
}

bool frmQ40::CheckObbligatori()
{
    // Comes with the record life cycle.
    return true;
}
