// The whole road of an operator on the record form, typed with the keyboard and
// the mouse through the window, with the form's own timer running.
#include "SchedeProva.h"
#include "ScriptedDialogs.h"
#include "Wiring.h"

#include <QApplication>
#include <QLabel>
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

QMap<QString, QString> riga(const QString &path, const QString &numero)
{
    db::Connection c(path);
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM tabModQ40 WHERE NumScheda = ?"), {numero});
    QMap<QString, QString> out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out[q.record().fieldName(i)] = q.value(i).toString();
    return out;
}
} // namespace

class tst_strada : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgram> prog;

    // Keys as the keyboard delivers them, to the window; the timer ticks in between.
    static void batti(QWidget *form, const QString &keys)
    {
        QWindow *w = form->windowHandle();
        for (QChar ch : keys) {
            if (ch == QLatin1Char('\t'))
                QTest::keyClick(w, Qt::Key_Tab);
            else
                QTest::keyClick(w, ch.toLatin1());
            QTest::qWait(5);
        }
    }

    // Types the record from the focused institute box, leaving out the boxes named in `salta`
    // at the end of the form (they are never entered).
    static void scrivi(frmQ40 *f, int salta = 0)
    {
        for (int i = 0; i < kScheda.size() - salta; ++i) {
            const auto &[casella, valore] = kScheda[i];
            QWidget *w = QApplication::focusWidget();
            QVERIFY(w);
            QCOMPARE(w->objectName(), QString::fromLatin1(casella));
            batti(f, QString::fromLatin1(valore) + (i + 1 < kScheda.size() - salta ? "\t" : ""));
        }
    }

    static void clic(QPushButton *b, const char *caption)
    {
        QTRY_COMPARE(b->text(), QString::fromLatin1(caption));
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(30);
    }

private slots:
    void initTestCase()
    {
        prog = std::make_unique<TestProgram>();
        QDir().mkpath(prog->dati());
        ConnCodici = vb::connString(prog->file(QStringLiteral("CodOmbur.dat")));
        wireWindows();
    }
    void cleanupTestCase()
    {
        scarica();
        prog.reset();
    }

    void strada()
    {
        auto &d = ui::ScriptedDialogs::install();
        const QString path = crea(*prog, QStringLiteral("Strada"), 0);
        frmQ40 *f = apri();
        QVERIFY(f);
        if (f->CampoValido(QStringLiteral("txtGNasc")))
            QSKIP("the silent test of the boxes is not built in this tree");
        f->TimerQ40->start();

        // A complete record.
        clic(f->cbNuovo, "NUOVO");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        scrivi(f);
        clic(f->cbNuovo, "SALVA");
        QCOMPARE(d.shown.size(), 0);
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QCOMPARE(f->lbSNumScheda->palette().color(QPalette::Window), QColor(0, 0, 0xC0));
        QCOMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000001"));
        QCOMPARE(righe(path), 1);
        const QMap<QString, QString> prima = riga(path, QStringLiteral("000001"));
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
        QCOMPARE(riga(path, QStringLiteral("000002")).value("Complicazioni"), QString());

        // A change to the first, undone.
        clic(f->cbFirst, "");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QTest::mouseClick(f->txtStatCiv, Qt::LeftButton);
        batti(f, QStringLiteral("1"));
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("MODIFICA"));
        QTest::qWait(100);
        QVERIFY(!f->cbNext->isEnabled());
        QVERIFY(!f->cbLast->isEnabled());
        QVERIFY(!f->cbTutte->isEnabled());
        clic(f->cbCancella, "ANNULLA");
        QTRY_COMPARE(f->cbNuovo->text(), QStringLiteral("NUOVO"));
        QCOMPARE(f->txtStatCiv->text(), QStringLiteral("2"));
        QCOMPARE(riga(path, QStringLiteral("000001")), prima);

        // The second deleted.
        clic(f->cbLast, "");
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000002"));
        d.answer(ui::Answer::Yes);
        clic(f->cbCancella, "CANCELLA");
        QCOMPARE(righe(path), 1);
        QCOMPARE(f->lbNumScheda->text(), QStringLiteral("000001"));
        QTRY_COMPARE(f->cbNScheda->text(), QStringLiteral("000001 / 000001"));

        // Back to the main window, which counts one record and is the active window.
        clic(f->cbEsci, "ESCI");
        QTRY_VERIFY(frmMain::loaded() && frmMain::loaded()->isVisible());
        QVERIFY(frmMain::loaded()->windowTitle().endsWith(QStringLiteral("N°Record: 1)")));
        QTRY_COMPARE(QApplication::activeWindow(), frmMain::loaded());
        QCOMPARE(d.pending(), 0);
        QVERIFY(!d.unexpected);
    }
};

QTEST_MAIN(tst_strada)
#include "tst_strada.moc"
