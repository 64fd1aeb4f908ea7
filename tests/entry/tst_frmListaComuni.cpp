// The code picker: its three categories over the reference table, the code label,
// SELEZIONA and ANNULLA, and its opening from the record form's place buttons.
#include "ProvaScheda.h"
#include "frmListaComuni.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

using namespace JOL2000_Main;

namespace
{

// Fills the picker's reference table with exactly these 16 rows, so every list the tests below
// compare depends on this fixture alone. The rows cover the edge cases the tests rely on: two
// codes named Torino and two named Roma, an accented name that must sort as an Italian reader
// expects, a code ending in 000, a prefix over 199, and the "not given" codes.
void riferimenti(const QString &path)
{
    db::Connection c(path);
    // Emptying the table first means the lists hold only the rows below, whatever the reference
    // file held before.
    c.exec(QStringLiteral("DELETE FROM Comuni_Residenza"));
    const char *const luoghi[][2] = {{"001888", "Torino"},
                                     {"001272", "Torino"},
                                     {"001086", "Chieri"},
                                     {"001003", "Ala di Stura"},
                                     {"001103", "Éxilles"},
                                     {"001000", "Riga che finisce in 000"},
                                     {"058888", "Roma"},
                                     {"058091", "Roma"},
                                     {"058001", "Affile"},
                                     {"888888", "Non indicato"},
                                     {"888001", "Comune non indicato"},
                                     {"000888", "Stato estero non indicato"},
                                     {"000203", "Austria"},
                                     {"000201", "Albania"},
                                     {"000100", "Italia"},
                                     {"201888", "Provincia oltre 199"}};
    // Each pair is bound as two positional parameters. UTF-8 decoding keeps the accent of Éxilles
    // intact for the sorting check.
    for (const auto &l : luoghi)
        c.exec(QStringLiteral("INSERT INTO Comuni_Residenza (CodComune, Comune) VALUES (?, ?)"),
               {QString::fromUtf8(l[0]), QString::fromUtf8(l[1])});
}

// Lists the bound code (Qt::UserRole) of each row in view order. nomi returns the display text of
// the same rows, so a test can check the order by name or by code.
QStringList codici(QListView *l)
{
    QStringList out;
    for (int i = 0; i < l->model()->rowCount(); ++i)
        out << l->model()->index(i, 0).data(Qt::UserRole).toString();
    return out;
}

QStringList nomi(QListView *l)
{
    QStringList out;
    for (int i = 0; i < l->model()->rowCount(); ++i)
        out << l->model()->index(i, 0).data().toString();
    return out;
}

// Chooses a row as the mouse does.
void scegli(QListView *l, const QString &code)
{
    // Looks up the row by its bound code rather than by its position, because the row order
    // depends on the category and on the sorting.
    for (int i = 0; i < l->model()->rowCount(); ++i) {
        const QModelIndex ix = l->model()->index(i, 0);
        if (ix.data(Qt::UserRole).toString() == code) {
            // Scrolling first puts the row's visualRect inside the viewport. A click on a row
            // outside the visible area would hit nothing.
            l->scrollTo(ix);
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(ix).center());
            return;
        }
    }
    // QFAIL only leaves this helper. The calling test is marked failed and keeps running.
    QFAIL(qPrintable("no row " + code));
}

} // namespace

// ProvaScheda supplies the program and archive setup used here: preparaProgramma, archivio, apri,
// preparaProva and scarica.
class tst_frmListaComuni : public ProvaScheda
{
    Q_OBJECT

    // The form opened on an empty archive from the main window, and active.
    frmQ40 *apriScheda()
    {
        // Opens the empty archive "Prova" and returns the record form that apri opens over it.
        archivio(QStringLiteral("Prova"));
        return apri();
    }

    // Clicks a place button and runs `inside` on the modal picker it opens.
    static bool conLista(QPushButton *b, const std::function<void(frmListaComuni *)> &inside)
    {
        // The picker is modal, so b->click() does not return until the picker closes. All the work
        // therefore happens in this timer, which fires every 5 ms inside the picker's nested event
        // loop.
        bool visto = false;
        QTimer poll;
        poll.setInterval(5);
        // The loop level before the click is the baseline. Only a deeper level shows that the
        // picker's own exec loop is running.
        const int livello = QThread::currentThread()->loopLevel();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The opener lets events run while it presets the picker: wait until the
            // picker's own event loop runs.
            frmListaComuni *l = frmListaComuni::aperto();
            if (!l || !l->isVisible() || QApplication::activeModalWidget() != l ||
                QThread::currentThread()->loopLevel() <= livello)
                return;
            poll.stop();
            visto = true;
            // A QCOMPARE that fails inside `inside` returns from the lambda only. The ANNULLA
            // press below still closes the picker, so click() returns and the test can report the
            // failure.
            inside(l);
            if (frmListaComuni::aperto() && frmListaComuni::aperto()->isVisible())
                frmListaComuni::aperto()->cbAnnullaComune->click();
        });
        poll.start();
        b->click();
        // Stopping the timer again covers the case where the picker never appeared. In that case
        // visto stays false and the caller's QVERIFY fails.
        poll.stop();
        return visto;
    }

