// libFuzzer target for the import's line splitting and value checks: any bytes
// as a record file, every value judged at every position; no crash, no hang.
// The import sources are compiled into this target so that it can hold the
// file-local quick reading of numbers to the general rule; the linker then takes
// nothing of theirs from the archive library.
#include "../src/archive/CampiImport.cpp"
#include "../src/archive/Importa.cpp"

#include "Files.h"
#include "Text.h"
#include "Vb.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

const importa::Codici &codiciDiProva()
{
    static importa::Codici c = [] {
        files::setProgramFolder(QStringLiteral(JOL_BUILT_PROGRAM_DIR));
        importa::Codici k;
        if (!k.carica(db::referencePath()).isEmpty())
            std::abort();
        return k;
    }();
    return c;
}

void same(double a, double b)
{
    if (!(a == b || (std::isnan(a) && std::isnan(b))))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz_import";
    static char *argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    const importa::Codici &codici = codiciDiProva();

    const QStringList linee =
        text::splitLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (linee.isEmpty())
        return 0;
    // The first line doubles as the typed year: the table must build from any text.
    DatiQ40 campi;
    CaricaCampiImport(campi, linee.first());
    if (campi.Count() != kCampiImport)
        std::abort();
    const importa::Verifica verifica(campi, codici);
    (void)importa::giudicaAnno(linee.first());
    (void)importa::intestazioneValida(linee.first());

    for (const QString &l : linee) {
        const QStringList valori = importa::dividi(l);
        if (valori.size() != l.count(QLatin1Char(';')) + 1)
            std::abort();
        for (const QString &v : valori) {
            // The quick reading of plain digits must agree with the general rule.
            same(importa::numero(v), vb::Val(v));
            (void)importa::numeroIntero(v);
            for (int k = 0; k <= kCampiImport + 1; ++k) {
                QString valore = v;
                const QString msg = verifica.CheckCampo(qint16(k), valore);
                // Only the length of stay changes a value, and only to its maximum.
                if (valore != v && !(k == 33 && valore == QLatin1String("90") && !msg.isEmpty()))
                    std::abort();
            }
        }
    }
    return 0;
}
