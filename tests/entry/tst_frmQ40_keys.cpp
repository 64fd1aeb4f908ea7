// Guided keyboard entry of the record form: the key preview, the option groups,
// the Tab chain across both data tabs, leaving a box, place and nationality codes.
#include "ProvaScheda.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;

namespace
{

// A small reference table: two provinces with their "888" rows, one province
// without it, a foreign country and the rows of places not given.
void riferimenti(const QString &path)
{
    // Empties the place table before filling it, so every lookup in these tests sees exactly the
    // rows below and nothing left from the prepared archive.
    execSql(path, QStringLiteral("DELETE FROM Comuni_Residenza"));
    // Each code is a three-character province followed by a three-character municipality, as the
    // tests split it: "058" typed in the province box and "091" in the municipality box find
    // "Roma". Province 077 has a municipality row but no "888" row, which the row "birth 077
    // without its row" needs in order to be refused; the "000" rows are the foreign countries.
    const char *const luoghi[][2] = {{"001888", "Torino"},
                                     {"001272", "Torino"},
                                     {"001086", "Chieri"},
                                     {"058888", "Roma"},
                                     {"058091", "Roma"},
                                     {"058001", "Affile"},
                                     {"077001", "Senza provincia"},
                                     {"888888", "Non indicato"},
                                     {"000888", "Stato estero non indicato"},
                                     {"000203", "Austria"},
                                     {"000100", "Italia"}};
    // Both values go into the SQL text through arg(); none of the names holds a quote.
    for (const auto &l : luoghi)
        execSql(path, QStringLiteral("INSERT INTO Comuni_Residenza (CodComune, Comune) "
                                     "VALUES ('%1', '%2')")
                          .arg(QLatin1String(l[0]), QLatin1String(l[1])));
    // Same reset for the nationality table; the codes are three characters, and nationality()
    // reaches "003" by typing only "3".
    execSql(path, QStringLiteral("DELETE FROM Cittadinanze"));
    const char *const cittadinanze[][2] = {{"003", "Cittadinanza di prova"},
                                           {"100", "Italia"},
                                           {"203", "Austria"},
                                           {"888", "Cittadini non riconosciuti"}};
    // Every nationality row gets the same CodContinente of 1.
    for (const auto &c : cittadinanze)
        execSql(path, QStringLiteral("INSERT INTO Cittadinanze (CodCittadinanza, Cittadinanza, "
                                     "CodContinente) VALUES ('%1', '%2', 1)")
                          .arg(QLatin1String(c[0]), QLatin1String(c[1])));
}

// The Base role is the background the form changes to mark a code box; the tests compare it with
// kRosso.
QColor sfondo(QLineEdit *t)
{
    return t->palette().color(QPalette::Base);
}

// Background of a code box whose typed value is not yet confirmed: the tests expect it after
// typing and before Enter, and still after a refused code.
const QColor kRosso(0xFF, 0x00, 0x00);

} // namespace

// Each test gets a fresh frmQ40 from init() and drives it through ProvaScheda helpers, by keys, by
// clicks on option buttons or by setting texts directly.
class tst_frmQ40_keys : public ProvaScheda
{
    Q_OBJECT

    frmQ40 *f = nullptr;

    // Types into the focused control as the keyboard does: "\r" Enter, "\b" Backspace,
    // "\x7f" Delete, "\x01" Home, "\t" Tab, "\x19" Shift+Tab.
    static void batti(const QString &keys)
    {
        // The focused widget is looked up again for each character, because Enter or Tab may move
        // the focus and the next characters must go where the form sent it.
        for (QChar ch : keys) {
            QWidget *w = QApplication::focusWidget();
            // A failed check here returns only from batti; the failure is still recorded against
            // the running test.
            QVERIFY(w);
            if (ch == QLatin1Char('\r'))
                QTest::keyClick(w, Qt::Key_Return);
            else if (ch == QLatin1Char('\b'))
                QTest::keyClick(w, Qt::Key_Backspace);
            else if (ch == QChar(0x7f)) // with the text the X11 keyboard gives it
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Delete, QString(ch), Qt::NoModifier);
            else if (ch == QChar(0x01))
                QTest::keyClick(w, Qt::Key_Home);
            else if (ch == QLatin1Char('\t'))
                QTest::keyClick(w, Qt::Key_Tab);
            else if (ch == QChar(0x19))
                QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(w, ch.toLatin1());
        }
    }

    // Short name for the widget holding the application focus, compared in nearly every test.
    static QWidget *fuoco() { return QApplication::focusWidget(); }

    // The form's control a widget belongs to: the edit line of a combo and the bar of a
    // tab strip are the toolkit's, unnamed or with names of its own.
    static QWidget *controllo(QWidget *w)
    {
        // Climbs parents while the name is empty or starts with "qt_"; for example, the unnamed
        // edit line inside adcmbCittadinanza yields the combo itself. Returns null when no named
        // ancestor exists.
        while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
            w = w->parentWidget();
        return w;
    }

    // The option button that is on in a group, 0 when none.
    static int scelto(const OptionGroup &g)
    {
        // The keys of an OptionGroup are the codes the buttons stand for; the first checked button
        // found gives the result. A group with no button on returns 0, the same value as a group
        // whose button 0 is on.
        for (auto it = g.cbegin(); it != g.cend(); ++it)
            if (it.value()->isChecked())
                return it.key();
        return 0;
    }

    // Clicks an option button as the mouse does: it takes the focus, then is clicked.
    static void clicca(QRadioButton *b)
    {
        // The focus arrives first with the mouse reason, as with a real click; optionClicks shows
        // that a click while a box holds the focus writes nothing, so this order matters.
        b->setFocus(Qt::MouseFocusReason);
        b->click();
    }

