// The main window's import of a record file into a new archive.
#include "frmMain.h"

#include "Archivio.h"
#include "CampiImport.h"
#include "Database.h"
#include "Dialogs.h"
#include "Error.h"
#include "Files.h"
#include "Importa.h"
#include "JOL2000_Main.h"
#include "Lock.h"
#include "Text.h"
#include "Vb.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>

using namespace JOL2000_Main;

namespace
{

// The window's import field table and code look-ups: made on first use, kept
// for the life of the (single) main window between runs.
DatiQ40 &campiImport()
{
    static DatiQ40 t;
    return t;
}

importa::Codici &codici()
{
    static importa::Codici c;
    return c;
}

const QString kTitolo = QStringLiteral("JOL-2010");
const QString kFormato = QStringLiteral("FORMATO DEL FILE NON RICONOSCIUTO");

void pump()
{
    QCoreApplication::processEvents();
}

} // namespace

void frmMain::cbImporta_Click()
{
    // Events run while an import works: no second operation may start, and the
    // window may not go away under it.
    const Operazione op(this);

    const QString captionPrima = windowTitle();

    ui::FileRequest req;
    req.defaultExt = QStringLiteral(".CSV");
    req.title =
        QStringLiteral("JOL-") + QLatin1String(kVersion) + QStringLiteral("  -  Importa Archivio");
    req.filter = QStringLiteral("Dati Ascii Q.40 (*.CSV;*.TXT)|*.CSV;*.TXT|Tutti i file (*.*)|*.*");
    req.initialFolder = datiFolder() + QLatin1Char('/');
    QString scelto;
    try {
        scelto = ui::dialogs().openFile(req);
    } catch (const RuntimeError &e) {
        ui::showError(e.description());
        return;
    }
    if (scelto.isEmpty()) {
        setWindowTitle(captionPrima);
        ui::setArrow();
        return;
    }

    // The file is read one line at a time: the header decides before the rest
    // is looked at, and memory stays flat whatever the size.
    std::unique_ptr<text::LineReader> file;
    QString intestazione;
    bool letta = false;
    try {
        file = std::make_unique<text::LineReader>(scelto);
        letta = file->next(intestazione);
        if (!letta)
            throw RuntimeError(
                QStringLiteral("Il file è vuoto: impossibile leggere la prima riga"));
    } catch (const RuntimeError &e) {
        file.reset();
        letta = false;
        ui::showError(kFormato + QStringLiteral("\r\n\r\n") + e.description());
    }
    if (!letta || !importa::intestazioneValida(intestazione)) {
        file.reset();
        pump();
        ui::msgBox(kFormato, ui::Buttons::Ok, ui::Icon::Critical, kTitolo);
        return;
    }

    const QString anno =
        ui::inputBox(QStringLiteral("INSERIRE ANNO DI RIFERIMENTO \r\n\r\nDEI MODELLI Q.40"),
                     kTitolo, QString::number(QDate::currentDate().year()));
    switch (importa::giudicaAnno(anno)) {
    case importa::Anno::NonNumerico:
        return;
    case importa::Anno::TroppoAlto:
        ui::msgBox(QStringLiteral("ANNO DI RIFERIMENTO ERRATO"), ui::Buttons::Ok,
                   ui::Icon::Critical, kTitolo);
        return;
    case importa::Anno::TroppoBasso:
        ui::msgBox(
            QStringLiteral(
                "ANNO DI RIFERIMENTO ERRATO\r\n\r\nL'ANNO DEVE ESSERE MAGGIORE O UGUALE A 2010"),
            ui::Buttons::Ok, ui::Icon::Critical, kTitolo);
        return;
    case importa::Anno::Valido:
        break;
    }

    CaricaCampiImport(campiImport(), anno);
    for (const QString &guasto : codici().carica(db::referencePath()))
        ui::showError(guasto);

    // The archive is named after the file, less its point and three-letter extension.
    const QString nomeFile = files::fileName(scelto);
    const QString nome = nomeFile.left(nomeFile.size() - 4);
    if (nome.isEmpty()) {
        ui::msgBox(QStringLiteral("IMPOSSIBILE RICAVARE IL NOME DELL'ARCHIVIO DAL NOME DEL FILE ") +
                       nomeFile,
                   ui::Buttons::Ok, ui::Icon::Critical, kTitolo);
        codici().chiudi();
        return;
    }
    // The archive's name obeys the rule of every archive's name.
    if (const QString rifiuto = archivio::nomeRifiutato(nome); !rifiuto.isEmpty()) {
        ui::msgBox(rifiuto, ui::Buttons::Ok, ui::Icon::Critical, kTitolo);
        codici().chiudi();
        return;
    }
    std::shared_ptr<files::Lock> blocco;
    try {
        archivio::ensureDatiFolder();
        // Claimed before the test, so that no other copy makes it meanwhile.
        blocco = archivio::blocca(nome);
    } catch (const RuntimeError &e) {
        ui::showError(e.description());
        codici().chiudi();
        return;
    }
    if (QFileInfo::exists(archivio::pathOf(nome)) || archivio::esiste(nome)) {
        ui::msgBox(QStringLiteral("Esiste già un file di dati con quel nome"), ui::Buttons::Ok,
                   ui::Icon::None, kTitolo);
        ui::setArrow();
        pump();
        codici().chiudi();
        return;
    }

    ui::setHourglass();
    importa::Segnalazioni s;
    s.errore = [](const QString &d) { ui::showError(d); };
    s.avanzamento = [this](int n) {
        setWindowTitle(QStringLiteral("Importazione del Record :  ") + QString::number(n));
    };
    s.eventi = pump;
    importa::Esito esito;
    try {
        esito = importa::importa([&file](QString &riga) { return file->next(riga); }, nome, anno,
                                 campiImport(), codici(), s);
    } catch (const RuntimeError &e) {
        // Nothing was created: the open archive stays the open one.
        file.reset();
        codici().chiudi();
        setWindowTitle(captionPrima);
        ui::setArrow();
        ui::showError(e.description());
        return;
    }
    file.reset();
    codici().chiudi();

    rendiAperto(nome, anno, esito.archivio, esito.importati, std::move(blocco));
    ui::setArrow();
    pump();

    if (esito.registrato && esito.logScritto)
        ui::textViewer().open(esito.log);
    ui::setArrow();
}

QString frmMain::CheckCampo(qint16 &NumCampo, QString &Valore)
{
    const importa::Verifica v(campiImport(), codici(), [](const QString &d) {
        ui::msgBox(d, ui::Buttons::Ok, ui::Icon::None, QString());
    });
    return v.CheckCampo(NumCampo, Valore);
}
