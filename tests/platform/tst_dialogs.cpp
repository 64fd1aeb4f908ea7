/*
 * Tests the ui dialog functions in two ways. With ScriptedDialogs installed, calls return replies
 * queued in advance, and each dialog shown is recorded for inspection. After
 * ui::setDialogs(nullptr), real Qt widgets open, and a QTimer inspects and closes the active modal
 * widget while the call's modal loop runs. The file-dialog test fills a temporary folder with
 * sample files. It then lets ui::prepareFileDialog set up a widget-based QFileDialog from a
 * pipe-separated filter and reads what the list view and the type combo show.
 */
#include "Dialogs.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

class tst_dialogs : public QObject
{
    Q_OBJECT
private slots:
    // What the real open dialog lists, for the filters the windows use.
    void fileDialogListing_data()
    {
        // The filter alternates description and pattern, separated by '|'. "which" picks the name
        // filter by index and "listed" is the sorted file list expected under it.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("listed");
        const QString import = QStringLiteral("Dati Ascii Q.40 (*.CSV;*.TXT)|*.CSV;*.TXT|Tutti i file (*.*)|*.*");
        // Matching ignores case: B.CSV, a.csv and c.Txt pass *.CSV;*.TXT, while x.Q40 and d.dat do
        // not.
        QTest::newRow("records, either case") << import << 0 << QStringList{"B.CSV", "a.csv", "c.Txt"};
        // The "*.*" pattern also lists "noext", which has no dot, so all seven files appear.
        QTest::newRow("every file") << import << 1
                                    << QStringList{"B.CSV", "Low.q40", "a.csv", "c.Txt", "d.dat", "noext", "x.Q40"};
        QTest::newRow("archives") << QStringLiteral("Modelli Q.40 (*.Q40)|*.Q40") << 0 << QStringList{"Low.q40", "x.Q40"};
    }
    void fileDialogListing()
    {
        QFETCH(QString, filter);
        QFETCH(int, which);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        for (const char *n : {"a.csv", "B.CSV", "c.Txt", "d.dat", "noext", "x.Q40", "Low.q40"}) {
            QFile f(dir.filePath(QLatin1String(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFileDialog dlg;
        // Only the widget-based dialog has the children named "listView" and "fileTypeCombo" that
        // are looked up below.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        ui::FileRequest req;
        req.filter = filter;
        req.initialFolder = dir.path() + QLatin1Char('/');
        ui::prepareFileDialog(dlg, req);
        const QStringList filters = dlg.nameFilters();
        dlg.selectNameFilter(filters[which]);
        auto *list = dlg.findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(list);
        auto names = [&] {
            QStringList out;
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->model()->rowCount(root); ++r)
                out << list->model()->index(r, 0, root).data().toString();
            // The default sort is case-sensitive, so "B.CSV" comes before "a.csv", as in the data
            // rows.
            out.sort();
            return out;
        };
        // QTRY_COMPARE retries because the file system model fills the folder's rows
        // asynchronously.
        QTRY_COMPARE(names(), listed);
        // The operator reads the descriptions as written, not the patterns behind them.
        auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(combo);
        // For the import filter, parts holds description, pattern, description, pattern, so combo
        // item 1 must read parts[2], "Tutti i file (*.*)".
        const QStringList parts = filter.split(QLatin1Char('|'));
        for (int i = 0; i < combo->count(); ++i)
            QCOMPARE(combo->itemText(i), parts[2 * i]);
    }

    void scripted()
    {
        auto &d = ui::ScriptedDialogs::install();
        // One chain scripts three replies: the text for the input box, No for the message box and
        // the path for the open-file dialog.
        d.type(QStringLiteral("Prova")).answer(ui::Answer::No).choose(QStringLiteral("/tmp/x.Q40"));
        QCOMPARE(ui::inputBox(QStringLiteral("Nome?")), QStringLiteral("Prova"));
        QCOMPARE(ui::msgBox(QStringLiteral("Sicuro?"), ui::Buttons::YesNo, ui::Icon::Question), ui::Answer::No);
        ui::FileRequest req;
        req.title = QStringLiteral("Apri");
        QCOMPARE(ui::dialogs().openFile(req), QStringLiteral("/tmp/x.Q40"));
        ui::showError(QStringLiteral("guasto"));
        // The four records are the input box, the message box, the open-file dialog and the error.
        QCOMPARE(d.shown.size(), 4);
        QCOMPARE(d.shown[0].title, QStringLiteral("JOL-2010")); // the application's title by default
        QCOMPARE(d.shown[1].icon, ui::Icon::Question);
        QCOMPARE(d.last().text, QStringLiteral("guasto"));
        QCOMPARE(d.last().icon, ui::Icon::Critical);
        QVERIFY(!d.unexpected);
        // A question with no scripted answer is a fault of the test.
        QTest::ignoreMessage(QtWarningMsg, "unscripted message box: ?");
        ui::msgBox(QStringLiteral("?"), ui::Buttons::YesNo);
        QVERIFY(d.unexpected);
    }

    void realMessageBox()
    {
        ui::setDialogs(nullptr); // back to the real dialogs
        QString seenTitle, seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        // The timer fires inside the modal loop that msgBox runs, so the box is the active modal
        // widget, and clicking Yes ends that loop.
        QTimer::singleShot(50, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            box->button(QMessageBox::Yes)->click();
        });
        // Exclamation is expected to show as QMessageBox::Warning, and the fourth argument
        // replaces the default title.
        const ui::Answer a = ui::msgBox(QStringLiteral("Salvare?"), ui::Buttons::YesNoCancel,
                                        ui::Icon::Exclamation, QStringLiteral("JOL-2010 - Campo: GInt"));
        QCOMPARE(a, ui::Answer::Yes);
        QCOMPARE(seenTitle, QStringLiteral("JOL-2010 - Campo: GInt"));
        QCOMPARE(seenText, QStringLiteral("Salvare?"));
        QCOMPARE(seenIcon, QMessageBox::Warning);
    }

    void realInputBoxCancel()
    {
        ui::setDialogs(nullptr);
        QTimer::singleShot(50, [] {
            auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->textValue(), QStringLiteral("2010"));
            dlg->reject();
        });
        // The third argument is the initial text checked inside the dialog; rejecting the dialog
        // gives an empty string.
        QCOMPARE(ui::inputBox(QStringLiteral("Anno"), QString(), QStringLiteral("2010")), QString());
    }
};

QTEST_MAIN(tst_dialogs)
#include "tst_dialogs.moc"
