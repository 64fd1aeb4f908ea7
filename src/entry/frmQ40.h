#pragma once
// The record form: one "Modello Q.40" at a time over the records of the open archive.
// Its code is split by concern:
//   frmQ40.cpp            creation, load, activation, ESCI, unload
//   frmQ40_layout.cpp     the controls and their arrangement
//   frmQ40_navigation.cpp record set, move buttons, go-to box, status filters
//   frmQ40_loadsave.cpp   moving one record between the record set and the controls
//   frmQ40_lifecycle.cpp  new / save / modify / cancel / delete
//   frmQ40_timer.cpp      the edit-state timer
//   frmQ40_keys.cpp       guided keyboard entry and option groups
//   frmQ40_checks.cpp     per-field checks, the Enter-key check and the silent test
//   frmQ40_cross.cpp      cross-field checks at save
//   frmQ40_places.cpp     place and nationality codes
#include "AdoData.h"
#include "DatiQ40.h"
#include "LegamiScheda.h"
#include "Recordset.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QFrame;
class frmIstituto;
struct IstitutoScelto;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

class frmQ40 : public QWidget
{
    Q_OBJECT

public:
    static frmQ40 *instance(); // creates the window when it is not loaded (not yet its load)
    static frmQ40 *loaded();   // the loaded window, or nullptr
    static void unload();

    // Shows the window modeless; an unloaded window runs its load first.
    void Show();

    // Where ESCI returns when the record list opened the form: it shows the
    // list again and refreshes its grid. Set by the record list.
    static inline std::function<void()> tornaAllaLista;

    // --- public members shared with the other windows
    std::unique_ptr<Recordset> recSchedeQ40;
    qint32 NumSchede = 0;
    qint32 PosScheda = 0;
    bool ControllaCB = false;
    qint16 TipoEdit = 0;
    QString Chiamante;

    void LeggiCampi();
    // Throws RuntimeError when the archive refuses the row (the caller tells the
    // operator); the values stay on screen and the row stays pending in the record
    // set, so that it can be stored again.
    void SalvaCampi();
    void Aggiorna_SchedeQ40(qint32 &TipoLista);
    qint16 SoloNum(qint16 KAscii);
    void opClear(const QString &Nome, qint16 Indice, bool Valore);
    void txtCodComNasc_LostFocus();
    void txtCodComRes_LostFocus();
    bool CheckCampo(const QString &NomeCampo);   // frmQ40_checks.cpp
    void ControlliIncrociati();                  // frmQ40_cross.cpp
    void cbModUSL_Click();                       // opens the institute registry
    // The institute registry over this form, opening on its institute; what it chooses
    // comes back into the form's institute box and labels.
    std::unique_ptr<frmIstituto> registroIstituti();

    // --- controls
    // header
    QTabWidget *sstLuogoIntervento;
    QFrame *lbSNumScheda;
    QLabel *lbSchedaN;
    QLabel *lbNumScheda;
    QLabel *lbFileOriginale;
    QLabel *lbNomeFile;
    QLabel *lbIstitutoCodice;
    QLineEdit *txtCodIstituto;
    QPushButton *cbModUSL;
    QLabel *lbComuneCaption;
    QLabel *lbComune;
    QLabel *lbUslCaption;
    QLabel *lbUsl;
    QLabel *lbCodProvCaption;
    QLabel *lbCodProv;
    QLabel *lbIstituto;

    // data tabs
    QTabWidget *sstDati;
    QLineEdit *txtGNasc, *txtMNasc, *txtANasc;
    QLineEdit *txtCodPrvNasc, *txtCodComNasc;
    QPushButton *cbComuneNascita;
    QLineEdit *txtCodPrvRes, *txtCodComRes;
    QPushButton *cbComuneResidenza;
    QComboBox *adcmbCittadinanza;
    QLineEdit *txtCodCittadinanza;
    QLineEdit *txtStatCiv, *txtTitStudio, *txtCondProf, *txtPosProf, *txtRamoAtt;
    QGroupBox *framePosProf, *frameRamoAtt;
    QLineEdit *txtNatiVivi, *txtNatiMorti, *txtAborSpont, *txtNJOL;
    QLineEdit *txtEtaGest, *txtSettAmenorrea, *txtMalformazioniFetali;
    QLineEdit *txtGInt, *txtMInt, *txtAInt;
    QLineEdit *txtGCert, *txtMCert, *txtACert;
    QLineEdit *txtCertificazione, *txtUrgenza, *txtAssenso, *txtLuogo;
    QLineEdit *txtTipoInt, *txtTipoIntAltro, *txtTerAnta, *txtRegRicovero, *txtDurataDeg;
    QGroupBox *frameDurataDeg;
    QLineEdit *txtComplicazioni;

