// The record list on 100,000 records: opening it, changing the selection and
// jumping to the end of the grid. The grid reads only the row ids of the
// selection and the values of the rows it shows.
#include "Archivio.h"
#include "BenchProgram.h"
#include "Database.h"
#include "JOL2000_Main.h"
#include "Lista.h"
#include "ModelloSchede.h"
#include "Vb.h"
#include "frmLista.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace JOL2000_Main;

// Fills a temporary archive with n records spread over up to 40 institutes and opens the record
// list offscreen. It times each step with lapMs, which returns the time since the last lap and
// restarts the timer: opening the list, the complete records, a province, an institute, all
// records again and scrolling to the last row. It then times storing the query, loading the grid
// model and loading the pickers separately on their own connections.
int main(int argc, char **argv)
{
    // Offscreen is forced whatever platform the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    useBenchProgramFolder(dir);

    const QString path = dir.filePath(QStringLiteral("Dati/Bench.Q40"));
    archivio::createFromTemplate(path, QStringLiteral("2010"), QStringLiteral("Generico"));
    {
        // Records spread over 40 institutes of the reference database.
        db::Connection c(path, db::Connection::Archive);
        QStringList ist, usl, sigla;
        // The institute, ASL and province values are read together per row, so index k gives a
        // matching triple.
        QSqlQuery qi = c.exec(QStringLiteral("SELECT \"Codice istituto\", \"Codice ASL\", \"Sigla "
                                             "provincia\" FROM cod.Istituti LIMIT 40"));
        while (qi.next()) {
            ist << qi.value(0).toString();
            usl << qi.value(1).toString();
            sigla << qi.value(2).toString();
        }
        c.begin();
        QSqlQuery q = c.prepare(QStringLiteral(
            "INSERT INTO tabModQ40 (NomeFile, NumScheda, CodIstCura, CodUSL, SiglaPrv, GNasc, "
            "MNasc, "
            "ANasc, CodPrvNasc, CodPrvRes, AInt, MInt, DatiOK) "
            "VALUES ('Bench', ?, ?, ?, ?, '1', '2', '1980', '001272', '058091', '2010', '3', ?)"));
        for (int r = 1; r <= n; ++r) {
            // Records cycle through the institutes read. With 40 of them, r = 41 gives k = 1.
            const int k = r % int(ist.size());
            q.bindValue(0, vb::Format(r, QStringLiteral("000000")));
            q.bindValue(1, ist[k]);
            q.bindValue(2, usl[k]);
            q.bindValue(3, sigla[k]);
            // Every third record has DatiOK set to 0, so 33,333 of 100,000 records are incomplete.
            q.bindValue(4, r % 3 == 0 ? 0 : 1);
            db::Connection::run(q);
        }
        c.commit();
    }
    NomeArchivio = QStringLiteral("Bench");
    AnnoArchivio = QStringLiteral("2010");
    ConnArchivio = vb::connString(path);
    ConnCodici = vb::connString(dir.filePath(QStringLiteral("CodOmbur.dat")));

    QElapsedTimer t;
    t.start();
    frmLista *l = frmLista::instance();
    l->Show();
    app.processEvents();
    // This lap covers showing the list and the events it queued.
    const double apertura = lapMs(t);

    l->cbComplete->click();
    app.processEvents();
    const double stato = lapMs(t);

    l->ComboProvincia->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal is sent explicitly, as a user's
    // choice would send it.
    emit l->ComboProvincia->activated(0);
    app.processEvents();
    const double provincia = lapMs(t);
    const int righeProvincia = l->adcSchedeQ40->rowCount();

    l->dcIstituti->setCurrentIndex(0);
    emit l->dcIstituti->activated(0);
    app.processEvents();
    const double istituto = lapMs(t);

    l->cbTutte->click();
    app.processEvents();
    const double tutte = lapMs(t);
    // The row count after all records is used both for the last row read below and for the
    // opening's line in the printout.
    const int righe = l->adcSchedeQ40->rowCount();

    l->dgSchedeQ40->scrollToBottom();
    app.processEvents();
    // Reading the last row's text after the scroll counts the fetch of the values the grid shows
    // there. pagineLette then reports how many pages that took.
    const QString ultima = l->adcSchedeQ40->testo(righe - 1, 2);
    const double fondo = lapMs(t);

    std::printf("records %d\n", n);
    std::printf("open the list              %8.1f ms  (%d rows)\n", apertura, righe);
    std::printf("complete records           %8.1f ms\n", stato);
    std::printf("a province                 %8.1f ms  (%d rows)\n", provincia, righeProvincia);
    std::printf("an institute               %8.1f ms\n", istituto);
    std::printf("all records again          %8.1f ms\n", tutte);
    std::printf("grid to its last row       %8.1f ms  (%s, %d pages read)\n", fondo,
                qPrintable(ultima), l->adcSchedeQ40->pagineLette());
    // The parts of one change of the selection, and of the pickers at load.
    {
        const QString where = QStringLiteral("Where (tabModQ40.DatiOK = True) ");
        // A separate connection, so these parts are measured apart from the list's own.
        auto c = std::make_shared<db::Connection>(path);
        c->setQuerySql(QStringLiteral("qrySchedeQ40"), lista::sqlSchede(where));
        const double scrivi = lapMs(t);
        ModelloSchede m;
        // The time of this lap is printed as the grid rows and counters.
        m.imposta(c, where);
        const double id = lapMs(t);
        db::Connection a(path, db::Connection::Archive);
        // Loads the three pickers' entries, whose sizes are printed with the time.
        const lista::Luoghi luoghi = lista::luoghi(a);
        const double scelte = lapMs(t);
        std::printf("  store the query          %8.1f ms\n  grid rows and counters   %8.1f ms\n"
                    "  the three pickers        %8.1f ms  (%d, %d, %d entries)\n",
                    scrivi, id, scelte, int(luoghi.province.size()),
                    int(luoghi.unitaSanitarie.size()), int(luoghi.istituti.size()));
    }
    l->cbEsci->click();
    // The form is closed through its exit button first and then unloaded.
    frmLista::unload();
    return 0;
}
