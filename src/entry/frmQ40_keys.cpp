// Guided keyboard entry and the option groups bound to the one-digit code boxes;
// the form's own Tab chain over both data tabs and the dispatch of a box's leave.
#include "frmQ40.h"

#include "Dialogs.h"
#include "Error.h"
#include "RegoleCampo.h"
#include "Steps.h"
#include "Vb.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace
{

// The form's tab indexes of its data controls and command buttons: the wrap
// from the last box and the leave handlers read them.
const QHash<QString, int> &indiciTab()
{
    static const QHash<QString, int> h = [] {
        QHash<QString, int> m;
        const char *const dati[] = {"txtCodIstituto",    "txtGNasc",
                                    "txtMNasc",          "txtANasc",
                                    "txtCodPrvNasc",     "txtCodComNasc",
                                    "txtCodPrvRes",      "txtCodComRes",
                                    "adcmbCittadinanza", "txtCodCittadinanza",
                                    "txtStatCiv",        "txtTitStudio",
                                    "txtCondProf",       "txtPosProf",
                                    "txtRamoAtt",        "txtNatiVivi",
                                    "txtNatiMorti",      "txtAborSpont",
                                    "txtNJOL",           "txtEtaGest",
                                    "txtSettAmenorrea",  "txtMalformazioniFetali"};
        for (int i = 0; i < int(std::size(dati)); ++i)
            m.insert(QLatin1String(dati[i]), i);
        const char *const dati1[] = {
            "txtGInt",    "txtMInt",           "txtAInt",        "txtGCert",         "txtMCert",
            "txtACert",   "txtCertificazione", "txtUrgenza",     "txtAssenso",       "txtLuogo",
            "txtTipoInt", "txtTerAnta",        "txtRegRicovero", "txtComplicazioni", "sstDati"};
        for (int i = 0; i < int(std::size(dati1)); ++i)
            m.insert(QLatin1String(dati1[i]), 24 + i);
        m.insert(QStringLiteral("txtTipoIntAltro"), 102);
        m.insert(QStringLiteral("txtDurataDeg"), 112);
        m.insert(QStringLiteral("cbComuneNascita"), 118);
        m.insert(QStringLiteral("cbComuneResidenza"), 119);
        m.insert(QStringLiteral("cbModUSL"), 120);
        m.insert(QStringLiteral("cbNuovo"), 125);
        m.insert(QStringLiteral("cbCancella"), 126);
        m.insert(QStringLiteral("cbEsci"), 127);
        const char *const pulsanti[] = {"cbFirst",      "cbPrev",    "cbTutte", "cbComplete",
                                        "cbIncomplete", "cbNScheda", "cbNext",  "cbLast"};
        for (int i = 0; i < int(std::size(pulsanti)); ++i)
            m.insert(QLatin1String(pulsanti[i]), 146 + i);
        return m;
    }();
    return h;
}

// The boxes whose leave runs a field check.
bool haControlloUscita(const QString &n)
{
    static const QStringList nomi = {
        "txtCodIstituto", "txtGNasc",     "txtMNasc",     "txtANasc", "txtCodCittadinanza",
        "txtNatiVivi",    "txtNatiMorti", "txtAborSpont", "txtNJOL",  "txtSettAmenorrea",
        "txtGInt",        "txtMInt",      "txtAInt",      "txtGCert", "txtMCert",
        "txtACert",       "txtDurataDeg"};
    return nomi.contains(n);
}

// A run-time failure in a key or leave handler is shown and the event goes on:
// nothing may escape into the toolkit's event delivery. False when it failed.
template <typename F> bool riportaErrori(F &&f)
{
    bool r = false;
    steps::showAndGoOn([&] { r = f(); }, steps::Box::Plain);
    return r;
}

QString testoCodice(int KeyAscii)
{
    return QString(QChar(KeyAscii));
}

} // namespace

int frmQ40::TabIndex(const QString &Nome)
{
    // Option buttons sit among the controls after the data tab strip.
    if (Nome.startsWith(QLatin1String("op")))
        return 60;
    return indiciTab().value(Nome, 1000);
}

qint16 frmQ40::SoloNum(qint16 KAscii)
{
    if ((KAscii >= 48 && KAscii <= 57) || KAscii == 13 || KAscii == 8)
        return KAscii;
    return 0;
}

