// The controls of the record form and their arrangement.
#include "frmQ40.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Copies the widget's whole palette, changes one role and sets it back, so the other roles keep
// their values and successive calls on the same widget add up: lbNomeFile gets its Window colour
// and then its WindowText colour this way.
void colora(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// The object name is set only when one is given; the many captions made without a name keep an
// empty one and so match none of the name prefixes the key and focus handlers look for.
QLabel *etichetta(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A label that shows a value: sunken, on white, like the original's bordered labels.
QLabel *valore(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // A label paints no background of its own; without auto-fill the white Window colour set next
    // would not show.
    l->setAutoFillBackground(true);
    colora(l, QPalette::Window, Qt::white);
    return l;
}

// Width of a box for its number of characters.
int larghezza(int maxLength)
{
    // Pixel width of a box by its maximum length: 2 gives 26, 4 gives 40, 8 gives 72. Any length
    // not listed falls to 170, so a new length needs its own case here or it gets the wide box.
    switch (maxLength) {
    case 1:
        return 22;
    case 2:
        return 26;
    case 3:
        return 32;
    case 4:
        return 40;
    case 8:
        return 72;
    default:
        return 170;
    }
}

} // namespace

// Every data box is made here: the maximum length limits typing, the text is centred, and the size
// is fixed at the width from larghezza by 20 pixels high, so layouts never stretch it. txtANasc,
// for one, is 4 characters and 40 pixels wide.
QLineEdit *frmQ40::casella(const QString &name, int maxLength, QWidget *parent)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setMaxLength(maxLength);
    t->setAlignment(Qt::AlignCenter);
    t->setFixedSize(larghezza(maxLength), 20);
    return t;
}

// Only the frame and its names; the caller gives it a layout before anything is placed in it.
QGroupBox *frmQ40::cornice(const QString &name, const QString &caption, QWidget *parent)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    return g;
}

// A frame holding a code box and its option group, placed in a row.
QHBoxLayout *frmQ40::gruppoIn(QBoxLayout *row, QGroupBox *g, QLineEdit *&box, const QString &boxName,
                              OptionGroup &group, const QString &groupName, const QStringList &captions,
                              int columns, int stretch)
{
    // The layout is created on the frame first, because gruppoOpzioni finds it through the frame's
    // layout() and appends the button grid after the one-digit box. The box is returned through
    // the reference, so the form's own member pointer is set. The layout is returned so that
    // callers can add more under the buttons.
    auto *h = new QHBoxLayout(g);
    h->setContentsMargins(3, 1, 3, 1);
    h->setSpacing(6);
    box = casella(boxName, 1, g);
    h->addWidget(box, 0, Qt::AlignTop);
    gruppoOpzioni(group, groupName, captions, g, columns);
    row->addWidget(g, stretch);
    return h;
}

// Buttons are numbered from 1, both as the "Index" property and as their key in the group, so code
// 0 has no button: opClear with index 0 finds no key to stop at and unchecks every button. Buttons
// fill column by column: rows is the count divided by columns, rounded up. Six captions in 2
// columns give 3 rows, with buttons 1 to 3 in the first column and 4 to 6 in the second; five
// captions in 2 columns also give 3 rows, leaving 2 in the second column.
void frmQ40::gruppoOpzioni(OptionGroup &group, const QString &name, const QStringList &captions,
                           QWidget *parent, int columns)
{
    // Buttons share the array's name; the code is their "Index".
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2); // the round marks of two buttons must not touch
    const int rows = (int(captions.size()) + columns - 1) / columns;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], parent);
        // All buttons of a group share the group's name: the handlers turn "opX" back into "txtX"
        // by this name to find the code box the group belongs to.
        b->setObjectName(name);
        b->setFixedHeight(14);
        b->setProperty("Index", i + 1);
        group.insert(i + 1, b);
        grid->addWidget(b, i % rows, i / rows);
    }
    // The grid is placed only if the parent already has a box layout, so the caller must set one
    // before calling.
    if (auto *l = qobject_cast<QBoxLayout *>(parent->layout()))
        l->addLayout(grid, 1);
}

