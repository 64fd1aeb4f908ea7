// The two Ombur writers and their dialog.
#include "ArchivioProva.h"
#include "Database.h"
#include "Error.h"
#include "EsportaOmbur.h"
#include "Files.h"
#include "JOL2000_Main.h"
#include "ScriptedDialogs.h"
#include "SmallDisk.h"
#include "SpiaFsync.h"
#include "TestProgram.h"
#include "Text.h"
#include "Vb.h"
#include "Wiring.h"
#include "frmMain.h"
#include "frmOmburExp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>

#include <unistd.h>

using namespace JOL2000_Main;

namespace {

// An unreadable or missing file yields an empty array, so comparing it to expected bytes fails
// instead of throwing.
QByteArray leggi(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Truncate makes shorter content fully replace a longer earlier file.
void scrivi(const QString &path, const QByteArray &b)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Splits on LF only, so lines written with CR LF keep their CR: "a\r\nb\r\n" gives "a\r" and
// "b\r". The empty piece after the final LF is dropped.
QList<QByteArray> righe(const QString &path)
{
    QByteArray b = leggi(path);
    QList<QByteArray> out = b.split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// A record with every column; `v` overrides some of them (a null QVariant stores NULL).
void aggiungi(const QString &archivio, const QVariantMap &v)
{
    // Defaults for every column the exports read; DatiOK is an integer 1 while the rest are text.
    QVariantMap r{{"NomeFile", "PROVA"}, {"NumScheda", "000001"}, {"CodIstCura", "01000401"},
                  {"CodUSL", "205"},     {"SiglaPrv", "TO"},      {"GNasc", "10"},
                  {"MNasc", "3"},        {"ANasc", "1985"},       {"CodPrvNasc", "058091"},
                  {"CodPrvRes", "001078"}, {"CodCittadinanza", "100"}, {"StatCiv", "1"},
                  {"TitStudio", "3"},    {"CondProf", "1"},       {"PosProf", "2"},
                  {"RamoAtt", "4"},      {"NatiVivi", "1"},       {"NatiMorti", "0"},
                  {"AbortSpont", "0"},   {"NumJol", "0"},         {"EtaGest", "1"},
                  {"SettAmenor", "8"},   {"GInt", "7"},           {"MInt", "3"},
                  {"AInt", "2010"},      {"GCer", "1"},           {"MCer", "3"},
                  {"ACer", "2010"},      {"Certificazione", "1"}, {"Urgenza", "2"},
                  {"Assenso", "9"},      {"Luogo", "1"},          {"TipoInt", "2"},
                  {"TipoIntAltro", ""},  {"TerAnta", "1"},        {"RegRicovero", "1"},
                  {"DurataDeg", "0"},    {"Complicazioni", "1"},  {"DatiOK", 1},
                  {"MalfFet", "2"}};
    // Overrides replace defaults; a QVariant() value is bound as NULL.
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        r[it.key()] = it.value();
    QStringList cols, marks;
    QVariantList binds;
    // QVariantMap iterates in sorted key order, so cols, marks and binds stay aligned.
    for (auto it = r.cbegin(); it != r.cend(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        binds << it.value();
    }
    // Each call opens its own connection and inserts one row with no explicit transaction.
    db::Connection c(archivio);
    c.exec(QStringLiteral("INSERT INTO tabModQ40 (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')),
           binds);
}

// The records doubled `volte` times, then numbered in order.
void moltiplica(const QString &archivio, int volte)
{
    // The repeated INSERT ... SELECT doubles the table each pass, so one record with volte = 12
    // becomes 2^12 = 4096.
    db::Connection c(archivio);
    c.begin();
    for (int i = 0; i < volte; ++i)
        c.exec(QStringLiteral("INSERT INTO tabModQ40 SELECT * FROM tabModQ40"));
    // The copies share every column, so NumScheda is rewritten from rowid as six zero-padded
    // digits to make them distinct and ordered.
    c.exec(QStringLiteral("UPDATE tabModQ40 SET NumScheda = printf('%06d', rowid)"));
    c.commit();
}

// The module state of an open archive PROVA in the program, exporting to Ombur/PROVA.txt.
QString apriProva(const TestProgram &prog)
{
    // Besides opening the archive, sets the globals ConnCodici and FileEsportazione that the Ombur
    // dialog reads.
    const QString arch = prova::apriArchivio(prog, QStringLiteral("PROVA"));
    ConnCodici = vb::connString(prog.file(QStringLiteral("CodOmbur.dat")));
    FileEsportazione = prog.file(QStringLiteral("Ombur/PROVA.txt"));
    return arch;
}

// Every line of an export ends with CR LF and has `larghezza` characters before it.
bool righeIntere(const QByteArray &b, int larghezza, QByteArray *errata = nullptr)
{
    // Without a final CR LF the last line would be partial, so that alone fails.
    if (!b.endsWith("\r\n"))
        return false;
    // Dropping the final LF stops split from yielding an empty last piece. For larghezza 2,
    // "03\r\n99\r\n" gives "03\r" and "99\r", each of size 3.
    const QList<QByteArray> l = b.left(b.size() - 1).split('\n');
    for (QByteArray r : l) {
        // A line fails if its CR is missing, its length is not the width plus one, or a CR appears
        // inside the value part.
        if (!r.endsWith('\r') || r.size() != larghezza + 1 || r.left(larghezza).contains('\r')) {
            if (errata)
                *errata = r;
            return false;
        }
    }
    return true;
}

} // namespace

// Each _data slot supplies the rows that QtTest runs through the slot of the same name.
class tst_EsportaOmbur : public QObject
{
    Q_OBJECT

private:
    // Kept as a plain method so that fisso can catch a RuntimeError thrown partway through and
    // report its description with QFAIL.
    void fissoCorpo();

private slots:
    void tracciato_data();
    void tracciato();
    void tracciatoErrato_data();
    void tracciatoErrato();
    void voce_data();
    void voce();
    void esportaTracciato();
    void esportaTracciatoFallito();
    void fisso();
    void fissoFallimenti();
    void dialogo();
    void dialogoFisso();
    void discoPieno_data();
    void discoPieno();
    void fileProtetto_data();
    void fileProtetto();
    void valoriOstili();
    void luoghiParziali();
    void cartellaNonSalvata_data();
    void cartellaNonSalvata();
    void selezioneSenzaLimiti_data();
    void selezioneSenzaLimiti();
};

void tst_EsportaOmbur::tracciato_data()
{
    QTest::addColumn<QByteArray>("file");
    // Each entry is flattened to name|type|width|flag, and entries are joined with semicolons.
    QTest::addColumn<QString>("atteso"); // name|type|width|flag;...
    QTest::newRow("one a line") << QByteArray("CodIstCura,N,8,0\r\nMInt,N,2,0\r\n")
                                << "CodIstCura|N|8|0;MInt|N|2|0";
    // Quotes are removed, blanks around fields are trimmed, a comma inside quotes stays in the
    // name, and a last line with no line end is still read.
    QTest::newRow("quotes and blanks") << QByteArray("  \"Codice provincia\" , N ,3, 0\r\n\"a,b\",X,2,1")
                                       << "Codice provincia|N|3|0;a,b|X|2|1";
    // CR, LF and lone CR all separate fields like commas, so "A,N\r\n4,0,B\nS,2\r1" yields A/N/4/0
    // and B/S/2/1. The blank line at the end adds nothing.
    QTest::newRow("entries across lines") << QByteArray("A,N\r\n4,0,B\nS,2\r1\r\n\r\n")
                                          << "A|N|4|0;B|S|2|1";
    QTest::newRow("empty") << QByteArray("\r\n") << "";
    // A leading UTF-8 byte order mark is skipped, and the rest is decoded as UTF-8.
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" "CodIstCura,N,8,0\r\nCitt\xC3\xA0,A,2,1")
                                         << "CodIstCura|N|8|0;Città|A|2|1";
}

void tst_EsportaOmbur::tracciato()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, atteso);
    QStringList got;
    for (const ombur::Voce &v : ombur::leggiTracciato(file))
        got << QStringLiteral("%1|%2|%3|%4").arg(v.Nome, v.Tipo).arg(v.Larghezza).arg(v.Flag);
    QCOMPARE(got.join(';'), atteso);
}

void tst_EsportaOmbur::tracciatoErrato_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("parola");
    // One hundred copies of a valid entry are the largest layout accepted.
    QByteArray cento;
    for (int i = 0; i < 100; ++i)
        cento += "MInt,N,2,0\r\n";
    QTest::newRow("100 entries pass") << cento << QString();
    QTest::newRow("101st entry") << cento + "GInt,N,2,0\r\n" << "più di 100 voci";
    QTest::newRow("incomplete") << QByteArray("MInt,N,2") << "incompleta";
    QTest::newRow("width not a number") << QByteArray("MInt,N,due,0") << "larghezza";
    QTest::newRow("negative width") << QByteArray("MInt,N,-2,0") << "negativa";
    // 40000 and -40000 do not fit in a qint16, where Voce keeps width and flag.
    QTest::newRow("width beyond 16 bits") << QByteArray("MInt,N,40000,0") << "(40000) è fuori dai limiti";
    QTest::newRow("flag beyond 16 bits") << QByteArray("MInt,N,2,-40000") << "l'allineamento della voce 1 (-40000) è fuori";
}

void tst_EsportaOmbur::tracciatoErrato()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, parola);
    // A row with an empty parola must parse to exactly 100 entries. Any other row must throw a
    // RuntimeError whose description contains parola.
    try {
        const auto voci = ombur::leggiTracciato(file);
        QVERIFY2(parola.isEmpty(), "the layout should have been refused");
        QCOMPARE(voci.size(), 100);
    } catch (const RuntimeError &e) {
        QVERIFY2(!parola.isEmpty(), qPrintable(e.description()));
        QVERIFY2(e.description().contains(parola), qPrintable(e.description()));
    }
}

