// The whole road of an operator on the record form, typed with the keyboard and
// the mouse through the window, with the form's own timer running.
#include "SchedeProva.h"
#include "ScriptedDialogs.h"
#include "Wiring.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QWindow>

using namespace JOL2000_Main;
using namespace schede_prova;

namespace
{
// The boxes in the order the Tab key visits them on a new record, with what is typed.
const QList<QPair<const char *, const char *>> kScheda = {
    {"txtCodIstituto", "01000401"},
    {"txtGNasc", "10"},
    {"txtMNasc", "3"},
    {"txtANasc", "1980"},
    {"txtCodPrvNasc", "001"},
    {"txtCodComNasc", "272"},
    {"txtCodPrvRes", "058"},
    {"txtCodComRes", "091"},
    {"adcmbCittadinanza", ""},
    {"txtCodCittadinanza", "100"},
    {"txtStatCiv", "2"},
    {"txtTitStudio", "3"},
    {"txtCondProf", "1"},
    {"txtPosProf", "4"},
    {"txtRamoAtt", "2"},
    {"txtNatiVivi", "1"},
    {"txtNatiMorti", "0"},
    {"txtAborSpont", "0"},
    {"txtNJOL", "0"},
    {"txtEtaGest", "1"},
    {"txtSettAmenorrea", "8"},
    {"txtMalformazioniFetali", "9"},
    {"txtGInt", "10"},
    {"txtMInt", "3"},
    {"txtAInt", "2010"},
    {"txtGCert", "1"},
    {"txtMCert", "3"},
    {"txtACert", "2010"},
    {"txtCertificazione", "1"},
    {"txtUrgenza", "2"},
    {"txtAssenso", "0"},
    {"txtLuogo", "3"},
    {"txtTipoInt", "2"},
    {"txtTerAnta", "1"},
    {"txtRegRicovero", "1"},
    {"txtDurataDeg", "1"},
    {"txtComplicazioni", "1"}};

// Reads the row whose NumScheda equals numero, through a connection of its own, with every column
// turned to text. It returns an empty map when no row matches. A column without a value reads as
// an empty string, so it cannot be told apart from an empty text.
QMap<QString, QString> riga(const QString &path, const QString &numero)
{
    db::Connection c(path);
    // The record number is bound to the placeholder rather than spliced into the SQL.
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM tabModQ40 WHERE NumScheda = ?"), {numero});
    QMap<QString, QString> out;
    // Only the first matching row is read.
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out[q.record().fieldName(i)] = q.value(i).toString();
    return out;
}

// The stored row with a column without a value told apart from an empty one.
QMap<QString, QString> rigaEsatta(const QString &path, const QString &numero)
{
    // Same query as riga, but each value is quoted and a column without a value becomes the bare
    // word NULL. An empty text therefore reads as '' and a missing value as NULL, so the two stay
    // distinct when maps are compared.
    db::Connection c(path);
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM tabModQ40 WHERE NumScheda = ?"), {numero});
    QMap<QString, QString> out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out[q.record().fieldName(i)] =
                q.value(i).isNull() ? QStringLiteral("NULL") : "'" + q.value(i).toString() + "'";
    return out;
}

// Columns that replace those of the complete record; a QVariant without a value stores none.
using Cambi = QList<QPair<QString, QVariant>>;
using Testi = QMap<QString, QString>;

// A new archive `nome` holding the complete record 000001 with `cambi`, flagged complete:
// a record the checks have never judged whole, as an import leaves it.
QString archivioCon(const ProvaScheda &prova, const QString &nome, const Cambi &cambi)
{
    // Builds the column map from completa(nome, 1), then lays cambi over it; a key in cambi
    // replaces its column or adds a new one. The function returns what nuovoArchivio returns,
    // which the tests use as the archive path.
    return prova.nuovoArchivio(nome, QStringLiteral("2010"), [&](const QString &path) {
        QMap<QString, QVariant> colonne;
        for (const auto &[n, v] : completa(nome, 1))
            colonne[n] = v;
        for (const auto &[n, v] : cambi)
            colonne[n] = v;
        // Fills names, placeholders and values in one pass over the same QMap, so the n-th name
        // always lines up with the n-th value. QMap keeps the keys sorted, so the column order is
        // alphabetical.
        QStringList nomi, segni;
        QVariantList valori;
        for (auto it = colonne.cbegin(); it != colonne.cend(); ++it) {
            nomi << it.key();
            segni << QStringLiteral("?");
            valori << it.value();
        }
        db::Connection c(path);
        // DatiOK is written as the literal 1 after the bound columns. For example, cambi
        // {NatiVivi, "1a"} stores the complete record with NatiVivi "1a" and still flagged
        // complete.
        c.exec(QStringLiteral("INSERT INTO tabModQ40 (%1, DatiOK) VALUES (%2, 1)")
                   .arg(nomi.join(QLatin1Char(',')), segni.join(QLatin1Char(','))),
               valori);
    });
}

// Builds the expected "save anyway" question. The advice paragraph, with its own break, is added
// only when consiglio is not empty. For example, domanda("NATI VIVI") gives "Il campo NATI VIVI è
// mancante o sbagliato\r\n\r\nSalvo comunque la Scheda come Incompleta".
QString domanda(const QString &campo, const QString &consiglio = QString())
{
    return QStringLiteral("Il campo ") + campo + QStringLiteral(" è mancante o sbagliato\r\n\r\n") +
           (consiglio.isEmpty() ? QString() : consiglio + QStringLiteral("\r\n\r\n")) +
           QStringLiteral("Salvo comunque la Scheda come Incompleta");
}

// The three roads by which pasted text reaches a box without keys: the context menu's paste, a
// drag and drop, and the middle button's selection.
enum class Strada { Menu, Trascina, Centrale };
} // namespace