// Looks a group up by name, ignoring case. The names and the member pointers are two parallel
// arrays read by the same position, so both must keep the same order and the loop count must match
// their 14 entries. An unknown name gives null, which opClear takes as nothing to do.
OptionGroup *frmQ40::gruppo(const QString &Nome)
{
    static const char *names[] = {
        "opStatCiv", "opTitStudio",      "opCondProf",    "opPosProf",      "opRamoAtt",
        "opEtaGest", "opCertificazione", "opUrgenza",     "opAssenso",      "opLuogo",
        "opTipoInt", "opTerAnta",        "opRegRicovero", "opComplicazioni"};
    OptionGroup *groups[] = {&opStatCiv,     &opTitStudio,    &opCondProf,       &opPosProf,
                             &opRamoAtt,     &opEtaGest,      &opCertificazione, &opUrgenza,
                             &opAssenso,     &opLuogo,        &opTipoInt,        &opTerAnta,
                             &opRegRicovero, &opComplicazioni};
    for (int i = 0; i < 14; ++i)
        if (Nome.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return groups[i];
    return nullptr;
}

// Every line edit below the form whose name starts with "txt", the free-text box of the
// intervention type included; an editable combo's inner line edit has no such name and stays out.
QList<QLineEdit *> frmQ40::caselle() const
{
    QList<QLineEdit *> out;
    const auto all = findChildren<QLineEdit *>();
    for (QLineEdit *t : all)
        if (t->objectName().startsWith(QLatin1String("txt")))
            out << t;
    return out;
}

// The order of these steps matters. The form's font is set first, so every control made afterwards
// inherits it and bold copies taken from font() start from it. The header, the two data pages and
// the buttons must all exist before impostaOrdineTab chains them, and impostaTasti installs its
// event filter only on the children found at that moment, so a control created after it would
// escape the key filter. width() must already hold the form's width, since the strips and buttons
// are placed from it.
void frmQ40::creaControlli()
{
    QFont f;
    // The first family in the list that is installed is used, so the form looks alike on systems
    // with different fonts.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    f.setPointSize(8);
    setFont(f);

    creaIntestazione();

    sstDati = new QTabWidget(this);
    sstDati->setObjectName(QStringLiteral("sstDati"));
    // The data strip starts at y 84, just under the header strip, which is 82 high.
    sstDati->setGeometry(0, 84, width(), 346);
    auto *p0 = new QWidget;
    p0->setObjectName(QStringLiteral("sstDatiTab0"));
    auto *p1 = new QWidget;
    p1->setObjectName(QStringLiteral("sstDatiTab1"));
    sstDati->addTab(p0, QStringLiteral("Notizie sulla Gestante e sulla Gravidanza"));
    sstDati->addTab(p1, QStringLiteral("Notizie sull' Interruzione della Gravidanza"));
    creaScheda0(p0);
    creaScheda1(p1);

    creaPulsanti();
    impostaOrdineTab();
    impostaTasti();

    // The timer is only created and connected here; nothing in this method starts it.
    TimerQ40 = new QTimer(this);
    TimerQ40->setObjectName(QStringLiteral("TimerQ40"));
    // The original ticks every millisecond; a few milliseconds look the same to the operator.
    TimerQ40->setInterval(5);
    connect(TimerQ40, &QTimer::timeout, this, &frmQ40::TimerQ40_Timer);

    // Hidden reference data: place names of birth and residence, nationalities.
    const QString luoghi =
        QStringLiteral("SELECT Comuni_Residenza.CodComune, Comuni_Residenza.Comune "
                       "From Comuni_Residenza "
                       "ORDER BY Comuni_Residenza.Comune COLLATE ITALIAN;");
    adcProvNasc.RecordSource = luoghi;
    adcProvRes.RecordSource = luoghi;
    adcCittadinanza.RecordSource =
        QStringLiteral("SELECT Cittadinanze.codCittadinanza, Cittadinanze.Cittadinanza "
                       "FROM Cittadinanze "
                       "ORDER BY Cittadinanze.Cittadinanza COLLATE ITALIAN;");
}

// A one-tab strip with a blank caption frames the header, so it looks like the data strip below
// it. Its height is 1230 / 15, which integer division makes 82. Every control in it is placed by
// fixed geometry, without a layout.
void frmQ40::creaIntestazione()
{
    sstLuogoIntervento = new QTabWidget(this);
    sstLuogoIntervento->setObjectName(QStringLiteral("sstLuogoIntervento"));
    sstLuogoIntervento->setGeometry(0, 0, width(), 1230 / 15);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("sstLuogoInterventoTab0"));
    sstLuogoIntervento->addTab(page, QStringLiteral(" "));

    QFont bold = font();
    bold.setBold(true);

    // A coloured panel that holds the record number: its background carries the record's state,
    // painted here in the complete colour and repainted by the cross checks with the incomplete
    // one when a save finds an error.
    lbSNumScheda = new QFrame(page);
    lbSNumScheda->setObjectName(QStringLiteral("lbSNumScheda"));
    lbSNumScheda->setFrameShape(QFrame::Panel);
    lbSNumScheda->setFrameShadow(QFrame::Raised);
    lbSNumScheda->setAutoFillBackground(true);
    colora(lbSNumScheda, QPalette::Window, vbColor(coloriQ40::Completa));
    lbSNumScheda->setGeometry(4, 3, 150, 22);
    lbSchedaN = etichetta(QStringLiteral(" SCHEDA N°"), lbSNumScheda, QStringLiteral("lbSchedaN"));
    lbSchedaN->setGeometry(2, 2, 72, 18);
    lbSchedaN->setFont(bold);
    colora(lbSchedaN, QPalette::WindowText, Qt::white);
    lbNumScheda = etichetta(QString(), lbSNumScheda, QStringLiteral("lbNumScheda"));
    lbNumScheda->setGeometry(76, 2, 70, 18);
    lbNumScheda->setFont(bold);
    colora(lbNumScheda, QPalette::WindowText, Qt::yellow);

    lbFileOriginale =
        etichetta(QStringLiteral("File Originale:"), page, QStringLiteral("lbFileOriginale"));
    lbFileOriginale->setGeometry(160, 3, 72, 22);
    lbNomeFile = etichetta(QString(), page, QStringLiteral("lbNomeFile"));
    lbNomeFile->setGeometry(232, 3, 150, 22);
    lbNomeFile->setFont(bold);
    lbNomeFile->setAutoFillBackground(true);
    lbNomeFile->setFrameShape(QFrame::Panel);
    lbNomeFile->setFrameShadow(QFrame::Sunken);
    colora(lbNomeFile, QPalette::Window, vbColor(coloriQ40::Tutte));
    colora(lbNomeFile, QPalette::WindowText, Qt::yellow);

    lbIstitutoCodice = etichetta(QStringLiteral("ISTITUTO DI CURA  Codice"), page,
                                 QStringLiteral("lbIstitutoCodice"));
    lbIstitutoCodice->setFont(bold);
    lbIstitutoCodice->setGeometry(388, 3, 140, 22);
    // Same 8-character box as in the data fields, so it goes through the same key filter; only its
    // font and position differ.
    txtCodIstituto = casella(QStringLiteral("txtCodIstituto"), 8, page);
    txtCodIstituto->setFont(bold);
    txtCodIstituto->move(530, 4);
    cbModUSL = new QPushButton(QStringLiteral("..."), page);
    cbModUSL->setObjectName(QStringLiteral("cbModUSL"));
    cbModUSL->setGeometry(600, 4, 22, 20);

    lbIstituto = valore(QStringLiteral("lbIstituto"), page);
    lbIstituto->setGeometry(4, 29, 182, 20);
    lbComuneCaption = etichetta(QStringLiteral("COMUNE"), page, QStringLiteral("lbComuneCaption"));
    lbComuneCaption->setGeometry(190, 29, 52, 20);
    lbComune = valore(QStringLiteral("lbComune"), page);
    lbComune->setGeometry(244, 29, 116, 20);
    lbUslCaption = etichetta(QStringLiteral("A.S.L."), page, QStringLiteral("lbUslCaption"));
    lbUslCaption->setGeometry(364, 29, 34, 20);
    lbUsl = valore(QStringLiteral("lbUsl"), page);
    lbUsl->setGeometry(398, 29, 100, 20);
    lbCodProvCaption =
        etichetta(QStringLiteral("Cod. Provincia"), page, QStringLiteral("lbCodProvCaption"));
    lbCodProvCaption->setGeometry(502, 29, 80, 20);
    lbCodProv = valore(QStringLiteral("lbCodProv"), page);
    lbCodProv->setGeometry(582, 29, 40, 20);
    lbCodProv->setAlignment(Qt::AlignCenter);
}

