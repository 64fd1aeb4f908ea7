#pragma once
// The value rules of one field of the record form: range, missing-data code,
// soft limit and the cap of the length of stay. Both the check on leaving a box
// (with its messages) and the silent test at save judge by these functions.
// No widgets here.
#include "Campo.h"

#include <QString>

namespace regole_campo
{

// What the check on leaving makes of a number (kind 2) or a year (kind 4).
enum class Esito {
    Accettato,       // inside the range
    Avviso,          // inside the range, at or above the soft limit: accepted after a warning
    Mancante,        // the missing-data code
    Limitato,        // a length of stay above 90 days: becomes "90"
    Obbligatorio,    // outside the range of a field that must be valid: refused, box emptied
    FuoriIntervallo, // outside the range: the missing-data code is offered
};

// True when `valore` is a number as the boxes take it: one or more digits, nothing else.
bool numero(const QString &valore);

// True when `codice` is a whole place code of birth or residence: six digits, three
// of province and three of municipality. One with a blank half is none.
bool luogoIntero(const QString &codice);

// Judges the (non-empty) text `valore` by its numeric value. The first rule that
// applies decides: range, missing-data code, the 90-day cap (length of stay
// only), then mandatory refusal or the offer of the missing code. A text that is
// no number (pasted, or stored by an import) lies in no range and is no code.
Esito giudica(const Campo &c, const QString &valore);

// True when the field must hold a valid value ("-1": it has no missing-data code).
bool obbligatorio(const Campo &c);

// The silent test of a one-digit code, a number or a year: empty is not valid;
// otherwise a number inside the range or the missing-data code. One-digit codes also take
// "0" in the job boxes when the professional condition `condProf` is 2 to 6, and
// "0" consent (an adult). The length of stay is not capped here: above 90 is not valid.
bool valido(const Campo &c, const QString &valore, const QString &condProf = QString());

// The value the cap writes into the length of stay.
inline constexpr const char *kDurataMassima = "90";

// --- message texts
// "JOL-2010 - Campo: " + Nome
QString titolo(const Campo &c);
// The range with, below it, the mandatory notice or the offer of the missing code.
QString messaggioIntervallo(const Campo &c);
// The range and the missing-data code only (the empty length of stay).
QString messaggioVuoto(const Campo &c);
// "Si è immesso un valore superiore a " + (soft limit - 1)
QString messaggioAvviso(const Campo &c);
QString messaggioMancante();
QString messaggioLimite();

} // namespace regole_campo
