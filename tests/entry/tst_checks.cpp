// The record form's field checks: on leaving a box, Enter in the institute box,
// and the silent test at save.
#include "ProvaScheda.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

using namespace JOL2000_Main;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
// Declaring the dialog enums as meta-types lets QTest::addColumn and QFETCH carry them, and lists
// of them, as data columns.
Q_DECLARE_METATYPE(ui::Icon)
Q_DECLARE_METATYPE(ui::Answer)
Q_DECLARE_METATYPE(ui::Buttons)

namespace
{

// The form's messages separate their parts with "\r\n\r\n", and the tests compare them character
// for character.
const QString kNonTrovato = QStringLiteral("Istituto non trovato\r\n\r\nvuoi vedere la Scheda Istituti");
const QString kMancante = QStringLiteral("E stato messo il valore dato mancante");
const char *const kIstituto = "01000401"; // OSPEDALE MAGGIORE, Chieri (TO), province 001
const char *const kSenzaAsl = "09999999"; // added by the test: no ASL code and no health unit

// Builds the question for a range that has a missing-value code. For example, intervallo("0",
// "20", "99") names 0 to 20, gives 99 as the missing code and offers to insert it.
QString intervallo(const char *min, const char *max, const char *mancante)
{
    return QStringLiteral("I Valori validi per questo campo vanno da %1 a %2\r\n\r\n"
                          "se il dato è mancante il valore deve essere %3\r\n\r\n"
                          "vuoi che inserisco codice dato mancante")
        .arg(QLatin1String(min), QLatin1String(max), QLatin1String(mancante));
}

// Builds the message for a mandatory field, which names the range but offers no missing code.
// obbligatorio("1", "12") is the one for the month of intervention.
QString obbligatorio(const char *min, const char *max)
{
    return QStringLiteral("I Valori validi per questo campo vanno da %1 a %2\r\n\r\n"
                          "il dato è Obbligatorio")
        .arg(QLatin1String(min), QLatin1String(max));
}

QColor sfondo(QLineEdit *box)
{
    // The Base colour is what the Enter check turns to QColor(255, 0, 0) for an unknown institute.
    // A known institute puts the earlier colour back.
    return box->palette().color(QPalette::Base);
}

// The registry opened by a check closes through its own ESCI (or is closed) as
// soon as it shows, so that a test answering Yes never waits on it.
class ChiudiRegistro : public QObject
{
public:
    // Counts how many times the registry showed as the active modal window and was closed by this
    // object.
    int visti = 0;
    ChiudiRegistro()
    {
        // The registry is modal, so the check that opens it waits in a nested event loop. This 20
        // ms timer keeps firing inside that loop and ends it, so a test that answers Yes still
        // returns.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String("frmIstituto"))
                return;
            ++visti;
            if (auto *esci = w->findChild<QAbstractButton *>(QStringLiteral("cbEsci")))
                esci->click();
            else
                w->close();
        });
        m_timer.start(20);
    }

private:
    // The timer belongs to the object, so it stops when a test's local ChiudiRegistro goes out of
    // scope.
    QTimer m_timer;
};

// Message boxes that behave as on a desktop with a window manager: the box takes
// the activation and, when it closes, the form is activated again.
class DialoghiAttivanti : public ui::Dialogs
{
public:
    // The form is activated again after each box closes. pronto is read right after that, and each
    // result goes into prontoDopoRiattivazione.
    QWidget *form = nullptr;
    std::function<bool()> pronto;
    QList<bool> prontoDopoRiattivazione;
    // These are the answers given in order. Once the list is empty, every message gets Ok.
    QList<Answer> risposte;
    QStringList testi;

    Answer message(const QString &text, Buttons, Icon, const QString &) override
    {
        testi << text;
        {
            QWidget box;
            box.setObjectName(QStringLiteral("msgbox"));
            box.resize(200, 80);
            box.show();
            box.activateWindow();
            if (!QTest::qWaitForWindowActive(&box))
                qWarning("message box not active");
        }
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("form not active again");
        // Reading pronto here shows what the form holds at the moment it is reactivated while the
        // check is still running.
        prontoDopoRiattivazione << pronto();
        return risposte.isEmpty() ? Answer::Ok : risposte.takeFirst();
    }
    // The tests that install these dialogs never ask for input or a file, so both return empty.
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(const ui::FileRequest &) override { return {}; }
};

} // namespace

class tst_checks : public ProvaScheda
{
    Q_OBJECT

    ui::ScriptedDialogs *dlg = nullptr;
    // apriSu sets this, and cleanup sets it back to null after the form is unloaded.
    frmQ40 *f = nullptr;

    // The form open on archive `nome` (empty unless made before), active, with its data
    // tabs usable: the edit-state timer, stopped, would settle the panels of an empty
    // archive as disabled, and these tests drive the boxes themselves.
    void apriSu(const QString &nome = QStringLiteral("Controlli"))
    {
        // The archive "Controlli" is made empty the first time and reused by the later tests.
        archivio(nome);
        f = apri();
        QVERIFY(f);
        QVERIFY(f->isActiveWindow());
        f->sstDati->setCurrentIndex(0);
        // The tests drive the boxes directly, so they enable the panels by hand instead of waiting
        // for the stopped timer.
        f->sstLuogoIntervento->setEnabled(true);
        f->sstDati->setEnabled(true);
        // Opening the form must not ask anything, because a message shown here would disturb every
        // count of dlg->shown in the tests.
        QVERIFY(dlg->shown.isEmpty());
    }