namespace
{

// The title band at the top of a data tab.
QLabel *fascia(const QString &text, QWidget *page)
{
    // Fixed at 16 pixels high, so the title band keeps its height however the page layout
    // stretches.
    auto *l = new QLabel(text, page);
    QFont b = l->font();
    b.setBold(true);
    l->setFont(b);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    colora(l, QPalette::Window, QColor(0x00, 0x00, 0x80));
    colora(l, QPalette::WindowText, Qt::white);
    l->setFixedHeight(16);
    return l;
}

// A caption with spaced words ("Giorno   Mese   Anno") and a box under each word.
QWidget *rigaCampi(QWidget *page, const QString &caption, const QStringList &words,
                   const QList<QLineEdit *> &boxes)
{
    // Each box is reparented into the new widget and moved under the first occurrence of its word
    // in the caption: x is the width of the caption text before that word, measured with the
    // label's own font. A word not found puts the box at the right edge reached so far. The height
    // of 36 is the caption line plus the boxes at y 16, 20 high; the width is the furthest box
    // edge plus 4.
    auto *w = new QWidget(page);
    auto *l = new QLabel(caption, w);
    l->move(0, 0);
    // The label must be sized to its text before its width is read as the first right edge.
    l->adjustSize();
    const QFontMetrics fm(l->font());
    int right = l->width();
    for (int i = 0; i < boxes.size(); ++i) {
        QLineEdit *b = boxes[i];
        b->setParent(w);
        const qsizetype at = caption.indexOf(words.value(i));
        const int x = at < 0 ? right : fm.horizontalAdvance(caption.left(at));
        b->move(x, 16);
        right = qMax(right, x + b->width());
    }
    w->setFixedSize(right + 4, 36);
    return w;
}

// A new row appended at the bottom of the page's column, with a 3-pixel gap between the items in
// it.
QHBoxLayout *riga(QVBoxLayout *page)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(3);
    page->addLayout(h);
    return h;
}

// A data tab: its title strip, then rows.
QVBoxLayout *pagina(QWidget *page, const QString &titolo)
{
    // Tight 2-pixel margins and spacing; the title band goes first, so every row added later lies
    // under it.
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    v->addWidget(fascia(titolo, page));
    return v;
}

} // namespace

