/*
 * Fills the record form's field table for one reference year. Each field gets its column, a width,
 * the bounds of its range (empty when it has none), its label, 0 or 1, and its control. The 0 or 1
 * splits the fields before GInt from those after it, the same split the cross checks use when they
 * name a control. Only the year bounds depend on the argument; every other entry is fixed.
 */
#include "CampiScheda.h"

#include "Vb.h"

namespace campi_scheda
{

void carica(DatiQ40 &t, const QString &anno)
{
    // Removing at position 1 while any field remains empties the table whatever it held; the loop
    // takes 1 as the first position.
    while (t.Count() > 0)
        t.Remove(1);

    // Year bounds are the reference year moved by whole years, written back as plain text.
    const qint64 a = qint64(vb::Val(anno));
    const auto A = [a](int delta) { return QString::number(a + delta); };
    // One empty text serves for every bound or other value a field does not have.
    const QString e;

    // The file name and the record number have a width and a label but no bounds.
    t.Add("NomeFile", 255, e, e, e, e, "Nome File Origine", 0, "lbNomeFile");
    t.Add("NumScheda", 6, e, e, e, e, "Numero Scheda", 0, "lbNumScheda");
    t.Add("CodIstCura", 8, e, e, e, "99999999", "Codice Istituto di Cura", 0, "txtCodIstituto");
    t.Add("GNasc", 2, "1", "31", e, "99", "Giorno Nascita", 0, "txtGNasc");
    t.Add("MNasc", 2, "1", "12", e, "99", "Mese Nascita", 0, "txtMNasc");
    t.Add("ANasc", 4, A(-59), A(-11), e, "9999", "Anno Nascita", 0, "txtANasc");
    t.Add("CodPrvNasc", 3, "1", "999", e, "888", "Codice Provincia Nascita", 0, "txtCodPrvNasc");
    t.Add("CodComNasc", 3, "1", "999", e, "888", "Codice Comune Nascita", 0, "txtCodComNasc");
    t.Add("CodPrvRes", 3, "1", "999", e, "888", "Codice Provincia Residenza", 0, "txtCodPrvRes");
    t.Add("CodComRes", 3, "1", "999", e, "888", "Codice Comune Residenza", 0, "txtCodComRes");
    t.Add("CodCittadinanza", 3, e, e, e, "888", "Codice Cittadinanza", 0, "txtCodCittadinanza");
    t.Add("StatCiv", 1, "1", "4", e, "9", "Stato Civile", 0, "txtStatCiv");
    t.Add("TitStudio", 1, "1", "4", e, "9", "Titolo di Studio", 0, "txtTitStudio");
    t.Add("CondProf", 1, "1", "6", e, "9", "Condizione Professionale", 0, "txtCondProf");
    t.Add("PosProf", 1, "1", "6", e, "9", "Posizione Professionale", 0, "txtPosProf");
    t.Add("RamoAtt", 1, "1", "5", e, "9", QStringLiteral("Ramo Attività"), 0, "txtRamoAtt");
    // NatiVivi through NumJol, and DurataDeg below, start their range at 0; the other coded fields
    // start at 1.
    t.Add("NatiVivi", 2, "0", "20", "9", "99", "Nati Vivi", 0, "txtNatiVivi");
    t.Add("NatiMorti", 2, "0", "10", "6", "99", "Nati Morti", 0, "txtNatiMorti");
    t.Add("AbortSpont", 2, "0", "15", "10", "99", "Aborti Spontanei", 0, "txtAborSpont");
    t.Add("NumJol", 2, "0", "20", "10", "99", "Numero JOL", 0, "txtNJOL");
    t.Add("EtaGest", 1, "1", "2", e, "9", QStringLiteral("Età Gestazionale"), 0, "txtEtaGest");
    t.Add("SettAmenor", 2, "3", "26", e, "99", "Settimana Amenorrea", 0, "txtSettAmenorrea");
    t.Add("MalfFet", 1, "1", "1", e, "9", "Malformazioni Fetali", 0, "txtMalformazioniFetali");
    t.Add("GInt", 2, "1", "31", e, "99", "Giorno Intervento", 1, "txtGInt");
    // The intervention month and year take "-1" where the other dates take a run of 9s; the cross
    // checks likewise never treat the intervention date as unknown.
    t.Add("MInt", 2, "1", "12", e, "-1", "Mese Intervento", 1, "txtMInt");
    // The intervention year must equal the reference year itself, so a record of another year
    // falls outside its range.
    t.Add("AInt", 4, A(0), A(0), e, "-1", "Anno Intervento", 1, "txtAInt");
    t.Add("GCer", 2, "1", "31", e, "99", "Giorno Certificazione", 1, "txtGCert");
    t.Add("MCer", 2, "1", "12", e, "99", "Mese Certificazione", 1, "txtMCert");
    t.Add("ACer", 4, A(-1), A(0), e, "9999", "Anno Certificazione", 1, "txtACert");
    t.Add("Certificazione", 1, "1", "5", e, "9", "Certificazione", 1, "txtCertificazione");
    t.Add("Urgenza", 1, "1", "2", e, "9", "Urgenza", 1, "txtUrgenza");
    t.Add("Assenso", 1, "1", "4", e, "9", "Assenso Minore", 1, "txtAssenso");
    t.Add("Luogo", 1, "1", "5", e, "9", "Luogo Intervento", 1, "txtLuogo");
    t.Add("TipoInt", 1, "1", "5", e, "9", "Tipo Intervento", 1, "txtTipoInt");
    // TipoIntAltro shares the label "Tipo Intervento" with TipoInt but is a 30-wide text with no
    // bounds.
    t.Add("TipoIntAltro", 30, e, e, e, e, "Tipo Intervento", 1, "txtTipoIntAltro");
    t.Add("TerAnta", 1, "1", "5", e, "9", "Terapia Antalgica", 1, "txtTerAnta");
    t.Add("RegRicovero", 1, "1", "2", e, "9", "Regime Ricovero", 1, "txtRegRicovero");
    t.Add("DurataDeg", 2, "0", "90", "10", "99", "Durata Degenza", 1, "txtDurataDeg");
    t.Add("Complicazioni", 1, "1", "5", e, "9", "Complicazioni", 1, "txtComplicazioni");
}

} // namespace campi_scheda