    // The nationality the combo shows, by its code; "" when none.
    QString cittadinanza() const
    {
        // An index of -1 means no nationality is selected.
        return f->adcmbCittadinanza->currentIndex() >= 0
                   ? f->adcmbCittadinanza->currentData().toString()
                   : QString();
    }

    QLineEdit *box(const QString &name)
    {
        auto *b = f->findChild<QLineEdit *>(name);
        // A data row that names a box the form lacks stops the whole run.
        if (!b)
            qFatal("no box %s", qPrintable(name));
        return b;
    }

    // The operator leaves `b` for a box of the same tab without a check of its
    // own; the form's leave dispatcher is kept out of the move, so that the leave
    // check runs once, here.
    void lascia(QLineEdit *b)
    {
        // A box that has no Campo is treated as being on tab 0.
        const Campo *c = f->campi().Item(b->objectName());
        const int tab = c ? c->STab : 0;
        f->sstDati->setCurrentIndex(tab);
        // txtLuogo and txtStatCiv are the boxes to move to. If the box being left is one of them,
        // txtTerAnta or txtTitStudio takes its place. txtStatCiv asks nothing on leaving, as the
        // "StatCiv 7" row shows.
        QLineEdit *altrove = tab == 1 ? f->txtLuogo : f->txtStatCiv;
        if (b == altrove)
            altrove = tab == 1 ? f->txtTerAnta : f->txtTitStudio;
        // Focusing the box first makes the move a real leave. The form's filter is off both boxes
        // during the move and is put back afterwards, so campoLasciato runs the check exactly
        // once.
        b->setFocus(Qt::TabFocusReason);
        b->removeEventFilter(f);
        altrove->removeEventFilter(f);
        altrove->setFocus(Qt::TabFocusReason);
        b->installEventFilter(f);
        altrove->installEventFilter(f);
        PerProve::campoLasciato(*f, b->objectName());
    }

private slots:
    void initTestCase()
    {
        // The reference database is changed before the windows read it: nationality 999 is
        // removed, and an institute with no ASL is added in province 001.
        preparaProgramma([](const QString &codici) {
            // 999 stands for a nationality code that is not in the list.
            execSql(codici,
                    QStringLiteral("DELETE FROM Cittadinanze WHERE CodCittadinanza = '999'"));
            execSql(codici, QStringLiteral("INSERT INTO Istituti (\"Codice istituto\", "
                                           "Denominazione, \"Codice provincia\", \"Denominazione "
                                           "comune\", \"Sigla provincia\") VALUES ('%1', "
                                           "'CLINICA SENZA ASL', '001', 'Torino', 'TO')")
                                .arg(QLatin1String(kSenzaAsl)));
        });
    }
    void cleanupTestCase() { chiudiProgramma(); }
    void init()
    {
        // Each test starts with scripted dialogs and the form showing all records (list type 1).
        dlg = &preparaProva();
        apriSu();
    }
    void cleanup()
    {
        scarica();
        f = nullptr;
    }

    // ---- leaving a box

    void leave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<Answer>>("answers");
        // A row's answers are queued before the leave. message is the one text expected to show,
        // or none. after is the box's text once the check is done.
        QTest::addColumn<QString>("message"); // "" none
        QTest::addColumn<Icon>("icon");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("back"); // the focus is put back into the box

        const QList<Answer> none, yes{Answer::Yes}, no{Answer::No};
        const QString avviso = QStringLiteral("Si è immesso un valore superiore a ");
        const QString nativivi = intervallo("0", "20", "99");
        // For NatiVivi, 8 is the warning limit and 0 to 20 is the range. 9 warns but keeps the
        // value, with the focus back in the box. 99 is the missing code: it is reported, and the
        // focus moves on.
        QTest::newRow("NatiVivi 8") << "txtNatiVivi" << "8" << none << "" << Icon::None
                                    << Buttons::Ok << "8" << false;
        QTest::newRow("NatiVivi 9 soft limit")
            << "txtNatiVivi" << "9" << none << avviso + "8" << Icon::Exclamation << Buttons::Ok
            << "9" << true;
        QTest::newRow("NatiVivi 99 missing")
            << "txtNatiVivi" << "99" << none << kMancante << Icon::Exclamation << Buttons::Ok
            << "99" << false;
        // For a value out of range, Yes replaces it with the missing code and lets the focus go.
        // No keeps the value and brings the focus back.
        QTest::newRow("NatiVivi 25 Yes") << "txtNatiVivi" << "25" << yes << nativivi
                                         << Icon::Question << Buttons::YesNo << "99" << false;
        QTest::newRow("NatiVivi 25 No") << "txtNatiVivi" << "25" << no << nativivi
                                        << Icon::Question << Buttons::YesNo << "25" << true;
        // An empty NatiVivi passes silently. An empty DurataDeg, in the row further down, gets an
        // Ok question and keeps the focus.
        QTest::newRow("NatiVivi empty") << "txtNatiVivi" << "" << none << "" << Icon::None
                                        << Buttons::Ok << "" << false;
        QTest::newRow("NJOL 10 soft limit") << "txtNJOL" << "10" << none << avviso + "9"
                                            << Icon::Exclamation << Buttons::Ok << "10" << true;