void frmQ40::creaScheda0(QWidget *page)
{
    QVBoxLayout *v = pagina(page, QStringLiteral("Notizie sulla Gestante e sulla Gravidanza"));

    // row 1: date of birth, place of birth
    auto *r1 = riga(v);
    // Created on the page and then reparented by rigaCampi, which places them under their caption
    // words.
    txtGNasc = casella(QStringLiteral("txtGNasc"), 2, page);
    txtMNasc = casella(QStringLiteral("txtMNasc"), 2, page);
    txtANasc = casella(QStringLiteral("txtANasc"), 4, page);
    r1->addWidget(
        rigaCampi(page, QStringLiteral("Data di Nascita:    Giorno          Mese           Anno"),
                  {QStringLiteral("Giorno"), QStringLiteral("Mese"), QStringLiteral("Anno")},
                  {txtGNasc, txtMNasc, txtANasc}));
    r1->addSpacing(24);
    txtCodPrvNasc = casella(QStringLiteral("txtCodPrvNasc"), 3, page);
    txtCodComNasc = casella(QStringLiteral("txtCodComNasc"), 3, page);
    cbComuneNascita = new QPushButton(QStringLiteral("Comune Nascita"), page);
    cbComuneNascita->setObjectName(QStringLiteral("cbComuneNascita"));
    {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(etichetta(QStringLiteral("Comune di Nascita"), page));
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(txtCodPrvNasc);
        h->addWidget(txtCodComNasc);
        cbComuneNascita->setFixedHeight(20);
        // The place button takes the stretch, so the two code boxes keep their fixed widths and
        // the button fills the rest of the row.
        h->addWidget(cbComuneNascita, 1);
        box->addLayout(h);
        r1->addLayout(box, 1);
    }

    // row 2: place of residence, nationality
    auto *r2 = riga(v);
    txtCodPrvRes = casella(QStringLiteral("txtCodPrvRes"), 3, page);
    txtCodComRes = casella(QStringLiteral("txtCodComRes"), 3, page);
    cbComuneResidenza = new QPushButton(QStringLiteral("Comune Residenza"), page);
    cbComuneResidenza->setObjectName(QStringLiteral("cbComuneResidenza"));
    cbComuneResidenza->setFixedHeight(20);
    {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(etichetta(QStringLiteral("Comune di Residenza"), page));
        h->addSpacing(4);
        h->addWidget(txtCodPrvRes);
        h->addWidget(txtCodComRes);
        h->addWidget(cbComuneResidenza, 1);
        r2->addLayout(h, 1);
    }
    r2->addSpacing(12);
    adcmbCittadinanza = new QComboBox(page);
    adcmbCittadinanza->setObjectName(QStringLiteral("adcmbCittadinanza"));
    adcmbCittadinanza->setEditable(true);
    adcmbCittadinanza->setInsertPolicy(QComboBox::NoInsert);
    // This is set as the edit text itself, not as a placeholder, so the combo starts out holding
    // these words.
    adcmbCittadinanza->setEditText(QStringLiteral("Scegli o Scrivi la provincia"));
    adcmbCittadinanza->setFixedHeight(20);
    txtCodCittadinanza = casella(QStringLiteral("txtCodCittadinanza"), 3, page);
    {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(etichetta(QStringLiteral("Cittadinanza"), page));
        h->addSpacing(4);
        h->addWidget(adcmbCittadinanza, 1);
        h->addWidget(txtCodCittadinanza);
        r2->addLayout(h, 1);
    }


    // row 3
    auto *r3 = riga(v);
    // The first two frames take stretch 0 and keep their natural width; the condition frame takes
    // stretch 1 and gets the rest of the row.
    gruppoIn(r3, cornice(QStringLiteral("frameStatCiv"), QStringLiteral("Stato Civile"), page),
             txtStatCiv, QStringLiteral("txtStatCiv"), opStatCiv, QStringLiteral("opStatCiv"),
             {"Nubile", "Coniugata", "Separata o divorziata", "Vedova"}, 1, 0);
    gruppoIn(
        r3, cornice(QStringLiteral("frameTitStudio"), QStringLiteral("Titolo di Studio"), page),
        txtTitStudio, QStringLiteral("txtTitStudio"), opTitStudio, QStringLiteral("opTitStudio"),
        {"Nessuno o Elementari", "Media Inferiore", "Media Superiore", "Laurea"}, 1, 0);
    // Six conditions in two columns of three under their box, so that no two buttons
    // touch and every caption reads whole.
    {
        auto *g = cornice(QStringLiteral("frameCondProf"),
                          QStringLiteral("Condizione Professionale"), page);
        auto *col = new QVBoxLayout(g);
        col->setContentsMargins(3, 1, 3, 1);
        col->setSpacing(3);
        txtCondProf = casella(QStringLiteral("txtCondProf"), 1, g);
        col->addWidget(txtCondProf, 0, Qt::AlignLeft);
        gruppoOpzioni(opCondProf, QStringLiteral("opCondProf"),
                      {"Occupata", "Disoccupata", QStringLiteral("In cerca di 1° occupazione"),
                       "Casalinga", "Studentessa", "Altra condizione"},
                      g, 2);
        // Item 0 of the column is the code box and item 1 is the grid gruppoOpzioni just appended;
        // the cast keeps this step harmless if that order ever changes.
        if (auto *grid = qobject_cast<QGridLayout *>(col->itemAt(1)->layout()))
            grid->setHorizontalSpacing(2);
        // Tighter margins than those set above, so the two columns of buttons fit the frame.
        col->setContentsMargins(1, 1, 1, 1);
        col->addStretch(1);
        r3->addWidget(g, 1);
    }

    // row 4
    auto *r4 = riga(v);
    // Both frames are kept as members, unlike the other frames here, so they stay reachable after
    // creation.
    framePosProf =
        cornice(QStringLiteral("framePosProf"), QStringLiteral("Posizione Professionale"), page);
    gruppoIn(r4, framePosProf, txtPosProf, QStringLiteral("txtPosProf"), opPosProf,
             QStringLiteral("opPosProf"),
             {"Libera professionista", "Lavoratrice autonoma", "Dirigente o Direttivo", "Impiegata",
              "Operaia", "Altra lavoratrice"},
             2, 1);
    frameRamoAtt =
        cornice(QStringLiteral("frameRamoAtt"), QStringLiteral("Ramo di Attività Economica"), page);
    gruppoIn(r4, frameRamoAtt, txtRamoAtt, QStringLiteral("txtRamoAtt"), opRamoAtt,
             QStringLiteral("opRamoAtt"),
             {"Agricoltura", "Industria", "Commercio", "Pubblica amministrazione",
              "Altri servizi privati"},
             2, 1);

    // row 5
    auto *r5 = riga(v);
    {
        auto *g = cornice(QStringLiteral("frameGravidanze"),
                          QStringLiteral("Numero Gravidanze Precedenti"), page);
        auto *h = new QHBoxLayout(g);
        h->setContentsMargins(3, 1, 3, 1);
        h->setSpacing(2);
        txtNatiVivi = casella(QStringLiteral("txtNatiVivi"), 2, g);
        txtNatiMorti = casella(QStringLiteral("txtNatiMorti"), 2, g);
        txtAborSpont = casella(QStringLiteral("txtAborSpont"), 2, g);
        txtNJOL = casella(QStringLiteral("txtNJOL"), 2, g);
        // Each caption beside its own box, two to a line, so that the four read apart.
        const QStringList caps = {"Nati Vivi", "Nati Morti", "Aborti spontanei", "J.O.L."};
        const QList<QLineEdit *> boxes = {txtNatiVivi, txtNatiMorti, txtAborSpont, txtNJOL};
        auto *grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(1);
        // Labels go in columns 0 and 3 and boxes in 1 and 4, two pairs to a line; the fourth,
        // J.O.L., goes to row 1, label in column 3 and box in column 4. Column 2 stays empty and
        // setColumnMinimumWidth keeps 10 pixels between the pairs.
        for (int i = 0; i < 4; ++i) {
            grid->addWidget(etichetta(caps[i], g), i / 2, (i % 2) * 3, Qt::AlignRight);
            grid->addWidget(boxes[i], i / 2, (i % 2) * 3 + 1);
        }
        grid->setColumnMinimumWidth(2, 10);
        h->addLayout(grid);
        h->addStretch(1);
        // Stretch factors 5, 4 and 2 share the row's spare width among the three frames in that
        // proportion.
        r5->addWidget(g, 5);
    }
    {
        auto *g = cornice(QStringLiteral("frameEtaGest"), QStringLiteral("Età Gestazionale"), page);
        auto *h = new QHBoxLayout(g);
        h->setContentsMargins(1, 1, 1, 1);
        h->setSpacing(2);
        txtEtaGest = casella(QStringLiteral("txtEtaGest"), 1, g);
        h->addWidget(txtEtaGest);
        // The buttons go right after the code box, because gruppoOpzioni appends to the same row;
        // the weeks caption and box come after them.
        gruppoOpzioni(opEtaGest, QStringLiteral("opEtaGest"), {"Primi 90 giorni", "Oltre 90"}, g,
                      1);
        auto *sett = etichetta(QStringLiteral("Settimane Amenorrea"), g);
        // Wrapping at a fixed 56 pixels puts the caption on two lines beside its small box.
        sett->setWordWrap(true);
        sett->setFixedWidth(56);
        h->addWidget(sett);
        txtSettAmenorrea = casella(QStringLiteral("txtSettAmenorrea"), 2, g);
        h->addWidget(txtSettAmenorrea);
        r5->addWidget(g, 4);
    }
    {
        auto *g = cornice(QStringLiteral("frameMalfFet"),
                          QStringLiteral(" Presenza Malformazioni Fetali "), page);
        auto *h = new QHBoxLayout(g);
        h->setContentsMargins(3, 1, 3, 1);
        txtMalformazioniFetali = casella(QStringLiteral("txtMalformazioniFetali"), 2, g);
        h->addWidget(txtMalformazioniFetali, 0, Qt::AlignCenter);
        r5->addWidget(g, 2);
    }
    v->addStretch(1);
}