private slots:
    // Passing riferimenti makes the program's reference table hold the 16 rows above for every
    // test in this class.
    void initTestCase() { preparaProgramma(riferimenti); }
    void cleanupTestCase() { chiudiProgramma(); }
    void init() { preparaProva(); }
    void cleanup() { scarica(); }

    void window()
    {
        frmListaComuni l;
        QVERIFY(l.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(l.windowType(), Qt::Tool);
        QCOMPARE(l.size(), QSize(614, 255));
        QCOMPARE(l.frameLista->title(), QStringLiteral("SCELTA COMUNE DI NASCITA O DI RESIDENZA"));
        QCOMPARE(l.lsCategorie->count(), 3);
        QCOMPARE(l.lsCategorie->item(2)->text(), QStringLiteral("NAZIONALITA'"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("Cod Comune"));
        QCOMPARE(l.cbAnnullaComune->text(), QStringLiteral("ANNULLA"));
        // Each name is looked up as an objectName, so renaming a widget in the form breaks these
        // checks.
        for (const char *n : {"lsCategorie", "dlProvince", "dlComuni", "lbCodSel",
                              "cbSelezionaComune", "cbAnnullaComune"})
            QVERIFY2(l.findChild<QWidget *>(QLatin1String(n)), n);
    }

    // Shows the three categories and how the code label is built. The label splits a six-digit
    // code into its first three and last three digits, so 058888 becomes "058 - 888".
    void categories()
    {
        frmListaComuni l;
        l.show();
        l.setCategoria(1);
        QCOMPARE(l.cbSelezionaComune->text(), QStringLiteral("SELEZIONA PROVINCIA"));
        // Category 1 lists the province rows ending in 888 in the order the picker gives them.
        // 201888 and 000888 are left out.
        QCOMPARE(codici(l.dlProvince), (QStringList{"888888", "058888", "001888"}));
        scegli(l.dlProvince, QStringLiteral("058888"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("058 - 888"));

        l.setCategoria(2);
        QCOMPARE(l.cbSelezionaComune->text(), QStringLiteral("SELEZIONA NAZIONALITA'"));
        // Category 2 lists the 000 rows, but not 000100. Here they appear in code order.
        QCOMPARE(codici(l.dlProvince), (QStringList{"000201", "000203", "000888"}));
        scegli(l.dlProvince, QStringLiteral("000203"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("000 - 203"));

        l.setCategoria(0);
        QCOMPARE(l.cbSelezionaComune->text(), QStringLiteral("SELEZIONA COMUNE"));
        QCOMPARE(codici(l.dlProvince), (QStringList{"888888", "058888", "001888"}));
        // Every municipality of a province, by name as an Italian reader sorts them.
        QCOMPARE(nomi(l.dlComuni),
                 (QStringList{"Affile", "Ala di Stura", "Chieri", "Comune non indicato", "Éxilles",
                              "Riga che finisce in 000", "Roma", "Torino"}));
        scegli(l.dlProvince, QStringLiteral("001888"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("001 - 888"));
        // The view orders rows by name, so the codes are sorted before they are compared. Province
        // 001 brings in 888001 together with its own rows, but not 001000.
        QStringList della001 = codici(l.dlComuni);
        della001.sort();
        QCOMPARE(della001,
                 (QStringList{"001003", "001086", "001103", "001272", "001888", "888001"}));
        scegli(l.dlComuni, QStringLiteral("001086"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("001 - 086"));
        // The province clicked again stands for itself again.
        scegli(l.dlProvince, QStringLiteral("001888"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("001 - 888"));
        scegli(l.dlComuni, QStringLiteral("001086"));

        // A province chosen after a municipality of the other category stands for itself.
        l.setCategoria(1);
        // Switching to category 1 must leave no named municipality in dlComuni. Joining the names
        // passes whether the list is empty or holds only blank rows.
        QVERIFY(nomi(l.dlComuni).join(QString()).isEmpty());
        scegli(l.dlProvince, QStringLiteral("058888"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("058 - 888"));
    }

    // A long list is searched by typing the first letters of a name.
    void typeToSearch()
    {
        // The window must be active so that setFocus takes effect and the typed keys drive the
        // list's keyboard search.
        frmListaComuni l;
        l.show();
        l.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&l));
        l.setCategoria(0);
        l.dlComuni->setFocus();
        // Typing "ch" jumps to the first name starting with those letters, Chieri (001086), and
        // the label follows the current row.
        QTest::keyClicks(l.dlComuni, QStringLiteral("ch"));
        QCOMPARE(l.BoundText(l.dlComuni), QStringLiteral("001086"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("001 - 086"));
        l.dlProvince->setFocus();
        // "r" selects the Roma province row 058888. Changing the province also refills dlComuni
        // with the 058 rows plus 888001.
        QTest::keyClicks(l.dlProvince, QStringLiteral("r"));
        QCOMPARE(l.BoundText(l.dlProvince), QStringLiteral("058888"));
        QCOMPARE(l.lbCodSel->text(), QStringLiteral("058 - 888"));
        QStringList della058 = codici(l.dlComuni);
        della058.sort();
        QCOMPARE(della058, (QStringList{"058001", "058091", "058888", "888001"}));
    }

    // ---- from the record form

    void selezionaBirth()
    {
        // The residence boxes are preset to check that choosing a birth place does not touch them.
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        f->txtCodPrvRes->setText(QStringLiteral("001"));
        f->txtCodComRes->setText(QStringLiteral("086"));
        const bool visto = conLista(f->cbComuneNascita, [&](frmListaComuni *l) {
            // The birth picker is parented to the form and placed 12, 198 from the form's outer
            // top-left corner.
            QCOMPARE(l->parentWidget(), f);
            QCOMPARE(l->pos(), f->frameGeometry().topLeft() + QPoint(12, 198));
            l->setCategoria(0);
            scegli(l->dlProvince, QStringLiteral("058888"));
            scegli(l->dlComuni, QStringLiteral("058091"));
            l->cbSelezionaComune->click();
        });
        QVERIFY(visto);
        QVERIFY(!frmListaComuni::aperto());
        QCOMPARE(f->txtCodPrvNasc->text(), QStringLiteral("058"));
        QCOMPARE(f->txtCodComNasc->text(), QStringLiteral("091"));
        // The button shows the name of the chosen code: 058091 is one of the two Roma rows.
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Roma"));
        QCOMPARE(f->txtCodPrvRes->text(), QStringLiteral("001"));
        QCOMPARE(f->txtCodComRes->text(), QStringLiteral("086"));
        QCOMPARE(f->cbComuneResidenza->text(), QString());
        // Tag is "False" on both buttons once the picker has closed. selezionaResidence shows that
        // Tag is "True" while the picker is open.
        QCOMPARE(f->cbComuneNascita->property("Tag").toString(), QStringLiteral("False"));
        QCOMPARE(f->cbComuneResidenza->property("Tag").toString(), QStringLiteral("False"));
        QCOMPARE(f->focusWidget(), f->txtCodComNasc);
    }

    // The residence picker opens without a parent and with the name list focused. Choosing a whole
    // province writes the "888" municipality code.
    void selezionaResidence()
    {
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        QVERIFY(conLista(f->cbComuneResidenza, [&](frmListaComuni *l) {
            QCOMPARE(l->parentWidget(), nullptr);
            QCOMPARE(l->focusWidget(), l->dlComuni); // ready to type a name
            QCOMPARE(f->cbComuneResidenza->property("Tag").toString(), QStringLiteral("True"));
            QCOMPARE(f->cbComuneNascita->property("Tag").toString(), QStringLiteral("False"));
            l->setCategoria(1);
            scegli(l->dlProvince, QStringLiteral("001888"));
            l->cbSelezionaComune->click();
        }));
        QCOMPARE(f->txtCodPrvRes->text(), QStringLiteral("001"));
        QCOMPARE(f->txtCodComRes->text(), QStringLiteral("888"));
        // 001888 is named Torino, like 001272, and this name is the one written to the button.
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("Torino"));
        QCOMPARE(f->txtCodPrvNasc->text(), QString());
        QCOMPARE(f->txtCodComNasc->text(), QString());
        QCOMPARE(f->focusWidget(), f->txtCodComRes);

        // A country.
        QVERIFY(conLista(f->cbComuneResidenza, [&](frmListaComuni *l) {
            l->setCategoria(2);
            scegli(l->dlProvince, QStringLiteral("000888"));
            l->cbSelezionaComune->click();
        }));
        // A country from category 2 is written in the same two boxes: 000 as the province and 888
        // as the municipality.
        QCOMPARE(f->txtCodPrvRes->text(), QStringLiteral("000"));
        QCOMPARE(f->txtCodComRes->text(), QStringLiteral("888"));
        QCOMPARE(f->cbComuneResidenza->text(), QStringLiteral("Stato estero non indicato"));
    }

    // The birth place is preset to 001 / 272 Torino. The first half checks that ANNULLA discards a
    // municipality clicked in the picker.
    void annullaAndNothingChosen()
    {
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        f->txtCodPrvNasc->setText(QStringLiteral("001"));
        f->txtCodComNasc->setText(QStringLiteral("272"));
        f->cbComuneNascita->setText(QStringLiteral("Torino"));
        QVERIFY(conLista(f->cbComuneNascita, [&](frmListaComuni *l) {
            scegli(l->dlComuni, QStringLiteral("001086"));
            l->cbAnnullaComune->click();
        }));
        QCOMPARE(f->txtCodComNasc->text(), QStringLiteral("272"));
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Torino"));

        // SELEZIONA with the code label as it was designed writes nothing.
        f->txtCodComNasc->clear();
        QVERIFY(conLista(f->cbComuneNascita, [&](frmListaComuni *l) {
            QCOMPARE(l->lbCodSel->text(), QStringLiteral("Cod Comune"));
            l->cbSelezionaComune->click();
        }));
        QCOMPARE(f->txtCodPrvNasc->text(), QStringLiteral("001"));
        QCOMPARE(f->txtCodComNasc->text(), QString());
        QCOMPARE(f->cbComuneNascita->text(), QStringLiteral("Torino"));
        // No message box was recorded during the whole test.
        QCOMPARE(ui::ScriptedDialogs::install().shown.size(), 0);
    }

    // What the place buttons preset before the picker shows.
    void preselection_data()
    {
        // Each row gives the codes preset in the form's boxes and what the picker must show when
        // it opens: category row, bound province, bound municipality and label.
        QTest::addColumn<bool>("nascita");
        QTest::addColumn<QString>("prov");
        QTest::addColumn<QString>("com");
        QTest::addColumn<int>("categoria");
        QTest::addColumn<QString>("provincia"); // bound code of dlProvince
        QTest::addColumn<QString>("comune");    // bound code of dlComuni
        QTest::addColumn<QString>("label");
        QTest::newRow("birth, no municipality") << true << "001"
                                                << "" << 0 << ""
                                                << ""
                                                << "Cod Comune";
        // A province code followed by 888 means the whole province. It opens category 1 with only
        // the province bound.
        QTest::newRow("birth, province as a whole") << true << "058"
                                                    << "888" << 1 << "058888"
                                                    << ""
                                                    << "058 - 888";
        QTest::newRow("birth, municipality") << true << "001"
                                             << "086" << 0 << "001888"
                                             << "001086"
                                             << "001 - 086";
        QTest::newRow("residence, municipality") << false << "058"
                                                 << "091" << 0 << "058888"
                                                 << "058091"
                                                 << "058 - 091";
        // Country codes (000), a province over 199 and the 888 888 "not given" code all open
        // category 2, where only dlProvince is bound.
        QTest::newRow("birth, country") << true << "000"
                                        << "203" << 2 << "000203"
                                        << ""
                                        << "000 - 203";
        QTest::newRow("residence, province over 199") << false << "201"
                                                      << "888" << 2 << "201888"
                                                      << ""
                                                      << "201 - 888";
        QTest::newRow("residence, place not given") << false << "888"
                                                    << "888" << 2 << "888888"
                                                    << ""
                                                    << "888 - 888";
    }
    void preselection()
    {
        QFETCH(bool, nascita);
        QFETCH(QString, prov);
        QFETCH(QString, com);
        QFETCH(int, categoria);
        QFETCH(QString, provincia);
        QFETCH(QString, comune);
        QFETCH(QString, label);
        frmQ40 *f = apriScheda();
        QVERIFY(f);
        (nascita ? f->txtCodPrvNasc : f->txtCodPrvRes)->setText(prov);
        (nascita ? f->txtCodComNasc : f->txtCodComRes)->setText(com);
        // The lambda only reads the picker's state. conLista then closes the picker with ANNULLA.
        QVERIFY(
            conLista(nascita ? f->cbComuneNascita : f->cbComuneResidenza, [&](frmListaComuni *l) {
                QCOMPARE(l->lsCategorie->currentRow(), categoria);
                QCOMPARE(l->BoundText(l->dlProvince), provincia);
                QCOMPARE(l->BoundText(l->dlComuni), comune);
                QCOMPARE(l->lbCodSel->text(), label);
            }));
    }
};

// QTEST_MAIN builds the QApplication that the widgets and the modal event loops need.
QTEST_MAIN(tst_frmListaComuni)
#include "tst_frmListaComuni.moc"