void tst_EsportaOmbur::voce_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QVariant>("valore");
    QTest::addColumn<QString>("atteso");
    // Type N right-aligns zero-padded digits; empty or null writes nines, except DurataDeg, which
    // is blanks, and place and nationality codes, which are eights.
    QTest::newRow("N 1234") << "CodIstCura" << "N" << 8 << 0 << QVariant("1234") << "00001234";
    QTest::newRow("N 3") << "MInt" << "N" << 2 << 0 << QVariant("3") << "03";
    QTest::newRow("N empty") << "MInt" << "N" << 2 << 0 << QVariant("") << "99";
    QTest::newRow("N null") << "MInt" << "N" << 2 << 0 << QVariant() << "99";
    QTest::newRow("N stay") << "DurataDeg" << "N" << 2 << 0 << QVariant("") << "  ";
    QTest::newRow("N residence") << "CodPrvRes" << "N" << 6 << 0 << QVariant("") << "888888";
    QTest::newRow("N birth") << "CodPrvNasc" << "N" << 6 << 1 << QVariant() << "888888";
    QTest::newRow("N nationality") << "CodCittadinanza" << "N" << 3 << 0 << QVariant("") << "888";
    // A place code with a blank half is not written as the code of another place.
    QTest::newRow("N birth, province only") << "CodPrvNasc" << "N" << 6 << 0 << QVariant("058   ") << "888888";
    // A place code counts only when it is six digits, so half-blank or short values become eights
    // under type N.
    QTest::newRow("N residence, municipality only") << "CodPrvRes" << "N" << 6 << 0 << QVariant("   091") << "888888";
    QTest::newRow("N residence, short") << "CodPrvRes" << "N" << 6 << 0 << QVariant("58") << "888888";
    QTest::newRow("N birth, whole") << "CodPrvNasc" << "N" << 6 << 0 << QVariant("058091") << "058091";
    // Under a text type the same half-blank place code is written as given, left-aligned by flag
    // 1.
    QTest::newRow("text birth, province only") << "CodPrvNasc" << "A" << 6 << 1 << QVariant("058   ") << "058   ";
    // Non-numeric text under N is written unchanged rather than replaced.
    QTest::newRow("N not a number") << "SiglaPrv" << "N" << 2 << 0 << QVariant("RM") << "RM";
    // An integer QVariant is zero-padded like numeric text: 58 in width 3 gives 058.
    QTest::newRow("N integer") << "Codice provincia" << "N" << 3 << 0 << QVariant(58) << "058";
    // An empty X value writes blanks, while an empty A value writes nines.
    QTest::newRow("other empty") << "TipoIntAltro" << "X" << 5 << 1 << QVariant("") << "     ";
    QTest::newRow("other empty col") << "SiglaPrv" << "A" << 2 << 1 << QVariant("") << "99";
    // Flag 1 left-aligns and flag 0 right-aligns within the width, padding with blanks.
    QTest::newRow("left") << "SiglaPrv" << "A" << 4 << 1 << QVariant("AB") << "AB  ";
    QTest::newRow("right") << "SiglaPrv" << "A" << 4 << 0 << QVariant("AB") << "  AB";
    // Expected S output fills the width with S, or with nines when the value is null.
    QTest::newRow("S") << "Sesso" << "S" << 3 << 0 << QVariant("x") << "SSS";
    QTest::newRow("S missing") << "TipoIntAltro" << "S" << 3 << 0 << QVariant() << "999";
    // Expected F output is the entry's name, left-aligned with flag 1, or nines for an empty value
    // with flag 0.
    QTest::newRow("F") << "Ab" << "F" << 4 << 1 << QVariant("x") << "Ab  ";
    QTest::newRow("F missing") << "Ab" << "F" << 4 << 0 << QVariant("") << "9999";
}

