// Moving one record between the archive and the record form: loading, saving, clearing.
#include "Error.h"
#include "FailingDisk.h"
#include "ProvaScheda.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace
{

// Columns given per record; every other column stays without a value.
using Riga = QList<QPair<QString, QVariant>>;

// Builds one INSERT that names only the columns in `r`, with one "?" per column and the values
// bound in the same order. For example, {{"NomeFile","Prova"},{"NumScheda","000001"}} gives
// "INSERT INTO tabModQ40 (NomeFile,NumScheda) VALUES (?,?)".
void inserisci(const QString &path, const Riga &r)
{
    QStringList cols, marks;
    QVariantList vals;
    for (const auto &[c, v] : r) {
        cols << c;
        marks << QStringLiteral("?");
        vals << v;
    }
    // Each call opens its own connection on the archive file at `path`, so the rows exist in the
    // file before any form is opened on it.
    db::Connection c(path);
    c.exec(QStringLiteral("INSERT INTO tabModQ40 (%1) VALUES (%2)")
               .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
           vals);
}

// Returns the stored row with this NumScheda as a map from column name to value, read through a
// fresh connection, so a test sees what the file holds rather than what the form shows. Only the
// first matching row is read; with no match the map is empty.
QVariantMap riga(const QString &path, const QString &numScheda)
{
    db::Connection c(path);
    QSqlQuery q =
        c.exec(QStringLiteral("SELECT * FROM tabModQ40 WHERE NumScheda = ?"), {numScheda});
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i), q.value(i));
    return out;
}

// The tests compare this colour of lbSNumScheda with kCompleta and kIncompleta to tell how the
// form marked the record.
QColor sfondo(QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

// True when no button in the group is checked, so an empty group also counts as having none
// chosen.
bool nessunoScelto(const OptionGroup &g)
{
    for (QRadioButton *b : g)
        if (b->isChecked())
            return false;
    return true;
}

// kCompleta is the background expected after a record with DatiOK set, and kIncompleta the one
// expected without it.
const QColor kCompleta(0x00, 0x00, 0xC0);   // &H00C00000
const QColor kIncompleta(0xC0, 0x00, 0x00); // &H000000C0

} // namespace

// Every test works on the archive "Prova", which holds three records written once in initTestCase.
// The tests that write either restore record 1, check that it is unchanged, or delete the record
// they added, so the loading tests see the records as listed.
class tst_loadsave : public ProvaScheda
{
    Q_OBJECT

    QString path;

