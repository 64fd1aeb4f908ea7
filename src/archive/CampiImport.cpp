/*
 * Fills the field table of an import line for one reference year. CaricaCampiImport empties the
 * DatiQ40 list and adds one entry per value of a line, in file order: name, length, bounds,
 * warning value, missing-data code, description, group and key. The bounds that depend on the year
 * come from annoMeno, which subtracts from the number the typed year begins with.
 */
#include "CampiImport.h"

#include "Vb.h"

#include <cmath>

namespace
{

// "year - k" written as plain digits, from the number the typed year begins with.
QString annoMeno(const QString &anno, int k)
{
    // With "2010" and k = 59 the result is 1951, written "1951". A non-integral or very large
    // result is written with 15 significant digits instead, e.g. "2010.5" less 1 gives "2009.5".
    const double v = vb::Val(anno) - k;
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qlonglong>(v));
    return QString::number(v, 'g', 15);
}

} // namespace

void CaricaCampiImport(DatiQ40 &CampiImport, const QString &anno)
{
    // The list is emptied first, so a repeated call does not add the entries twice.
    while (CampiImport.Count() > 0)
        CampiImport.Remove(1);

    // `e` is the empty text passed where an entry has no bound or no warning value.
    const QString e;
    // For anno "2010" these are nascMin "1951", nascMax "1999" and cerMin "2009".
    const QString nascMin = annoMeno(anno, 59);
    const QString nascMax = annoMeno(anno, 11);
    const QString cerMin = annoMeno(anno, 1);
    // Names, missing codes and keys are Latin-1 literals; descriptions go through `s` as UTF-8
    // because some carry accented letters, e.g. "Ramo Attività".
    auto add = [&](const char *nome, qint16 numCar, const QString &min, const QString &max,
                   const QString &warn, const char *mancante, const QString &descr, qint16 tab,
                   const char *key) {
        CampiImport.Add(QString::fromLatin1(nome), numCar, min, max, warn,
                        QString::fromLatin1(mancante), descr, tab, QString::fromLatin1(key));
    };
    auto s = [](const char *t) { return QString::fromUtf8(t); };

    // Position in this list is the field number that Verifica::CheckCampo and the import use (this
    // is field 1); the 34 calls match kCampiImport.
    add("CodIstCura", 8, e, e, e, "99999999", s("Codice Istituto di Cura"), 0, "txtCodIstituto");
    add("GNasc", 2, s("1"), s("31"), e, "99", s("Giorno Nascita"), 0, "txtGNasc");
    add("MNasc", 2, s("1"), s("12"), e, "99", s("Mese Nascita"), 0, "txtMNasc");
    add("ANasc", 4, nascMin, nascMax, e, "9999", s("Anno Nascita"), 0, "txtANasc");
    add("CodComNasc", 6, s("000201"), s("888888"), e, "888888", s("Codice Comune Nascita"), 0,
        "txtCodComNasc");
    add("CodComRes", 6, s("000201"), s("888888"), e, "888888", s("Codice Comune Residenza"), 0,
        "txtCodComRes");
    add("CodCittadinanza", 3, e, e, e, "888", s("Codice Cittadinanza"), 0, "txtCodCittadinanza");
    add("StatCiv", 1, s("1"), s("4"), e, "9", s("Stato Civile"), 0, "txtStatCiv");
    add("TitStudio", 1, s("1"), s("4"), e, "9", s("Titolo di Studio"), 0, "txtTitStudio");
    add("CondProf", 1, s("1"), s("6"), e, "9", s("Condizione Professionale"), 0, "txtCondProf");
    add("PosProf", 1, s("0"), s("6"), e, "9", s("Posizione Professionale"), 0, "txtPosProf");
    add("RamoAtt", 1, s("0"), s("5"), e, "9", s("Ramo Attività"), 0, "txtRamoAtt");
    add("NatiVivi", 2, s("0"), s("20"), s("9"), "99", s("Nati Vivi"), 0, "txtNatiVivi");
    add("NatiMorti", 2, s("0"), s("10"), s("6"), "99", s("Nati Morti"), 0, "txtNatiMorti");
    add("AbortSpont", 2, s("0"), s("15"), s("10"), "99", s("Aborti Spontanei"), 0, "txtAborSpont");
    add("NumJol", 2, s("0"), s("20"), s("10"), "99", s("Numero JOL"), 0, "txtNJOL");
    add("EtaGest", 1, s("1"), s("2"), e, "9", s("Età Gestazionale"), 0, "txtEtaGest");
    add("SettAmenor", 2, s("3"), s("26"), e, "99", s("Settimana Amenorrea"), 0, "txtSettAmenorrea");
    add("GInt", 2, s("1"), s("31"), e, "99", s("Giorno Intervento"), 1, "txtGInt");
    add("MInt", 2, s("1"), s("12"), e, "-1", s("Mese Intervento"), 1, "txtMInt");
    // Minimum and maximum are both `anno`, so only the reference year itself, or a value equal to
    // the missing code, passes the range check.
    add("AInt", 4, anno, anno, e, "-1", s("Anno Intervento"), 1, "txtAInt");
    add("GCer", 2, s("1"), s("31"), e, "99", s("Giorno Certificazione"), 1, "txtGCert");
    add("MCer", 2, s("1"), s("12"), e, "99", s("Mese Certificazione"), 1, "txtMCert");
    // For anno "2010" the range is 2009 to 2010.
    add("ACer", 4, cerMin, anno, e, "9999", s("Anno Certificazione"), 1, "txtACert");
    add("Certificazione", 1, s("1"), s("5"), e, "9", s("Certificazione"), 1, "txtCertificazione");
    add("Urgenza", 1, s("1"), s("2"), e, "9", s("Urgenza"), 1, "txtUrgenza");
    add("Assenso", 1, s("0"), s("4"), e, "9", s("Assenso Minore"), 1, "txtAssenso");
    add("Luogo", 1, s("1"), s("5"), e, "9", s("Luogo Intervento"), 1, "txtLuogo");
    add("TipoInt", 1, s("1"), s("4"), e, "9", s("Tipo Intervento"), 1, "txtTipoInt");
    // Length 30 falls into the default case of Verifica::CheckCampo, so any text passes.
    add("TipoIntAltro", 30, e, e, e, "", s("Tipo Intervento"), 1, "txtTipoIntAltro");
    add("TerAnta", 1, s("1"), s("5"), e, "9", s("Terapia Antalgica"), 1, "txtTerAnta");
    add("RegRicovero", 1, s("1"), s("2"), e, "9", s("Regime Ricovero"), 1, "txtRegRicovero");
    // The only entry of length 2 named "DurataDeg": Verifica marks it, and a value of 90 or more
    // is replaced by "90" instead of being refused.
    add("DurataDeg", 2, s("0"), s("90"), s("10"), "99", s("Durata Degenza"), 1, "txtDurataDeg");
    add("Complicazioni", 1, s("1"), s("5"), e, "9", s("Complicazioni"), 1, "txtComplicazioni");
}