    OptionGroup opStatCiv, opTitStudio, opCondProf, opPosProf, opRamoAtt, opEtaGest;
    OptionGroup opCertificazione, opUrgenza, opAssenso, opLuogo, opTipoInt, opTerAnta;
    OptionGroup opRegRicovero, opComplicazioni;

    // the hidden data controls over the reference database
    AdoData adcProvNasc, adcProvRes, adcCittadinanza;

    // button row
    QPushButton *cbFirst, *cbPrev, *cbTutte, *cbComplete, *cbIncomplete, *cbNScheda;
    QPushButton *cbNuovo, *cbCancella, *cbEsci, *cbNext, *cbLast;
    QPushButton *cbControllaSCHEDE;
    QTimer *TimerQ40;

    // --- handlers
    void cbEsci_Click();
    void cbFirst_Click();
    void cbLast_Click();
    void cbNext_Click();
    void cbPrev_Click();
    void cbNScheda_GotFocus();
    void cbTutte_Click();
    void cbComplete_Click();
    void cbIncomplete_Click();
    void cbNuovo_Click();
    void cbCancella_Click();
    void cbControllaSCHEDE_Click();
    void TimerQ40_Timer();

    // Every option group by its name ("opStatCiv").
    OptionGroup *gruppo(const QString &Nome);
    // The field table as the load made it (its year bounds follow the open archive), and
    // the binding table built with it: each field with its control, column and kind.
    const DatiQ40 &campi() const { return CampiScheda; }
    const LegamiScheda &legami() const { return m_legami; }

    // The tests' one way inside the form, defined below.
    struct PerProve;
    // Every text box whose name begins with "txt", in the order of the form.
    QList<QLineEdit *> caselle() const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    frmQ40();
    ~frmQ40() override;
    void Form_Initialize();
    bool Form_Load(); // false when the form could not open and was unloaded
    void Form_Activate();
    void Form_Unload();

    // layout
    void creaControlli();
    void creaIntestazione();
    void creaScheda0(QWidget *page);
    void creaScheda1(QWidget *page);
    void creaPulsanti();
    void impostaOrdineTab();
    QLineEdit *casella(const QString &name, int maxLength, QWidget *parent);
    QGroupBox *cornice(const QString &name, const QString &caption, QWidget *parent);
    QHBoxLayout *gruppoIn(QBoxLayout *row, QGroupBox *g, QLineEdit *&box, const QString &boxName,
                          OptionGroup &group, const QString &groupName, const QStringList &captions,
                          int columns, int stretch);
    void gruppoOpzioni(OptionGroup &group, const QString &name, const QStringList &captions,
                       QWidget *parent, int columns);

    // navigation
    void recSchedeQ40_MoveComplete(int adReason, Recordset &pRecordset);
    void aggiornaContatore();
    // The record set's first record on show, with NumSchede and PosScheda (0 and 0 when empty).
    void mostraPrimaScheda();
    void aggiornaDidascalie();
    QString didascaliaForm() const;
    void caricaCittadinanze();
    void svuotaDopoErrore();

    // keys and focus (frmQ40_keys.cpp): key preview and the leave dispatcher, called by
    // eventFilter for every watched control; true when the event is consumed.
    bool filtraEvento(QObject *watched, QEvent *e);
    // The leave checks of the data boxes (frmQ40_checks.cpp), called by the leave
    // dispatcher with the control name of the box just left.
    void campoLasciato(const QString &Nome);

    // checks (frmQ40_checks.cpp)
    void CheckCampoInvio(const QString &Nome);
    bool CampoValido(const QString &Nome);
    bool luogoValido(const Legame &l); // the place code of a half and its pair is in the table