    // The record at `pos` as LeggiCampi shows it. A move puts the focus in the
    // institute box, whose check on leaving writes labels of its own: the focus
    // leaves it first, so that what is read is LeggiCampi's work alone.
    static void vaiA(frmQ40 *f, int pos)
    {
        // MoveFirst and then Move(pos - 1) lands on the pos-th row counting from 1: pos 3 moves
        // two rows past the first. The later checks of PosScheda against pos show that PosScheda
        // uses the same 1-based count.
        f->recSchedeQ40->MoveFirst();
        f->recSchedeQ40->Move(pos - 1);
        f->cbEsci->setFocus(Qt::OtherFocusReason);
        // LeggiCampi fills the boxes, option groups and labels from the current row of
        // recSchedeQ40.
        f->LeggiCampi();
    }

private slots:
    void initTestCase()
    {
        // An institute with neither health unit nor ASL code.
        preparaProgramma([](const QString &codici) {
            // The institute is stored as '05000001', while record 3 refers to it as "5000001".
            // Record 3 therefore checks that the lookup matches the code by its value and that the
            // labels cope with a missing health unit.
            execSql(codici,
                    QStringLiteral("INSERT INTO Istituti (\"Codice istituto\", Denominazione, "
                                   "\"Denominazione comune\", \"Codice provincia\") "
                                   "VALUES ('05000001', 'CLINICA SENZA ASL', 'Nessuno', '050')"));
        });

        // Each record also carries NomeFile "Prova", which the form shows in lbNomeFile. A place
        // is stored as one six-digit code, province then municipality: "001272" loads as "001" and
        // "272".
        path = archivio(QStringLiteral("Prova"));
        // Record 1 gives every column the form shows and DatiOK 1. Record 2 mixes unknown codes
        // with missing columns. Record 3 covers CondProf 9, the institute without a unit, and
        // place codes that are short or unknown.
        const QString n = QStringLiteral("NomeFile"), s = QStringLiteral("NumScheda");
        // 1: a complete record, every value present
        inserisci(path, {{n, "Prova"},
                         {s, "000001"},
                         {"CodIstCura", "01000401"},
                         {"CodUSL", "205"},
                         {"SiglaPrv", "TO"},
                         {"GNasc", "7"},
                         {"MNasc", "3"},
                         {"ANasc", "1980"},
                         {"CodPrvNasc", "001272"},
                         {"CodPrvRes", "001888"},
                         {"CodCittadinanza", "100"},
                         {"StatCiv", "2"},
                         {"TitStudio", "3"},
                         {"CondProf", "1"},
                         {"PosProf", "4"},
                         {"RamoAtt", "2"},
                         {"NatiVivi", "1"},
                         {"NatiMorti", "0"},
                         {"AbortSpont", "0"},
                         {"NumJol", "0"},
                         {"EtaGest", "1"},
                         {"SettAmenor", "8"},
                         {"MalfFet", "9"},
                         {"GInt", "12"},
                         {"MInt", "5"},
                         {"AInt", "2010"},
                         {"GCer", "1"},
                         {"MCer", "5"},
                         {"ACer", "2010"},
                         {"Certificazione", "1"},
                         {"Urgenza", "2"},
                         {"Assenso", "0"},
                         {"Luogo", "3"},
                         {"TipoInt", "5"},
                         {"TipoIntAltro", "aspirazione"},
                         {"TerAnta", "2"},
                         {"RegRicovero", "1"},
                         {"DurataDeg", "3"},
                         {"Complicazioni", "1"},
                         {"DatiOK", 1}});
        // 2: an unknown place and institute, a job condition without job, codes 9,
        //    no MalfFet, no TipoIntAltro, no DatiOK
        inserisci(path, {{n, "Prova"},
                         {s, "000002"},
                         {"CodIstCura", "77777777"},
                         {"GNasc", "8"},
                         {"CodPrvNasc", "001999"},
                         {"CodPrvRes", "058091"},
                         {"CodCittadinanza", "888"},
                         {"StatCiv", "9"},
                         {"CondProf", "3"},
                         {"PosProf", "0"},
                         {"RamoAtt", "0"},
                         {"Assenso", "9"},
                         {"TipoInt", "2"},
                         {"AInt", "2010"}});
        // 3: CondProf 9, the institute without health unit, job values present
        inserisci(path, {{n, "Prova"},
                         {s, "000003"},
                         {"CodIstCura", "5000001"},
                         {"CondProf", "9"},
                         {"PosProf", "6"},
                         {"RamoAtt", "5"},
                         {"CodPrvNasc", "000888"},
                         {"CodPrvRes", "058"},
                         {"DatiOK", 0}});
    }
    void cleanupTestCase() { chiudiProgramma(); }
    void init()
    {
        // Each test starts from a fresh test setup with the Prova archive selected. After each
        // test, cleanup calls scarica so that no form state carries into the next test.
        preparaProva();
        usa(QStringLiteral("Prova"));
    }
    void cleanup() { scarica(); }