// Registers the row types so they can serve as QTest data columns.
Q_DECLARE_METATYPE(Cambi)
Q_DECLARE_METATYPE(Strada)

class tst_strada : public ProvaScheda
{
    Q_OBJECT

    // Keys as the keyboard delivers them, to the window; the timer ticks in between.
    static void batti(QWidget *form, const QString &keys)
    {
        // Sends the keys to the window, not to a widget, so they reach the focused box through the
        // application's normal focus routing, as typed keys do.
        QWindow *w = form->windowHandle();
        for (QChar ch : keys) {
            // A tab character becomes a Tab key press. Every other character is sent as its
            // Latin-1 code.
            if (ch == QLatin1Char('\t'))
                QTest::keyClick(w, Qt::Key_Tab);
            else
                QTest::keyClick(w, ch.toLatin1());
            // Waits a little after each key so the event loop, and with it the form's timer, runs
            // between keystrokes.
            QTest::qWait(5);
        }
    }

    // Types the record from the focused institute box, leaving out the boxes named in `salta`
    // at the end of the form (they are never entered).
    static void scrivi(frmQ40 *f, int salta = 0)
    {
        // Stops salta entries before the end of kScheda. Before each entry it checks that the
        // focused widget is the expected box, so a change in the Tab order fails at the first box
        // out of place.
        for (int i = 0; i < kScheda.size() - salta; ++i) {
            const auto &[casella, valore] = kScheda[i];
            QWidget *w = QApplication::focusWidget();
            QVERIFY(w);
            QCOMPARE(w->objectName(), QString::fromLatin1(casella));
            // No Tab follows the last entry that is typed. With salta 1, for example, the loop
            // stops in txtDurataDeg and txtComplicazioni is never entered.
            batti(f, QString::fromLatin1(valore) + (i + 1 < kScheda.size() - salta ? "\t" : ""));
        }
    }

    // Waits for the caption because the form relabels the same button, for example from NUOVO to
    // SALVA or MODIFICA. An empty caption is used for the navigation buttons. The short wait after
    // the click lets the click's handlers and the timer run.
    static void clic(QPushButton *b, const char *caption)
    {
        QTRY_COMPARE(b->text(), QString::fromLatin1(caption));
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(30);
    }

    // A click into a box, then the tick that selects its text, so that what is typed replaces it.
    static void entra(QLineEdit *b)
    {
        // Waits first for the focus and then for the whole text to be selected, because the
        // selection arrives on a later tick than the click.
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), b);
        QTRY_COMPARE(b->selectedText(), b->text());
    }

    // Types the record as kScheda gives it, with the texts of `cambi` in place of some.
    static void scriviCon(frmQ40 *f, const QMap<QString, QString> &cambi)
    {
        // Looks up each box in cambi, falling back to kScheda's value. An empty text in cambi
        // types nothing into that box but still moves on with Tab.
        for (int i = 0; i < kScheda.size(); ++i) {
            const auto &[casella, valore] = kScheda[i];
            QWidget *w = QApplication::focusWidget();
            QVERIFY(w);
            QCOMPARE(w->objectName(), QString::fromLatin1(casella));
            const QString testo = cambi.value(casella, QString::fromLatin1(valore));
            batti(f, testo + (i + 1 < kScheda.size() ? "\t" : ""));
        }
    }

    // The form open on the archive, its timer running.
    frmQ40 *apriScheda()
    {
        // Starts the timer only when the form opened. incolla and tastiIncolla call apri directly
        // and leave the timer stopped.
        frmQ40 *f = apri();
        if (f)
            f->TimerQ40->start();
        return f;
    }