void tst_EsportaOmbur::voce()
{
    QFETCH(QString, nome);
    QFETCH(QString, tipo);
    QFETCH(int, w);
    QFETCH(int, flag);
    QFETCH(QVariant, valore);
    QFETCH(QString, atteso);
    ombur::Voce v{nome, tipo, qint16(w), qint16(flag)};
    // Non-P entries must leave the counter at zero.
    qint32 contatore = 0;
    QCOMPARE(ombur::testoVoce(v, valore, contatore), atteso);
    QCOMPARE(contatore, 0);

    // A P entry increments the shared counter before writing it, zero-padded: 0 becomes 00001,
    // then 00002.
    ombur::Voce p{QStringLiteral("Progressivo"), QStringLiteral("P"), 5, 0};
    QCOMPARE(ombur::testoVoce(p, valore, contatore), QStringLiteral("00001"));
    QCOMPARE(ombur::testoVoce(p, valore, contatore), QStringLiteral("00002"));
}

void tst_EsportaOmbur::esportaTracciato()
{
    TestProgram prog;
    const QString arch = prova::creaArchivio(prog, QStringLiteral("PROVA"));
    // CodIstCura 1234 is expected as 00001234 and picks up Codice provincia 058 from the Istituti
    // row added below.
    aggiungi(arch, {{"NumScheda", "000001"}, {"CodIstCura", "1234"}, {"TipoIntAltro", ""}});
    // An incomplete record (DatiOK 0) with empty MInt and DurataDeg and a null CodPrvRes, shown by
    // its nines, blanks and eights in the second line.
    aggiungi(arch, {{"NumScheda", "000002"}, {"MInt", ""}, {"DurataDeg", ""}, {"CodPrvRes", QVariant()},
                    {"DatiOK", 0}});
    // Expected to be left out of the output, so the count is 2, not 3.
    aggiungi(arch, {{"NumScheda", "000003"}, {"CodIstCura", "99999998"}}); // unknown institute
    execSql(prog.file(QStringLiteral("CodOmbur.dat")),
            QStringLiteral("INSERT INTO Istituti (\"Codice istituto\", Denominazione, \"Codice provincia\") "
                           "VALUES ('00001234', 'PROVA', '058')"));

    const QString layout = prog.file(QStringLiteral("Ombur/prova.txt"));
    scrivi(layout, "Progressivo,P,5,0\r\nCodIstCura,N,8,0\r\nMInt,N,2,0\r\nTipoIntAltro,X,5,1\r\n"
                   "DurataDeg,N,2,0\r\nCodPrvRes,N,6,0\r\n\"Codice provincia\",N,3,0\r\n");
    const QString out = prog.file(QStringLiteral("Ombur/PROVA.txt"));
    QList<QPair<int, int>> passi;
    // The callback gets (current, total) once per written record: {1,2} then {2,2}.
    const int n = ombur::EsportaTracciato(layout, out, ombur::selezioneTracciato(QString()), arch,
                                          [&](int a, int b) { passi << qMakePair(a, b); });
    QCOMPARE(n, 2);
    QCOMPARE(passi, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    QCOMPARE(leggi(out), QByteArray("0000100001234"
                                    "03"
                                    "     "
                                    "00001078058\r\n"
                                    "0000201000401"
                                    "99"
                                    "     "
                                    "  888888001\r\n"));

    // The list's selection narrows it; the counter starts again at each run.
    ombur::EsportaTracciato(layout, out,
                            ombur::selezioneTracciato(QStringLiteral("WHERE tabModQ40.DatiOK = 0 ")),
                            arch);
    // With the DatiOK = 0 filter only record 000002 remains, written as 00001 because the counter
    // restarts each run.
    QVERIFY(leggi(out).startsWith("0000101000401"));
    QCOMPARE(righe(out).size(), 1);
}

void tst_EsportaOmbur::esportaTracciatoFallito()
{
    TestProgram prog;
    const QString arch = prova::creaArchivio(prog, QStringLiteral("PROVA"));
    const QString layout = prog.file(QStringLiteral("Ombur/prova.txt"));
    const QString out = prog.file(QStringLiteral("Ombur/PROVA.txt"));
    scrivi(out, "old\r\n");
    const QString sql = ombur::selezioneTracciato(QString());

    // After each refusal the output must still hold "old\r\n" byte for byte, so a failed export
    // never leaves a partial file.
    auto rifiuta = [&](const QString &parola) {
        try {
            ombur::EsportaTracciato(layout, out, sql, arch);
            QFAIL("the export should have failed");
        } catch (const RuntimeError &e) {
            QVERIFY2(e.description().contains(parola), qPrintable(e.description()));
        }
        QCOMPARE(leggi(out), QByteArray("old\r\n")); // never half replaced
    };
    // The order matters: first no layout file, then a layout with an empty archive, then a layout
    // naming an unknown column, and last a missing destination folder.
    rifiuta(QStringLiteral("tracciato")); // no layout file
    scrivi(layout, "MInt,N,2,0\r\n");
    rifiuta(QStringLiteral("vuota")); // no record
    aggiungi(arch, {});
    scrivi(layout, "MInt,N,2,0\r\nNonEsiste,N,2,0\r\n");
    rifiuta(QStringLiteral("NonEsiste"));
    scrivi(layout, "MInt,N,2,0\r\n");
    try {
        // The destination folder does not exist, so the message must mention cartella.
        ombur::EsportaTracciato(layout, prog.file(QStringLiteral("manca/x.txt")), sql, arch);
        QFAIL("a missing folder should fail");
    } catch (const RuntimeError &e) {
        QVERIFY2(e.description().contains(QStringLiteral("cartella")), qPrintable(e.description()));
    }
}

void tst_EsportaOmbur::fisso()
{
    try {
        // Turns a RuntimeError from fissoCorpo into a failure that shows its text.
        fissoCorpo();
    } catch (const RuntimeError &e) {
        QFAIL(qPrintable(e.description()));
    }
}

void tst_EsportaOmbur::fissoCorpo()
{
    TestProgram prog;
    const QString arch = prova::creaArchivio(prog, QStringLiteral("PROVA"));
    // A known institute with its ASL and province code, which the fixed record is expected to use.
    execSql(prog.file(QStringLiteral("CodOmbur.dat")),
            QStringLiteral("INSERT INTO Istituti (\"Codice istituto\", Denominazione, \"Codice ASL\", "
                           "\"Sigla provincia\") VALUES ('12345678', 'PROVA', '120', 'RM')"));
    aggiungi(arch, {{"CodIstCura", "12345678"}, {"DurataDeg", "123"}});
    // DatiOK 0 is outside the stored selection, so only 000001 and 000003 are written and the
    // result is 2.
    aggiungi(arch, {{"NumScheda", "000002"}, {"DatiOK", 0}}); // not in the stored selection
    aggiungi(arch, {{"NumScheda", "000003"}});

    const QString out = prog.file(QStringLiteral("Ombur/PROVA.txt"));
    scrivi(out, "old\r\n");
    // Takes the archive, the output path and the code database, and warnings go to the callback
    // set next.
    ombur::EsportazioneFissa e(arch, out, prog.file(QStringLiteral("CodOmbur.dat")));
    QStringList avvisi;
    e.setAvviso([&](const QString &t) { avvisi << t; });
    QCOMPARE(e.EsportaOmburFisso(), 2);
    QVERIFY(avvisi.isEmpty());
    const auto r = righe(out);
    QCOMPARE(r.size(), 2);
    for (const QByteArray &l : r) {
        QVERIFY(l.endsWith('\r'));
        // Every line must be exactly kLunghezza characters plus its CR.
        QCOMPARE(l.size(), ombur::EsportazioneFissa::kLunghezza + 1);
    }
    const QByteArray a = r[0];
    // Fixed offsets in this record: 0 AInt, 4 institute province, 7 institute, 15 ASL, 18 MNasc,
    // 20 ANasc, 24 and 27 the first three characters of the birth and residence codes, 30
    // nationality.
    QCOMPARE(a.mid(0, 4), QByteArray("2010"));
    QCOMPARE(a.mid(4, 3), QByteArray("058")); // Roma
    QCOMPARE(a.mid(7, 8), QByteArray("12345678"));
    QCOMPARE(a.mid(15, 3), QByteArray("120"));
    // Single-digit values are left-aligned with a trailing blank.
    QCOMPARE(a.mid(18, 2), QByteArray("3 "));
    QCOMPARE(a.mid(20, 4), QByteArray("1985"));
    QCOMPARE(a.mid(24, 3), QByteArray("058"));
    QCOMPARE(a.mid(27, 3), QByteArray("001"));
    QCOMPARE(a.mid(30, 3), QByteArray("100"));
    QCOMPARE(a.mid(49, 2), QByteArray("7 "));
    QCOMPARE(a.mid(53, 4), QByteArray("2010"));
    // DurataDeg 123 in a two-character field keeps its first two characters, 12.
    QCOMPARE(a.mid(71, 2), QByteArray("12")); // cut at its width
    QCOMPARE(a.mid(73, 1), QByteArray("1"));
    // Record 000003 uses the default institute 01000401, expected with province 001 and ASL 205.
    QCOMPARE(r[1].mid(7, 8), QByteArray("01000401"));
    QCOMPARE(r[1].mid(4, 3), QByteArray("001"));
    QCOMPARE(r[1].mid(15, 3), QByteArray("205"));
}

void tst_EsportaOmbur::fissoFallimenti()
{
    TestProgram prog;
    const QString arch = prova::creaArchivio(prog, QStringLiteral("PROVA"));
    const QString out = prog.file(QStringLiteral("Ombur/PROVA.txt"));
    const QString cod = prog.file(QStringLiteral("CodOmbur.dat"));

    // An empty selection: the old file is gone and nothing is written.
    scrivi(out, "old\r\n");
    {
        // With no records the fixed export throws, and the earlier file is already deleted by
        // then.
        ombur::EsportazioneFissa e(arch, out, cod);
        QVERIFY_THROWS_EXCEPTION(RuntimeError, e.EsportaOmburFisso());
        QVERIFY(!QFile::exists(out));
    }

    // An unknown institute: blanks after a message; a null stops at its record.
    aggiungi(arch, {{"NumScheda", "000001"}, {"CodIstCura", "99999998"}});
    aggiungi(arch, {{"NumScheda", "000002"}});
    // 000002A sorts between 000002 and 000003, so it is written before the null stops the run.
    aggiungi(arch, {{"NumScheda", "000002A"}, {"CodIstCura", "99999998"}}); // told once a run
    aggiungi(arch, {{"NumScheda", "000003"}, {"Urgenza", QVariant()}});
    aggiungi(arch, {{"NumScheda", "000004"}});
    ombur::EsportazioneFissa e(arch, out, cod);
    QStringList avvisi;
    e.setAvviso([&](const QString &t) { avvisi << t; });
    try {
        e.EsportaOmburFisso();
        QFAIL("a null should stop the export");
    } catch (const RuntimeError &err) {
        QVERIFY2(err.description().contains(QStringLiteral("Urgenza")), qPrintable(err.description()));
        QVERIFY(err.description().contains(QStringLiteral("000003")));
    }
    QCOMPARE(avvisi.size(), 1);
    QVERIFY(avvisi[0].contains(QStringLiteral("99999998")));
    const auto r = righe(out);
    // The three records before the null stay in the file as whole lines.
    QCOMPARE(r.size(), 3);
    // An unknown institute gets blanks for province and ASL.
    QCOMPARE(r[0].mid(4, 3), QByteArray("   "));
    QCOMPARE(r[0].mid(15, 3), QByteArray("   "));
    QCOMPARE(r[1].mid(4, 3), QByteArray("001"));
}

void tst_EsportaOmbur::dialogo()
{
    TestProgram prog;
    // ScriptedDialogs records every message box and answers it from queued answers;
    // RecordingViewer records files opened for viewing.
    auto &dlg = ui::ScriptedDialogs::install();
    auto &viewer = ui::RecordingViewer::install();
    wireWindows();
    const QString arch = prova::apriArchivio(prog, QStringLiteral("PROVA"));
    aggiungi(arch, {});
    aggiungi(arch, {{"NumScheda", "000002"}, {"DatiOK", 0}});
    aggiungi(arch, {{"NumScheda", "000003"}, {"CodIstCura", "99999998"}});
    ConnCodici = vb::connString(prog.file(QStringLiteral("CodOmbur.dat")));
    // NumRecord is the global record count the main window reads when it opens the dialog.
    NumRecord = 3;

    frmMain *m = frmMain::instance();
    m->abilitaArchivio(true);
    m->cbEsportaOmbur_Click();
    frmOmburExp *f = frmOmburExp::loaded();
    QVERIFY(f);
    QVERIFY(FormCaricato(QStringLiteral("frmOmburExp")));
    const QString dest = prog.file(QStringLiteral("Ombur/PROVA.txt"));
    QCOMPARE(f->FileDestinazione, dest);
    // Before the export the label names the archive and the destination.
    QCOMPARE(f->LblInfo->text(), QStringLiteral("Vuoi procedere con l'export?\n\n da ") + arch +
                                     QStringLiteral(" a ") + dest);
    // Viewing stays disabled until an export has written the file.
    QVERIFY(!f->cbVisualizza->isEnabled());

    // A left click runs the layout export.
    QTest::mouseClick(f->cbGenera, Qt::LeftButton);
    QVERIFY(!dlg.unexpected);
    // Expected two lines: the incomplete record is kept and the unknown institute is dropped.
    QCOMPARE(righe(dest).size(), 2); // incomplete too; the unknown institute left out
    QVERIFY(f->LblUnoDi->isVisible());
    QCOMPARE(f->LblUnoDi->text(), QStringLiteral("Esportazione Ombur Terminata di 2 di 2 record"));
    {
        // The longest end text is shown whole.
        const QString prima = f->LblUnoDi->text();
        // Checks that the widest possible counts, at the int maximum, still fit inside the label
        // and the form.
        f->LblUnoDi->setText(QStringLiteral("Esportazione Ombur Terminata di 2147483647 di 2147483647 record"));
        QVERIFY(f->LblUnoDi->heightForWidth(f->LblUnoDi->width()) <= f->LblUnoDi->height());
        QVERIFY(f->LblUnoDi->geometry().bottom() < f->height());
        f->LblUnoDi->setText(prima);
    }
    QVERIFY(f->LblInfo->text().startsWith(QStringLiteral("Export in corso...\n\n da ")));
    QVERIFY(!f->PrgBarExp->isVisible());
    QVERIFY(!f->cbGenera->isEnabled());
    QVERIFY(f->cbVisualizza->isEnabled());

    // One export per opening.
    QFile::remove(dest);
    // After one export cbGenera is disabled, so neither button recreates the deleted file.
    QTest::mouseClick(f->cbGenera, Qt::LeftButton);
    QTest::mouseClick(f->cbGenera, Qt::RightButton);
    QVERIFY(!QFile::exists(dest));
    // The queued Ok answers the single message that viewing a missing file shows, and no viewer is
    // opened.
    dlg.answer(ui::Answer::Ok);
    QTest::mouseClick(f->cbVisualizza, Qt::LeftButton);
    QCOMPARE(dlg.shown.size(), 1);
    QVERIFY(dlg.last().text.contains(dest));
    QVERIFY(viewer.opened.isEmpty());

    QTest::mouseClick(f->cbEsci, Qt::LeftButton);
    // Closing must unload the form and clear its loaded state.
    QVERIFY(!frmOmburExp::loaded());
    QVERIFY(!FormCaricato(QStringLiteral("frmOmburExp")));

    // A failing layout: the message with the main window's caption; the dialog stays usable.
    QFile::remove(prog.file(QStringLiteral("Ombur/File_OMBUR.txt")));
    f = frmOmburExp::Show();
    dlg.answer(ui::Answer::Ok);
    // Called directly because the reopened form accepts a new export.
    f->cbGenera_Click();
    QCOMPARE(dlg.shown.size(), 2);
    QCOMPARE(dlg.last().icon, ui::Icon::Exclamation);
    QCOMPARE(dlg.last().title, mainCaption());
    QVERIFY(f->cbEsci->isEnabled());
    frmOmburExp::unload();
    frmMain::unload();
    QVERIFY(!dlg.unexpected);
}

void tst_EsportaOmbur::dialogoFisso()
{
    TestProgram prog;
    auto &dlg = ui::ScriptedDialogs::install();
    auto &viewer = ui::RecordingViewer::install();
    const QString arch = prova::apriArchivio(prog, QStringLiteral("PROVA"));
    aggiungi(arch, {});
    aggiungi(arch, {{"NumScheda", "000002"}, {"CodIstCura", "99999998"}});
    ConnCodici = vb::connString(prog.file(QStringLiteral("CodOmbur.dat")));
    FileEsportazione = prog.file(QStringLiteral("Ombur/PROVA.txt"));

    frmOmburExp *f = frmOmburExp::Show();
    dlg.answer(ui::Answer::Ok); // the unknown institute
    // A right click runs the fixed export; the queued Ok answers its warning about the unknown
    // institute.
    QTest::mouseClick(f->cbGenera, Qt::RightButton);
    QCOMPARE(dlg.shown.size(), 1);
    QCOMPARE(dlg.last().icon, ui::Icon::Exclamation);
    QCOMPARE(dlg.last().title, mainCaption());
    // Unlike the layout export, the fixed export writes the unknown institute's record, so there
    // are two lines.
    QCOMPARE(righe(FileEsportazione).size(), 2);
    QVERIFY(!f->cbGenera->isEnabled());
    QVERIFY(f->cbVisualizza->isEnabled());
    // The fixed export leaves the end label hidden.
    QVERIFY(!f->LblUnoDi->isVisible());
    QTest::mouseClick(f->cbVisualizza, Qt::LeftButton);
    QCOMPARE(viewer.opened, QStringList{FileEsportazione});
    frmOmburExp::unload();
    QVERIFY(!dlg.unexpected);
}

// A disk that fills during the export, through the dialog: one Italian message
// naming the full disk and the file. The layout export leaves the earlier file
// byte for byte and does not say it ended; the fixed export, which deletes the
// earlier file and appends, keeps whole lines only.
void tst_EsportaOmbur::discoPieno_data()
{
    QTest::addColumn<bool>("fisso");
    QTest::newRow("layout export") << false;
    QTest::newRow("fixed export") << true;
}

void tst_EsportaOmbur::discoPieno()
{
    QFETCH(bool, fisso);
    TestProgram prog;
    auto &dlg = ui::ScriptedDialogs::install();
    const QString arch = apriProva(prog);
    aggiungi(arch, {});
    // One record doubled 12 times gives 4096 records.
    moltiplica(arch, 12); // 4096 records, far more than the room left
    // The layout is read before the small disk is set up on the Ombur folder and written back
    // after it, so the export still finds it there.
    const QByteArray layout = leggi(prog.file(QStringLiteral("Ombur/File_OMBUR.txt")));
    SmallDisk disk(prog.file(QStringLiteral("Ombur")), 1 << 20);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.why()));
    scrivi(prog.file(QStringLiteral("Ombur/File_OMBUR.txt")), layout);
    const QString dest = FileEsportazione;
    QByteArray prima;
    for (int i = 0; i < 100; ++i)
        prima += "earlier export line\r\n";
    scrivi(dest, prima);
    // The earlier export is written before the disk is filled, so its 100 lines are in place to be
    // compared.
    disk.fill(64 * 1024);

    frmOmburExp *f = frmOmburExp::Show();
    dlg.answer(ui::Answer::Ok);
    QTest::mouseClick(f->cbGenera, fisso ? Qt::RightButton : Qt::LeftButton);
    QCOMPARE(dlg.shown.size(), 1);
    const QString msg = dlg.last().text;
    QVERIFY2(msg.contains(QStringLiteral("Spazio esaurito sul disco")) && msg.contains(dest), qPrintable(msg));
    QCOMPARE(dlg.last().icon, ui::Icon::Exclamation);
    // No work file may remain next to the destination after the failure.
    QVERIFY(!QFile::exists(text::Writer::workPath(dest)));
    if (fisso) {
        const QByteArray b = leggi(dest);
        QByteArray errata;
        // More than half of 64 KiB must have been written, all of it in whole lines of the fixed
        // width.
        QVERIFY(b.size() > 64 * 1024 / 2);
        QVERIFY2(righeIntere(b, ombur::EsportazioneFissa::kLunghezza, &errata), errata.constData());
    } else {
        // The layout export leaves the earlier file exactly as it was.
        QCOMPARE(leggi(dest), prima);
        QVERIFY(!f->LblUnoDi->text().contains(QStringLiteral("Terminata")));
        QCOMPARE(f->LblUnoDi->text(), QStringLiteral("Esportazione Ombur non riuscita"));
    }
    QVERIFY(f->cbEsci->isEnabled());
    frmOmburExp::unload();
    QVERIFY(!dlg.unexpected);
}

