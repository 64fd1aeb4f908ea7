/*
 * Implements the value rules of one field as plain functions over a Campo. giudica accepts only
 * digit strings, converts them with vb::Val and tests in a fixed order: the range (then the soft
 * limit inside it), the missing-data code, the 90-day cap for DurataDeg, and finally mandatory
 * refusal or the offer of the missing code. valido turns that verdict into a yes or no, with "0"
 * exceptions for some one-digit codes. The message builders compose their texts from the same
 * Campo bounds, separating parts with a blank line.
 */
#include "RegoleCampo.h"

#include "Vb.h"

namespace regole_campo
{

namespace
{

const QString kDueRighe = QStringLiteral("\r\n\r\n");

// Both bounds are inclusive and are converted on each call: with RangeMin "1" and RangeMax "12",
// both 1 and 12 pass and 13 does not.
bool nellIntervallo(const Campo &c, double v)
{
    return vb::Val(c.RangeMin) <= v && v <= vb::Val(c.RangeMax);
}

// "-1" marks a field without a code, so it is never a value that passes as one.
bool codiceMancante(const Campo &c, double v)
{
    // Reached only for values outside the range. Mandatory fields and an empty DatoMancante never
    // match: with DatoMancante "9" and range 1..8, the value 9 gives Mancante.
    return !obbligatorio(c) && !c.DatoMancante.isEmpty() && v == vb::Val(c.DatoMancante);
}

bool durata(const Campo &c)
{
    // The cap applies only to the two-character field named DurataDeg.
    return c.NumCar == 2 && c.Nome == QLatin1String("DurataDeg");
}

} // namespace

bool numero(const QString &valore)
{
    // Only ASCII 0 to 9 counts, so a sign, a space or a decimal point makes the text no number.
    for (QChar ch : valore)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    // The empty text is no number.
    return !valore.isEmpty();
}

// "123456" is a whole code; "12345" and "123 45" are not.
bool luogoIntero(const QString &codice) { return codice.size() == 6 && numero(codice); }

bool obbligatorio(const Campo &c)
{
    // The marker is compared as exact text, so " -1" or "-1.0" does not mark a mandatory field.
    return c.DatoMancante == QLatin1String("-1");
}

Esito giudica(const Campo &c, const QString &valore)
{
    // The leading-number rule would read "1a" as 1: such a text is judged as wrong.
    if (!numero(valore))
        return obbligatorio(c) ? Esito::Obbligatorio : Esito::FuoriIntervallo;
    const double v = vb::Val(valore);
    if (nellIntervallo(c, v)) {
        // The warning is tested only inside the range: with range 0..99 and RangeWarning "50", 50
        // gives Avviso and 49 gives Accettato.
        if (!c.RangeWarning.isEmpty() && v >= vb::Val(c.RangeWarning))
            return Esito::Avviso;
        return Esito::Accettato;
    }
    if (codiceMancante(c, v))
        return Esito::Mancante;
    // A length of stay of 95 outside the range becomes Limitato; an out-of-range value below 90
    // falls through to the last rule.
    if (durata(c) && v >= 90)
        return Esito::Limitato;
    return obbligatorio(c) ? Esito::Obbligatorio : Esito::FuoriIntervallo;
}

bool valido(const Campo &c, const QString &valore, const QString &condProf)
{
    // Empty is refused before giudica is asked.
    if (valore.isEmpty())
        return false;
    switch (giudica(c, valore)) {
    case Esito::Accettato:
    case Esito::Avviso:
    case Esito::Mancante:
        return true;
    default:
        break;
    }
    // Limitato, Obbligatorio and FuoriIntervallo are refused, except a "0" in a one-digit code.
    if (c.NumCar != 1 || valore != QLatin1String("0"))
        return false;
    // A "0" stands for "does not apply": the job boxes of a woman without a job,
    // the consent of an adult.
    if (c.Controllo.compare(QLatin1String("txtPosProf"), Qt::CaseInsensitive) == 0 ||
        c.Controllo.compare(QLatin1String("txtRamoAtt"), Qt::CaseInsensitive) == 0) {
        const double cp = vb::Val(condProf);
        // Both bounds are exclusive, so integer conditions 2 to 6 pass; an empty condProf converts
        // to 0 and fails.
        return cp > 1 && cp < 7;
    }
    // The consent box takes "0" whatever condProf is; any other one-digit box refuses it.
    return c.Controllo.compare(QLatin1String("txtAssenso"), Qt::CaseInsensitive) == 0;
}

QString titolo(const Campo &c)
{
    return QStringLiteral("JOL-2010 - Campo: ") + c.Nome;
}

QString messaggioVuoto(const Campo &c)
{
    return QStringLiteral("I Valori validi per questo campo vanno da ") + c.RangeMin +
           QStringLiteral(" a ") + c.RangeMax + kDueRighe +
           QStringLiteral("se il dato è mancante il valore deve essere ") + c.DatoMancante;
}

QString messaggioIntervallo(const Campo &c)
{
    const QString intervallo = QStringLiteral("I Valori validi per questo campo vanno da ") +
                               c.RangeMin + QStringLiteral(" a ") + c.RangeMax + kDueRighe;
    if (obbligatorio(c))
        return intervallo + QStringLiteral("il dato è Obbligatorio");
    return intervallo + QStringLiteral("se il dato è mancante il valore deve essere ") +
           c.DatoMancante + kDueRighe + QStringLiteral("vuoi che inserisco codice dato mancante");
}

QString messaggioAvviso(const Campo &c)
{
    return QStringLiteral("Si è immesso un valore superiore a ") +
           QString::number(qint64(vb::Val(c.RangeWarning)) - 1);
}

QString messaggioMancante()
{
    return QStringLiteral("E stato messo il valore dato mancante");
}

QString messaggioLimite()
{
    return QStringLiteral("Si è immesso un valore superiore a 90 ") + kDueRighe +
           QStringLiteral("il dato verrà cambiato al valore massimo");
}

} // namespace regole_campo