void frmQ40::creaScheda1(QWidget *page)
{
    QVBoxLayout *v = pagina(page, QStringLiteral("Notizie sull' Interruzione della Gravidanza"));

    // rows 1 and 2: the two dates, and the certificate's issuer beside them
    auto *r12 = riga(v);
    {
        // The two date rows stack in one column, which takes stretch 1 beside the certificate
        // frame.
        auto *dates = new QVBoxLayout;
        dates->setSpacing(2);
        txtGInt = casella(QStringLiteral("txtGInt"), 2, page);
        txtMInt = casella(QStringLiteral("txtMInt"), 2, page);
        txtAInt = casella(QStringLiteral("txtAInt"), 4, page);
        dates->addWidget(rigaCampi(
            page, QStringLiteral("Data Interruzione:      Giorno         Mese          Anno"),
            {QStringLiteral("Giorno"), QStringLiteral("Mese"), QStringLiteral("Anno")},
            {txtGInt, txtMInt, txtAInt}));
        txtGCert = casella(QStringLiteral("txtGCert"), 2, page);
        txtMCert = casella(QStringLiteral("txtMCert"), 2, page);
        txtACert = casella(QStringLiteral("txtACert"), 4, page);
        dates->addWidget(rigaCampi(
            page, QStringLiteral("Data Certificazione:   Giorno         Mese          Anno"),
            {QStringLiteral("Giorno"), QStringLiteral("Mese"), QStringLiteral("Anno")},
            {txtGCert, txtMCert, txtACert}));
        r12->addLayout(dates, 1);
    }
    // Five captions in 2 columns give 3 rows, the last column holding two.
    gruppoIn(r12,
             cornice(QStringLiteral("frameCertificazione"),
                     QStringLiteral("Certificazione rilasciata da"), page),
             txtCertificazione, QStringLiteral("txtCertificazione"), opCertificazione,
             QStringLiteral("opCertificazione"),
             {"Consultorio familiare", "Medico di fiducia", "Servizio Ostetrico",
              "Altra struttura Sanitaria", "Mancante per pericolo"},
             2, 1);

    // row 3
    auto *r3 = riga(v);
    gruppoIn(r3, cornice(QStringLiteral("frameUrgenza"), QStringLiteral("Urgenza"), page),
             txtUrgenza, QStringLiteral("txtUrgenza"), opUrgenza, QStringLiteral("opUrgenza"),
             {"Urgente", "Non Urgente"}, 1, 2);
    gruppoIn(r3,
             cornice(QStringLiteral("frameAssenso"), QStringLiteral("Assenso per la minore"), page),
             txtAssenso, QStringLiteral("txtAssenso"), opAssenso, QStringLiteral("opAssenso"),
             {"Data dai genitori", "Data dal giudice tutelare", "Mancante per urgenza",
              "Mancante per Inter. >90"},
             1, 3);
    gruppoIn(r3, cornice(QStringLiteral("frameLuogo"), QStringLiteral("Luogo"), page), txtLuogo,
             QStringLiteral("txtLuogo"), opLuogo, QStringLiteral("opLuogo"),
             {"Ambulatorio pubblico", "Ambulatorio privato", "Istituto di cura pubblico",
              "Casa di cura", "Altro"},
             2, 4);

    // row 4: narrow frames, the code box above its buttons
    auto *r4 = riga(v);
    // Builds a narrow frame's column: the code box at the top, aligned left, and its buttons in
    // one column under it. The column is returned so that the caller can add a stretch or more
    // rows below.
    auto sopra = [&](QGroupBox *g, QLineEdit *&box, const QString &boxName, OptionGroup &group,
                     const QString &groupName, const QStringList &captions) {
        auto *col = new QVBoxLayout(g);
        col->setContentsMargins(3, 1, 3, 1);
        col->setSpacing(2);
        box = casella(boxName, 1, g);
        col->addWidget(box, 0, Qt::AlignLeft);
        gruppoOpzioni(group, groupName, captions, g, 1);
        return col;
    };
    {
        auto *g =
            cornice(QStringLiteral("frameTipoInt"), QStringLiteral("Tipo di Intervento"), page);
        auto *col = new QVBoxLayout(g);
        col->setContentsMargins(3, 1, 3, 1);
        col->setSpacing(2);
        // The buttons are added first; the row with the code box is then inserted at index 0,
        // which puts it above them.
        gruppoOpzioni(opTipoInt, QStringLiteral("opTipoInt"),
                      {"Raschiamento", "Metodo di Karman", "Altre forme di isterosuzione",
                       "Farmacologico", "Altro"},
                      g, 1);
        auto *h = new QHBoxLayout;
        h->setSpacing(4);
        txtTipoInt = casella(QStringLiteral("txtTipoInt"), 1, g);
        h->addWidget(txtTipoInt);
        // Not made by casella: up to 30 characters with no fixed width, and stretch 1 lets it fill
        // the row beside the code box. It is the one txt box left out of the digits-only input.
        txtTipoIntAltro = new QLineEdit(g);
        txtTipoIntAltro->setObjectName(QStringLiteral("txtTipoIntAltro"));
        txtTipoIntAltro->setMaxLength(30);
        txtTipoIntAltro->setFixedHeight(20);
        h->addWidget(txtTipoIntAltro, 1);
        col->insertLayout(0, h);
        r4->addWidget(g, 5);
    }
    {
        auto *g =
            cornice(QStringLiteral("frameTerAnta"), QStringLiteral("Terapia antalgica"), page);
        sopra(g, txtTerAnta, QStringLiteral("txtTerAnta"), opTerAnta, QStringLiteral("opTerAnta"),
              {"Anestesia generale", "Anestesia locale", "Analgesia senza anestesia", "Altra",
               "Nessuna"})
            ->addStretch(1);
        r4->addWidget(g, 4);
    }
    {
        frameDurataDeg =
            cornice(QStringLiteral("frameDurataDeg"), QStringLiteral("Regime di ricovero"), page);
        auto *col =
            sopra(frameDurataDeg, txtRegRicovero, QStringLiteral("txtRegRicovero"), opRegRicovero,
                  QStringLiteral("opRegRicovero"), {"Ordinario", "Day hospital"});
        // The days row is added under the two regime buttons, inside the same frame as the
        // regime's code box.
        auto *g2 = new QHBoxLayout;
        g2->setSpacing(4);
        g2->addWidget(etichetta(QStringLiteral("Giornate"), frameDurataDeg));
        txtDurataDeg = casella(QStringLiteral("txtDurataDeg"), 2, frameDurataDeg);
        g2->addWidget(txtDurataDeg);
        g2->addStretch(1);
        col->addLayout(g2);
        col->addStretch(1);
        r4->addWidget(frameDurataDeg, 3);
    }
    {
        auto *g =
            cornice(QStringLiteral("frameComplicazioni"), QStringLiteral("Complicazioni"), page);
        sopra(g, txtComplicazioni, QStringLiteral("txtComplicazioni"), opComplicazioni,
              QStringLiteral("opComplicazioni"),
              {"Nessuna", "Emorragia", "Infezione", "Decesso", "Altra"})
            ->addStretch(1);
        r4->addWidget(g, 3);
    }
    v->addStretch(1);
}