        QTest::newRow("DurataDeg 90 soft limit")
            << "txtDurataDeg" << "90" << none << avviso + "9" << Icon::Exclamation << Buttons::Ok
            << "90" << true;
        // 95 is above the maximum of 90 but is not the missing code 99, so it is capped to 90 and
        // the focus moves on.
        QTest::newRow("DurataDeg 95 capped")
            << "txtDurataDeg" << "95" << none
            << "Si è immesso un valore superiore a 90 \r\n\r\nil dato verrà cambiato al valore "
               "massimo"
            << Icon::Exclamation << Buttons::Ok << "90" << false;
        QTest::newRow("DurataDeg 99 missing") << "txtDurataDeg" << "99" << none << kMancante
                                              << Icon::Exclamation << Buttons::Ok << "99" << false;
        QTest::newRow("DurataDeg empty")
            << "txtDurataDeg" << "" << none
            << "I Valori validi per questo campo vanno da 0 a 90\r\n\r\nse il dato è mancante il "
               "valore deve essere 99"
            << Icon::Question << Buttons::Ok << "" << true;
        QTest::newRow("DurataDeg 5") << "txtDurataDeg" << "5" << none << "" << Icon::None
                                     << Buttons::Ok << "5" << false;

        // The month of intervention is mandatory. A value out of range, 0 included, empties the
        // box under a Critical message and brings the focus back.
        QTest::newRow("MInt 13") << "txtMInt" << "13" << none << obbligatorio("1", "12")
                                 << Icon::Critical << Buttons::Ok << "" << true;
        QTest::newRow("MInt 0") << "txtMInt" << "0" << none << obbligatorio("1", "12")
                                << Icon::Critical << Buttons::Ok << "" << true;
        // The message gives 2010 as both ends of the range, which is the year the archive was made
        // with.
        QTest::newRow("AInt 2009") << "txtAInt" << "2009" << none << obbligatorio("2010", "2010")
                                   << Icon::Critical << Buttons::Ok << "" << true;
        QTest::newRow("AInt 2010") << "txtAInt" << "2010" << none << "" << Icon::None
                                   << Buttons::Ok << "2010" << false;

        // Unlike NatiVivi, the year of birth keeps the focus even after Yes inserts 9999.
        // leaveAgain shows what a second leave then does.
        QTest::newRow("ANasc 1900 Yes") << "txtANasc" << "1900" << yes
                                        << intervallo("1951", "1999", "9999") << Icon::Question
                                        << Buttons::YesNo << "9999" << true;
        QTest::newRow("ANasc 1900 No") << "txtANasc" << "1900" << no
                                       << intervallo("1951", "1999", "9999") << Icon::Question
                                       << Buttons::YesNo << "1900" << true;
        QTest::newRow("ACert 2011 Yes") << "txtACert" << "2011" << yes
                                        << intervallo("2009", "2010", "9999") << Icon::Question
                                        << Buttons::YesNo << "9999" << true;