    // their helpers and state
    void collegaVerifiche(); // at creation: the change handler of the malformations box
    void txtMalformazioniFetali_Change();
    QString cittadinanzaScelta() const;              // the combo's bound code, "" when none
    void mostraIstituto(bool siglaProvincia);        // the four header labels from recIstituti
    void svuotaIstituto();                           // the institute box and its four labels
    void istitutoScelto(const IstitutoScelto &i);    // SELEZIONA of the registry
    // Soft-limit warnings given, by box: the value warned about is not warned about again.
    QHash<QString, QString> m_avvisati;
    bool m_inVerifica = false; // no leave check now: one is talking to the operator, or a record is shown
    int m_invioInCorso = 0;    // CheckCampoInvio at work: activation leaves FormPronto False
    // Holds the leave checks off for its scope: the focus moves the form makes
    // while it shows a record are no leaving of a box by the operator.
    struct SenzaVerifiche {
        explicit SenzaVerifiche(frmQ40 *f) : form(f), prima(f->m_inVerifica) { f->m_inVerifica = true; }
        ~SenzaVerifiche() { form->m_inVerifica = prima; }
        SenzaVerifiche(const SenzaVerifiche &) = delete;
        SenzaVerifiche &operator=(const SenzaVerifiche &) = delete;
        frmQ40 *form;
        bool prima;
    };

    // life cycle (frmQ40_lifecycle.cpp)
    bool CheckObbligatori();

    // load / save
    void PulisciCampi();
    void AbilitaSchede(bool on);
    void impostaCittadinanza(const QString &code);
    void abilitaLavoro(bool on);

    // loading and saving: the institutes and their look-up (frmQ40_loadsave.cpp)
public:
    // Opens recIstituti anew on the reference database: at load and when the
    // institute registry has closed (it may have changed the institutes).
    void apriIstituti();
    // Moves recIstituti to the institute with this code; false when the code is empty,
    // is no plain number or no institute has it.
    bool trovaIstituto(const QString &codice);
private:
    void mostraLuogo(bool nascita, const QString &codice); // the place button's caption
    // A box's own length, which a stored value longer than it widens for its record.
    static int lunghezzaPropria(const QLineEdit *box);
    void collegaLunghezze();
    void mostraIntero(QLineEdit *box, const QString &testo);
    // What a store writes: the archive's own value for a box left as the record
    // showed it, else the box's text; for a place, the code of its two boxes.
    QVariant valoreDaSalvare(const Legame &l) const;
    QVariant luogoDaSalvare(const Legame &l) const; // of either half
    // Loading one field: its value into its control, then the controls that follow it.
    using Colonna = std::function<QString(const QString &nome)>;
    void mostraCampo(const Legame &l, const Colonna &colonna);
    void seguiCampo(const Legame &l, const Colonna &colonna);
    void ricordaMostrati();
    QHash<QString, QString> m_mostrati;  // control name -> the text the record showed
    QHash<QString, QVariant> m_archivio; // column -> the value the archive holds

    DatiQ40 CampiScheda;
    LegamiScheda m_legami; // built with CampiScheda at load
    std::unique_ptr<Recordset> recIstituti;
    bool FormPronto = false;
    QWidget *ControlloCorrente = nullptr;
    Campo *CampoCorrente = nullptr;
    QString TestoMessaggio;
    QVariant Risposta;
    QString StrSQL;
    QString StrTemp;
    QString UltimoTxt;

    // life cycle, edit-state timer and cross-field checks (frmQ40_lifecycle.cpp,
    // frmQ40_timer.cpp, frmQ40_cross.cpp)
    void nuovaScheda();
    void salvaScheda(bool modifica); // SALVA, or MODIFICA which also tests the municipality boxes
    void cancellaScheda();
    void annullaModifiche();
    bool memorizza(); // SalvaCampi; false, with the operator told why, when the row is not stored
    void rilevaModifica();
    void segnaModifica(); // an operator's change of the record shown: MODIFICA, unless it is a new one
    void statoPulsanti();
    void navigazionePerPosizione();
    void selezionaTutto();
    bool m_inTimer = false;
    bool m_ricarica = false; // the form is reloading the record shown
    // An operation of the action buttons is at work and lets window events run: a click
    // on a button of the row meanwhile starts nothing, nor closes the window under it.
    int m_occupato = 0;
    struct Occupato
    {
        explicit Occupato(frmQ40 *f) : f(f) { ++f->m_occupato; }
        ~Occupato() { --f->m_occupato; }
        Occupato(const Occupato &) = delete;
        Occupato &operator=(const Occupato &) = delete;
        frmQ40 *f;
    };