private slots:
    // The reference tables are filled once, through riferimenti, for the whole run.
    void initTestCase() { preparaProgramma(riferimenti); }
    void cleanupTestCase() { chiudiProgramma(); }
    // An empty archive, the form opened on it from the main window and active; the
    // tests drive every change themselves.
    void init()
    {
        // Each test starts on a new empty archive named "Prova", so no typed value carries over
        // between tests.
        preparaProva();
        archivio(QStringLiteral("Prova"));
        f = apri();
        QVERIFY(f);
    }
    void cleanup()
    {
        // Unloads the form and drops the pointer, so no test can reach the form of an earlier one.
        scarica();
        f = nullptr;
    }

    // Each row is named after its key. The ASCII codes of "0", "5" and "9", plus 13 (Enter) and 8
    // (Backspace), come back unchanged; every other key, including 47 and 58 just outside the
    // digits, comes back as 0.
    void soloNum_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        for (int k : {48, 53, 57, 13, 8})
            QTest::addRow("%d", k) << k << k;
        for (int k : {0, 7, 9, 27, 32, 47, 58, 65, 97, 224})
            QTest::addRow("%d", k) << k << 0;
    }
    void soloNum()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        // SoloNum takes and returns a 16-bit value; the cast to int makes the comparison with the
        // table column exact.
        QCOMPARE(int(f->SoloNum(qint16(key))), result);
    }

    // A letter never reaches a data box, but the free text of the intervention type
    // takes any text.
    void lettersNeverReachABox()
    {
        // The description of the intervention type is enabled only by type 5 (see otherTypeTyped),
        // so it is enabled here to be checked with the others.
        f->txtTipoIntAltro->setEnabled(true);
        // Disabled boxes cannot take the focus, so they are skipped rather than failed.
        for (QLineEdit *t : f->caselle()) {
            if (!t->isEnabled())
                continue;
            t->clear();
            t->setFocus(Qt::OtherFocusReason);
            // The box may sit on the data tab not shown; bringing its tab forward lets the focus
            // check hold.
            mostraScheda(f, t);
            QCOMPARE(fuoco(), t);
            // A small letter, a space and a capital letter, each sent as its own key.
            batti(QStringLiteral("a Z"));
            // "è" is sent as text with no key code of its own, so only the text of the event can
            // let it in.
            QTest::sendKeyEvent(QTest::Click, t, Qt::Key_unknown, QStringLiteral("è"),
                                Qt::NoModifier);
            // Only the intervention description keeps the typed text; every other box must stay
            // empty.
            const QString atteso = t == f->txtTipoIntAltro ? QStringLiteral("a Zè") : QString();
            QVERIFY2(t->text() == atteso, qPrintable(t->objectName() + ": " + t->text()));
            if (t == f->txtDurataDeg)
                t->setText(QStringLiteral("5")); // an empty length of stay is refused on leaving
        }
        // TipoEdit 0 means the record was not counted as modified by any of the refused keys.
        QCOMPARE(f->TipoEdit, qint16(0));
    }

    // One-digit code boxes: what a key leaves in the box, which button is on,
    // what is said and whether the record counts as modified.
    void codeBoxes_data()
    {
        // The box is named by its object name, which is also the key of its field in campi().
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before"); // text, and the button on when a digit
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("button");
        // The expected text and title of a message are joined by "|", split again in codeBoxes.
        QTest::addColumn<QString>("message"); // "" none; otherwise text|title
        QTest::addColumn<bool>("modified");

        // The message given when "9" is typed in the civil status box; its title names the field.
        const QString mancante =
            QStringLiteral("E' stato messo il valore dato mancante|JOL-2010 - Campo: StatCiv");
        QTest::newRow("StatCiv 3") << "txtStatCiv"
                                   << ""
                                   << "3"
                                   << "3" << 3 << "" << true;
        QTest::newRow("StatCiv 3 over 1") << "txtStatCiv"
                                          << "1"
                                          << "3"
                                          << "3" << 3 << "" << true;
        // "7" has no button in the civil status group: the key is refused, the text and the button
        // stay at 2, and nothing counts as modified.
        QTest::newRow("StatCiv 7") << "txtStatCiv"
                                   << "2"
                                   << "7"
                                   << "2" << 2 << "" << false;
        // "0" is refused in the civil status box as well.
        QTest::newRow("StatCiv 0") << "txtStatCiv"
                                   << ""
                                   << "0"
                                   << "" << 0 << "" << false;
        // "9" is taken as the missing value: it stays in the box, no button is on, the message is
        // shown and the record counts as modified.
        QTest::newRow("StatCiv 9") << "txtStatCiv"
                                   << "2"
                                   << "9"
                                   << "9" << 0 << mancante << true;
        // Enter and Backspace leave a one-digit civil status untouched and do not count as a
        // change.
        QTest::newRow("StatCiv Enter") << "txtStatCiv"
                                       << "2"
                                       << "\r"
                                       << "2" << 2 << "" << false;
        QTest::newRow("StatCiv Backspace") << "txtStatCiv"
                                           << "2"
                                           << "\b"
                                           << "2" << 2 << "" << false;
        QTest::newRow("TitStudio 4") << "txtTitStudio"
                                     << ""
                                     << "4"
                                     << "4" << 4 << "" << true;
        // The study title group has no button 5, so the key is refused.
        QTest::newRow("TitStudio 5") << "txtTitStudio"
                                     << ""
                                     << "5"
                                     << "" << 0 << "" << false;
        QTest::newRow("Luogo 5") << "txtLuogo"
                                 << ""
                                 << "5"
                                 << "5" << 5 << "" << true;
        // The malformation box has no option group (button -1 skips that check); it takes "9" and
        // "1" but not "0" or "2", and "9" does not count as modified while "1" does.
        QTest::newRow("Malformazioni 9") << "txtMalformazioniFetali"
                                         << ""
                                         << "9"
                                         << "9" << -1 << "" << false;
        QTest::newRow("Malformazioni 1") << "txtMalformazioniFetali"
                                         << ""
                                         << "1"
                                         << "1" << -1 << "" << true;
        QTest::newRow("Malformazioni 0") << "txtMalformazioniFetali"
                                         << ""
                                         << "0"
                                         << "" << -1 << "" << false;
        QTest::newRow("Malformazioni 2") << "txtMalformazioniFetali"
                                         << ""
                                         << "2"
                                         << "" << -1 << "" << false;
        // The consent box takes any digit and Backspace empties it; no button is ever on, and even
        // Enter counts as modified.
        QTest::newRow("Assenso 0") << "txtAssenso"
                                   << "2"
                                   << "0"
                                   << "0" << 0 << "" << true;
        QTest::newRow("Assenso 5") << "txtAssenso"
                                   << "2"
                                   << "5"
                                   << "5" << 0 << "" << true;
        QTest::newRow("Assenso 8") << "txtAssenso"
                                   << ""
                                   << "8"
                                   << "8" << 0 << "" << true;
        QTest::newRow("Assenso Enter") << "txtAssenso"
                                       << "2"
                                       << "\r"
                                       << "2" << 0 << "" << true;
        QTest::newRow("Assenso Backspace") << "txtAssenso"
                                           << "2"
                                           << "\b"
                                           << "" << 0 << "" << true;
        // Delete empties a one-digit box and counts as a change.
        QTest::newRow("StatCiv Delete") << "txtStatCiv"
                                        << "2"
                                        << "\x7f"
                                        << "" << 0 << "" << true;
        // Home puts the cursor before the single digit so Delete can remove it.
        QTest::newRow("Urgenza Home Delete") << "txtUrgenza"
                                             << "1"
                                             << "\x01\x7f"
                                             << "" << 0 << "" << true;
        QTest::newRow("Malformazioni Delete") << "txtMalformazioniFetali"
                                              << "9"
                                              << "\x7f"
                                              << "" << -1 << "" << true;
        QTest::newRow("Assenso Delete") << "txtAssenso"
                                        << "2"
                                        << "\x7f"
                                        << "" << 0 << "" << true;
        // Complication 4 warns with its own message while still taking the code.
        QTest::newRow("Complicazioni 4")
            << "txtComplicazioni"
            << ""
            << "4"
            << "4" << 4 << "La Donna Risulta Deceduta|JOL-2010" << true;
        // Multi-character boxes take more than one digit; on these, Enter also counts as a change.
        QTest::newRow("NatiVivi 12") << "txtNatiVivi"
                                     << ""
                                     << "12"
                                     << "12" << -1 << "" << true;
        QTest::newRow("GNasc Enter") << "txtGNasc"
                                     << "5"
                                     << "\r"
                                     << "5" << -1 << "" << true;
        // With the cursor at the end, Backspace drops the last digit: 1980 becomes 198.
        QTest::newRow("ANasc Backspace") << "txtANasc"
                                         << "1980"
                                         << "\b"
                                         << "198" << -1 << "" << true;
        QTest::newRow("ANasc Home Delete") << "txtANasc"
                                           << "1980"
                                           << "\x01\x7f"
                                           << "980" << -1 << "" << true;
        // Home then Delete removes the leading zero: 058 becomes 58 and 0100 becomes 100.
        QTest::newRow("birth province Home Delete") << "txtCodPrvNasc"
                                                    << "058"
                                                    << "\x01\x7f"
                                                    << "58" << -1 << "" << true;
        QTest::newRow("institute Home Delete") << "txtCodIstituto"
                                               << "0100"
                                               << "\x01\x7f"
                                               << "100" << -1 << "" << true;
    }
    void codeBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(int, button);
        QFETCH(QString, message);
        QFETCH(bool, modified);
        // Installs scripted dialogs for this test; each expected message needs one queued answer.
        auto &dialogs = ui::ScriptedDialogs::install();
        // An answer is queued only when the row expects a message, so an unexpected message shows
        // up in the count checked below.
        if (!message.isEmpty())
            dialogs.answer(ui::Answer::Ok);
        auto *t = f->findChild<QLineEdit *>(box);
        QVERIFY(t);
        // The field entry gives the name of the option group as "op" followed by its Nome; g stays
        // null for boxes without a group.
        const Campo *c = f->campi().Item(box);
        QVERIFY(c);
        OptionGroup *g = f->gruppo(QStringLiteral("op") + c->Nome);
        t->setText(before);
        // Turns on the button matching the starting digit; "9" has no button, so it is left out.
        if (g && !before.isEmpty() && before != QLatin1String("9"))
            f->opClear(QStringLiteral("op") + c->Nome, qint16(before.toInt()), true);
        // Both flags are reset after the setup, so only the typed keys decide whether the record
        // counts as modified.
        f->TipoEdit = 0;
        f->ControllaCB = false;
        t->setFocus(Qt::OtherFocusReason);
        mostraScheda(f, t);
        // The cursor goes to the end of the text, so Backspace removes the last character and Home
        // moves before the first.
        t->setCursorPosition(t->text().size());
        batti(keys);

        QCOMPARE(t->text(), after);
        if (button >= 0) {
            QVERIFY(g);
            QCOMPARE(scelto(*g), button);
        }
        // Exactly one message when the row names one, none otherwise.
        QCOMPARE(dialogs.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(dialogs.last().text, message.section(QLatin1Char('|'), 0, 0));
            QCOMPARE(dialogs.last().title, message.section(QLatin1Char('|'), 1));
            // Every message in this table carries the exclamation icon.
            QCOMPARE(dialogs.last().icon, ui::Icon::Exclamation);
        }
        // A modified record shows as TipoEdit 2 together with ControllaCB set.
        QCOMPARE(f->TipoEdit, qint16(modified ? 2 : 0));
        QCOMPARE(f->ControllaCB, modified);
    }

    // A new record stays new while it is typed.
    void newRecordStaysNew()
    {
        // TipoEdit 1 marks a new record; typing must leave it at 1 rather than raising it to 2 as
        // it does for a shown record in codeBoxes, while still turning the button on.
        f->TipoEdit = 1;
        f->txtUrgenza->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("2"));
        QCOMPARE(f->TipoEdit, qint16(1));
        QCOMPARE(f->opUrgenza.value(2)->isChecked(), true);
    }

    // Typed, the type of intervention opens and closes its description as a click does,
    // and Tab then reaches the description.
    void otherTypeTyped()
    {
        // The intervention boxes live on the second data tab.
        f->sstDati->setCurrentIndex(1);
        f->txtTipoInt->setFocus(Qt::OtherFocusReason);
        // Typing 5 enables the description but, unlike a click in optionClicks, keeps the focus on
        // the code box.
        batti(QStringLiteral("5"));
        QVERIFY(f->txtTipoIntAltro->isEnabled());
        QCOMPARE(fuoco(), f->txtTipoInt);
        batti(QStringLiteral("\t"));
        QCOMPARE(fuoco(), f->txtTipoIntAltro);
        // Tab from the description goes on to the next data box.
        batti(QStringLiteral("isterosuzione\t"));
        QCOMPARE(fuoco(), f->txtTerAnta);
        f->txtTipoInt->setFocus(Qt::OtherFocusReason);
        // Any other type disables the description and empties it, and Tab then passes over it.
        batti(QStringLiteral("3"));
        QVERIFY(!f->txtTipoIntAltro->isEnabled());
        QCOMPARE(f->txtTipoIntAltro->text(), QString());
        batti(QStringLiteral("\t"));
        QCOMPARE(fuoco(), f->txtTerAnta);
    }

    void jobCondition()
    {
        // A message is answered below, when "9" is typed.
        auto &dialogs = ui::ScriptedDialogs::install();
        // On an empty record the job boxes and their frames are off, so they are enabled before
        // the check.
        for (QWidget *w : std::initializer_list<QWidget *>{f->txtPosProf, f->txtRamoAtt,
                                                           f->framePosProf, f->frameRamoAtt})
            w->setEnabled(true);
        // Each text is paired with its group's button, so the reset below can be seen on both.
        f->txtPosProf->setText(QStringLiteral("4"));
        f->opClear(QStringLiteral("opPosProf"), 4, true);
        f->txtRamoAtt->setText(QStringLiteral("2"));
        f->opClear(QStringLiteral("opRamoAtt"), 2, true);
        f->txtCondProf->setFocus(Qt::OtherFocusReason);
        // Condition 2 sets position and branch to "0", turns off their buttons and disables all
        // four controls.
        batti(QStringLiteral("2"));
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("0"));
        QCOMPARE(f->txtRamoAtt->text(), QStringLiteral("0"));
        QCOMPARE(scelto(f->opPosProf), 0);
        QCOMPARE(scelto(f->opRamoAtt), 0);
        for (QWidget *w :
             {static_cast<QWidget *>(f->txtPosProf), static_cast<QWidget *>(f->txtRamoAtt),
              static_cast<QWidget *>(f->framePosProf), static_cast<QWidget *>(f->frameRamoAtt)})
            QVERIFY(!w->isEnabled());
        // Condition 1 enables the controls again but keeps the "0" already written.
        batti(QStringLiteral("1"));
        QVERIFY(f->txtPosProf->isEnabled() && f->frameRamoAtt->isEnabled());
        QCOMPARE(f->txtPosProf->text(), QStringLiteral("0"));
        // Condition 5 disables the branch of activity again.
        batti(QStringLiteral("5"));
        QVERIFY(!f->txtRamoAtt->isEnabled());
        dialogs.answer(ui::Answer::Ok);
        // "9" brings the missing-value message, whose title names CondProf, and enables the job
        // controls.
        batti(QStringLiteral("9"));
        QVERIFY(f->txtRamoAtt->isEnabled() && f->framePosProf->isEnabled());
        QCOMPARE(f->txtCondProf->text(), QStringLiteral("9"));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.last().title, QStringLiteral("JOL-2010 - Campo: CondProf"));

        // The same by the mouse.
        clicca(f->opCondProf.value(1));
        // The click writes the code into the box as a typed key does.
        QVERIFY(f->txtPosProf->isEnabled());
        QCOMPARE(f->txtCondProf->text(), QStringLiteral("1"));
        clicca(f->opCondProf.value(4));
        // The click on 4 disables the position and leaves "0" in the branch, and the focus returns
        // to the condition box rather than staying on the button clicked.
        QVERIFY(!f->txtPosProf->isEnabled());
        QCOMPARE(f->txtRamoAtt->text(), QStringLiteral("0"));
        QCOMPARE(fuoco(), f->txtCondProf);
    }

    void admissionRegime()
    {
        // The admission boxes live on the second data tab.
        f->sstDati->setCurrentIndex(1);
        f->txtDurataDeg->setText(QStringLiteral("7"));
        f->txtRegRicovero->setFocus(Qt::OtherFocusReason);
        // Regime 2 writes "0" in the length of stay and disables it.
        batti(QStringLiteral("2"));
        QCOMPARE(f->txtDurataDeg->text(), QStringLiteral("0"));
        QVERIFY(!f->txtDurataDeg->isEnabled());
        // Regime 1 enables the length of stay again, keeps its "0" and leaves the focus in the
        // regime box.
        batti(QStringLiteral("1"));
        QVERIFY(f->txtDurataDeg->isEnabled());
        QCOMPARE(f->txtDurataDeg->text(), QStringLiteral("0"));
        QCOMPARE(fuoco(), f->txtRegRicovero);
        auto &dialogs = ui::ScriptedDialogs::install();
        dialogs.answer(ui::Answer::Ok);
        // "9" gives a message, empties the length of stay and sends the focus there.
        batti(QStringLiteral("9"));
        QCOMPARE(f->txtDurataDeg->text(), QString());
        QVERIFY(f->txtDurataDeg->isEnabled());
        QCOMPARE(fuoco(), f->txtDurataDeg);
        batti(QStringLiteral("5")); // an empty length of stay is refused on leaving

        // A record being shown with the code "9" does not pull the focus to the days.
        f->cbNuovo->setFocus(Qt::OtherFocusReason);
        // The record-shown path is copied by setting the text directly while another control holds
        // the focus on the first tab.
        f->sstDati->setCurrentIndex(0);
        f->txtRegRicovero->setText(QStringLiteral("9"));
        // The code "9" still enables the days, but neither the focus nor the shown tab moves.
        QVERIFY(f->txtDurataDeg->isEnabled());
        QCOMPARE(fuoco(), f->cbNuovo);
        QCOMPARE(f->sstDati->currentIndex(), 0);

        // A click on regime 2 acts as typing 2 and returns the focus to the regime box.
        clicca(f->opRegRicovero.value(2));
        QCOMPARE(f->txtRegRicovero->text(), QStringLiteral("2"));
        QCOMPARE(f->txtDurataDeg->text(), QStringLiteral("0"));
        QVERIFY(!f->txtDurataDeg->isEnabled());
        QCOMPARE(fuoco(), f->txtRegRicovero);
    }

    void optionClicks()
    {
        f->sstDati->setCurrentIndex(1);
        // Clicking type 5 writes the code, enables the description and moves the focus into it, so
        // typing can go on there; the click counts as a change.
        clicca(f->opTipoInt.value(5));
        QCOMPARE(f->txtTipoInt->text(), QStringLiteral("5"));
        QVERIFY(f->txtTipoIntAltro->isEnabled());
        QCOMPARE(fuoco(), f->txtTipoIntAltro);
        QCOMPARE(f->TipoEdit, qint16(2));
        QCOMPARE(f->ControllaCB, true);
        batti(QStringLiteral("aspirazione"));
        QCOMPARE(f->txtTipoIntAltro->text(), QStringLiteral("aspirazione"));
        // Clicking another type disables and empties the description, and the focus returns to the
        // code box.
        clicca(f->opTipoInt.value(2));
        QCOMPARE(f->txtTipoInt->text(), QStringLiteral("2"));
        QVERIFY(!f->txtTipoIntAltro->isEnabled());
        QCOMPARE(f->txtTipoIntAltro->text(), QString());
        QCOMPARE(fuoco(), f->txtTipoInt);

        auto &dialogs = ui::ScriptedDialogs::install();
        dialogs.answer(ui::Answer::Ok);
        // The complication 4 warning also follows a click, with the code written into its box.
        clicca(f->opComplicazioni.value(4));
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("La Donna Risulta Deceduta")});
        QCOMPARE(f->txtComplicazioni->text(), QStringLiteral("4"));

        // A button set by code while a box has the focus writes nothing.
        f->txtLuogo->setFocus(Qt::OtherFocusReason);
        // A click without the button having taken the focus turns the button on but leaves the box
        // empty.
        f->opLuogo.value(3)->click();
        QCOMPARE(f->txtLuogo->text(), QString());
        QVERIFY(f->opLuogo.value(3)->isChecked());
    }

    // Tab walks the data boxes in their order over both tabs, showing the tab of the box
    // it reaches, and from the last box comes back to the first box of the record.
    void tabChain()
    {
        // The description is kept out of the chain, as it is on an empty record.
        f->txtTipoIntAltro->setEnabled(false);
        f->txtDurataDeg->setText(QStringLiteral("5")); // an empty length of stay is refused on leaving
        // The walk starts on the institute box, which comes before the data boxes in the Tab
        // order.
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        QStringList seen;
        // 38 presses cover the 34 data boxes of an empty record and then four more, enough to see
        // the wrap back to the birth day.
        for (int i = 0; i < 38; ++i) {
            batti(QStringLiteral("\t"));
            // The combo's inner edit line is mapped to adcmbCittadinanza, so the list holds form
            // names only.
            QWidget *w = controllo(fuoco());
            QVERIFY(w);
            seen << w->objectName();
            // For every box known to campi(), the tab shown must be the box's STab; fields with
            // NumCar of 8 are not checked.
            if (const Campo *c = f->campi().Item(w->objectName()))
                QVERIFY2(f->sstDati->currentIndex() == c->STab || c->NumCar == 8,
                         qPrintable(w->objectName()));
        }
        const QStringList expected = {"txtGNasc",
                                      "txtMNasc",
                                      "txtANasc",
                                      "txtCodPrvNasc",
                                      "txtCodComNasc",
                                      "txtCodPrvRes",
                                      "txtCodComRes",
                                      "adcmbCittadinanza",
                                      "txtCodCittadinanza",
                                      "txtStatCiv",
                                      "txtTitStudio",
                                      "txtCondProf",
                                      "txtNatiVivi",
                                      "txtNatiMorti",
                                      "txtAborSpont",
                                      "txtNJOL",
                                      "txtEtaGest",
                                      "txtSettAmenorrea",
                                      "txtMalformazioniFetali",
                                      "txtGInt",
                                      "txtMInt",
                                      "txtAInt",
                                      "txtGCert",
                                      "txtMCert",
                                      "txtACert",
                                      "txtCertificazione",
                                      "txtUrgenza",
                                      "txtAssenso",
                                      "txtLuogo",
                                      "txtTipoInt",
                                      "txtTerAnta",
                                      "txtRegRicovero",
                                      "txtDurataDeg",
                                      "txtComplicazioni",
                                      "txtGNasc",
                                      "txtMNasc",
                                      "txtANasc",
                                      "txtCodPrvNasc"};
        QCOMPARE(seen, expected); // the job boxes are off on an empty record
    }

    void tabSwitches()
    {
        // Tab from the last box of the first tab must show the second tab and enter its first box;
        // Shift+Tab goes back the same way.
        f->txtMalformazioniFetali->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("\t"));
        QCOMPARE(f->sstDati->currentIndex(), 1);
        QCOMPARE(fuoco(), f->txtGInt);
        batti(QStringLiteral("\x19"));
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(fuoco(), f->txtMalformazioniFetali);

        // Taking the focus into the last box already shows its tab.
        f->txtComplicazioni->setFocus(Qt::OtherFocusReason);
        QCOMPARE(f->sstDati->currentIndex(), 1);
        // Tab from the last box wraps to the birth day on the first tab, not to the institute box.
        batti(QStringLiteral("\t"));
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(fuoco(), f->txtGNasc);

        // Leaving the last box for a control after it keeps the tab.
        f->txtComplicazioni->setFocus(Qt::OtherFocusReason);
        // A mouse move to a control outside the data boxes keeps the second tab on show.
        f->cbNuovo->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f->sstDati->currentIndex(), 1);
        // A click into the institute box from the last box goes to the first box of the record.
        f->txtComplicazioni->setFocus(Qt::OtherFocusReason);
        // The click into the institute box is sent on to the birth day, the first box of the
        // record, with its tab shown.
        f->txtCodIstituto->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(fuoco(), f->txtGNasc);

        // Tab in the button row runs along it and comes back into the data boxes.
        f->cbLast->setEnabled(true);
        f->cbLast->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("\t"));
        QCOMPARE(fuoco(), f->txtCodIstituto);
    }

    void tabIndexes()
    {
        // TabIndex is a static lookup by object name, giving each control its place in the Tab
        // order.
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtCodIstituto")), 0);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtMalformazioniFetali")), 21);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtGInt")), 24);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtComplicazioni")), 37);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("sstDati")), 38);
        // The description and the length of stay sit far later than the other data boxes.
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtTipoIntAltro")), 102);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("txtDurataDeg")), 112);
        QCOMPARE(frmQ40::TabIndex(QStringLiteral("cbEsci")), 127);
        // The exact place of the place-of-intervention group is not fixed here, only that it is
        // not before the first box of the second tab.
        QVERIFY(frmQ40::TabIndex(QStringLiteral("opLuogo")) >= 24);
    }

    // ---- place and nationality codes

    void provinceEnter_data()
    {
        // Whether the birth or the residence boxes are used.
        QTest::addColumn<bool>("nascita");
        QTest::addColumn<QString>("prov");
        // Text put in the municipality box before the province is typed.
        QTest::addColumn<QString>("comBefore");
        QTest::addColumn<QString>("message"); // "" when found
        QTest::addColumn<QString>("comAfter");
        QTest::addColumn<QString>("caption");
        // A province found by its "888" row replaces the previous municipality with 888, and the
        // place button shows the name of that row (001888 is Torino).
        QTest::newRow("birth 001") << true << "001"
                                   << "272"
                                   << ""
                                   << "888"
                                   << "Torino";
        // One digit is enough: "1" finds province 001.
        QTest::newRow("birth 1") << true << "1"
                                 << ""
                                 << ""
                                 << "888"
                                 << "Torino";
        QTest::newRow("residence 058") << false << "058"
                                       << ""
                                       << ""
                                       << "888"
                                       << "Roma";
        // A province with no "888" row is refused, and the earlier municipality stays.
        QTest::newRow("birth 077 without its row") << true << "077"
                                                   << "001"
                                                   << "Codice provincia di nascita errato"
                                                   << "001"
                                                   << "";
        // A province absent from the table is refused on the residence side with its own text.
        QTest::newRow("residence 150 unknown") << false << "150"
                                               << ""
                                               << "Codice provincia di residenza errato"
                                               << ""
                                               << "";
        // Province 888 finds the row 888888 and shows its name.
        QTest::newRow("birth 888") << true << "888"
                                   << ""
                                   << ""
                                   << "888"
                                   << "Non indicato";
        // Province 000 keeps the foreign municipality 203 and leaves the button caption empty, on
        // both sides.
        QTest::newRow("birth 000") << true << "000"
                                   << "203"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("residence 000") << false << "000"
                                       << "203"
                                       << ""
                                       << ""
                                       << "";
    }
    void provinceEnter()
    {
        QFETCH(bool, nascita);
        QFETCH(QString, prov);
        QFETCH(QString, comBefore);
        QFETCH(QString, message);
        QFETCH(QString, comAfter);
        QFETCH(QString, caption);
        // The province, municipality and button of the chosen side are picked together so one body
        // serves both.
        QLineEdit *P = nascita ? f->txtCodPrvNasc : f->txtCodPrvRes;
        QLineEdit *C = nascita ? f->txtCodComNasc : f->txtCodComRes;
        QPushButton *b = nascita ? f->cbComuneNascita : f->cbComuneResidenza;
        auto &dialogs = ui::ScriptedDialogs::install();
        if (!message.isEmpty())
            dialogs.answer(ui::Answer::Ok);
        // The municipality is filled before the province box takes the focus, since the province's
        // confirmation rewrites it.
        C->setText(comBefore);
        P->setFocus(Qt::OtherFocusReason);
        batti(prov);
        // Typed but not yet confirmed, the province box is red.
        QCOMPARE(sfondo(P), kRosso);
        // Enter confirms the province and runs its lookup.
        batti(QStringLiteral("\r"));
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(C->text(), comAfter);
        QCOMPARE(b->text(), caption);
        // When found, the focus goes on to the municipality and the red goes away; when refused,
        // the focus stays, the box stays red, and the message has no icon.
        if (message.isEmpty()) {
            QCOMPARE(fuoco(), C);
            QVERIFY(sfondo(P) != kRosso);
        } else {
            QCOMPARE(fuoco(), P);
            QCOMPARE(sfondo(P), kRosso);
            QCOMPARE(dialogs.last().icon, ui::Icon::None);
            QCOMPARE(dialogs.last().title, QStringLiteral("JOL-2010"));
        }
    }

    // Leaving a province box by Tab or the mouse: only the residence side empties the
    // municipality of a foreign country; a confirmed province resets it to the whole province.
    void provinceLeave_data()
    {
        QTest::addColumn<bool>("nascita");
        QTest::addColumn<QString>("prov");
        QTest::addColumn<QString>("comAfter");
        // Leaving with 000 keeps the foreign municipality on the birth side, but empties it on the
        // residence side.
        QTest::newRow("birth 000") << true << "000"
                                   << "203";
        QTest::newRow("residence 000") << false << "000"
                                       << "";
        // A confirmed province resets the municipality to 888, the whole province.
        QTest::newRow("birth 001") << true << "001"
                                   << "888";
        QTest::newRow("residence 058") << false << "058"
                                       << "888";
        // A blank birth province leaves the municipality as it was.
        QTest::newRow("birth blank") << true << ""
                                     << "203";
    }
    void provinceLeave()
    {
        QFETCH(bool, nascita);
        QFETCH(QString, prov);
        QFETCH(QString, comAfter);
        QLineEdit *P = nascita ? f->txtCodPrvNasc : f->txtCodPrvRes;
        QLineEdit *C = nascita ? f->txtCodComNasc : f->txtCodComRes;
        auto &dialogs = ui::ScriptedDialogs::install();
        // The municipality starts at 203 in every row, so any rewrite on leaving can be seen.
        P->setText(prov);
        C->setText(QStringLiteral("203"));
        P->setFocus(Qt::OtherFocusReason);
        // Tab leaves the province; in every row the focus reaches the municipality and no message
        // is shown.
        batti(QStringLiteral("\t"));
        QCOMPARE(fuoco(), C);
        QCOMPARE(C->text(), comAfter);
        QCOMPARE(dialogs.shown.size(), 0);
    }

    void municipality()
    {
        auto &dialogs = ui::ScriptedDialogs::install();
        // A municipality typed before its province.
        dialogs.answer(ui::Answer::Ok);
        f->txtCodComRes->setFocus(Qt::OtherFocusReason);
        // A digit typed with no province is refused: an information message with Ok and Cancel is
        // shown, and the focus is sent to the residence province.
        batti(QStringLiteral("5"));
        QCOMPARE(f->txtCodComRes->text(), QString());
        QCOMPARE(dialogs.last().text, QStringLiteral("Immettere prima il codice della "
                                                     "provincia\r\n(primi 3 caratteri del codice "
                                                     "comune)"));
        QCOMPARE(dialogs.last().title, QStringLiteral("JOL-2010 "));
        QCOMPARE(dialogs.last().icon, ui::Icon::Information);
        QCOMPARE(dialogs.last().buttons, ui::Buttons::OkCancel);
        QCOMPARE(fuoco(), f->txtCodPrvRes);

        // Birth: 058 + 091 with Enter goes on to the residence province.
        f->txtCodPrvNasc->setText(QStringLiteral("058"));
        f->txtCodComNasc->setFocus(Qt::OtherFocusReason);
        // The typed municipality is red until Enter confirms it.
        batti(QStringLiteral("091"));
        QCOMPARE(sfondo(f->txtCodComNasc), kRosso);
        batti(QStringLiteral("\r"));
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Roma"));
        QVERIFY(sfondo(f->txtCodComNasc) != kRosso);
        // After a confirmed birth municipality, Enter moves on to the residence province.
        QCOMPARE(fuoco(), f->txtCodPrvRes);

        // Residence: a wrong code keeps the focus, a right one goes on to the nationality.
        f->txtCodPrvRes->setText(QStringLiteral("001"));
        f->txtCodComRes->setFocus(Qt::OtherFocusReason);
        QCOMPARE(f->txtCodComRes->text(), QStringLiteral("888")); // the province confirmed
        // Selecting all lets the typed digits replace the 888 rather than add to it.
        f->txtCodComRes->selectAll();
        // 001999 is not in the table, so Enter is refused with a message, the focus stays and the
        // box stays red.
        batti(QStringLiteral("999"));
        dialogs.answer(ui::Answer::Ok);
        batti(QStringLiteral("\r"));
        QCOMPARE(dialogs.last().text, QStringLiteral("Codice comune di residenza errato"));
        QCOMPARE(fuoco(), f->txtCodComRes);
        QCOMPARE(sfondo(f->txtCodComRes), kRosso);
        f->txtCodComRes->selectAll();
        // "86" is taken as 086, the row 001086 of Chieri; a confirmed residence moves on to the
        // nationality code.
        batti(QStringLiteral("86\r"));
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("Chieri"));
        QCOMPARE(fuoco(), f->txtCodCittadinanza);

        // "888" is the place not given.
        f->txtCodComNasc->setFocus(Qt::OtherFocusReason);
        f->txtCodComNasc->selectAll();
        // Municipality 888 also writes 888 into the province box, giving the row 888888 of places
        // not given.
        batti(QStringLiteral("888\r"));
        QCOMPARE(f->txtCodPrvNasc->text(), QStringLiteral("888"));
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Non indicato"));
        // Every queued answer was used, so each expected message did appear.
        QCOMPARE(dialogs.pending(), 0);
    }

    // A leave that refuses the code says so once and keeps the focus in the box; the
    // control the operator was going to is not left in turn, and a box or a popup
    // taking the focus is no leave.
    void leaveRefusedOnce()
    {
        auto &dialogs = ui::ScriptedDialogs::install();
        // Province 001 with municipality 999 matches no row, so leaving the municipality is
        // refused.
        f->txtCodPrvNasc->setText(QStringLiteral("001"));
        f->txtCodComNasc->setText(QStringLiteral("999"));
        f->txtCodPrvRes->setText(QStringLiteral("150")); // would be refused on its own leave
        f->txtCodComNasc->setFocus(Qt::OtherFocusReason);
        dialogs.answer(ui::Answer::Ok);
        // Tab is refused: one message, and the focus stays in the municipality.
        batti(QStringLiteral("\t"));
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Codice comune di nascita errato")});
        QCOMPARE(fuoco(), f->txtCodComNasc);
        // Again by the mouse: again once.
        dialogs.answer(ui::Answer::Ok);
        // Clicking into the residence province is refused in the same way with one more message;
        // the residence province, which would be refused on its own, is not checked in turn.
        f->txtCodPrvRes->setFocus(Qt::MouseFocusReason);
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(fuoco(), f->txtCodComNasc);

        // A message box of the toolkit over the form.
        QMessageBox box(QMessageBox::Information, QStringLiteral("x"), QStringLiteral("x"),
                        QMessageBox::Ok, f);
        box.open();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.close();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(fuoco(), f->txtCodComNasc);
        QCOMPARE(dialogs.shown.size(), 2);

        // A popup over the form.
        {
            // A popup menu taking the focus must not count as a leave either.
            QMenu menu(f);
            menu.addAction(QStringLiteral("x"));
            menu.popup(f->mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            menu.close();
        }
        QCOMPARE(fuoco(), f->txtCodComNasc);
        QCOMPARE(dialogs.shown.size(), 2);

        // Keys reaching the form before it is activated again (a window manager slow, or
        // absent, to give it back): the key preview still applies, and leaving the box is
        // still a leave.
        QWidget altra;
        altra.show();
        altra.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&altra));
        QVERIFY(!f->isActiveWindow());
        f->txtCodComNasc->selectAll();
        // The key preview still refuses the letter; the selected text stays 999.
        QTest::keyClick(f->txtCodComNasc, Qt::Key_A);
        QCOMPARE(f->txtCodComNasc->text(), QStringLiteral("999"));
        dialogs.answer(ui::Answer::Ok);
        // Tab from the inactive form is still a leave: it is refused with a third message.
        QTest::keyClick(f->txtCodComNasc, Qt::Key_Tab);
        QCOMPARE(dialogs.shown.size(), 3);
        QCOMPARE(fuoco(), f->txtCodComNasc);

        // Mended, the box lets the focus go.
        f->txtCodComNasc->setText(QStringLiteral("272"));
        batti(QStringLiteral("\t"));
        QCOMPARE(fuoco(), f->txtCodPrvRes);
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Torino"));
        QCOMPARE(dialogs.shown.size(), 3);
    }

    // A reference database that cannot be read: the operator is told, the code is refused,
    // and the form goes on.
    void unreadableReference()
    {
        auto &dialogs = ui::ScriptedDialogs::install();
        // The recordset of the birth-province lookup is closed and its connection pointed at a
        // file under the program folder, so the next lookup cannot read it.
        f->adcProvNasc.rs().Close();
        f->adcProvNasc.ConnectionString = vb::connString(prog->file(QStringLiteral("manca.dat")));
        // Two answers: the first for the critical error from the failed read, the second for the
        // refusal of the code.
        dialogs.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
        f->txtCodPrvNasc->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("001\r"));
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(dialogs.shown[0].icon, ui::Icon::Critical);
        QCOMPARE(dialogs.last().text, QStringLiteral("Codice provincia di nascita errato"));
        // The typed code is kept and the focus stays, so the operator can try again.
        QCOMPARE(fuoco(), f->txtCodPrvNasc);
        QCOMPARE(f->txtCodPrvNasc->text(), QStringLiteral("001"));
    }

    void nationality()
    {
        // "3" is red until Enter, which finds the nationality with code 003.
        f->txtCodCittadinanza->setFocus(Qt::OtherFocusReason);
        batti(QStringLiteral("3"));
        QCOMPARE(sfondo(f->txtCodCittadinanza), kRosso);
        batti(QStringLiteral("\r"));
        QCOMPARE(f->adcmbCittadinanza->currentText(), QStringLiteral("Cittadinanza di prova"));
        QVERIFY(sfondo(f->txtCodCittadinanza) != kRosso);

        // Chosen by name: Enter on a name of the list writes its code.
        f->adcmbCittadinanza->setFocus(Qt::OtherFocusReason);
        // The name is matched without regard to case: "austria" finds Austria and writes its code
        // 203, then sends the focus to the code box.
        f->adcmbCittadinanza->setEditText(QStringLiteral("austria"));
        batti(QStringLiteral("\r"));
        QCOMPARE(f->txtCodCittadinanza->text(), QStringLiteral("203"));
        QCOMPARE(fuoco(), f->txtCodCittadinanza);
        f->adcmbCittadinanza->setFocus(Qt::OtherFocusReason);
        // A name not in the list leaves the code as it was, marks the code box red and keeps the
        // focus in the combo.
        f->adcmbCittadinanza->setEditText(QStringLiteral("Atlantide"));
        batti(QStringLiteral("\r"));
        QCOMPARE(f->txtCodCittadinanza->text(), QStringLiteral("203"));
        QCOMPARE(sfondo(f->txtCodCittadinanza), kRosso);
        QCOMPARE(controllo(fuoco()), f->adcmbCittadinanza);
        // Chosen from the list.
        f->adcmbCittadinanza->setCurrentIndex(
            f->adcmbCittadinanza->findText(QStringLiteral("Italia")));
        emit f->adcmbCittadinanza->activated(f->adcmbCittadinanza->currentIndex());
        QCOMPARE(f->txtCodCittadinanza->text(), QStringLiteral("100"));
        QVERIFY(sfondo(f->txtCodCittadinanza) != kRosso);
    }

    // Through the window as the keyboard delivers keys: Rome as birth place, Italy.
    void typedThroughTheWindow()
    {
        // Keys sent to the window are routed by the toolkit to the focused box, passing through
        // the key preview as real keyboard input does.
        QWindow *w = f->windowHandle();
        QVERIFY(w);
        auto keyClicks = [](QWindow *win, const QString &text) {
            for (QChar ch : text)
                QTest::keyClick(win, ch.toLatin1());
        };
        f->txtCodPrvNasc->setFocus(Qt::OtherFocusReason);
        keyClicks(w, QStringLiteral("058"));
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(fuoco(), f->txtCodComNasc);
        keyClicks(w, QStringLiteral("091"));
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Roma"));
        QCOMPARE(fuoco(), f->txtCodPrvRes);
        f->txtCodCittadinanza->setFocus(Qt::OtherFocusReason);
        // The "x" is dropped by the key preview, so the code becomes 100.
        keyClicks(w, QStringLiteral("1x00"));
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(f->txtCodCittadinanza->text(), QStringLiteral("100"));
        QCOMPARE(f->adcmbCittadinanza->currentText(), QStringLiteral("Italia"));
    }

    // ---- the look of the form

    // Every option button reads whole and touches no other; the four pregnancy captions
    // each stand beside their own box.
    void layoutReadsApart()
    {
        // Each tab is shown in turn so that its groups are laid out before their geometry is read.
        for (int tab = 0; tab < 2; ++tab) {
            f->sstDati->setCurrentIndex(tab);
            const auto frames = f->sstDati->widget(tab)->findChildren<QGroupBox *>();
            for (QGroupBox *g : frames) {
                const auto buttons = g->findChildren<QRadioButton *>();
                for (QRadioButton *b : buttons) {
                    // A button narrower than its size hint would clip its caption.
                    QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
                    // The button must lie wholly inside its group.
                    QVERIFY2(g->rect().contains(QRect(b->mapTo(g, QPoint()), b->size())),
                             qPrintable(b->text()));
                    // The round marks of two buttons one above the other keep apart.
                    const int mark =
                        b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, b);
                    for (QRadioButton *o : buttons) {
                        if (o == b)
                            continue;
                        QVERIFY2(!b->geometry().intersects(o->geometry()),
                                 qPrintable(b->text() + " / " + o->text()));
                        // Buttons in the same column must have tops at least the mark height plus
                        // two pixels apart.
                        if (o->x() == b->x())
                            QVERIFY2(qAbs(o->y() - b->y()) >= mark + 2,
                                     qPrintable(b->text() + " / " + o->text()));
                    }
                }
            }
        }
        // The pregnancy boxes sit on the first tab.
        f->sstDati->setCurrentIndex(0);
        auto *g = f->findChild<QGroupBox *>(QStringLiteral("frameGravidanze"));
        QVERIFY(g);
        const QList<QLineEdit *> boxes = {f->txtNatiVivi, f->txtNatiMorti, f->txtAborSpont,
                                          f->txtNJOL};
        const QStringList caps = {"Nati Vivi", "Nati Morti", "Aborti spontanei", "J.O.L."};
        QList<QRect> taken;
        for (int i = 0; i < 4; ++i) {
            QLabel *l = nullptr;
            for (QLabel *x : g->findChildren<QLabel *>())
                if (x->text() == caps[i])
                    l = x;
            QVERIFY2(l, qPrintable(caps[i]));
            // The caption is taken as drawn against the right edge of its label, so its rectangle
            // runs from the label's right edge minus the text width, for the full label height.
            const QRect text(
                l->mapTo(g, QPoint(l->width() - l->fontMetrics().horizontalAdvance(caps[i]), 0)),
                QSize(l->fontMetrics().horizontalAdvance(caps[i]), l->height()));
            const QRect box(boxes[i]->mapTo(g, QPoint()), boxes[i]->size());
            // Beside its box: on its line, just before it.
            QVERIFY2(text.right() < box.left() && box.left() - text.right() < 12,
                     qPrintable(caps[i]));
            // The caption and its box overlap vertically, which puts them on one line.
            QVERIFY2(text.top() < box.bottom() && box.top() < text.bottom(), qPrintable(caps[i]));
            // Each caption keeps three pixels on either side clear of every earlier caption and
            // box.
            for (const QRect &r : taken)
                QVERIFY2(!r.adjusted(-3, 0, 3, 0).intersects(text), qPrintable(caps[i]));
            taken << text << box;
        }
    }

    // The status filters show the colours they stand for, not a lighter shade of them.
    void statusButtonColours()
    {
        // The form is rendered into an image, so the colours are read as drawn.
        const QImage img = f->grab().toImage();
        const struct {
            QPushButton *b;
            QColor c;
        } cases[] = {{f->cbTutte, QColor(0x00, 0x80, 0x80)},
                     {f->cbComplete, QColor(0x00, 0x00, 0xC0)},
                     {f->cbIncomplete, QColor(0x80, 0x00, 0x00)}};
        // Widget geometry is in logical pixels; the device pixel ratio maps it to image pixels, so
        // a centre at (50, 20) with a ratio of 2 is read at (100, 40).
        const qreal dpr = img.devicePixelRatio();
        for (const auto &c : cases) {
            const QPoint centre = c.b->geometry().center() * dpr;
            // An exact match is required, so a lighter shade of the colour fails.
            QCOMPARE(QColor(img.pixel(centre)), c.c);
        }
    }
};

// Creates the application and runs every private slot above as a test.
QTEST_MAIN(tst_frmQ40_keys)
#include "tst_frmQ40_keys.moc"