// A read-only output file, or a folder of that name, is refused by both exports
// with a message in Italian naming it, and left as it was.
void tst_EsportaOmbur::fileProtetto_data()
{
    QTest::addColumn<bool>("fisso");
    QTest::addColumn<bool>("cartella");
    QTest::addColumn<QString>("parola");
    QTest::newRow("layout, read-only") << false << false << "è in sola lettura";
    QTest::newRow("fixed, read-only") << true << false << "è in sola lettura";
    QTest::newRow("layout, folder") << false << true << "c'è una cartella";
    QTest::newRow("fixed, folder") << true << true << "c'è una cartella";
}

void tst_EsportaOmbur::fileProtetto()
{
    QFETCH(bool, fisso);
    QFETCH(bool, cartella);
    QFETCH(QString, parola);
    TestProgram prog;
    auto &dlg = ui::ScriptedDialogs::install();
    aggiungi(apriProva(prog), {});
    const QString dest = FileEsportazione;
    if (cartella) {
        QVERIFY(QDir().mkdir(dest));
    } else {
        // A read-only file with known content, to show that it is left unchanged.
        scrivi(dest, "protected\r\n");
        QVERIFY(QFile::setPermissions(dest, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    frmOmburExp *f = frmOmburExp::Show();
    dlg.answer(ui::Answer::Ok);
    QTest::mouseClick(f->cbGenera, fisso ? Qt::RightButton : Qt::LeftButton);
    QCOMPARE(dlg.shown.size(), 1);
    const QString msg = dlg.last().text;
    QVERIFY2(msg.startsWith(QStringLiteral("Il file ") + dest) && msg.contains(parola), qPrintable(msg));
    if (cartella) {
        QVERIFY(QFileInfo(dest).isDir());
    } else {
        QCOMPARE(leggi(dest), QByteArray("protected\r\n"));
        // The process owner with effective uid 0 can write regardless of permission bits, so only
        // the content check is strict in that case.
        QVERIFY(!QFileInfo(dest).isWritable() || ::geteuid() == 0);
    }
    frmOmburExp::unload();
    QVERIFY(!dlg.unexpected);
}

// Values with line ends, NUL, characters Windows-1252 lacks or a number too
// large: one record is one line of the declared width, and the kinds are told
// once each with their count, after the export.
void tst_EsportaOmbur::valoriOstili()
{
    TestProgram prog;
    auto &dlg = ui::ScriptedDialogs::install();
    const QString arch = apriProva(prog);
    aggiungi(arch, {{"NumScheda", "000001"}, {"MNasc", "3\r\n"}, {"TipoIntAltro", "a\tb"}});
    aggiungi(arch, {{"NumScheda", "000002"}, {"ANasc", "1e300"}});
    // Characters with no Windows-1252 form count as FuoriCodifica.
    aggiungi(arch, {{"NumScheda", "000003"}, {"MNasc", QStringLiteral("日本")}});
    aggiungi(arch, {{"NumScheda", "000004"}, {"StatCiv", QString(QChar(u'\0'))}});

    const QString layout = prog.file(QStringLiteral("Ombur/File_OMBUR.txt"));
    // The line width is the sum of every layout entry's width.
    int larghezza = 0;
    for (const ombur::Voce &v : ombur::leggiTracciato(layout))
        larghezza += v.Larghezza;
    const QString dest = FileEsportazione;
    ombur::Difformita d;
    QCOMPARE(ombur::EsportaTracciato(layout, dest, ombur::selezioneTracciato(QString()), arch, {}, &d), 4);
    QByteArray errata;
    QVERIFY2(righeIntere(leggi(dest), larghezza, &errata), errata.constData());
    QCOMPARE(righe(dest).size(), 4);
    // The tab in TipoIntAltro and the NUL in StatCiv count as control characters; the CR LF in
    // MNasc is not expected among them here.
    QCOMPARE(d.conteggi[ombur::Difformita::Controllo], 2);    // the tab, the NUL
    QCOMPARE(d.conteggi[ombur::Difformita::NumeroLungo], 1);  // 1e300 in four digits
    QCOMPARE(d.conteggi[ombur::Difformita::FuoriCodifica], 1);
    QCOMPARE(d.conteggi[ombur::Difformita::TestoLungo], 0);
    QVERIFY2(d.testo().contains(QStringLiteral("2 valori con caratteri di controllo")) &&
                 d.testo().contains(QStringLiteral("scheda PROVA 000001, campo TipoIntAltro")),
             qPrintable(d.testo()));

    // A wide digit entry writes no wrapped-around number either; a text too long is cut.
    scrivi(prog.file(QStringLiteral("Ombur/largo.txt")), "ANasc,N,25,0\r\nTipoIntAltro,A,2,1\r\n");
    ombur::EsportaTracciato(prog.file(QStringLiteral("Ombur/largo.txt")), dest,
                            ombur::selezioneTracciato(QString()), arch, {}, &d);
    // 1e300 in 25 digits is written as 25 nines, and a value longer than two characters counts as
    // TestoLungo.
    QCOMPARE(righe(dest)[1], QByteArray(25, '9') + "  \r");
    // Record 000001: ANasc 1985 zero-padded to 25, then TipoIntAltro cut to two characters.
    QCOMPARE(righe(dest)[0], "0000000000000000000001985a \r");
    QCOMPARE(d.conteggi[ombur::Difformita::TestoLungo], 1);

    ombur::EsportazioneFissa fx(arch, dest, prog.file(QStringLiteral("CodOmbur.dat")));
    QCOMPARE(fx.EsportaOmburFisso(), 4);
    QVERIFY2(righeIntere(leggi(dest), ombur::EsportazioneFissa::kLunghezza, &errata), errata.constData());
    // The fixed record writes MNasc "3\r\n" as 3 and a blank, keeping each line whole.
    QCOMPARE(righe(dest)[0].mid(18, 2), QByteArray("3 "));
    QCOMPARE(righe(dest)[1].mid(20, 4), QByteArray("1e30")); // cut at its width, as the record says
    // Each character with no Windows-1252 form is written as ?.
    QCOMPARE(righe(dest)[2].mid(18, 2), QByteArray("??"));
    // Here the CR and the NUL are the two control characters counted.
    QCOMPARE(fx.difformita().conteggi[ombur::Difformita::Controllo], 2); // the CR, the NUL
    QCOMPARE(fx.difformita().conteggi[ombur::Difformita::FuoriCodifica], 1);

    // Through the dialog: the end text, then one message.
    frmOmburExp *f = frmOmburExp::Show();
    dlg.answer(ui::Answer::Ok);
    QTest::mouseClick(f->cbGenera, Qt::LeftButton);
    QCOMPARE(dlg.shown.size(), 1);
    QCOMPARE(f->LblUnoDi->text(), QStringLiteral("Esportazione Ombur Terminata di 4 di 4 record"));
    QVERIFY2(dlg.last().text.startsWith(QStringLiteral("Alcuni valori non si potevano scrivere")),
             qPrintable(dlg.last().text));
    // One list item per kind that occurred, three in all, with the end text set before the message
    // is shown.
    QCOMPARE(dlg.last().text.count(QStringLiteral("\r\n- ")), 3);
    frmOmburExp::unload();
    QVERIFY(!dlg.unexpected);
}

// Place codes with a blank half (kept by the form as incomplete) or cut short:
// the layout export writes them as missing, never as the code of another place
// (058 alone would read as the foreign state 058), and tells them with their
// count and the first record and field; the fixed record keeps its province part.
void tst_EsportaOmbur::luoghiParziali()
{
    TestProgram prog;
    auto &dlg = ui::ScriptedDialogs::install();
    const QString arch = apriProva(prog);
    aggiungi(arch, {{"NumScheda", "000001"}, {"CodPrvNasc", "058   "}});
    aggiungi(arch, {{"NumScheda", "000002"}, {"CodPrvRes", "   091"}});
    aggiungi(arch, {{"NumScheda", "000003"}, {"CodPrvNasc", ""}, {"CodPrvRes", "1078"}});
    aggiungi(arch, {{"NumScheda", "000004"}});

    // Where each entry of the installed layout begins.
    QHash<QString, QPair<int, int>> voce;
    // Each entry starts where the widths before it end: widths 5, 8 and 2 give starts 0, 5 and 13.
    int at = 0;
    for (const ombur::Voce &v : ombur::leggiTracciato(prog.file(QStringLiteral("Ombur/File_OMBUR.txt")))) {
        voce.insert(v.Nome, {at, v.Larghezza});
        at += v.Larghezza;
    }
    auto campo = [&](const QByteArray &riga, const char *nome) {
        // An unknown name gives (0, 0) and so an empty field.
        const auto [da, w] = voce.value(QLatin1String(nome));
        return riga.mid(da, w);
    };

    frmOmburExp *f = frmOmburExp::Show();
    dlg.answer(ui::Answer::Ok);
    QTest::mouseClick(f->cbGenera, Qt::LeftButton);
    const auto r = righe(FileEsportazione);
    QCOMPARE(r.size(), 4);
    const QList<QByteArray> nasc{campo(r[0], "CodPrvNasc"), campo(r[1], "CodPrvNasc"),
                                 campo(r[2], "CodPrvNasc"), campo(r[3], "CodPrvNasc")};
    const QList<QByteArray> res{campo(r[0], "CodPrvRes"), campo(r[1], "CodPrvRes"),
                                campo(r[2], "CodPrvRes"), campo(r[3], "CodPrvRes")};
    // Record 000003's empty CodPrvNasc and its CodPrvRes of 1078 both become 888888, and full
    // six-digit codes pass through unchanged.
    QCOMPARE(nasc, (QList<QByteArray>{"888888", "058091", "888888", "058091"}));
    QCOMPARE(res, (QList<QByteArray>{"001078", "888888", "888888", "001078"}));
    QCOMPARE(f->LblUnoDi->text(), QStringLiteral("Esportazione Ombur Terminata di 4 di 4 record"));
    QCOMPARE(dlg.shown.size(), 1);
    const QString msg = dlg.last().text;
    // The empty value is missing, not partial, so the count is three: 058 with blanks, 091 with
    // blanks, and 1078.
    QVERIFY2(msg.contains(QStringLiteral("3 valori di luogo che non sono codici di sei cifre")) &&
                 msg.contains(QStringLiteral("il primo nella scheda PROVA 000001, campo CodPrvNasc")),
             qPrintable(msg));
    QCOMPARE(msg.count(QStringLiteral("\r\n- ")), 1);
    QCOMPARE(dlg.last().icon, ui::Icon::Exclamation);
    frmOmburExp::unload();

    // The fixed record writes the province part as text, as it always has.
    f = frmOmburExp::Show();
    // No answer is queued because this run shows no message.
    QTest::mouseClick(f->cbGenera, Qt::RightButton);
    const auto x = righe(FileEsportazione);
    QCOMPARE(x.size(), 4);
    // Characters 24 to 29 join the first three characters of the birth code and of the residence
    // code, so half-blank parts stay as stored.
    QCOMPARE(x[0].mid(24, 6), QByteArray("058001"));
    QCOMPARE(x[1].mid(24, 6), QByteArray("058   "));
    frmOmburExp::unload();
    QVERIFY(!dlg.unexpected);
}

// A new output file is on the disk only with its name in its folder: both
// exports sync the folder, and a sync the system refuses is told as a failed
// write, never as an export that ended.
void tst_EsportaOmbur::cartellaNonSalvata_data()
{
    QTest::addColumn<bool>("fisso");
    QTest::newRow("layout export") << false;
    QTest::newRow("fixed export") << true;
}

void tst_EsportaOmbur::cartellaNonSalvata()
{
    QFETCH(bool, fisso);
    TestProgram prog;
    auto &dlg = ui::ScriptedDialogs::install();
    const QString arch = apriProva(prog);
    aggiungi(arch, {});
    const QString dest = FileEsportazione, cartella = QFileInfo(dest).absolutePath();
    QVERIFY(!QFile::exists(dest));

    // Ripristina puts the sync spy back when the test ends; azzera clears its counts first.
    const spia::Ripristina ripristina;
    spia::azzera();
    frmOmburExp *f = frmOmburExp::Show();
    QTest::mouseClick(f->cbGenera, fisso ? Qt::RightButton : Qt::LeftButton);
    QVERIFY(dlg.shown.isEmpty());
    // The export must sync at least one folder, with the destination's folder as the last one
    // synced.
    QVERIFY(spia::cartelle > 0);
    QVERIFY2(spia::ultimaSincronizzata(cartella), spia::ultima.constData());
    frmOmburExp::unload();

    QVERIFY(QFile::remove(dest));
    spia::azzera();
    // Folder syncs are made to fail with EIO for the next export.
    spia::errore = EIO;
    f = frmOmburExp::Show();
    dlg.answer(ui::Answer::Ok);
    QTest::mouseClick(f->cbGenera, fisso ? Qt::RightButton : Qt::LeftButton);
    // The spy is cleared right after the click, before the checks.
    spia::azzera();
    QCOMPARE(dlg.shown.size(), 1);
    const QString msg = dlg.last().text;
    // The fixed export names the file in its message and the layout export names the folder.
    QVERIFY2(msg.contains(files::describeErrno(EIO)) && msg.contains(fisso ? dest : cartella),
             qPrintable(msg));
    QCOMPARE(dlg.last().icon, ui::Icon::Exclamation);
    // The layout export must say it failed, never that it ended.
    if (!fisso)
        QCOMPARE(f->LblUnoDi->text(), QStringLiteral("Esportazione Ombur non riuscita"));
    frmOmburExp::unload();
    QVERIFY(!dlg.unexpected);
}

// A stored selection changed by hand so that it never ends, or gives records
// more than once: the fixed export from the main window refuses it at once with
// a message, the earlier file untouched, and the program goes on.
void tst_EsportaOmbur::selezioneSenzaLimiti_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("parola");
    // A recursive CTE with no stop condition joined to the records yields rows without end, so the
    // message must mention passi.
    QTest::newRow("endless") << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                "SELECT tabModQ40.* FROM tabModQ40, n "
                                "ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda"
                             << "passi";
    // UNION ALL returns each of the three records twice, so the message reports 6 rows against 3
    // records.
    QTest::newRow("each record twice")
        << "SELECT * FROM tabModQ40 UNION ALL SELECT * FROM tabModQ40 ORDER BY NomeFile, NumScheda"
        << "dà 6 righe, più delle 3 schede";
}

void tst_EsportaOmbur::selezioneSenzaLimiti()
{
    QFETCH(QString, sql);
    QFETCH(QString, parola);
    TestProgram prog;
    auto &dlg = ui::ScriptedDialogs::install();
    wireWindows();
    const QString arch = apriProva(prog);
    aggiungi(arch, {});
    // One record doubled once plus 000009 gives the three records the selection is checked
    // against.
    moltiplica(arch, 1);
    aggiungi(arch, {{"NumScheda", "000009"}});
    NumRecord = 3;
    execSql(arch, QStringLiteral("DROP VIEW qrySchedeQ40"));
    // The fixed export from the main window reads this view, so replacing it changes what it
    // selects.
    execSql(arch, QStringLiteral("CREATE VIEW qrySchedeQ40 AS ") + sql);
    scrivi(FileEsportazione, "earlier\r\n");

    frmMain *m = frmMain::instance();
    m->abilitaArchivio(true);
    m->cbEsportaOmbur_Click();
    frmOmburExp *f = frmOmburExp::loaded();
    QVERIFY(f);
    dlg.answer(ui::Answer::Ok);
    // The refusal must come before the earlier file is touched, as the message and the byte
    // comparison below confirm.
    QTest::mouseClick(f->cbGenera, Qt::RightButton);
    QCOMPARE(dlg.shown.size(), 1);
    const QString msg = dlg.last().text;
    QVERIFY2(msg.contains(QStringLiteral("(qrySchedeQ40) non si può leggere entro limiti ragionevoli")) &&
                 msg.contains(parola) && msg.contains(FileEsportazione + QStringLiteral(" non è stato toccato")),
             qPrintable(msg));
    QCOMPARE(leggi(FileEsportazione), QByteArray("earlier\r\n"));
    QVERIFY(f->cbEsci->isEnabled());
    QTest::mouseClick(f->cbEsci, Qt::LeftButton);
    QVERIFY(!frmOmburExp::loaded());

    // Once the program has written the selection again, the export runs.
    execSql(arch, QStringLiteral("DROP VIEW qrySchedeQ40"));
    execSql(arch, QStringLiteral("CREATE VIEW qrySchedeQ40 AS SELECT * FROM tabModQ40"));
    // With a plain view restored, the same archive exports all three records.
    ombur::EsportazioneFissa fx(arch, FileEsportazione, prog.file(QStringLiteral("CodOmbur.dat")));
    QCOMPARE(fx.EsportaOmburFisso(), 3);
    frmMain::unload();
    QVERIFY(!dlg.unexpected);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(tst_EsportaOmbur)
#include "tst_esportaombur.moc"
