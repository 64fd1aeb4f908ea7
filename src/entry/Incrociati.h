#pragma once
// The cross-field checks of a record at save, without widgets: the form hands
// over the texts of its boxes and carries out the steps that come back (the
// messages in their order, the corrections, the box and tab of each error).
#include <QList>
#include <QString>

#include <functional>

namespace incrociati
{

// The texts of the boxes the checks read, as the field checks left them.
struct Dati
{
    QString GNasc, MNasc, ANasc;
    QString GInt, MInt, AInt;
    QString GCer, MCer, ACer;
    QString StatCiv, TitStudio, Assenso, EtaGest, SettAmenor, Certificazione;
};

// The texts the checks read, each asked for by the column of its field.
Dati leggi(const std::function<QString(const QString &colonna)> &testo);

struct Passo
{
    enum Tipo {
        Errore,    // critical box; then the focus goes to `casella` on data tab `scheda`
        Avviso,    // information box
        Correzione // `casella` gets the text `valore` (and its option group follows)
    };
    Tipo tipo;
    QString testo; // the message, its parts joined by CR LF CR LF
    QString casella;
    int scheda = 0;
    QString valore;
};

struct Esito
{
    QList<Passo> passi;
    bool DatiOK = true; // false once an error was reported
};

// The age in years at the intervention, computed in double precision and kept
// in single precision, as every comparison with a bound is made.
float Eta(int Di, int Mi, int Yi, int Db, int Mb, int Yb);

// The six blocks in order, preceded by the test that each date whose day, month
// and year are all given is a day of the calendar (no 31 April, no 29 February
// of a common year).
Esito controlla(const Dati &d);

} // namespace incrociati
