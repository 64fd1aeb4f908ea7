// Place and nationality codes: the four place boxes, the nationality box and combo,
// and the two place buttons that open the code picker.
#include "frmQ40.h"

#include "frmListaComuni.h"

#include "Dialogs.h"
#include "Error.h"
#include "Steps.h"
#include "Vb.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

const QColor kRosso(0xFF, 0x00, 0x00); // &H000000FF: a code not yet confirmed

// Text of only blanks counts as empty, so a box holding spaces takes the empty branches below and
// is cleared.
bool vuoto(const QLineEdit *t)
{
    return t->text().trimmed().isEmpty();
}

// Sets only the Base role, the box's editing area. Any key but Enter in the key handlers calls it,
// and a confirmed code undoes it through sfondoFinestra.
void rosso(QLineEdit *t)
{
    QPalette p = t->palette();
    p.setColor(QPalette::Base, kRosso);
    t->setPalette(p);
}

// Back to the window background colour of the system.
void sfondoFinestra(QLineEdit *t)
{
    QPalette p = t->palette();
    p.setColor(QPalette::Base, QApplication::palette(t).color(QPalette::Base));
    t->setPalette(p);
}

// Pads a code to three digits with the "000" pattern, e.g. "58" becomes "058", so a province and a
// municipality part join into the six-character key the look-up filters on.
QString tre(const QString &s)
{
    return vb::Format(s, QStringLiteral("000"));
}