    bool m_caricato = false; // its load has run
    bool m_inGoTo = false;   // the go-to box is open

    // --- guided keyboard entry, the Tab chain, leaving a box, place codes
    //     (frmQ40_keys.cpp, frmQ40_places.cpp)

public:
    // The tab index of a control by name (1000 for a control without one).
    static int TabIndex(const QString &Nome);
    void cbComuneNascita_Click();
    void cbComuneResidenza_Click();

private:
    void impostaTasti();
    QWidget *controlloDi(QObject *o) const;
    bool Form_KeyPress(QWidget *ctl, int &KeyAscii);
    bool tastoControllo(QWidget *ctl, int KeyAscii);
    // A data box kept to digits by the key filter (every "txt" box of the field table
    // but the free text), or nullptr.
    QLineEdit *casellaCifre(QObject *o);
    // Text that enters a data box by another road than keys (a paste, the middle
    // button, a drop): the key filter judges it as typed. False when refused whole.
    bool incolla(QLineEdit *t, const QString &testo);
    void sostituisciCodice(QWidget *ctl);
    void senzaLavoro();
    void campoUscito(const QString &Nome);
    void txtComplicazioni_LostFocus();
    void opzione_Click(const QString &Gruppo, int Index);
    void txtRegRicovero_Change();
    void altroTipoInt(bool altro);
    QList<QWidget *> catenaTab() const;
    QList<QWidget *> catenaPulsanti() const;
    bool fermataTab(QWidget *w) const;
    QWidget *prossimoTab(QWidget *from, bool avanti) const;
    void spostaTab(QWidget *from, bool avanti);
    void mostraSchedaDi(QWidget *w);
    QWidget *m_entrato = nullptr;  // the control the focus last entered
    bool m_inUscita = false;       // a leave handler is running
    bool m_fuocoFittizio = false;  // the toolkit is passing the focus along

    void impostaLuoghi();
    bool tastoProvincia(bool nascita, int KeyAscii);
    bool tastoComune(bool nascita, int KeyAscii);
    bool tastoCittadinanza(int KeyAscii);
    bool tastoComboCittadinanza(int KeyAscii);
    void txtCodPrvNasc_LostFocus();
    void txtCodPrvRes_LostFocus();
    bool cercaLuogo(bool nascita, const QString &Codice, QString *Comune);
    void provinciaLasciata(bool nascita);
    void comuneLasciato(bool nascita);
    void adcmbCittadinanza_Change();
    void apriListaComuni(bool nascita);
    void luogoScelto(const QString &provincia, const QString &comune); // SELEZIONA of the picker
};

// What the tests set, read or run of the form's inside on their own: the flags of
// its state, the completeness the store writes, the institutes' record set, and the
// private procedures they drive one at a time. Nothing of the program uses it.
struct frmQ40::PerProve {
    static bool &FormPronto(frmQ40 &f) { return f.FormPronto; }
    static QString &UltimoTxt(frmQ40 &f) { return f.UltimoTxt; }
    static bool &DatiOK(frmQ40 &f) { return f.CampiScheda.DatiOK; }
    static const QVariant &Risposta(const frmQ40 &f) { return f.Risposta; }
    static const Recordset *recIstituti(const frmQ40 &f) { return f.recIstituti.get(); }
    static void PulisciCampi(frmQ40 &f) { f.PulisciCampi(); }
    static bool CampoValido(frmQ40 &f, const QString &Nome) { return f.CampoValido(Nome); }
    static void CheckCampoInvio(frmQ40 &f, const QString &Nome) { f.CheckCampoInvio(Nome); }
    static void campoLasciato(frmQ40 &f, const QString &Nome) { f.campoLasciato(Nome); }
};

// Colours written &H00BBGGRR (blue, green, red), as the form's colours are given.
QColor vbColor(quint32 bgr);
// The background of a label or a panel.
void coloraSfondo(QWidget *w, const QColor &c);

namespace coloriQ40
{
constexpr quint32 Completa = 0x00C00000;   // a complete record; also the complete-records button
constexpr quint32 Incompleta = 0x000000C0; // an incomplete record
constexpr quint32 Tutte = 0x00808000;      // the all-records button
constexpr quint32 BottoneIncomplete = 0x00000080;
} // namespace coloriQ40
