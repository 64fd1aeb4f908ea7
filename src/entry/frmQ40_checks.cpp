// Per-field checks on leaving a box, the Enter-key check, the silent test and
// the cross-field checks at save.
#include "frmQ40.h"
