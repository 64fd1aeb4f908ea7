#pragma once
// The record form's field table: 39 fields keyed by control name, in the order
// in which a record is loaded, saved and checked.
#include "DatiQ40.h"

#include <QString>

namespace campi_scheda
{

// Empties `table` and adds the 39 fields; the year ranges follow `anno`, the
// reference year of the open archive.
void carica(DatiQ40 &table, const QString &anno);

} // namespace campi_scheda