private slots:
    void initTestCase() { preparaProgramma(); }
    void cleanupTestCase() { chiudiProgramma(); }
    void cleanup() { scarica(); }

    void strada()
    {
        // d records every dialog shown and hands out the answers queued with answer().
        auto &d = ui::ScriptedDialogs::install();
        // The archive starts with no records, so the first NUOVO numbers its record 000001.
        const QString path = crea(*this, QStringLiteral("Strada"), 0);
        frmQ40 *f = apri();
        QVERIFY(f);
        // Skips the whole road when PerProve::CampoValido returns true for txtGNasc.
        if (PerProve::CampoValido(*f, QStringLiteral("txtGNasc")))
            QSKIP("the silent test of the boxes is not built in this tree");
        f->TimerQ40->start();

        // A complete record.
        clic(f->cbNuovo, "NUOVO");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        scrivi(f);
        clic(f->cbNuovo, "SALVA");
        // A record typed in full is saved without any dialog.
        QCOMPARE(d.shown.size(), 0);
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        // The number label's background tells complete from incomplete: dark blue here, red for
        // the incomplete record further on.
        QCOMPARE(f->lbSNumScheda->palette().color(QPalette::Window), QColor(0, 0, 0xC0));
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000001"));
        QCOMPARE(righe(path), 1);
        const QMap<QString, QString> prima = riga(path, QStringLiteral("000001"));
        // Every column must match completa, except CodUSL and SiglaPrv, which are checked on their
        // own against 205 and TO.
        for (const auto &[col, valore] : completa(QStringLiteral("Strada"), 1))
            if (col != QLatin1String("CodUSL") && col != QLatin1String("SiglaPrv"))
                QCOMPARE(prima.value(col), valore);
        QCOMPARE(prima.value("DatiOK"), QStringLiteral("1"));
        QCOMPARE(prima.value("CodUSL"), QStringLiteral("205"));
        QCOMPARE(prima.value("SiglaPrv"), QStringLiteral("TO"));

        // A second one with the complications never typed, stored incomplete.
        clic(f->cbNuovo, "NUOVO");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000002"));
        scrivi(f, 1);
        // The Yes is queued before the click, so the question shown during the save is answered
        // "save anyway".
        d.answer(ui::Answer::Yes);
        clic(f->cbNuovo, "SALVA");
        QCOMPARE(d.shown.size(), 1);
        QCOMPARE(d.last().text, QStringLiteral("Il campo COMPLICAZIONI è mancante o sbagliato\r\n\r\n"
                                               "Salvo comunque la Scheda come Incompleta"));
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->lbSNumScheda->palette().color(QPalette::Window), QColor(0xC0, 0, 0));
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000002 / 000002"));
        QCOMPARE(righe(path), 2);
        QCOMPARE(riga(path, QStringLiteral("000002")).value("DatiOK"), QStringLiteral("0"));
        // The column reads empty; riga cannot say whether it was stored empty or without a value.
        QCOMPARE(riga(path, QStringLiteral("000002")).value("Complicazioni"), QString());

        // A change to the first, undone.
        clic(f->cbFirst, "");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        // Typing into a box of the stored record turns the form to MODIFICA.
        QTest::mouseClick(f->txtStatCiv, Qt::LeftButton);
        batti(f, QStringLiteral("1"));
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("MODIFICA"));
        // Lets the timer tick several times before checking that the navigation buttons stay
        // disabled during the edit.
        QTest::qWait(100);
        QVERIFY(!f->cbNext->isEnabled());
        QVERIFY(!f->cbLast->isEnabled());
        QVERIFY(!f->cbTutte->isEnabled());
        // ANNULLA must give back the stored 2 and leave the row exactly as it was before the edit.
        clic(f->cbCancella, "ANNULLA");
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->txtStatCiv->text(), QStringLiteral("2"));
        QCOMPARE(riga(path, QStringLiteral("000001")), prima);

        // The second deleted.
        clic(f->cbLast, "");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000002"));
        // Confirms the deletion question.
        d.answer(ui::Answer::Yes);
        clic(f->cbCancella, "CANCELLA");
        QCOMPARE(righe(path), 1);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QTRY_COMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000001"));

        // Back to the main window, which counts one record and is the active window.
        clic(f->cbEsci, "ESCI");
        QTRY_VERIFY(frmMain::loaded() && frmMain::loaded()->isVisible());
        // The main window's title reports the record count after the deletion.
        QVERIFY(frmMain::loaded()->windowTitle().endsWith(QStringLiteral("N°Record: 1)")));
        QTRY_COMPARE(QApplication::activeWindow(), frmMain::loaded());
        // All queued answers were used, and the unexpected flag stayed false.
        QCOMPARE(d.pending(), 0);
        QVERIFY(!d.unexpected);
    }

    // A stored value that breaks the rules is shown whole, judged whole at the store and
    // stored again as it was: the record turns incomplete, nothing the operator did not
    // touch changes.
    void valoriFuoriRegola_data()
    {
        QTest::addColumn<Cambi>("cambi");
        QTest::addColumn<Testi>("mostrati");
        QTest::addColumn<QString>("messaggio"); // "" when the record is complete
        // Four columns break their rules, but the single question names only ANNO NASCITA.
        QTest::newRow("values longer than their boxes")
            << Cambi{{"ANasc", "19800"}, {"StatCiv", "12"}, {"NatiVivi", "100"}, {"DurataDeg", "120"}}
            << Testi{{"txtANasc", "19800"}, {"txtStatCiv", "12"}, {"txtNatiVivi", "100"},
                 {"txtDurataDeg", "120"}}
            << domanda("ANNO NASCITA");
        QTest::newRow("a number followed by a letter")
            << Cambi{{"NatiVivi", "1a"}} << Testi{{"txtNatiVivi", "1a"}} << domanda("NATI VIVI");
        QTest::newRow("a nationality of four digits")
            << Cambi{{"CodCittadinanza", "1000"}} << Testi{{"txtCodCittadinanza", "1000"}}
            << domanda("CODICE CITTADINANZA");
        // A stored place code is split across two boxes: the first three characters go to the
        // province box and the rest to the municipality box. So "0012720" shows as 001 and 2720,
        // and "00127" shows as 001 and 27.
        QTest::newRow("a place code of seven digits")
            << Cambi{{"CodPrvNasc", "0012720"}}
            << Testi{{"txtCodPrvNasc", "001"}, {"txtCodComNasc", "2720"}}
            << domanda("CODICE PROVINCIA NASCITA");
        QTest::newRow("a place code of five digits")
            << Cambi{{"CodPrvNasc", "00127"}} << Testi{{"txtCodPrvNasc", "001"}, {"txtCodComNasc", "27"}}
            << domanda("CODICE PROVINCIA NASCITA");
        QTest::newRow("half a place code")
            << Cambi{{"CodPrvRes", "058"}} << Testi{{"txtCodPrvRes", "058"}, {"txtCodComRes", ""}}
            << domanda("CODICE PROVINCIA RESIDENZA");
        // A typed but empty QVariant stores NULL. The question then carries the advice paragraph
        // about the value 9.
        QTest::newRow("no malformations value")
            << Cambi{{"MalfFet", QVariant(QMetaType::fromType<QString>())}}
            << Testi{{"txtMalformazioniFetali", ""}}
            << domanda("MALFORMAZIONI FETALI", "se non ci sono malformazioni mettere il valore 9");
        // TipoInt 5 with a free text of 31 characters leaves the record complete, so no question
        // is expected.
        QTest::newRow("a description longer than its box")
            << Cambi{{"TipoInt", "5"}, {"TipoIntAltro", QString(31, QLatin1Char('x'))}}
            << Testi{{"txtTipoIntAltro", QString(31, QLatin1Char('x'))}} << QString();
    }
    // Opens a record that was imported with rule-breaking values, touches only NJOL, and checks
    // that the save writes back every other column exactly as it was, NULLs included.
    void valoriFuoriRegola()
    {
        QFETCH(Cambi, cambi);
        QFETCH(Testi, mostrati);
        QFETCH(QString, messaggio);
        auto &d = ui::ScriptedDialogs::install();
        const QString path = archivioCon(*this, QStringLiteral("Fuori"), cambi);
        // rigaEsatta is used so that a NULL written back as an empty text would show as a
        // difference.
        const QMap<QString, QString> prima = rigaEsatta(path, QStringLiteral("000001"));
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        // Each expected box must show its text in full. The 6-pixel margin leaves room for the
        // box's frame.
        for (auto it = mostrati.cbegin(); it != mostrati.cend(); ++it) {
            const QLineEdit *b = f->findChild<QLineEdit *>(it.key());
            QCOMPARE(b->text(), it.value());
            // whole in sight, not only in the box (the free text scrolls, as it always does)
            if (b != f->txtTipoIntAltro)
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width() - 6,
                         qPrintable(it.key()));
        }
        // A place code that is no code of six digits names no place, whatever its halves read.
        if (mostrati.contains("txtCodComNasc"))
            QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("NON TROVATO"));
        if (mostrati.contains("txtCodComRes"))
            QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("NON TROVATO"));
        // A stored code such as 12 leaves every button of the civil status group unchecked.
        if (mostrati.contains("txtStatCiv")) {
            for (QRadioButton *b : std::as_const(f->opStatCiv))
                QVERIFY2(!b->isChecked(), "a code that has no button selects none");
        }

        // Only NJOL is typed, so NumJol is the only column the save may change, apart from DatiOK.
        entra(f->txtNJOL);
        batti(f, QStringLiteral("1"));
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("MODIFICA"));
        // An answer is queued only when a question is expected.
        if (!messaggio.isEmpty())
            d.answer(ui::Answer::Yes);
        clic(f->cbNuovo, "MODIFICA");
        QCOMPARE(d.messages(), messaggio.isEmpty() ? QStringList() : QStringList{messaggio});
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));

        // The values are quoted as rigaEsatta returns them. DatiOK goes to '0' exactly when the
        // question was asked.
        QMap<QString, QString> atteso = prima;
        atteso["NumJol"] = QStringLiteral("'1'");
        atteso["DatiOK"] = messaggio.isEmpty() ? QStringLiteral("'1'") : QStringLiteral("'0'");
        QCOMPARE(rigaEsatta(path, QStringLiteral("000001")), atteso);
        QVERIFY(!d.unexpected);
    }

    // Text that enters a data box by another road than the keys passes the keys' filter:
    // digits that fit the box, judged as typed; refused whole otherwise.
    void incolla_data()
    {
        // Each case is later run by each of the three roads.
        QTest::addColumn<Strada>("strada");
        QTest::addColumn<QString>("casella");
        QTest::addColumn<Testi>("prima"); // boxes set beforehand
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("dopo");
        // The key of the option expected to be checked in the box's group; -1 skips the check.
        QTest::addColumn<int>("bottone"); // the option on in the box's group, -1 not looked at
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<bool>("modificata"); // the key handler counts the record as modified
        const QString mancante = QStringLiteral("E' stato messo il valore dato mancante");
        const QString provincia = QStringLiteral("Immettere prima il codice della provincia\r\n"
                                                 "(primi 3 caratteri del codice comune)");
        // When modificata is -1, the expected edit state comes from whether the box's text
        // changed. For example, "a digit after one" goes from "1" to "12", so it counts as
        // modified; "two digits after one" would make "123", is refused whole and stays "1", so it
        // does not.
        const struct {
            const char *nome, *casella;
            Testi prima;
            const char *testo, *dopo;
            int bottone;
            QString messaggio;
            int modificata = -1; // -1: as the box's text changed
        } casi[] = {
            {"a letter after a digit", "txtNatiVivi", {{"txtNatiVivi", ""}}, "1a", "", -1, {}},
            {"two digits", "txtNatiVivi", {{"txtNatiVivi", ""}}, "12", "12", -1, {}},
            {"three digits in two places", "txtNatiVivi", {{"txtNatiVivi", ""}}, "123", "", -1, {}},
            {"a digit after one", "txtNatiVivi", {{"txtNatiVivi", "1"}}, "2", "12", -1, {}},
            {"two digits after one", "txtNatiVivi", {{"txtNatiVivi", "1"}}, "23", "1", -1, {}},
            {"a blank before a digit", "txtNatiVivi", {{"txtNatiVivi", ""}}, " 5", "", -1, {}},
            {"a year", "txtANasc", {{"txtANasc", ""}}, "1980", "1980", -1, {}},
            {"five digits for a year", "txtANasc", {{"txtANasc", ""}}, "19800", "", -1, {}},
            {"a code with its button", "txtStatCiv", {{"txtStatCiv", "2"}}, "3", "3", 3, {}},
            {"a code out of range", "txtStatCiv", {{"txtStatCiv", "2"}}, "7", "2", 2, {}},
            {"the missing code", "txtStatCiv", {{"txtStatCiv", "2"}}, "9", "9", 0, mancante},
            {"two codes", "txtStatCiv", {{"txtStatCiv", "2"}}, "34", "2", 2, {}},
            {"no consent needed", "txtAssenso", {{"txtAssenso", "1"}}, "0", "0", -1, {}},
            {"malformations 2", "txtMalformazioniFetali", {{"txtMalformazioniFetali", ""}}, "2", "",
             -1, {}},
            // the code "none" goes in leaving the edit state to the timer, as typed
            {"malformations 9", "txtMalformazioniFetali", {{"txtMalformazioniFetali", ""}}, "9",
             "9", -1, {}, 0},
            // refused after the form's own handler took it as typed, as a typed digit is
            {"a municipality before its province", "txtCodComRes",
             {{"txtCodPrvRes", ""}, {"txtCodComRes", ""}}, "091", "", -1, provincia, 1},
            {"a nationality", "txtCodCittadinanza", {{"txtCodCittadinanza", ""}}, "203", "203", -1,
             {}},
            {"an institute", "txtCodIstituto", {{"txtCodIstituto", ""}}, "01000401", "01000401", -1,
             {}},
        };
        // Repeats all 18 cases for each road, giving 54 rows named like "drop, a year".
        for (Strada strada : {Strada::Menu, Strada::Trascina, Strada::Centrale}) {
            const char *via = strada == Strada::Menu       ? "menu"
                              : strada == Strada::Trascina ? "drop"
                                                           : "middle button";
            // Works out the modified flag from the case: it compares dopo with the box's text in
            // prima, unless the case gives 0 or 1 explicitly.
            for (const auto &c : casi)
                QTest::addRow("%s, %s", via, c.nome)
                    << strada << QString::fromLatin1(c.casella) << c.prima
                    << QString::fromLatin1(c.testo) << QString::fromLatin1(c.dopo) << c.bottone
                    << c.messaggio
                    << (c.modificata < 0 ? QByteArray(c.dopo) != c.prima.value(c.casella).toLatin1()
                                         : c.modificata == 1);
        }
    }
    void incolla()
    {
        QFETCH(Strada, strada);
        QFETCH(QString, casella);
        QFETCH(Testi, prima);
        QFETCH(QString, testo);
        QFETCH(QString, dopo);
        QFETCH(int, bottone);
        QFETCH(QString, messaggio);
        QFETCH(bool, modificata);
        // The middle-button road needs the selection clipboard. The test is skipped on desktops
        // that do not offer one.
        QClipboard *appunti = QGuiApplication::clipboard();
        if (strada == Strada::Centrale && !appunti->supportsSelection())
            QSKIP("this desktop has no selection to paste with the middle button");

        auto &d = ui::ScriptedDialogs::install();
        archivioCon(*this, QStringLiteral("Incolla"), {});
        frmQ40 *f = apri(); // the timer stays still: this test looks at the state it leaves
        QVERIFY(f);
        auto *b = f->findChild<QLineEdit *>(casella);
        QVERIFY(b);
        // The starting texts are set directly with setText, not typed, so no key handler sees
        // them.
        for (auto it = prima.cbegin(); it != prima.cend(); ++it)
            f->findChild<QLineEdit *>(it.key())->setText(it.value());
        mostraScheda(f, b);
        // Moves the focus off the box, so that the paste road itself has to bring the focus in.
        // TipoEdit 0 then confirms that the setup left the record unmodified.
        f->cbNuovo->setFocus(Qt::OtherFocusReason);
        QCOMPARE(f->TipoEdit, qint16(0));
        // Where the text goes: after the text the box holds.
        const QPoint fine(b->width() - 3, b->height() / 2);

        // sendEvent opens the context menu in its own event loop and does not return until the
        // menu closes. The zero-delay timer therefore runs inside that loop: it picks the English
        // or Italian paste entry and presses Return.
        if (strada == Strada::Menu) {
            QTest::mouseClick(b, Qt::LeftButton, {}, fine);
            QCOMPARE(QApplication::focusWidget(), b);
            // Puts the cursor at the end without selecting, so the paste appends to the text
            // instead of replacing it.
            b->end(false);
            appunti->setText(testo);
            QTimer::singleShot(0, [] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (QAction *a : menu->actions())
                    if (a->text().contains(QLatin1String("Paste")) ||
                        a->text().contains(QLatin1String("Incolla")))
                        menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            QContextMenuEvent ev(QContextMenuEvent::Mouse, fine, b->mapToGlobal(fine));
            QApplication::sendEvent(b, &ev);
        } else if (strada == Strada::Trascina) {
            // The drag must always be accepted on entry. The drop is accepted only when the box's
            // text ends up changed; for example, "a code out of range" keeps 2 and its drop is
            // refused.
            QMimeData dati;
            dati.setText(testo);
            QDragEnterEvent entra(fine, Qt::CopyAction | Qt::MoveAction, &dati, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(b, &entra);
            QVERIFY(entra.isAccepted());
            QDropEvent ev(QPointF(fine), Qt::CopyAction | Qt::MoveAction, &dati, Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(b, &ev);
            QCOMPARE(ev.isAccepted(), dopo != prima.value(casella));
        } else {
            appunti->setText(testo, QClipboard::Selection);
            QTest::mouseClick(b, Qt::MiddleButton, {}, fine);
        }
        QCOMPARE(b->text(), dopo);
        // With the timer stopped, TipoEdit holds exactly what the paste's handlers left: 2 for a
        // modified record, 0 otherwise.
        QCOMPARE(f->TipoEdit, qint16(modificata ? 2 : 0));
        if (bottone >= 0) {
            // The group's name is "op" followed by the field's Nome. Only the button whose key
            // equals bottone may be checked.
            const OptionGroup *g = f->gruppo(QStringLiteral("op") + f->campi().Item(casella)->Nome);
            QVERIFY(g);
            for (auto it = g->cbegin(); it != g->cend(); ++it)
                QCOMPARE(it.value()->isChecked(), it.key() == bottone);
        }
        QCOMPARE(d.messages(), messaggio.isEmpty() ? QStringList() : QStringList{messaggio});
    }

    // The keyboard's paste keys type nothing into a data box, as no key but a digit does.
    void tastiIncolla_data()
    {
        // The modifiers are stored as an int so they fit a plain data column.
        QTest::addColumn<int>("tasto");
        QTest::addColumn<int>("modificatori");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    }
    void tastiIncolla()
    {
        QFETCH(int, tasto);
        QFETCH(int, modificatori);
        ui::ScriptedDialogs::install();
        archivioCon(*this, QStringLiteral("Tasti"), {});
        frmQ40 *f = apri();
        QVERIFY(f);
        // The box starts empty with "12" on the clipboard. After the key press it must still be
        // empty, and the record must not count as modified.
        f->txtNatiVivi->clear();
        QTest::mouseClick(f->txtNatiVivi, Qt::LeftButton);
        QGuiApplication::clipboard()->setText(QStringLiteral("12"));
        QTest::keyClick(f->windowHandle(), Qt::Key(tasto), Qt::KeyboardModifiers(modificatori));
        QCOMPARE(f->txtNatiVivi->text(), QString());
        QCOMPARE(f->TipoEdit, qint16(0));
    }

    // A nationality chosen in the list of a stored record is a change of the record:
    // MODIFICA stores it, ANNULLA gives the stored one back.
    void cittadinanzaDallaLista_data()
    {
        QTest::addColumn<bool>("salva");
        QTest::newRow("MODIFICA") << true;
        QTest::newRow("ANNULLA") << false;
    }
    void cittadinanzaDallaLista()
    {
        QFETCH(bool, salva);
        auto &d = ui::ScriptedDialogs::install();
        const QString path = archivioCon(*this, QStringLiteral("Lista"), {});
        const QMap<QString, QString> prima = riga(path, QStringLiteral("000001"));
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        QCOMPARE(f->txtCodCittadinanza->text(), QStringLiteral("100"));
        // The focus may land on the combo box itself or on a child of it, so either is accepted.
        QTest::mouseClick(f->adcmbCittadinanza, Qt::LeftButton);
        QTRY_VERIFY(f->adcmbCittadinanza->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == f->adcmbCittadinanza);
        // Down picks another entry of the list. The code box must follow the entry's data, and the
        // form must enter the edit state with ESCI disabled.
        QTest::keyClick(f->windowHandle(), Qt::Key_Down);
        const QString scelta = f->txtCodCittadinanza->text();
        QVERIFY(scelta != QLatin1String("100"));
        QCOMPARE(f->adcmbCittadinanza->currentData().toString(), scelta);
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("MODIFICA"));
        QCOMPARE(f->cbCancella->text(), QStringLiteral("ANNULLA"));
        QVERIFY(!f->cbEsci->isEnabled());

        if (salva) {
            clic(f->cbNuovo, "MODIFICA");
            QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
            QMap<QString, QString> atteso = prima;
            // Choosing from the list changes only the nationality column.
            atteso["CodCittadinanza"] = scelta;
            QCOMPARE(riga(path, QStringLiteral("000001")), atteso);
        } else {
            clic(f->cbCancella, "ANNULLA");
            QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
            QCOMPARE(f->txtCodCittadinanza->text(), QStringLiteral("100"));
            QCOMPARE(riga(path, QStringLiteral("000001")), prima);
        }
        // No dialog may appear on either road; the texts of any that did are joined into the
        // failure message.
        QVERIFY2(d.shown.isEmpty(), qPrintable(d.messages().join(" | ")));
    }

    // A date with an unknown day, month or year has no day to be impossible: the record
    // is stored complete; a day its known month lacks still stops the store.
    void dateIgnote_data()
    {
        QTest::addColumn<Cambi>("cambi");
        QTest::addColumn<QStringList>("messaggi");
        const QString ignoto = QStringLiteral("L'Anno di Nascita risulta Sconosciuto");
        const QString studio =
            QStringLiteral("L'Anno di Nascita o il Titolo di Studio risultano Sconosciuti");
        const QString assenso =
            QStringLiteral("L'Anno di Nascita o l'Assenso per la Minore risultano Sconosciuti");
        const QString certificazione = QStringLiteral(
            "L'Anno di Nascita  o l'Anno di Certificazione risultano Sconosciuti");
        // An unknown month of 99 leaves the day 31 with nothing to be checked against, so the save
        // passes silently and the record stays complete.
        QTest::newRow("birth 31/99/1980")
            << Cambi{{"GNasc", "31"}, {"MNasc", "99"}} << QStringList();
        QTest::newRow("certification 31/99/2009")
            << Cambi{{"GCer", "31"}, {"MCer", "99"}, {"ACer", "2009"}} << QStringList();
        // An unknown birth year gives three dialogs. Only their first paragraphs are compared.
        QTest::newRow("birth 29/2 of an unknown year")
            << Cambi{{"GNasc", "29"}, {"MNasc", "2"}, {"ANasc", "9999"}}
            << QStringList{ignoto, studio, assenso};
        QTest::newRow("certification 29/2 of an unknown year")
            << Cambi{{"GCer", "29"}, {"MCer", "2"}, {"ACer", "9999"}}
            << QStringList{certificazione};
        QTest::newRow("birth 31/4/1980")
            << Cambi{{"GNasc", "31"}, {"MNasc", "4"}}
            << QStringList{QStringLiteral("La Data di Nascita 31/4/1980 non esiste\r\n\r\n"
                                          "il mese di aprile 1980 ha 30 giorni\r\n\r\n"
                                          "Correggere il giorno: la scheda non è stata salvata")};
    }
    void dateIgnote()
    {
        QFETCH(Cambi, cambi);
        QFETCH(QStringList, messaggi);
        auto &d = ui::ScriptedDialogs::install();
        const QString path = archivioCon(*this, QStringLiteral("Date"), cambi);
        const QMap<QString, QString> prima = riga(path, QStringLiteral("000001"));
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        entra(f->txtNJOL);
        batti(f, QStringLiteral("1"));
        clic(f->cbNuovo, "MODIFICA");
        // Keeps each dialog up to its first blank line; the impossible-date message is kept whole.
        // So a three-paragraph question reduces to its first sentence.
        QStringList primeParti;
        for (const QString &m : d.messages())
            primeParti << (m.contains(QLatin1String("non esiste")) ? m : m.section("\r\n\r\n", 0, 0));
        QCOMPARE(primeParti, messaggi);
        // A message containing "non esiste" means the save was stopped: the form stays in MODIFICA
        // and the row keeps its old NumJol. Otherwise NumJol is stored as "1" without quotes,
        // since riga is used here.
        const bool impossibile = !messaggi.isEmpty() && messaggi.first().contains("non esiste");
        QMap<QString, QString> atteso = prima;
        if (!impossibile)
            atteso["NumJol"] = QStringLiteral("1");
        QTRY_COMPARE(f->cbNuovo->text(), impossibile ? QStringLiteral("MODIFICA") : QStringLiteral("NUOVO"));
        QCOMPARE(riga(path, QStringLiteral("000001")), atteso);
    }

    // A value at or above a soft limit is warned about once: leaving the box again with it
    // moves on, and the record is stored with it, complete.
    void limiteMorbido_data()
    {
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("avviso");
        // The warning names the limit minus one: NatiVivi is warned from 9 and says 8, while
        // NatiMorti says 5 for both 6 and 10.
        QTest::newRow("NatiVivi 9") << "txtNatiVivi" << "NatiVivi" << "9" << "8";
        QTest::newRow("NatiMorti 6") << "txtNatiMorti" << "NatiMorti" << "6" << "5";
        QTest::newRow("NatiMorti 10") << "txtNatiMorti" << "NatiMorti" << "10" << "5";
        QTest::newRow("AbortSpont 12") << "txtAborSpont" << "AbortSpont" << "12" << "9";
        QTest::newRow("NumJol 20") << "txtNJOL" << "NumJol" << "20" << "9";
        QTest::newRow("DurataDeg 90") << "txtDurataDeg" << "DurataDeg" << "90" << "9";
    }
    void limiteMorbido()
    {
        QFETCH(QString, casella);
        QFETCH(QString, colonna);
        QFETCH(QString, valore);
        QFETCH(QString, avviso);
        auto &d = ui::ScriptedDialogs::install();
        const QString path = archivioCon(*this, QStringLiteral("Limite"), {});
        const QMap<QString, QString> prima = riga(path, QStringLiteral("000001"));
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        auto *b = f->findChild<QLineEdit *>(casella);
        // Shows the box's tab first, so the click lands on a visible box.
        f->sstDati->setCurrentIndex(f->campi().Item(casella)->STab); // the operator shows its tab
        entra(b);
        // The first Tab out of the box shows one warning and keeps both the focus and the value.
        batti(f, valore + "\t");
        QCOMPARE(d.messages(), QStringList{"Si è immesso un valore superiore a " + avviso});
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(b->text(), valore);
        // A second Tab leaves the box with no further dialog.
        batti(f, QStringLiteral("\t"));
        QCOMPARE(d.shown.size(), 1);
        QVERIFY(QApplication::focusWidget() != b);
        // The save adds no dialog. Only the column typed into changes, and DatiOK keeps its 1.
        clic(f->cbNuovo, "MODIFICA");
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(d.shown.size(), 1);
        QMap<QString, QString> atteso = prima;
        atteso[colonna] = valore;
        QCOMPARE(riga(path, QStringLiteral("000001")), atteso);
    }

    // Passing with Tab through the place boxes of a stored record changes no place.
    void luoghiAttraversati_data()
    {
        QTest::addColumn<Cambi>("cambi");
        QTest::newRow("places in Italy") << Cambi{};
        // "000203" splits into province 000 and municipality 203; the other row uses 888 in the
        // code.
        QTest::newRow("born and living abroad")
            << Cambi{{"CodPrvNasc", "000203"}, {"CodPrvRes", "000203"}};
        QTest::newRow("places as whole provinces")
            << Cambi{{"CodPrvNasc", "001888"}, {"CodPrvRes", "888888"}};
    }
    void luoghiAttraversati()
    {
        QFETCH(Cambi, cambi);
        auto &d = ui::ScriptedDialogs::install();
        const QString path = archivioCon(*this, QStringLiteral("Luoghi"), cambi);
        const QMap<QString, QString> prima = riga(path, QStringLiteral("000001"));
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        // Tabs from the birth year through the four place boxes, checking each stop, then leaves
        // the last one.
        entra(f->txtANasc);
        for (const char *casella : {"txtCodPrvNasc", "txtCodComNasc", "txtCodPrvRes", "txtCodComRes"}) {
            batti(f, QStringLiteral("\t"));
            QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(casella));
        }
        batti(f, QStringLiteral("\t"));
        // Passing through the boxes turns the form to MODIFICA. The save must still show no dialog
        // and write back exactly the same row.
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("MODIFICA"));
        clic(f->cbNuovo, "MODIFICA");
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QVERIFY2(d.shown.isEmpty(), qPrintable(d.messages().join(" | ")));
        QCOMPARE(riga(path, QStringLiteral("000001")), prima);
    }

    // The store judges a place by its two boxes as they stand: a code with an empty half
    // is missing, and the record is stored incomplete with what was typed.
    void luogoDimezzato_data()
    {
        QTest::addColumn<Testi>("cambi");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("campo");
        // The stored code is the typed province padded with three spaces to six characters: "888"
        // becomes "888   ".
        QTest::newRow("birth province 888 alone")
            << Testi{{"txtCodPrvNasc", "888"}, {"txtCodComNasc", ""}}
            << "CodPrvNasc" << "888   " << "CODICE PROVINCIA NASCITA";
        QTest::newRow("residence province 000 alone")
            << Testi{{"txtCodPrvRes", "000"}, {"txtCodComRes", ""}}
            << "CodPrvRes" << "000   " << "CODICE PROVINCIA RESIDENZA";
    }
    void luogoDimezzato()
    {
        QFETCH(Testi, cambi);
        QFETCH(QString, colonna);
        QFETCH(QString, codice);
        QFETCH(QString, campo);
        auto &d = ui::ScriptedDialogs::install();
        const QString path = archivioCon(*this, QStringLiteral("Luogo"), {});
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        clic(f->cbNuovo, "NUOVO");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000002"));
        // The municipality box, given an empty text, is tabbed through without typing. The save
        // asks once, naming the province field.
        scriviCon(f, cambi);
        d.answer(ui::Answer::Yes);
        clic(f->cbNuovo, "SALVA");
        QCOMPARE(d.messages(), QStringList{domanda(campo)});
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        const QMap<QString, QString> r = riga(path, QStringLiteral("000002"));
        QCOMPARE(r.value(colonna), codice);
        QCOMPARE(r.value("DatiOK"), QStringLiteral("0"));
        QVERIFY(!d.unexpected);
    }
};

// Creates a full QApplication, which the windows, clipboard and focus used by these tests need.
QTEST_MAIN(tst_strada)
#include "tst_strada.moc"