void frmQ40::opClear(const QString &Nome, qint16 Indice, bool Valore)
{
    OptionGroup *g = gruppo(Nome);
    if (!g)
        return;
    for (auto it = g->cbegin(); it != g->cend(); ++it) {
        QRadioButton *b = it.value();
        if (it.key() == Indice) {
            b->setChecked(Valore);
            QCoreApplication::processEvents();
            return;
        }
        // An exclusive button cannot be switched off by itself.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
        QCoreApplication::processEvents();
    }
}

// ---------------------------------------------------------------- set-up

void frmQ40::impostaTasti()
{
    // Key preview: the form sees every key and focus change of its controls first.
    const auto all = findChildren<QWidget *>();
    for (QWidget *w : all)
        w->installEventFilter(this);

    for (OptionGroup *g : {&opStatCiv, &opTitStudio, &opCondProf, &opPosProf, &opRamoAtt,
                           &opEtaGest, &opCertificazione, &opUrgenza, &opAssenso, &opLuogo,
                           &opTipoInt, &opTerAnta, &opRegRicovero, &opComplicazioni}) {
        for (auto it = g->cbegin(); it != g->cend(); ++it) {
            QRadioButton *b = it.value();
            const int index = it.key();
            connect(b, &QRadioButton::clicked, this,
                    [this, b, index] { opzione_Click(b->objectName(), index); });
        }
    }
    connect(txtRegRicovero, &QLineEdit::textChanged, this, &frmQ40::txtRegRicovero_Change);
    // A page switched by the toolkit while it held the focus hands the focus on by itself;
    // once the switch is over, focus changes are the operator's again.
    connect(sstDati, &QTabWidget::currentChanged, this, [this] { m_fuocoFittizio = false; });
    impostaLuoghi();
    collegaLunghezze();
    for (QLineEdit *t : caselle()) {
        // Digits only: text composed by an input method would pass no key filter.
        if (t != txtTipoIntAltro)
            t->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
}

QWidget *frmQ40::controlloDi(QObject *o) const
{
    // Inner widgets (a combo's edit line, a tab strip's bar) belong to the named control.
    for (QWidget *w = qobject_cast<QWidget *>(o); w && w != this; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (n.startsWith(QLatin1String("txt")) || n.startsWith(QLatin1String("adcmb")) ||
            n.startsWith(QLatin1String("op")) || n.startsWith(QLatin1String("cb")) ||
            n.startsWith(QLatin1String("sst")))
            return w;
    }
    return nullptr;
}

// ---------------------------------------------------------------- events

bool frmQ40::filtraEvento(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        // A key reaches the focused control first; one left over travels to its parents,
        // which must not see it a second time.
        if (watched != focusWidget())
            return false;
        // A key typed into the form makes it the active window for the toolkit too, so
        // that the focus moves the key may cause are seen as such (a window manager may
        // be slow, or absent, to give the form back its activation after a message box).
        if (!isActiveWindow())
            QApplication::setActiveWindow(this);
        QWidget *ctl = controlloDi(watched);
        if (!ctl)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        const bool ctrlAlt = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !ctrlAlt) {
            spostaTab(ctl, k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // Every paste key (Shift+Insert too) does what Ctrl+V does: it types no digit.
        if (k->matches(QKeySequence::Paste) && casellaCifre(watched))
            return true;
        int KeyAscii = 0;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            KeyAscii = 13;
        else if (k->key() == Qt::Key_Backspace)
            KeyAscii = 8;
        else if (k->key() == Qt::Key_Delete && !(k->modifiers() & ~Qt::KeypadModifier))
            KeyAscii = 127;
        else if (!k->text().isEmpty())
            KeyAscii = k->text().at(0).unicode();
        if (KeyAscii == 0)
            return false; // arrows, function keys: no character
        // Typing in a box the toolkit put the focus in makes it the box being worked in.
        if (!m_fuocoFittizio)
            m_entrato = ctl;
        return riportaErrori(
            [&] { return Form_KeyPress(ctl, KeyAscii) || tastoControllo(ctl, KeyAscii); });
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection of the desktop, as the toolkit would,
        // but through the filter of the keys.
        QLineEdit *t = casellaCifre(watched);
        auto *m = static_cast<QMouseEvent *>(e);
        if (!t || m->button() != Qt::MiddleButton)
            return false;
        QClipboard *appunti = QGuiApplication::clipboard();
        if (appunti->supportsSelection() && !t->isReadOnly() &&
            t->rect().contains(m->position().toPoint())) {
            const QString testo = appunti->text(QClipboard::Selection);
            riportaErrori([&] { return incolla(t, testo); });
        }
        return true;
    }
    case QEvent::Drop: {
        QLineEdit *t = casellaCifre(watched);
        if (!t)
            return false;
        auto *d = static_cast<QDropEvent *>(e);
        QDragLeaveEvent via; // the box stops showing where the text would go
        QCoreApplication::sendEvent(t, &via);
        bool preso = false;
        if (d->mimeData()->hasText() && t->isEnabled() && !t->isReadOnly()) {
            // The text goes where the operator works: into the box, once the box left
            // has let the focus go.
            if (focusWidget() != t)
                t->setFocus(Qt::MouseFocusReason);
            if (focusWidget() == t) {
                t->setCursorPosition(t->cursorPositionAt(d->position().toPoint()));
                const QString testo = d->mimeData()->text();
                preso = riportaErrori([&] { return incolla(t, testo); });
            }
        }
        if (preso) {
            d->setDropAction(Qt::CopyAction); // a text dragged from elsewhere stays there
            d->accept();
        } else {
            d->ignore();
        }
        return true;
    }
    case QEvent::ContextMenu: {
        QLineEdit *t = casellaCifre(watched);
        if (!t)
            return false;
        std::unique_ptr<QMenu> menu(t->createStandardContextMenu());
        for (QAction *a : menu->actions()) {
            // The menu's paste goes through the filter of the keys; its undo and redo,
            // whose keys type nothing here, do nothing either.
            if (QObject::disconnect(a, SIGNAL(triggered()), t, SLOT(paste()))) {
                connect(a, &QAction::triggered, this, [this, t] {
                    const QString testo = QGuiApplication::clipboard()->text();
                    riportaErrori([&] { return incolla(t, testo); });
                });
            } else if (QObject::disconnect(a, SIGNAL(triggered()), t, SLOT(undo())) ||
                       QObject::disconnect(a, SIGNAL(triggered()), t, SLOT(redo()))) {
                a->setEnabled(false);
            }
        }
        menu->exec(static_cast<QContextMenuEvent *>(e)->globalPos());
        return true;
    }
    case QEvent::FocusIn: {
        QWidget *ctl = controlloDi(watched);
        if (!ctl || watched != focusWidget())
            return false;
        // The toolkit passing the focus along while it hides a page is no visit of a box.
        m_entrato = m_fuocoFittizio ? nullptr : ctl;
        if (!m_fuocoFittizio)
            mostraSchedaDi(ctl);
        return false;
    }
    case QEvent::FocusOut: {
        QWidget *ctl = controlloDi(watched);
        if (!ctl)
            return false;
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Another window, a message box or a popup taking the focus is no leave: the box
        // still has the focus of its window.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason)
            return false;
        if (ctl != m_entrato)
            return false; // a box the focus only passed through while a handler moved it
        m_entrato = nullptr;
        if (!ctl->isVisible() || !ctl->isEnabled()) {
            // Its page was hidden or it was disabled: the toolkit moves the focus on.
            m_fuocoFittizio = true;
            QTimer::singleShot(0, this, [this] { m_fuocoFittizio = false; });
            return false;
        }
        if (m_inUscita)
            return false;
        m_inUscita = true;
        riportaErrori([&] {
            campoUscito(ctl->objectName());
            return false;
        });
        m_inUscita = false;
        return false;
    }
    default:
        return false;
    }
}