void frmQ40::creaPulsanti()
{
    // Buttons are laid left to right by the add lambda, each advancing x by its width plus 4; the
    // extra x += 4 lines widen the gap between clusters. cbFirst sits at 4, cbPrev at 40, and
    // after the extra gap cbTutte sits at 80.
    const int y = 433, h = 28;
    int x = 4;
    auto add = [&](QPushButton *&b, const QString &name, const QString &caption, int w) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(x, y, w, h);
        x += w + 4;
    };
    QStyle *st = style();
    add(cbFirst, QStringLiteral("cbFirst"), QString(), 32);
    cbFirst->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    add(cbPrev, QStringLiteral("cbPrev"), QString(), 32);
    cbPrev->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
    x += 4;
    add(cbTutte, QStringLiteral("cbTutte"), QString(), 26);
    cbTutte->setToolTip(QStringLiteral("TUTTE LE SCHEDE"));
    colora(cbTutte, QPalette::Button, vbColor(coloriQ40::Tutte));
    add(cbComplete, QStringLiteral("cbComplete"), QString(), 26);
    cbComplete->setToolTip(QStringLiteral("SCHEDE COMPLETE"));
    colora(cbComplete, QPalette::Button, vbColor(coloriQ40::Completa));
    add(cbIncomplete, QStringLiteral("cbIncomplete"), QString(), 26);
    cbIncomplete->setToolTip(QStringLiteral("SCHEDE INCOMPLETE"));
    colora(cbIncomplete, QPalette::Button, vbColor(coloriQ40::BottoneIncomplete));
    // The style's shading would draw the three colours lighter than they are: a flat face.
    for (QPushButton *b : {cbTutte, cbComplete, cbIncomplete}) {
        const QColor c = b->palette().color(QPalette::Button);
        b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 2px outset "
                                        "%2; } QPushButton:pressed { border-style: inset; }")
                             .arg(c.name(), c.lighter(150).name()));
    }
    x += 4;
    add(cbNScheda, QStringLiteral("cbNScheda"), QStringLiteral("000000 / 000000"), 124);
    QFont bold = font();
    bold.setBold(true);
    cbNScheda->setFont(bold);
    x += 4;
    add(cbNuovo, QStringLiteral("cbNuovo"), QStringLiteral("NUOVO"), 84);
    add(cbCancella, QStringLiteral("cbCancella"), QStringLiteral("CANCELLA"), 84);
    add(cbEsci, QStringLiteral("cbEsci"), QStringLiteral("ESCI"), 72);
    // cbNext and cbLast are anchored to the right edge: two 32-pixel buttons with 4-pixel gaps end
    // 4 pixels from it.
    x = width() - 4 - 32 - 4 - 32;
    add(cbNext, QStringLiteral("cbNext"), QString(), 32);
    cbNext->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    add(cbLast, QStringLiteral("cbLast"), QString(), 32);
    cbLast->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));

    // Created hidden, with no geometry set, and not part of either tab order.
    cbControllaSCHEDE = new QPushButton(QStringLiteral("CONTROLLA SCHEDE"), this);
    cbControllaSCHEDE->setObjectName(QStringLiteral("cbControllaSCHEDE"));
    colora(cbControllaSCHEDE, QPalette::Button, Qt::yellow);
    cbControllaSCHEDE->setVisible(false);

    connect(cbFirst, &QPushButton::clicked, this, &frmQ40::cbFirst_Click);
    connect(cbPrev, &QPushButton::clicked, this, &frmQ40::cbPrev_Click);
    connect(cbNext, &QPushButton::clicked, this, &frmQ40::cbNext_Click);
    connect(cbLast, &QPushButton::clicked, this, &frmQ40::cbLast_Click);
    connect(cbTutte, &QPushButton::clicked, this, &frmQ40::cbTutte_Click);
    connect(cbComplete, &QPushButton::clicked, this, &frmQ40::cbComplete_Click);
    connect(cbIncomplete, &QPushButton::clicked, this, &frmQ40::cbIncomplete_Click);
    connect(cbNuovo, &QPushButton::clicked, this, &frmQ40::cbNuovo_Click);
    connect(cbCancella, &QPushButton::clicked, this, &frmQ40::cbCancella_Click);
    connect(cbEsci, &QPushButton::clicked, this, &frmQ40::cbEsci_Click);
    connect(cbControllaSCHEDE, &QPushButton::clicked, this, &frmQ40::cbControllaSCHEDE_Click);
    connect(cbModUSL, &QPushButton::clicked, this, &frmQ40::cbModUSL_Click);
    // The form sees this button's events itself.
    cbNScheda->installEventFilter(this);
}