        // A leading zero is kept as typed, and nothing is asked.
        QTest::newRow("GInt 05") << "txtGInt" << "05" << none << "" << Icon::None << Buttons::Ok
                                 << "05" << false;
        QTest::newRow("GNasc 40 No") << "txtGNasc" << "40" << no << intervallo("1", "31", "99")
                                     << Icon::Question << Buttons::YesNo << "40" << true;
        QTest::newRow("MNasc 13 Yes") << "txtMNasc" << "13" << yes << intervallo("1", "12", "99")
                                      << Icon::Question << Buttons::YesNo << "99" << false;
        QTest::newRow("GCert 32 Yes") << "txtGCert" << "32" << yes << intervallo("1", "31", "99")
                                      << Icon::Question << Buttons::YesNo << "99" << false;
        QTest::newRow("MCert 99 missing") << "txtMCert" << "99" << none << kMancante
                                          << Icon::Exclamation << Buttons::Ok << "99" << false;
        QTest::newRow("AborSpont 16 No") << "txtAborSpont" << "16" << no
                                         << intervallo("0", "15", "99") << Icon::Question
                                         << Buttons::YesNo << "16" << true;
        QTest::newRow("NatiMorti 6 soft limit")
            << "txtNatiMorti" << "6" << none << avviso + "5" << Icon::Exclamation << Buttons::Ok
            << "6" << true;
        // a text that is no number (stored, or pasted before paste was filtered) is wrong
        QTest::newRow("NatiVivi 1a No") << "txtNatiVivi" << "1a" << no << nativivi
                                        << Icon::Question << Buttons::YesNo << "1a" << true;
        QTest::newRow("NatiVivi 9a Yes") << "txtNatiVivi" << "9a" << yes << nativivi
                                         << Icon::Question << Buttons::YesNo << "99" << false;
        QTest::newRow("MInt 3a") << "txtMInt" << "3a" << none << obbligatorio("1", "12")
                                 << Icon::Critical << Buttons::Ok << "" << true;
        // one-digit codes have no check on leaving
        QTest::newRow("StatCiv 7") << "txtStatCiv" << "7" << none << "" << Icon::None
                                   << Buttons::Ok << "7" << false;
        QTest::newRow("Urgenza 8") << "txtUrgenza" << "8" << none << "" << Icon::None
                                   << Buttons::Ok << "8" << false;
    }
    void leave()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, message);
        QFETCH(Icon, icon);
        QFETCH(Buttons, buttons);
        QFETCH(QString, after);
        QFETCH(bool, back);

        // The answers are queued before the leave, because the check asks its question while
        // lascia is running.
        for (Answer a : answers)
            dlg->answer(a);
        QLineEdit *b = box(name);
        b->setText(value);
        lascia(b);

        if (message.isEmpty()) {
            // On failure this prints every message that showed.
            QVERIFY2(dlg->shown.isEmpty(), qPrintable(dlg->messages().join(" | ")));
        } else {
            QCOMPARE(dlg->shown.size(), 1);
            QCOMPARE(dlg->last().text, message);
            QCOMPARE(dlg->last().icon, icon);
            QCOMPARE(dlg->last().buttons, buttons);
            // The title is "JOL-2010 - Campo: " followed by the field's Nome, looked up in campi()
            // by the box's name.
            QCOMPARE(dlg->last().title,
                     QStringLiteral("JOL-2010 - Campo: ") + f->campi().Item(name)->Nome);
        }
        // No answer may be left unused. So a row that scripts Yes or No fails here if no question
        // was shown.
        QCOMPARE(dlg->pending(), 0);
        QCOMPARE(b->text(), after);
        // back is true only when the check returned the focus to the box.
        QCOMPARE(f->focusWidget() == b, back);
    }

    // A refused mandatory value empties the box: leaving it again passes (the
    // save refuses it). A year given its missing code keeps the focus: leaving
    // it again confirms the code.
    void leaveAgain()
    {
        f->txtMInt->setText(QStringLiteral("13"));
        lascia(f->txtMInt);
        QCOMPARE(f->txtMInt->text(), QString());
        // The box was emptied by the first leave, so the second leave asks nothing and the count
        // stays at one.
        lascia(f->txtMInt);
        QCOMPARE(dlg->shown.size(), 1);
        QVERIFY(f->focusWidget() != f->txtMInt);

        dlg->shown.clear();
        dlg->answer(Answer::Yes);
        f->txtANasc->setText(QStringLiteral("2005"));
        lascia(f->txtANasc);
        QCOMPARE(f->txtANasc->text(), QStringLiteral("9999"));
        QCOMPARE(f->focusWidget(), f->txtANasc);
        // The box now holds 9999, so the second leave meets the missing code and reports
        // kMancante, and the focus moves on.
        lascia(f->txtANasc);
        QCOMPARE(dlg->shown.size(), 2);
        QCOMPARE(dlg->last().text, kMancante);
        QCOMPARE(dlg->last().title, QStringLiteral("JOL-2010 - Campo: ANasc"));
        QVERIFY(f->focusWidget() != f->txtANasc);
    }

    // The weeks of amenorrhoea show their own tab again when refused.
    void leaveSettAmenorrea()
    {
        // The weeks of amenorrhoea take 3 to 26, so 30 is out of range. No keeps it.
        dlg->answer(Answer::No);
        f->txtSettAmenorrea->setText(QStringLiteral("30"));
        lascia(f->txtSettAmenorrea);
        // The test switches to the other tab, so the next refusal has to bring tab 0 back.
        f->sstDati->setCurrentIndex(1);
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->last().text, intervallo("3", "26", "99"));

        dlg->answer(Answer::No);
        // campoLasciato is called without a move, so only the check itself can put the focus in
        // the box.
        PerProve::campoLasciato(*f, QStringLiteral("txtSettAmenorrea"));
        QCOMPARE(f->sstDati->currentIndex(), 0);
        QCOMPARE(f->focusWidget(), f->txtSettAmenorrea);
    }

    void leaveNationality_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("bound");
        // A known code selects itself in the combo. For the missing 999, Yes writes 888 and
        // selects it, while No leaves 999 with nothing selected.
        QTest::newRow("100 known") << "100" << QList<Answer>{} << "100" << "100";
        QTest::newRow("999 Yes") << "999" << QList<Answer>{Answer::Yes} << "888" << "888";
        QTest::newRow("999 No") << "999" << QList<Answer>{Answer::No} << "999" << "";
    }
    void leaveNationality()
    {
        QFETCH(QString, value);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, after);
        QFETCH(QString, bound);
        for (Answer a : answers)
            dlg->answer(a);
        f->txtCodCittadinanza->setText(value);
        QPalette red = f->txtCodCittadinanza->palette();
        // The red stays only when no nationality was selected. In each row, the check either
        // accepts the code or keeps it unselected.
        red.setColor(QPalette::Base, Qt::red); // as typing leaves it
        f->txtCodCittadinanza->setPalette(red);
        lascia(f->txtCodCittadinanza);
        QCOMPARE(f->txtCodCittadinanza->palette().color(QPalette::Base) == QColor(Qt::red), bound.isEmpty());
        if (answers.isEmpty()) {
            QVERIFY(dlg->shown.isEmpty());
        } else {
            QCOMPARE(dlg->shown.size(), 1);
            QCOMPARE(dlg->last().text,
                     QStringLiteral("Codice di Cittadinanza non valido \r\n\r\n"
                                    "vuoi che inserisco codice dato mancante"));
            QCOMPARE(dlg->last().buttons, Buttons::YesNo);
            QCOMPARE(dlg->last().title, QStringLiteral("JOL-2010 - Campo: CodCittadinanza"));
        }
        QCOMPARE(f->txtCodCittadinanza->text(), after);
        QCOMPARE(cittadinanza(), bound);
        // In each case the whole text of the box ends up selected.
        QCOMPARE(f->txtCodCittadinanza->selectedText(), after);
        QVERIFY(f->focusWidget() != f->txtCodCittadinanza); // always accepted
    }

    void leaveInstitute_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("Yes") << Answer::Yes;
        QTest::newRow("No") << Answer::No;
    }
    void leaveInstitute()
    {
        QFETCH(Answer, answer);
        // The closer is made before the check, so its timer is already running when the modal
        // registry opens.
        ChiudiRegistro chiudi;
        // Setting the labels to "x" proves the failed look-up empties them.
        f->lbIstituto->setText(QStringLiteral("x"));
        f->lbComune->setText(QStringLiteral("x"));
        f->lbUsl->setText(QStringLiteral("x"));
        f->lbCodProv->setText(QStringLiteral("x"));
        dlg->answer(answer);
        // 12345678 is not in Istituti.
        f->txtCodIstituto->setText(QStringLiteral("12345678"));
        lascia(f->txtCodIstituto);
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->last().text, kNonTrovato);
        QCOMPARE(dlg->last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(dlg->last().buttons, Buttons::YesNo);
        for (QLabel *l : {f->lbIstituto, f->lbComune, f->lbUsl, f->lbCodProv})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
        QCOMPARE(f->focusWidget(), f->txtCodIstituto);
        // The registry opens only after Yes. After No the box is emptied as well.
        QCOMPARE(chiudi.visti, answer == Answer::Yes ? 1 : 0); // the registry opened
        if (answer == Answer::No)
            QCOMPARE(f->txtCodIstituto->text(), QString());

        // Leaving the box left empty passes silently.
        f->txtCodIstituto->clear();
        lascia(f->txtCodIstituto);
        QCOMPARE(dlg->shown.size(), 1);
        QVERIFY(f->focusWidget() != f->txtCodIstituto);
    }

    void leaveInstituteFound()
    {
        f->txtCodIstituto->setText(QString::fromLatin1(kIstituto));
        lascia(f->txtCodIstituto);
        QVERIFY(dlg->shown.isEmpty());
        // On leaving, the labels get a leading space, and the province label gets the letters
        // "TO". The Enter check and the display of a record put the number "001" there instead.
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" OSPEDALE MAGGIORE"));
        QCOMPARE(f->lbComune->text(), QStringLiteral(" Chieri"));
        QVERIFY2(f->lbUsl->text().startsWith(QStringLiteral(" 205 - ")), qPrintable(f->lbUsl->text()));
        // At least one character must follow " 205 - ".
        QVERIFY(f->lbUsl->text().size() > 7);
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("TO")); // the province's letters
        QVERIFY(f->focusWidget() != f->txtCodIstituto);

        f->txtCodIstituto->setText(QString::fromLatin1(kSenzaAsl));
        lascia(f->txtCodIstituto);
        QVERIFY(dlg->shown.isEmpty());
        // An institute without an ASL code shows " Sconosciuta" in place of the health unit.
        QCOMPARE(f->lbUsl->text(), QStringLiteral(" Sconosciuta"));
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" CLINICA SENZA ASL"));
    }

    // The malformations box is judged at every change: any text keeps the focus in it.
    void malformationsChange()
    {
        f->sstDati->setCurrentIndex(0);
        f->txtStatCiv->setFocus(Qt::OtherFocusReason);
        // Any text at all pulls the focus into the box without asking anything.
        f->txtMalformazioniFetali->setText(QStringLiteral("1"));
        QCOMPARE(f->focusWidget(), f->txtMalformazioniFetali);
        QVERIFY(dlg->shown.isEmpty());

        f->txtStatCiv->setFocus(Qt::OtherFocusReason);
        // Clearing the box leaves the focus where it is.
        f->txtMalformazioniFetali->clear();
        QCOMPARE(f->focusWidget(), f->txtStatCiv);

        // hidden behind the other tab, the box cannot take the focus
        f->sstDati->setCurrentIndex(1);
        f->txtLuogo->setFocus(Qt::OtherFocusReason);
        f->txtMalformazioniFetali->setText(QStringLiteral("2"));
        QCOMPARE(f->focusWidget(), f->txtLuogo);
    }

    // The focus moves the form makes while it shows a record are no leaving of a
    // box: the labels keep what the record shows, and nothing is asked.
    void showingARecordLeavesNoBox()
    {
        // init opened the form on "Controlli", so the form is unloaded before the archive "Scheda"
        // is made with one record.
        scarica();
        nuovoArchivio(QStringLiteral("Scheda"), QStringLiteral("2010"), [](const QString &path) {
            execSql(path, QStringLiteral("INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, "
                                         "MalfFet, AInt, DatiOK) VALUES ('Scheda', '000001', "
                                         "'%1', '1', '2010', 0)")
                              .arg(QLatin1String(kIstituto)));
        });
        apriSu(QStringLiteral("Scheda"));
        QCOMPARE(f->txtCodIstituto->text(), QString::fromLatin1(kIstituto));
        // Showing the record fills the province label with the number, not the letters a leave
        // would give.
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("001"));

        f->txtCodIstituto->setFocus(Qt::TabFocusReason);
        // LeggiCampi moves the focus while it fills the boxes. If that counted as leaving the
        // institute box, the label would turn to "TO" and something might be asked.
        f->LeggiCampi();
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("001"));
        QCOMPARE(f->txtMalformazioniFetali->text(), QStringLiteral("1"));
        QVERIFY2(dlg->shown.isEmpty(), qPrintable(dlg->messages().join(" | ")));
    }

    // As the operator does it: Tab out of a box runs its check, Enter in the
    // institute box runs the Enter check.
    void byKeyboard()
    {
        f->sstDati->setCurrentIndex(0);
        f->txtNatiVivi->setFocus(Qt::TabFocusReason);
        // Real key events go through the form's event filter, which is what runs the leave check
        // on Tab.
        QTest::keyClicks(f->txtNatiVivi, QStringLiteral("25"));
        QCOMPARE(f->txtNatiVivi->text(), QStringLiteral("25"));
        dlg->answer(Answer::No);
        QTest::keyClick(f->txtNatiVivi, Qt::Key_Tab);
        QCOMPARE(dlg->messages(), QStringList{intervallo("0", "20", "99")});
        QCOMPARE(QApplication::focusWidget(), f->txtNatiVivi);

        dlg->answer(Answer::Yes);
        QTest::keyClick(f->txtNatiVivi, Qt::Key_Tab);
        // The count is cumulative: the earlier question plus this one. Yes puts in 99, and Tab
        // moves on to txtNatiMorti.
        QCOMPARE(dlg->shown.size(), 2);
        QCOMPARE(f->txtNatiVivi->text(), QStringLiteral("99"));
        QCOMPARE(QApplication::focusWidget(), f->txtNatiMorti);

        f->txtCodIstituto->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(f->txtCodIstituto, QString::fromLatin1(kIstituto));
        // Return runs the Enter check. A known code asks nothing and fills the labels, with the
        // province as a number.
        QTest::keyClick(f->txtCodIstituto, Qt::Key_Return);
        QCOMPARE(dlg->shown.size(), 2);
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("001"));
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" OSPEDALE MAGGIORE"));
    }

    // ---- Enter in the institute box

    void enterEmpty()
    {
        f->txtCodIstituto->clear();
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        // The Enter check is called directly, with the institute box holding the focus as it does
        // when the operator presses Enter.
        PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->last().text, QStringLiteral("Il Codice dell'Istituto di Cura è OBBLIGATORIO"));
        QCOMPARE(dlg->last().icon, Icon::Critical);
        QCOMPARE(dlg->last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(f->focusWidget(), f->txtCodIstituto);
        // The check leaves FormPronto true once it ends, whatever it found.
        QVERIFY(PerProve::FormPronto(*f));
    }

    void enterUnknown_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("No") << Answer::No;
        QTest::newRow("Yes") << Answer::Yes;
    }
    void enterUnknown()
    {
        QFETCH(Answer, answer);
        ChiudiRegistro chiudi;
        const QColor finestra = sfondo(f->txtCodIstituto);
        f->lbIstituto->setText(QStringLiteral("x"));
        f->lbCodProv->setText(QStringLiteral("x"));
        dlg->answer(answer);
        f->txtCodIstituto->setText(QStringLiteral("12345678"));
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->last().text, kNonTrovato);
        QCOMPARE(dlg->last().title, QStringLiteral("JOL-2010"));
        QCOMPARE(dlg->last().buttons, Buttons::YesNo);
        // Risposta keeps the answer the check received, as the integer value of the Answer.
        QCOMPARE(PerProve::Risposta(*f).toInt(), int(answer));
        QVERIFY(f->lbIstituto->text().isEmpty());
        QVERIFY(f->lbCodProv->text().isEmpty());
        // An unknown code turns the background pure red. A later known code gives back the colour
        // saved in finestra.
        QCOMPARE(sfondo(f->txtCodIstituto), QColor(255, 0, 0));
        QCOMPARE(chiudi.visti, answer == Answer::Yes ? 1 : 0); // the registry opened
        if (answer == Answer::No) {
            QCOMPARE(f->txtCodIstituto->text(), QString());
            QCOMPARE(f->focusWidget(), f->txtCodIstituto);
        }
        QVERIFY(PerProve::FormPronto(*f));

        // A later Enter on a known code gives the window colour back and fills the
        // labels, with the province's number.
        f->txtCodIstituto->setText(QString::fromLatin1(kIstituto));
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(sfondo(f->txtCodIstituto), finestra);
        QCOMPARE(f->lbIstituto->text(), QStringLiteral(" OSPEDALE MAGGIORE"));
        QCOMPARE(f->lbComune->text(), QStringLiteral(" Chieri"));
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("001"));
    }

    // Enter that arrives when a button has the focus does nothing.
    void enterFromButton()
    {
        // FormPronto starts false so the test can show that the check sets it true even when it
        // does nothing.
        PerProve::FormPronto(*f) = false;
        f->txtCodIstituto->setText(QStringLiteral("12345678"));
        f->cbModUSL->setFocus(Qt::OtherFocusReason);
        PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        QVERIFY(dlg->shown.isEmpty());
        QCOMPARE(f->txtCodIstituto->text(), QStringLiteral("12345678"));
        QVERIFY(PerProve::FormPronto(*f));
    }

    // The form activated again when the check's box closes keeps FormPronto False
    // until the check ends.
    void enterHoldsFormPronto()
    {
        // setDialogs takes ownership through the unique_ptr. d stays usable because it is only
        // read while the form keeps it.
        auto *d = new DialoghiAttivanti;
        d->form = f;
        d->pronto = [this] { return PerProve::FormPronto(*f); };
        d->risposte << Answer::No;
        ui::setDialogs(std::unique_ptr<ui::Dialogs>(d));
        f->txtCodIstituto->setText(QStringLiteral("12345678"));
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        QCOMPARE(d->testi, QStringList{kNonTrovato});
        // While the check's box was open, reactivating the form left FormPronto false.
        QCOMPARE(d->prontoDopoRiattivazione, QList<bool>{false});
        QVERIFY(PerProve::FormPronto(*f));

        // Outside the check, activation sets it as before.
        PerProve::FormPronto(*f) = false;
        // Called directly, with no check running, the reactivation is the only thing that sets
        // FormPronto.
        d->message(QString(), Buttons::Ok, Icon::None, QString());
        QCOMPARE(d->prontoDopoRiattivazione.last(), true);
    }

    // ---- the silent test

    void silent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("condProf");
        QTest::addColumn<bool>("valid");
        // PosProf or RamoAtt set to 0 is valid only when CondProf is neither 1 nor 9. For example,
        // CondProf "3" makes the row valid, while "1" and "9" make it invalid.
        for (const char *cp : {"1", "2", "3", "4", "5", "6", "9"}) {
            const bool nonOccupata = QByteArray(cp) != "1" && QByteArray(cp) != "9";
            QTest::addRow("PosProf 0 CondProf %s", cp) << "txtPosProf" << "0" << cp << nonOccupata;
            QTest::addRow("RamoAtt 0 CondProf %s", cp) << "txtRamoAtt" << "0" << cp << nonOccupata;
        }
        QTest::newRow("PosProf 3 CondProf 1") << "txtPosProf" << "3" << "1" << true;
        QTest::newRow("PosProf 9 CondProf 1") << "txtPosProf" << "9" << "1" << true;
        QTest::newRow("Assenso 0") << "txtAssenso" << "0" << "1" << true;
        QTest::newRow("Assenso 5") << "txtAssenso" << "5" << "1" << false;
        QTest::newRow("StatCiv empty") << "txtStatCiv" << "" << "1" << false;
        QTest::newRow("StatCiv 0") << "txtStatCiv" << "0" << "2" << false;
        // 99 is accepted for the day of intervention but refused for the month, which is
        // mandatory.
        QTest::newRow("GInt 99") << "txtGInt" << "99" << "1" << true;
        QTest::newRow("MInt 99") << "txtMInt" << "99" << "1" << false;
        QTest::newRow("MInt 12") << "txtMInt" << "12" << "1" << true;
        QTest::newRow("AInt 2010") << "txtAInt" << "2010" << "1" << true;
        QTest::newRow("AInt 2011") << "txtAInt" << "2011" << "1" << false;
        // At save, 95 is refused, even though leaving the box would have capped it to 90.
        QTest::newRow("DurataDeg 95") << "txtDurataDeg" << "95" << "1" << false;
        QTest::newRow("DurataDeg 99") << "txtDurataDeg" << "99" << "1" << true;
        QTest::newRow("ANasc 9999") << "txtANasc" << "9999" << "1" << true;
        QTest::newRow("Cittadinanza 100") << "txtCodCittadinanza" << "100" << "1" << true;
        QTest::newRow("Cittadinanza 7") << "txtCodCittadinanza" << "7" << "1" << false;
        QTest::newRow("Cittadinanza 999") << "txtCodCittadinanza" << "999" << "1" << false;
        QTest::newRow("Cittadinanza 888") << "txtCodCittadinanza" << "888" << "1" << true;
        QTest::newRow("Istituto known") << "txtCodIstituto" << kIstituto << "1" << true;
        // The code without its leading zero is still found, as 01000401.
        QTest::newRow("Istituto known, no zeros") << "txtCodIstituto" << "1000401" << "1" << true;
        QTest::newRow("Istituto unknown") << "txtCodIstituto" << "12345678" << "1" << false;
        QTest::newRow("Istituto empty") << "txtCodIstituto" << "" << "1" << false;
        QTest::newRow("TipoIntAltro text") << "txtTipoIntAltro" << "aspirazione" << "1" << false;
    }
    void silent()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, condProf);
        QFETCH(bool, valid);
        // CondProf is set first, because whether PosProf and RamoAtt are valid depends on it.
        f->txtCondProf->setText(condProf);
        QLineEdit *b = box(name);
        b->setText(value);
        f->txtStatCiv->setFocus(Qt::OtherFocusReason);
        // The silent test must ask nothing, move no focus, change no text, and still set
        // FormPronto true.
        PerProve::FormPronto(*f) = false;
        QCOMPARE(PerProve::CampoValido(*f, name), valid);
        QVERIFY(dlg->shown.isEmpty());
        QCOMPARE(f->focusWidget(), f->txtStatCiv);
        QVERIFY(PerProve::FormPronto(*f));
        QCOMPARE(b->text(), value);
    }

    // The institute box accepted at save loses its red and shows its labels.
    void silentInstitute()
    {
        const QColor finestra = sfondo(f->txtCodIstituto);
        dlg->answer(Answer::No);
        f->txtCodIstituto->setText(QStringLiteral("12345678"));
        f->txtCodIstituto->setFocus(Qt::OtherFocusReason);
        PerProve::CheckCampoInvio(*f, QStringLiteral("txtCodIstituto"));
        // An unknown code rejected by Enter leaves the box red before the silent test runs.
        QCOMPARE(sfondo(f->txtCodIstituto), QColor(255, 0, 0));

        f->txtCodIstituto->setText(QString::fromLatin1(kSenzaAsl));
        // The name is given in capitals, and CampoValido still finds the box. Accepting the code
        // at save also takes the red away and fills the labels, with the province number.
        QVERIFY(PerProve::CampoValido(*f, QStringLiteral("TXTCODISTITUTO")));
        QCOMPARE(sfondo(f->txtCodIstituto), finestra);
        QCOMPARE(f->lbUsl->text(), QStringLiteral(" Sconosciuta"));
        QCOMPARE(f->lbCodProv->text(), QStringLiteral("001"));
    }

    // The place boxes are judged as they stand, whatever the last look-up of their
    // side found (here always the opposite): a code with an empty half is missing.
    void silentPlaces_data()
    {
        QTest::addColumn<QString>("provincia");
        QTest::addColumn<QString>("comune");
        QTest::addColumn<bool>("valid");
        QTest::newRow("001 272") << "001" << "272" << true;
        // A province of "1" counts as 001. 888 is accepted as the not-given code, alone or after a
        // real province or 000.
        QTest::newRow("1 272, formatted") << "1" << "272" << true;
        QTest::newRow("001 888, the province") << "001" << "888" << true;
        QTest::newRow("888 888, not given") << "888" << "888" << true;
        QTest::newRow("000 888, a country not given") << "000" << "888" << true;
        QTest::newRow("001 999, not in the table") << "001" << "999" << false;
        QTest::newRow("888 and an empty municipality") << "888" << "" << false;
        QTest::newRow("000 and an empty municipality") << "000" << "" << false;
        QTest::newRow("001 and an empty municipality") << "001" << "" << false;
        QTest::newRow("an empty province and 272") << "" << "272" << false;
        QTest::newRow("both empty") << "" << "" << false;
    }
    void silentPlaces()
    {
        QFETCH(QString, provincia);
        QFETCH(QString, comune);
        QFETCH(bool, valid);
        // The last look-up of each side is set to the opposite answer: one that fails (001999) for
        // valid rows and one that succeeds (001272) for invalid rows. A judgement that followed
        // the stale look-up would therefore flip the result.
        const QString stantia = valid ? QStringLiteral("[CodComune] = 001999")
                                      : QStringLiteral("[CodComune] = 001272");
        // Both sides, birth and residence, are checked with the same values.
        for (bool nascita : {true, false}) {
            QLineEdit *P = nascita ? f->txtCodPrvNasc : f->txtCodPrvRes;
            QLineEdit *C = nascita ? f->txtCodComNasc : f->txtCodComRes;
            P->setText(provincia);
            C->setText(comune);
            (nascita ? f->adcProvNasc : f->adcProvRes).rs().setFilter(stantia);
            for (QLineEdit *b : {P, C})
                QVERIFY2(PerProve::CampoValido(*f, b->objectName()) == valid,
                         qPrintable(b->objectName()));
        }
        QVERIFY(dlg->shown.isEmpty());
    }
};

// QTEST_MAIN creates the application and runs the slots in order. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_checks)
#include "tst_checks.moc"