// The form-level key handler; true when the key is discarded.
bool frmQ40::Form_KeyPress(QWidget *ctl, int &KeyAscii)
{
    ControlloCorrente = ctl;
    const QString nome = ctl->objectName();
    if (nome.startsWith(QLatin1String("adcmb")))
        return false;
    CampoCorrente = CampiScheda.Item(nome);
    if (!CampoCorrente || CampoCorrente->Nome == QLatin1String("TipoIntAltro"))
        return false;
    Campo &c = *CampoCorrente;
    if (KeyAscii == 127) {
        // Delete takes a digit away as Backspace does; a one-digit code box holds one code,
        // which it takes away, and with it the choice of its group.
        if (c.NumCar == 1) {
            if (auto *t = qobject_cast<QLineEdit *>(ctl))
                t->clear();
            opClear(QStringLiteral("op") + c.Nome, 0, false);
            segnaModifica();
            return true;
        }
        KeyAscii = 8;
    }
    KeyAscii = SoloNum(qint16(KeyAscii));
    if (KeyAscii == 0)
        return true;

    switch (c.NumCar) {
    case 1: {
        const QString ch = testoCodice(KeyAscii);
        const bool cifra = KeyAscii >= 48 && KeyAscii <= 57;
        if (cifra && ch >= c.RangeMin && ch <= c.RangeMax) {
            opClear(QStringLiteral("op") + c.Nome, qint16(KeyAscii - 48), true);
            if (c.Nome == QLatin1String("CondProf")) {
                if (ch == QLatin1String("1") || ch == QLatin1String("9"))
                    abilitaLavoro(true);
                else
                    senzaLavoro();
            } else if (c.Nome == QLatin1String("Complicazioni") && ch == QLatin1String("4")) {
                ui::msgBox(QStringLiteral("La Donna Risulta Deceduta"), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
            } else if (c.Nome == QLatin1String("TipoInt")) {
                altroTipoInt(ch == QLatin1String("5"));
            }
        } else if (ch == c.DatoMancante) {
            if (c.Controllo == QLatin1String("txtMalformazioniFetali")) {
                sostituisciCodice(ctl);
                return false;
            }
            ui::msgBox(QStringLiteral("E' stato messo il valore dato mancante"), ui::Buttons::Ok,
                       ui::Icon::Exclamation, QStringLiteral("JOL-2010 - Campo: ") + c.Nome);
            opClear(QStringLiteral("op") + c.Nome, 0, false);
            if (c.Nome == QLatin1String("CondProf"))
                abilitaLavoro(true);
            else if (c.Nome == QLatin1String("TipoInt"))
                altroTipoInt(false);
        } else if (c.Nome == QLatin1String("Assenso")) {
            opClear(QStringLiteral("opAssenso"), 0, false);
        } else {
            return true;
        }
        if (cifra)
            sostituisciCodice(ctl);
        break;
    }
    case 8:
        if (KeyAscii == 13)
            CheckCampoInvio(QStringLiteral("txtCodIstituto"));
        break;
    default:
        break;
    }
    segnaModifica();
    return false;
}

QLineEdit *frmQ40::casellaCifre(QObject *o)
{
    auto *t = qobject_cast<QLineEdit *>(o);
    if (!t || t == txtTipoIntAltro || !t->objectName().startsWith(QLatin1String("txt")))
        return nullptr;
    return CampiScheda.Item(t->objectName()) ? t : nullptr;
}

bool frmQ40::incolla(QLineEdit *t, const QString &testo)
{
    // Pasted or dropped text enters the box the operator works in, or none.
    if (focusWidget() != t || !t->isEnabled() || t->isReadOnly())
        return false;
    Campo *c = CampiScheda.Item(t->objectName());
    if (!c || !regole_campo::numero(testo))
        return false;
    // Whole or not at all: the text must fit the box as typing it could. A one-digit
    // box holds one code, which replaces the one shown.
    if (c->NumCar == 1) {
        if (testo.size() != 1)
            return false;
    } else {
        QString dopo = t->text();
        if (t->hasSelectedText())
            dopo.replace(t->selectionStart(), t->selectedText().size(), testo);
        else
            dopo.insert(t->cursorPosition(), testo);
        if (dopo.size() > lunghezzaPropria(t))
            return false;
    }
    if (!m_fuocoFittizio)
        m_entrato = t;
    // Each digit as if typed: the same handlers judge it and do what a typed one does.
    for (QChar ch : testo) {
        int KeyAscii = ch.unicode();
        if (Form_KeyPress(t, KeyAscii) || tastoControllo(t, KeyAscii))
            return false;
    }
    t->insert(testo);
    return true;
}

// A one-digit box holds one code: the digit typed replaces the one shown.
void frmQ40::sostituisciCodice(QWidget *ctl)
{
    if (auto *t = qobject_cast<QLineEdit *>(ctl))
        t->selectAll();
}

void frmQ40::senzaLavoro()
{
    txtPosProf->setText(QStringLiteral("0"));
    txtRamoAtt->setText(QStringLiteral("0"));
    opClear(QStringLiteral("opPosProf"), 0, false);
    opClear(QStringLiteral("opRamoAtt"), 0, false);
    abilitaLavoro(false);
}

// The key handlers of single controls, after the form's; true when the key is discarded.
bool frmQ40::tastoControllo(QWidget *ctl, int KeyAscii)
{
    const QString n = ctl->objectName();
    if (n == QLatin1String("txtCodPrvNasc") || n == QLatin1String("txtCodPrvRes"))
        return tastoProvincia(n == QLatin1String("txtCodPrvNasc"), KeyAscii);
    if (n == QLatin1String("txtCodComNasc") || n == QLatin1String("txtCodComRes"))
        return tastoComune(n == QLatin1String("txtCodComNasc"), KeyAscii);
    if (n == QLatin1String("txtCodCittadinanza"))
        return tastoCittadinanza(KeyAscii);
    if (n == QLatin1String("adcmbCittadinanza"))
        return tastoComboCittadinanza(KeyAscii);
    return false;
}

// ---------------------------------------------------------------- leaving a box

void frmQ40::campoUscito(const QString &Nome)
{
    if (Nome == QLatin1String("txtComplicazioni"))
        txtComplicazioni_LostFocus();
    else if (Nome == QLatin1String("txtCodPrvNasc"))
        txtCodPrvNasc_LostFocus();
    else if (Nome == QLatin1String("txtCodPrvRes"))
        txtCodPrvRes_LostFocus();
    else if (Nome == QLatin1String("txtCodComNasc"))
        txtCodComNasc_LostFocus();
    else if (Nome == QLatin1String("txtCodComRes"))
        txtCodComRes_LostFocus();
    else if (haControlloUscita(Nome))
        campoLasciato(Nome);
}

void frmQ40::txtComplicazioni_LostFocus()
{
    FormPronto = false;
    QWidget *now = controlloDi(focusWidget());
    if (now && TabIndex(now->objectName()) < 24) {
        sstDati->setCurrentIndex(0);
        txtGNasc->setFocus(Qt::OtherFocusReason);
    }
    FormPronto = true;
}

// ---------------------------------------------------------------- option groups

void frmQ40::opzione_Click(const QString &Gruppo, int Index)
{
    QWidget *attivo = controlloDi(focusWidget());
    if (!isVisible() || !attivo || !attivo->objectName().startsWith(QLatin1String("op")))
        return;
    auto *box = findChild<QLineEdit *>(QStringLiteral("txt") + attivo->objectName().mid(2));
    if (!box)
        return;
    ControlloCorrente = box;
    box->setText(QString::number(Index));
    if (Gruppo == QLatin1String("opComplicazioni") && Index == 4) {
        ui::msgBox(QStringLiteral("La Donna Risulta Deceduta"), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
    } else if (Gruppo == QLatin1String("opCondProf")) {
        if (Index == 1)
            abilitaLavoro(true);
        else
            senzaLavoro();
    }
    segnaModifica();
    if (Gruppo == QLatin1String("opTipoInt")) {
        altroTipoInt(Index == 5);
        if (Index == 5)
            txtTipoIntAltro->setFocus(Qt::OtherFocusReason);
        else
            box->setFocus(Qt::OtherFocusReason);
        return;
    }
    box->setFocus(Qt::OtherFocusReason);
}

// "Altro" asks for its description; any other type has none. Typed or clicked, the
// code does the same to the description box, so the keyboard alone can fill it.
void frmQ40::altroTipoInt(bool altro)
{
    txtTipoIntAltro->setEnabled(altro);
    if (!altro)
        txtTipoIntAltro->clear();
}

void frmQ40::txtRegRicovero_Change()
{
    const QString t = txtRegRicovero->text();
    if (t == QLatin1String("1")) {
        txtDurataDeg->setEnabled(true);
    } else if (t == QLatin1String("2")) {
        txtDurataDeg->setText(QStringLiteral("0"));
        txtDurataDeg->setEnabled(false);
    } else if (t == QLatin1String("9")) {
        txtDurataDeg->clear();
        txtDurataDeg->setEnabled(true);
        // Only a code typed by the operator sends on to the days of stay: a record being
        // shown keeps the focus where it is, and its days are shown right after.
        if (focusWidget() == txtRegRicovero)
            txtDurataDeg->setFocus(Qt::OtherFocusReason);
    } else {
        return;
    }
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- the Tab chain

// The data boxes in their tab order form a ring across both data tabs: Tab from
// the last box leaves for the first, which the wrap turns into the first box of
// the record. The free text of the intervention type and the days of stay follow
// their own code boxes. The command buttons lead back into the ring.
QList<QWidget *> frmQ40::catenaTab() const
{
    return {txtCodIstituto,    txtGNasc,
            txtMNasc,          txtANasc,
            txtCodPrvNasc,     txtCodComNasc,
            txtCodPrvRes,      txtCodComRes,
            adcmbCittadinanza, txtCodCittadinanza,
            txtStatCiv,        txtTitStudio,
            txtCondProf,       txtPosProf,
            txtRamoAtt,        txtNatiVivi,
            txtNatiMorti,      txtAborSpont,
            txtNJOL,           txtEtaGest,
            txtSettAmenorrea,  txtMalformazioniFetali,
            txtGInt,           txtMInt,
            txtAInt,           txtGCert,
            txtMCert,          txtACert,
            txtCertificazione, txtUrgenza,
            txtAssenso,        txtLuogo,
            txtTipoInt,        txtTipoIntAltro,
            txtTerAnta,        txtRegRicovero,
            txtDurataDeg,      txtComplicazioni};
}

QList<QWidget *> frmQ40::catenaPulsanti() const
{
    return {cbModUSL, cbNuovo,    cbCancella,   cbEsci,    cbFirst, cbPrev,
            cbTutte,  cbComplete, cbIncomplete, cbNScheda, cbNext,  cbLast};
}

// Can take the focus by Tab: enabled, and shown once its data tab is shown.
bool frmQ40::fermataTab(QWidget *w) const
{
    if (!w || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
        return false;
    QWidget *pagina = nullptr;
    for (QWidget *p = w; p && p != this; p = p->parentWidget()) {
        if (p->parentWidget() && p->parentWidget()->parentWidget() == sstDati) {
            pagina = p; // the page of the data tab strip (inside its stack)
            break;
        }
    }
    QWidget *fino = pagina ? pagina : const_cast<frmQ40 *>(this);
    for (QWidget *p = w; p && p != fino; p = p->parentWidget())
        if (p->isHidden())
            return false;
    return true;
}

QWidget *frmQ40::prossimoTab(QWidget *from, bool avanti) const
{
    const QList<QWidget *> dati = catenaTab();
    const QList<QWidget *> pulsanti = catenaPulsanti();
    QWidget *start = from;
    // An option button stands for its code box; a place button for its municipality box.
    if (from->objectName().startsWith(QLatin1String("op"))) {
        if (QWidget *b = findChild<QLineEdit *>(QStringLiteral("txt") + from->objectName().mid(2)))
            start = b;
    } else if (from == cbComuneNascita) {
        start = txtCodComNasc;
    } else if (from == cbComuneResidenza) {
        start = txtCodComRes;
    } else if (from == sstDati || from == sstLuogoIntervento) {
        start = avanti ? txtComplicazioni : txtCodIstituto;
    }

    int i = int(dati.indexOf(start));
    if (i >= 0) {
        const int n = int(dati.size());
        for (int step = 1; step <= n; ++step) {
            QWidget *w = dati[((i + (avanti ? step : -step)) % n + n) % n];
            if (fermataTab(w))
                return w;
        }
        return nullptr;
    }
    i = int(pulsanti.indexOf(start));
    if (i < 0)
        return avanti ? txtCodIstituto : txtComplicazioni;
    const int n = int(pulsanti.size());
    for (int k = i + (avanti ? 1 : -1); k >= 0 && k < n; k += avanti ? 1 : -1)
        if (fermataTab(pulsanti[k]))
            return pulsanti[k];
    // Past either end of the row: back into the data boxes.
    for (QWidget *w : avanti ? dati : QList<QWidget *>(dati.crbegin(), dati.crend()))
        if (fermataTab(w))
            return w;
    return nullptr;
}

void frmQ40::spostaTab(QWidget *from, bool avanti)
{
    QWidget *to = prossimoTab(from, avanti);
    if (!to || to == from)
        return;
    // The focus moves first, so that the box just left sees where it went, then the
    // data tab holding the new box is shown.
    to->setFocus(Qt::TabFocusReason);
    // A leave check that refused the box just left kept the focus there.
    if (focusWidget() != to && !to->isAncestorOf(focusWidget()))
        return;
    mostraSchedaDi(to);
    if (auto *t = qobject_cast<QLineEdit *>(to))
        t->selectAll();
}

void frmQ40::mostraSchedaDi(QWidget *w)
{
    for (int i = 0; i < sstDati->count(); ++i) {
        if (sstDati->widget(i)->isAncestorOf(w)) {
            if (sstDati->currentIndex() != i)
                sstDati->setCurrentIndex(i);
            return;
        }
    }
}
