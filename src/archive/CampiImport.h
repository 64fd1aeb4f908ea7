#pragma once
// The field table of an import file: the 34 values of a line, in file order.
#include "DatiQ40.h"

#include <QString>

// Number of values a line of an import file carries (and fields its header has).
inline constexpr int kCampiImport = 34;

// Empties `CampiImport` and adds the 34 entries of an import line in order. The
// year bounds follow `anno`, the reference year as the operator typed it.
void CaricaCampiImport(DatiQ40 &CampiImport, const QString &anno);