// The toolkit's own focus chain, used when the toolkit moves the focus by itself, for instance off
// a control being hidden. Its order of the data boxes matches catenaTab, but here the free text of
// the intervention type and the days of stay come among the option buttons instead of after their
// code boxes. Each tab strip takes part through its tab bar, found as the strip's child.
void frmQ40::impostaOrdineTab()
{
    // The tab strips take part through their tab bars: ordering a strip itself
    // would carry along every control it holds.
    QList<QWidget *> order = {txtCodIstituto,
                              txtGNasc,
                              txtMNasc,
                              txtANasc,
                              txtCodPrvNasc,
                              txtCodComNasc,
                              txtCodPrvRes,
                              txtCodComRes,
                              adcmbCittadinanza,
                              txtCodCittadinanza,
                              txtStatCiv,
                              txtTitStudio,
                              txtCondProf,
                              txtPosProf,
                              txtRamoAtt,
                              txtNatiVivi,
                              txtNatiMorti,
                              txtAborSpont,
                              txtNJOL,
                              txtEtaGest,
                              txtSettAmenorrea,
                              txtMalformazioniFetali,
                              txtGInt,
                              txtMInt,
                              txtAInt,
                              txtGCert,
                              txtMCert,
                              txtACert,
                              txtCertificazione,
                              txtUrgenza,
                              txtAssenso,
                              txtLuogo,
                              txtTipoInt,
                              txtTerAnta,
                              txtRegRicovero,
                              txtComplicazioni,
                              sstDati->findChild<QTabBar *>()};
    // The option buttons follow the data boxes; the free text of the intervention
    // type and the days of stay sit among them, after their own groups.
    for (OptionGroup *g :
         {&opStatCiv, &opTitStudio, &opCondProf, &opPosProf, &opRamoAtt, &opEtaGest,
          &opCertificazione, &opUrgenza, &opAssenso, &opLuogo, &opTipoInt}) {
        // Each group's buttons follow in the group's iteration order.
        for (QRadioButton *b : *g)
            order << b;
    }
    order << txtTipoIntAltro;
    for (OptionGroup *g : {&opTerAnta, &opRegRicovero})
        for (QRadioButton *b : *g)
            order << b;
    order << txtDurataDeg;
    for (QRadioButton *b : opComplicazioni)
        order << b;
    // Place buttons, the header strip's bar and the command buttons close the chain, in the same
    // order catenaPulsanti keeps.
    order << cbComuneNascita << cbComuneResidenza << sstLuogoIntervento->findChild<QTabBar *>()
          << cbModUSL << cbNuovo << cbCancella << cbEsci << cbFirst << cbPrev << cbTutte
          << cbComplete << cbIncomplete << cbNScheda << cbNext << cbLast;
    // Each call links one control to the next, so the chain follows the list from txtCodIstituto
    // to cbLast; setting the pairs in list order keeps earlier links from being moved by later
    // ones.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}