    void loadsEveryField()
    {
        // QVERIFY ends the test at this point if apri gives no form, before any member is used.
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        vaiA(f, 1);
        QCOMPARE(f->PosScheda, 1);
        // Each box is paired with the text record 1 should produce in it. The object name in the
        // failure message says which box differs.
        const struct {
            QLineEdit *box;
            const char *text;
        } boxes[] = {{f->txtCodIstituto, "01000401"},
                     {f->txtGNasc, "7"},
                     {f->txtMNasc, "3"},
                     {f->txtANasc, "1980"},
                     {f->txtCodPrvNasc, "001"},
                     {f->txtCodComNasc, "272"},
                     {f->txtCodPrvRes, "001"},
                     {f->txtCodComRes, "888"},
                     {f->txtCodCittadinanza, "100"},
                     {f->txtStatCiv, "2"},
                     {f->txtTitStudio, "3"},
                     {f->txtCondProf, "1"},
                     {f->txtPosProf, "4"},
                     {f->txtRamoAtt, "2"},
                     {f->txtNatiVivi, "1"},
                     {f->txtNatiMorti, "0"},
                     {f->txtAborSpont, "0"},
                     {f->txtNJOL, "0"},
                     {f->txtEtaGest, "1"},
                     {f->txtSettAmenorrea, "8"},
                     {f->txtMalformazioniFetali, "9"},
                     {f->txtGInt, "12"},
                     {f->txtMInt, "5"},
                     {f->txtAInt, "2010"},
                     {f->txtGCert, "1"},
                     {f->txtMCert, "5"},
                     {f->txtACert, "2010"},
                     {f->txtCertificazione, "1"},
                     {f->txtUrgenza, "2"},
                     {f->txtAssenso, "0"},
                     {f->txtLuogo, "3"},
                     {f->txtTipoInt, "5"},
                     {f->txtTipoIntAltro, "aspirazione"},
                     {f->txtTerAnta, "2"},
                     {f->txtRegRicovero, "1"},
                     {f->txtDurataDeg, "3"},
                     {f->txtComplicazioni, "1"}};
        for (const auto &b : boxes)
            QVERIFY2(b.box->text() == QLatin1String(b.text), qPrintable(b.box->objectName()));
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        // The comparisons are exact, so padding counts: lbNomeFile carries two leading spaces and
        // each institute label carries one.
        QCOMPARE(f->lbNomeFile->text(), QStringLiteral("  Prova"));
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Torino"));
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("Torino"));
        QCOMPARE(f->adcmbCittadinanza->currentText(), QStringLiteral("Italia"));
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" OSPEDALE MAGGIORE"));
        QCOMPARE(f->lbComune->text(), QStringLiteral(" Chieri"));
        // lbUsl shows the stored CodUSL "205", then " - ", then a second part. lbCodProv shows the
        // province code with no padding.
        QCOMPARE(f->lbUsl->text(), QStringLiteral(" 205 - TO5"));
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("001"));
        // the option groups follow their codes; Assenso 0 (an adult) selects none
        QVERIFY(f->opStatCiv.value(2)->isChecked());
        QVERIFY(f->opTitStudio.value(3)->isChecked());
        QVERIFY(f->opPosProf.value(4)->isChecked());
        QVERIFY(f->opRamoAtt.value(2)->isChecked());
        QVERIFY(f->opTipoInt.value(5)->isChecked());
        QVERIFY(f->opRegRicovero.value(1)->isChecked());
        QVERIFY(nessunoScelto(f->opAssenso));
        QVERIFY(f->txtPosProf->isEnabled());
        QVERIFY(f->framePosProf->isEnabled());
        QVERIFY(f->frameRamoAtt->isEnabled());
        QVERIFY(f->txtTipoIntAltro->isEnabled());
        // Record 1 has DatiOK 1, so the label takes kCompleta and campi().DatiOK reports true.
        QCOMPARE(sfondo(f->lbSNumScheda), kCompleta);
        QVERIFY(f->campi().DatiOK);
        QCOMPARE(f->focusWidget(), f->cbNuovo);
        // ControllaCB is set and the focus is moved into txtGInt before a reload. This checks that
        // LeggiCampi clears the flag and puts the focus back on cbNuovo, whichever widget held it
        // before.
        f->ControllaCB = true;
        f->txtGInt->setFocus();
        f->LeggiCampi();
        QVERIFY(!f->ControllaCB);
        QCOMPARE(f->focusWidget(), f->cbNuovo);
    }

    void loadsTheEdgeCases()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        vaiA(f, 2);
        QCOMPARE(f->PosScheda, 2);
        // an unknown birth place, and the fields after it still load
        QCOMPARE(f->txtCodPrvNasc->text(), QStringLiteral("001"));
        QCOMPARE(f->txtCodComNasc->text(), QStringLiteral("999"));
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("NON TROVATO"));
        QCOMPARE(f->txtCodPrvRes->text(), QStringLiteral("058"));
        QCOMPARE(f->txtCodComRes->text(), QStringLiteral("091"));
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("Roma"));
        QCOMPARE(f->txtGNasc->text(), QStringLiteral("8"));
        // an unknown institute empties the box and the labels
        QCOMPARE(f->txtCodIstituto->text(), QString());
        for (QLabel *l : {f->lbIstituto, f->lbComune, f->lbUsl, f->lbCodProv})
            QCOMPARE(l->text(), QString());
        // CondProf 3: no job, boxes and frames off, groups cleared
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("0"));
        QCOMPARE(f->txtRamoAtt->text(), QStringLiteral("0"));
        QVERIFY(!f->txtPosProf->isEnabled());
        QVERIFY(!f->txtRamoAtt->isEnabled());
        QVERIFY(!f->framePosProf->isEnabled());
        QVERIFY(!f->frameRamoAtt->isEnabled());
        QVERIFY(nessunoScelto(f->opPosProf));
        QVERIFY(nessunoScelto(f->opRamoAtt));
        // code 9 selects no button; TipoInt 2 switches the free text off
        QCOMPARE(f->txtStatCiv->text(), QStringLiteral("9"));
        QVERIFY(nessunoScelto(f->opStatCiv));
        QVERIFY(nessunoScelto(f->opAssenso));
        QVERIFY(f->opTipoInt.value(2)->isChecked());
        QVERIFY(!f->txtTipoIntAltro->isEnabled());
        // columns without a value show empty boxes, never the record before
        for (QLineEdit *b : {f->txtMalformazioniFetali, f->txtTipoIntAltro, f->txtMNasc,
                             f->txtANasc, f->txtTitStudio, f->txtDurataDeg, f->txtRegRicovero})
            QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
        QVERIFY(nessunoScelto(f->opTitStudio));
        QVERIFY(nessunoScelto(f->opRegRicovero));
        // no DatiOK: incomplete
        QCOMPARE(sfondo(f->lbSNumScheda), kIncompleta);
        QVERIFY(!f->campi().DatiOK);

        // Moving from record 2 to record 3 enables the job fields again. This shows that enabling
        // follows the CondProf of the new record and not the state left by the previous one.
        vaiA(f, 3);
        // CondProf 9 keeps the job fields open with their stored values
        QVERIFY(f->txtPosProf->isEnabled());
        QVERIFY(f->frameRamoAtt->isEnabled());
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("6"));
        QVERIFY(f->opPosProf.value(6)->isChecked());
        QCOMPARE(f->txtRamoAtt->text(), QStringLiteral("5"));
        // an institute without ASL code and health unit; the code found by its value
        QCOMPARE(f->txtCodIstituto->text(), QStringLiteral("5000001"));
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" CLINICA SENZA ASL"));
        QCOMPARE(f->lbUsl->text(), QStringLiteral(" Sconosciuta"));
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("050"));
        // a foreign country not given
        QCOMPARE(f->txtCodPrvNasc->text(), QStringLiteral("000"));
        QCOMPARE(f->txtCodComNasc->text(), QStringLiteral("888"));
        // a code without its municipality shows the province once
        QCOMPARE(f->txtCodPrvRes->text(), QStringLiteral("058"));
        QCOMPARE(f->txtCodComRes->text(), QString());
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("NON TROVATO"));
        // Record 3 has no CodCittadinanza, so the box is empty and the combo shows no entry, with
        // index -1.
        QCOMPARE(f->txtCodCittadinanza->text(), QString());
        QCOMPARE(f->adcmbCittadinanza->currentIndex(), -1);
    }

    void clearsEveryBox()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // The test switches to tab 1 first, so the final check shows that PulisciCampi brings the
        // form back to tab 0.
        f->sstDati->setCurrentIndex(1);
        // This clears the form while it still shows record 1. The checks then require every box
        // from caselle() and every radio button anywhere on the form to be cleared. The job fields
        // must be disabled as if no job condition were given, and the form must report itself
        // ready with no last box remembered.
        PerProve::PulisciCampi(*f);
        for (QLineEdit *b : f->caselle())
            QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
        for (QRadioButton *r : f->findChildren<QRadioButton *>())
            QVERIFY2(!r->isChecked(), qPrintable(r->objectName()));
        for (QLabel *l :
             {f->lbNumScheda, f->lbNomeFile, f->lbIstituto, f->lbComune, f->lbUsl, f->lbCodProv})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
        QCOMPARE(f->cbComuneNascita->text(), QString());
        QCOMPARE(f->cbComuneResidenza->text(), QString());
        QCOMPARE(f->adcmbCittadinanza->currentIndex(), -1);
        QVERIFY(!f->txtPosProf->isEnabled());
        QVERIFY(!f->txtRamoAtt->isEnabled());
        QVERIFY(!f->framePosProf->isEnabled());
        QVERIFY(!f->frameRamoAtt->isEnabled());
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QVERIFY(PerProve::FormPronto(*f));
        QVERIFY(PerProve::UltimoTxt(*f).isEmpty());
    }

    // Every box goes into its column; what was loaded is stored back unchanged.
    void savesWhatItLoaded()
    {
        // The row is read before the form opens. The form starts on record 1 and saves it
        // untouched, and the whole map is compared, so any column whose stored value differs after
        // the save fails the test.
        const QVariantMap prima = riga(path, QStringLiteral("000001"));
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        f->SalvaCampi();
        QCOMPARE(riga(path, QStringLiteral("000001")), prima);
    }

    void savesANewRecord()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        // After AddNew the boxes are cleared, so the new row starts empty instead of inheriting
        // record 1's values.
        f->recSchedeQ40->AddNew();
        PerProve::PulisciCampi(*f);
        f->lbNumScheda->setText(QStringLiteral("000004"));
        f->lbNomeFile->setText(QStringLiteral("  Prova"));
        // No leading zero is given here, yet the save finds institute 01000401 and writes its
        // CodUSL "205" and SiglaPrv "TO".
        f->txtCodIstituto->setText(QStringLiteral("1000402")); // found by its value
        // Each half of a place is padded to three digits when stored: province "1" and
        // municipality "5" become "001" + "005" = "001005".
        f->txtCodPrvNasc->setText(QStringLiteral("1"));
        f->txtCodComNasc->setText(QStringLiteral("5"));
        // With the municipality empty the stored code is "058" followed by three spaces, still six
        // characters.
        f->txtCodPrvRes->setText(QStringLiteral("58")); // municipality left empty
        f->txtMalformazioniFetali->setText(QStringLiteral("9"));
        f->txtGInt->setText(QStringLiteral("3"));
        f->txtMInt->setText(QStringLiteral("4"));
        f->txtAInt->setText(QStringLiteral("2010"));
        f->txtTipoIntAltro->setText(QStringLiteral("l'altro"));
        // Setting DatiOK before the save makes the row store 1 and turns the label kCompleta.
        PerProve::DatiOK(*f) = true;
        f->SalvaCampi();
        QCOMPARE(sfondo(f->lbSNumScheda), kCompleta);

        const QVariantMap r = riga(path, QStringLiteral("000004"));
        QCOMPARE(r.value("NomeFile").toString(), QStringLiteral("Prova"));
        QCOMPARE(r.value("CodIstCura").toString(), QStringLiteral("1000402"));
        QCOMPARE(r.value("CodUSL").toString(), QStringLiteral("205"));
        QCOMPARE(r.value("SiglaPrv").toString(), QStringLiteral("TO"));
        QCOMPARE(r.value("CodPrvNasc").toString(), QStringLiteral("001005"));
        QCOMPARE(r.value("CodPrvRes").toString(), QStringLiteral("058   "));
        QCOMPARE(r.value("MalfFet").toString(), QStringLiteral("9"));
        QCOMPARE(r.value("GInt").toString(), QStringLiteral("3"));
        QCOMPARE(r.value("TipoIntAltro").toString(), QStringLiteral("l'altro"));
        // GNasc was cleared by PulisciCampi, and the check expects the stored value to read as an
        // empty string.
        QCOMPARE(r.value("GNasc").toString(), QString()); // an empty box stores ""
        QCOMPARE(r.value("DatiOK").toInt(), 1);

        // the half-empty place shows each half in its own box again
        f->LeggiCampi();
        QCOMPARE(f->txtCodPrvRes->text(), QStringLiteral("058"));
        QCOMPARE(f->txtCodComRes->text(), QString());
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("NON TROVATO"));

        // an institute that is not found, or none, leaves no unit and no province letters
        for (const char *code : {"77777777", "", "12ab"}) {
            f->txtCodIstituto->setText(QString::fromLatin1(code));
            // DatiOK is cleared before each save, so the row stores 0 and the label turns
            // kIncompleta every time.
            PerProve::DatiOK(*f) = false;
            f->SalvaCampi();
            const QVariantMap s = riga(path, QStringLiteral("000004"));
            QCOMPARE(s.value("CodUSL").toString(), QString());
            QCOMPARE(s.value("SiglaPrv").toString(), QString());
            QCOMPARE(s.value("CodIstCura").toString(), QString::fromLatin1(code));
            QCOMPARE(s.value("DatiOK").toInt(), 0);
            QCOMPARE(sfondo(f->lbSNumScheda), kIncompleta);
        }
        // Deleting record 000004 leaves the archive with its three original records for the tests
        // that follow.
        f->recSchedeQ40->Delete();
    }

    // A store the archive refuses goes to the caller with the engine's reason, changes
    // nothing in the file and keeps the operator's values; once the archive is free
    // again the same values store.
    void refusedStore()
    {
        frmQ40 *f = apri(Timer::Acceso);
        QVERIFY(f);
        const QVariantMap prima = riga(path, QStringLiteral("000001"));
        f->txtGNasc->setText(QStringLiteral("21"));
        f->txtCodPrvNasc->setText(QStringLiteral("58"));
        f->txtCodComNasc->setText(QStringLiteral("91"));

        // The installed dialogs record in d.shown whatever the form displays. The final check uses
        // this to confirm the form shows nothing itself when a store fails.
        auto &d = ui::ScriptedDialogs::install();
        QString motivo;
        {
            // A second connection holds an exclusive transaction on the same file, so the form's
            // write is refused while it lasts. The description of the RuntimeError that is thrown
            // is kept for the checks below.
            db::Connection altro(path);
            altro.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            try {
                f->SalvaCampi();
            } catch (const RuntimeError &e) {
                motivo = e.description();
            }
            // The rollback releases the lock, and the closing scope closes the second connection
            // before anything is checked or saved again.
            altro.rollback();
        }
        // After the refusal the reason mentions "bloccato", the stored row is unchanged and the
        // boxes keep the operator's text. The recordset also stays in edit mode, which is what
        // lets the next SalvaCampi store the same values.
        QVERIFY2(motivo.contains(QStringLiteral("bloccato")), qPrintable(motivo));
        QCOMPARE(riga(path, QStringLiteral("000001")), prima);
        QCOMPARE(f->txtGNasc->text(), QStringLiteral("21"));
        QCOMPARE(f->txtCodComNasc->text(), QStringLiteral("91"));
        QCOMPARE(f->recSchedeQ40->EditMode(), int(Recordset::adEditInProgress));

        // With the lock gone the same save goes through. "58" and "91" are padded and joined into
        // "058091", and NumScheda keeps its value.
        f->SalvaCampi();
        const QVariantMap dopo = riga(path, QStringLiteral("000001"));
        QCOMPARE(dopo.value("GNasc").toString(), QStringLiteral("21"));
        QCOMPARE(dopo.value("CodPrvNasc").toString(), QStringLiteral("058091"));
        QCOMPARE(dopo.value("NumScheda").toString(), QStringLiteral("000001"));

        // put record 1 back as it was
        f->txtGNasc->setText(QStringLiteral("7"));
        f->txtCodPrvNasc->setText(QStringLiteral("001"));
        f->txtCodComNasc->setText(QStringLiteral("272"));
        f->SalvaCampi();
        QCOMPARE(riga(path, QStringLiteral("000001")), prima);

        // past the last record there is no row to store into: said, not pretended
        f->recSchedeQ40->MoveLast();
        f->recSchedeQ40->MoveNext();
        QVERIFY_THROWS_EXCEPTION(RuntimeError, f->SalvaCampi());
        QCOMPARE(d.shown.size(), 0); // the caller tells the operator, once
    }

    void fullDisk()
    {
        const QVariantMap prima = riga(path, QStringLiteral("000001"));
        QString motivo;
        {
            // The form is opened and saved inside the scope of the FailingDisk. The check on
            // failures() confirms that the save actually ran into it.
            FailingDisk disk(0);
            frmQ40 *f = apri(Timer::Acceso);
            QVERIFY(f);
            f->txtGNasc->setText(QStringLiteral("22"));
            try {
                f->SalvaCampi();
            } catch (const RuntimeError &e) {
                motivo = e.description();
            }
            QVERIFY(disk.failures() > 0);
            // The operator's typed value survives the failed save.
            QCOMPARE(f->txtGNasc->text(), QStringLiteral("22"));
            frmQ40::unload();
        }
        // The reason must start with "Spazio esaurito". The row is read again only after the
        // FailingDisk is gone, and it must match the value read before.
        QVERIFY2(motivo.startsWith(QStringLiteral("Spazio esaurito")), qPrintable(motivo));
        QCOMPARE(riga(path, QStringLiteral("000001")), prima);
    }
};

// QTEST_MAIN supplies main, which runs the private slots in order and calls init and cleanup
// around each test.
QTEST_MAIN(tst_loadsave)
#include "tst_loadsave.moc"
