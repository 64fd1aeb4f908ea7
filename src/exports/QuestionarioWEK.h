#pragma once
// The Wek questionnaire: the stored query rewritten to the selection, the
// header block and the seventeen tables written into the questionnaire file.
// No widgets: the generate dialog follows the run through the progress callback.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

namespace db {
class Connection;
}
namespace text {
class Writer;
}

class QuestionarioWEK
{
public:
    enum class Esito { Scritto, NessunDato };
    // Bar value and caption at the start of each table; the dialog lets events run there.
    using Avanzamento = std::function<void(int valore, const QString &didascalia)>;

    // The woman's age in years at the intervention, with its fraction: each day
    // count divided by 365.25, then subtracted.
    static const QString E;
    // Whole days from the certification to the intervention, -1 when negative.
    static const QString W;

    // What a run writes: the archive it reads, the file it writes, the year and
    // the period its header names, and its selection: "" for the whole archive,
    // a quarter's month condition (filtroMesi), or the record list's ListaWhere.
    struct Richiesta
    {
        QString archivio;
        QString file;
        QString anno;
        qint16 periodo = 0; // 0 the year or the list's selection, 1 to 4 a quarter
        QString filtro;
    };

    // The filter of a quarter: "Val([mint]) Between 04 And 06 ".
    static QString filtroMesi(const QString &meseIniziale, const QString &meseFinale);
    // The filter with every "Where" taken out (exact, case-sensitive).
    static QString senzaWhere(const QString &filtro);
    // The text of qrySchedeQ40 for a filter already without "Where".
    static QString testoQrySchede(const QString &filtroQuestionario);

    // A run of the request. Throws RuntimeError; NessunDato writes no file.
    static Esito GeneraQuestionario(const Richiesta &richiesta,
                                    const Avanzamento &avanzamento = {});

    // Rewrites the stored query qrySchedeQ40 to the selection and takes the
    // snapshot of it that the tables of a run read on this connection.
    static void Selezione(db::Connection &conn, const QString &filtroQuestionario);

    // The parts of a run, for a connection prepared by Selezione; lines go to `out`.
    QuestionarioWEK(db::Connection &conn, text::Writer &out, Avanzamento avanzamento = {});
    void Intestazione(const QString &anno, qint16 periodo); // the sixteen header lines
    QString RigaMinorenni();

    void TabellaEta();
    void TabellaResidenza();
    void TabellaCittadinanza();
    void TabellaStatoCivile();
    void TabellaTitoloStudio();
    void TabellaProfessione();
    void TabellaGravidanzePrecedenti();
    void TabellaEtaGestazionale();
    void TabellaCertificazione();
    void TabellaUrgenzaAssenso();
    void TabellaAttesaIntervento();
    void TabellaLuogoIntervento();
    void TabellaTipoIntervento();
    void TabellaTerapiaAntalgica();
    void TabellaDurataDegenza();
    void TabellaComplicanze();
    void TabellaAndamentoMensile();
    void Tabelle(); // the seventeen, in their order

    std::array<qint32, 21> Conteggi{};
    qint32 Selezionate = 0, Complete = 0, Incomplete = 0;

private:
    struct Gruppo
    {
        QVariant valore;
        qint32 casi;
    };
    std::vector<Gruppo> gruppi(const QString &sql);
    void inizio(int valore, const QString &didascalia);
    void azzera() { Conteggi.fill(0); }
    void riga(const QString &s);
    void titolo(const QString &s); // two empty lines, then the title
    void tabellaCodici(const QString &colonna, int ultimo = 20); // codes 0 to `ultimo` counted
    qint32 somma(std::initializer_list<int> indici) const;

    db::Connection *m_conn = nullptr;
    text::Writer *m_out = nullptr;
    Avanzamento m_avanzamento;
};