// A place button marks the side the code picker fills with the text of a Boolean.
bool tagVero(const QWidget *w)
{
    // Only the word "True" in any case counts. apriListaComuni sets one button to True and the
    // other to False, and luogoScelto sets both back to False.
    return w->property("Tag").toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The place boxes' record sets live as long as the form; a look-up filters them.
bool frmQ40::cercaLuogo(bool nascita, const QString &Codice, QString *Comune)
{
    // Birth and residence each have their own record set, so filtering one never disturbs the
    // other.
    AdoData &adc = nascita ? adcProvNasc : adcProvRes;
    bool trovato = false;
    // An unreadable reference database: the operator learns why no code is found.
    const bool letto = steps::showAndStop([&] {
        // The set is opened on the first look-up; later calls reuse it and only change its filter.
        if (!adc.isOpen())
            adc.Refresh();
        Recordset &rs = adc.rs();
        rs.setFilter(Recordset::Criteria{{QStringLiteral("CodComune"), Codice}});
        trovato = rs.RecordCount() > 0;
        if (trovato && Comune)
            *Comune = rs.Fields(QStringLiteral("Comune")).toString();
    });
    // A failed read and a missing code both give false. Comune is written only when a row matches.
    return letto && trovato;
}

void frmQ40::impostaLuoghi()
{
    // Both buttons end in apriListaComuni; their click handlers only pick the side.
    connect(cbComuneNascita, &QPushButton::clicked, this, &frmQ40::cbComuneNascita_Click);
    connect(cbComuneResidenza, &QPushButton::clicked, this, &frmQ40::cbComuneResidenza_Click);
    // A nationality chosen in the list (by the mouse or the keyboard) writes its code.
    connect(adcmbCittadinanza, &QComboBox::activated, this,
            [this](int) { adcmbCittadinanza_Change(); });
}

// ---------------------------------------------------------------- province boxes

bool frmQ40::tastoProvincia(bool nascita, int KeyAscii)
{
    QLineEdit *P = nascita ? txtCodPrvNasc : txtCodPrvRes;
    QLineEdit *C = nascita ? txtCodComNasc : txtCodComRes;
    QPushButton *b = nascita ? cbComuneNascita : cbComuneResidenza;
    // Any key but Enter marks the province red and returns false; Enter returns true on every path
    // below.
    if (KeyAscii != 13) {
        rosso(P);
        return false;
    }
    const QString p = P->text();
    QString nome;
    // 000 empties only the birth municipality here, while provinciaLasciata empties only the
    // residence one.
    if (p == QLatin1String("000")) {
        if (nascita)
            C->clear();
    } else if (p == QLatin1String("888")) {
        C->setText(QStringLiteral("888"));
        if (cercaLuogo(nascita, QStringLiteral("888888"), &nome))
            b->setText(nome);
    } else if (vuoto(P)) {
        P->clear();
        return true;
    } else if (!cercaLuogo(nascita, tre(p) + QStringLiteral("888"), &nome)) {
        ui::msgBox(nascita ? QStringLiteral("Codice provincia di nascita errato")
                           : QStringLiteral("Codice provincia di residenza errato"));
        P->setFocus(Qt::OtherFocusReason);
        return true;
    } else {
        C->setText(QStringLiteral("888"));
        b->setText(nome);
    }
    // Every accepted path clears the red and moves to the municipality box with its text selected.
    sfondoFinestra(P);
    C->setFocus(Qt::OtherFocusReason);
    C->selectAll();
    return true;
}

void frmQ40::provinciaLasciata(bool nascita)
{
    QLineEdit *P = nascita ? txtCodPrvNasc : txtCodPrvRes;
    QLineEdit *C = nascita ? txtCodComNasc : txtCodComRes;
    QPushButton *b = nascita ? cbComuneNascita : cbComuneResidenza;
    // A stored province passed through as the record showed it confirms nothing new:
    // its municipality stays (the store judges the pair).
    if (const auto m = m_mostrati.constFind(P->objectName());
        m != m_mostrati.cend() && *m == P->text())
        return;
    // Only the birth side trims, so a residence province such as " 000" misses the 000 and 888
    // branches and goes to the general look-up.
    const QString p = nascita ? P->text().trimmed() : P->text();
    QString nome;
    if (p == QLatin1String("000")) {
        if (!nascita)
            C->clear();
    } else if (p == QLatin1String("888")) {
        // Unlike the key handler, leaving with 888 keeps the municipality box as it is and only
        // updates the button.
        if (cercaLuogo(nascita, QStringLiteral("888888"), &nome))
            b->setText(nome);
    } else if (vuoto(P)) {
        P->clear();
        return;
    } else if (!cercaLuogo(nascita, tre(p) + QStringLiteral("888"), &nome)) {
        ui::msgBox(nascita ? QStringLiteral("Codice provincia di nascita errato")
                           : QStringLiteral("Codice provincia di residenza errato"));
        P->setFocus(Qt::OtherFocusReason);
        return;
    } else {
        C->setText(QStringLiteral("888"));
        b->setText(nome);
    }
    // Unlike tastoProvincia, the focus is not moved on success.
    sfondoFinestra(P);
}

void frmQ40::txtCodPrvNasc_LostFocus()
{
    provinciaLasciata(true);
}

void frmQ40::txtCodPrvRes_LostFocus()
{
    provinciaLasciata(false);
}

// ---------------------------------------------------------------- municipality boxes

bool frmQ40::tastoComune(bool nascita, int KeyAscii)
{
    QLineEdit *P = nascita ? txtCodPrvNasc : txtCodPrvRes;
    QLineEdit *C = nascita ? txtCodComNasc : txtCodComRes;
    QPushButton *b = nascita ? cbComuneNascita : cbComuneResidenza;
    // This is tested before the key itself: any key in the municipality box while the province is
    // empty shows the notice and sends the focus back to the province.
    if (vuoto(P)) {
        ui::msgBox(QStringLiteral("Immettere prima il codice della provincia\r\n(primi 3 caratteri "
                                  "del codice comune)"),
                   ui::Buttons::OkCancel, ui::Icon::Information, QStringLiteral("JOL-2010 "));
        P->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (KeyAscii != 13) {
        rosso(C);
        return false;
    }
    if (vuoto(C)) {
        C->clear();
        return true;
    }
    // A municipality of 888 forces the province to 888, so the look-up key becomes 888888.
    if (C->text() == QLatin1String("888"))
        P->setText(QStringLiteral("888"));
    QString nome;
    // Both halves are padded to three digits: province 58 with municipality 3 looks up "058003".
    if (!cercaLuogo(nascita, tre(P->text()) + tre(C->text()), &nome)) {
        ui::msgBox(nascita ? QStringLiteral("Codice comune di nascita errato")
                           : QStringLiteral("Codice comune di residenza errato"));
        C->setFocus(Qt::OtherFocusReason);
        return true;
    }
    b->setText(nome);
    sfondoFinestra(C);
    // A confirmed birth place moves on to the residence province; a residence place moves on to
    // the nationality code.
    QLineEdit *dopo = nascita ? txtCodPrvRes : txtCodCittadinanza;
    dopo->setFocus(Qt::OtherFocusReason);
    dopo->selectAll();
    return true;
}

void frmQ40::comuneLasciato(bool nascita)
{
    QLineEdit *P = nascita ? txtCodPrvNasc : txtCodPrvRes;
    QLineEdit *C = nascita ? txtCodComNasc : txtCodComRes;
    QPushButton *b = nascita ? cbComuneNascita : cbComuneResidenza;
    // An empty box is cleared without a look-up. A filled one is always checked again, with no
    // test against the shown record as provinciaLasciata makes.
    if (vuoto(C)) {
        C->clear();
        return;
    }
    QString nome;
    if (!cercaLuogo(nascita, tre(P->text()) + tre(C->text()), &nome)) {
        ui::msgBox(nascita ? QStringLiteral("Codice comune di nascita errato")
                           : QStringLiteral("Codice comune di residenza errato"));
        C->setFocus(Qt::OtherFocusReason);
        return;
    }
    b->setText(nome);
    sfondoFinestra(C);
}

void frmQ40::txtCodComNasc_LostFocus()
{
    comuneLasciato(true);
}

void frmQ40::txtCodComRes_LostFocus()
{
    comuneLasciato(false);
}

// ---------------------------------------------------------------- nationality

bool frmQ40::tastoCittadinanza(int KeyAscii)
{
    if (KeyAscii != 13) {
        rosso(txtCodCittadinanza);
        return false;
    }
    // The padded code goes to impostaCittadinanza, and the red is cleared afterwards whatever that
    // call does.
    impostaCittadinanza(tre(txtCodCittadinanza->text()));
    sfondoFinestra(txtCodCittadinanza);
    return true;
}

bool frmQ40::tastoComboCittadinanza(int KeyAscii)
{
    if (KeyAscii != 13)
        return false;
    // MatchFixedString compares the whole text without regard to case, so a partial name finds
    // nothing and turns the code box red.
    const int i =
        adcmbCittadinanza->findText(adcmbCittadinanza->currentText(), Qt::MatchFixedString);
    if (i < 0) {
        rosso(txtCodCittadinanza);
        return true;
    }
    adcmbCittadinanza->setCurrentIndex(i);
    adcmbCittadinanza_Change();
    txtCodCittadinanza->setFocus(Qt::OtherFocusReason);
    txtCodCittadinanza->selectAll();
    sfondoFinestra(txtCodCittadinanza);
    return true;
}

void frmQ40::adcmbCittadinanza_Change()
{
    // With no item chosen (index -1) the code box is left as it is.
    if (adcmbCittadinanza->currentIndex() < 0)
        return;
    const QString codice = adcmbCittadinanza->currentData().toString();
    // A nationality chosen in the list changes the record as typing its code does.
    const bool cambiata = codice != txtCodCittadinanza->text();
    txtCodCittadinanza->setText(codice);
    sfondoFinestra(txtCodCittadinanza);
    if (cambiata)
        segnaModifica();
}

// ---------------------------------------------------------------- place buttons

void frmQ40::cbComuneNascita_Click()
{
    apriListaComuni(true);
}

void frmQ40::cbComuneResidenza_Click()
{
    apriListaComuni(false);
}

void frmQ40::apriListaComuni(bool nascita)
{
    // The Tag pair records which side opened the picker; luogoScelto reads it when a choice
    // arrives.
    cbComuneNascita->setProperty("Tag", nascita ? QStringLiteral("True") : QStringLiteral("False"));
    cbComuneResidenza->setProperty("Tag",
                                   nascita ? QStringLiteral("False") : QStringLiteral("True"));
    QLineEdit *P = nascita ? txtCodPrvNasc : txtCodPrvRes;
    QLineEdit *C = nascita ? txtCodComNasc : txtCodComRes;
    const QString p = P->text();
    const QString c = C->text();

    // The birth picker belongs to the form; the residence picker to no window.
    auto *lista = new frmListaComuni(nascita ? this : nullptr);
    // Choices arrive through selezionato while exec below is still running.
    connect(lista, &frmListaComuni::selezionato, this, &frmQ40::luogoScelto);
    lista->move(frameGeometry().topLeft() + QPoint(190 / 15, 2970 / 15));
    // Priming depends on the current codes. With no municipality, category 0 opens alone. With
    // province 000, category 2 opens on the 000 row. With municipality 888, category 1 or 2 opens.
    // Otherwise the province row and then the municipality row are selected.
    if (c.isEmpty()) {
        lista->setCategoria(0);
        QCoreApplication::processEvents();
    } else if (p == QLatin1String("000")) {
        lista->lbCodSel->setText(p + QStringLiteral(" - ") + c);
        QCoreApplication::processEvents();
        lista->setCategoria(2);
        QCoreApplication::processEvents();
        lista->setBoundText(lista->dlProvince, QStringLiteral("000") + c);
        QCoreApplication::processEvents();
        lista->dlProvince_Click();
    } else if (c == QLatin1String("888")) {
        const double n = vb::Val(p);
        // A province value under 200 gives category 1, except that 0 on the birth side gives 2.
        // For example, "058" gives 1, "250" gives 2, and an empty province gives 2 for birth and 1
        // for residence.
        lista->setCategoria(n < 200 && (!nascita || n != 0) ? 1 : 2);
        QCoreApplication::processEvents();
        lista->setBoundText(lista->dlProvince, p + QStringLiteral("888"));
        QCoreApplication::processEvents();
        lista->lbCodSel->setText(p + QStringLiteral(" - 888"));
        QCoreApplication::processEvents();
    } else {
        lista->setCategoria(0);
        QCoreApplication::processEvents();
        lista->setBoundText(lista->dlProvince, p + QStringLiteral("888"));
        QCoreApplication::processEvents();
        lista->dlProvince_Click();
        lista->setBoundText(lista->dlComuni, p + c);
        QCoreApplication::processEvents();
        // Only the birth side clicks the municipality row; the residence side writes the code
        // label instead.
        if (nascita)
            lista->dlComuni_Click();
        else
            lista->lbCodSel->setText(p + QStringLiteral(" - ") + c);
        QCoreApplication::processEvents();
    }
    // exec blocks until the picker closes. The picker is deleted here, because the residence
    // picker has no parent to own it.
    lista->exec();
    delete lista;
    C->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

void frmQ40::luogoScelto(const QString &provincia, const QString &comune)
{
    // The code goes into the pair of boxes of the button that opened the picker, and is
    // looked up as leaving its municipality box does; its message, when it is refused,
    // shows over the picker, which is still open.
    if (!provincia.isEmpty() || !comune.isEmpty()) {
        // Both sides are tested independently; apriListaComuni leaves only one Tag True.
        if (tagVero(cbComuneNascita)) {
            txtCodPrvNasc->setText(provincia);
            txtCodComNasc->setText(comune);
            // The leave handler supplies the look-up, the button name and the refusal message.
            txtCodComNasc_LostFocus();
        }
        if (tagVero(cbComuneResidenza)) {
            txtCodPrvRes->setText(provincia);
            txtCodComRes->setText(comune);
            txtCodComRes_LostFocus();
        }
    }
    // Reset even when both codes are empty, so a later choice writes to neither side until the
    // picker is opened again.
    cbComuneNascita->setProperty("Tag", QStringLiteral("False"));
    cbComuneResidenza->setProperty("Tag", QStringLiteral("False"));
}
