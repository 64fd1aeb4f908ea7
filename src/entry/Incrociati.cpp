/*
 * Cross-checks the fields of one record. leggi fills a Dati through a callback that returns a
 * column's text, and controlla runs a new Verifica on it. Verifica first checks that every fully
 * given date exists in the calendar: an impossible one is the single error and nothing else runs.
 * It then runs six blocks in a fixed order, each adding warnings, errors that name the control to
 * correct, or corrections of a control's value to the Esito. An error in one of the first three
 * blocks ends the checks, while the last three always run once reached. Ages come from Eta, an
 * approximate count of years between two day/month/year triples.
 */
#include "Incrociati.h"

#include "Vb.h"

#include <QDate>

namespace incrociati
{

namespace
{

// The parts are joined with two CRLF pairs, making separate paragraphs of one message; they are
// read as UTF-8 so that the accented literals stay intact.
QString unisci(std::initializer_list<const char *> parti)
{
    QStringList l;
    for (const char *p : parti)
        l << QString::fromUtf8(p);
    return l.join(QStringLiteral("\r\n\r\n"));
}

int numero(const QString &s)
{
    // Val's result is truncated toward zero into an int.
    return int(vb::Val(s));
}

bool ignoto(const QString &s, const char *codice)
{
    // Whitespace is trimmed first, so " 99" also counts as the unknown code.
    return s.trimmed() == QLatin1String(codice);
}

// A missing day or month of birth or certification stands for the middle of its range.
int oppure(const QString &s, int mancante)
{
    // An unknown month "99" becomes 6 and an unknown day becomes 15, while a given value is read
    // as a number.
    return ignoto(s, "99") ? mancante : numero(s);
}

struct Data
{
    int g, m, a;
    bool operator>(const Data &o) const
    {
        // Years are compared first, then months, then days, so 1/3/2023 comes after 28/2/2023.
        if (a != o.a)
            return a > o.a;
        if (m != o.m)
            return m > o.m;
        return g > o.g;
    }
};

const char *const kNomiMesi[] = {"gennaio", "febbraio", "marzo",     "aprile",
                                 "maggio",  "giugno",   "luglio",    "agosto",
                                 "settembre", "ottobre", "novembre", "dicembre"};

// The message for a day its month does not have, or "" when the date exists.
QString dataImpossibile(const Data &d, const char *quale)
{
    // A month outside 1..12 or a day below 1 gives no message here; only a day its month lacks
    // does. For example, 31/4/2023 gives "il mese di aprile 2023 ha 30 giorni".
    if (d.m < 1 || d.m > 12 || d.g < 1 || QDate(d.a, d.m, d.g).isValid())
        return QString();
    // The month's length is taken from its first day, which exists even when d.g does not.
    const int giorni = QDate(d.a, d.m, 1).daysInMonth();
    return QStringLiteral("La %1 %2/%3/%4 non esiste")
               .arg(QString::fromUtf8(quale))
               .arg(d.g)
               .arg(d.m)
               .arg(d.a) +
           QStringLiteral("\r\n\r\n") +
           QStringLiteral("il mese di %1 %2 ha %3 giorni")
               .arg(QString::fromUtf8(kNomiMesi[d.m - 1]))
               .arg(d.a)
               .arg(giorni) +
           QStringLiteral("\r\n\r\n") +
           QStringLiteral("Correggere il giorno: la scheda non è stata salvata");
}

class Verifica
{
public:
    explicit Verifica(const Dati &d) : d(d) {}

    Esito esegui()
    {
        // An impossible date leaves one error and skips every block.
        if (dateEsistenti())
            eseguiBlocchi();
        return esito;
    }

private:
    const Dati &d;
    Esito esito;

    void errore(const QString &testo, const QString &casella, int scheda)
    {
        esito.passi.append({Passo::Errore, testo, casella, scheda, {}});
        // Only an error clears DatiOK; warnings and corrections leave it as it was.
        esito.DatiOK = false;
    }
    void avviso(const QString &testo) { esito.passi.append({Passo::Avviso, testo, {}, 0, {}}); }
    void correggi(const QString &casella, const QString &valore)
    {
        // A correction is only recorded. d is const, so later blocks still see the old value.
        esito.passi.append({Passo::Correzione, {}, casella, 0, valore});
    }

    bool nascitaNota() const { return d.ANasc != QLatin1String("9999"); }
    bool certificazioneNota() const { return d.ACer != QLatin1String("9999"); }
    // Only a date whose day, month and year are all given can lack its day: the
    // middle values that stand for an unknown part are no date of the calendar.
    static bool dataNota(const QString &g, const QString &m, const QString &a)
    {
        return !ignoto(g, "99") && !ignoto(m, "99") && !ignoto(a, "9999");
    }
    // Only the unknown day and month are replaced; the year is read as given, so callers check
    // nascitaNota before relying on an age.
    Data nascita() const { return {oppure(d.GNasc, 15), oppure(d.MNasc, 6), numero(d.ANasc)}; }
    Data intervento() const { return {numero(d.GInt), numero(d.MInt), numero(d.AInt)}; }
    Data certificazione() const
    {
        return {oppure(d.GCer, 15), oppure(d.MCer, 6), numero(d.ACer)};
    }
    float eta() const
    {
        const Data n = nascita(), i = intervento();
        // Eta takes the intervention date first and the birth date second.
        return Eta(i.g, i.m, i.a, n.g, n.m, n.a);
    }

    bool dateEsistenti()
    {
        struct {
            bool inUso;
            Data data;
            const char *nome;
            const char *casella;
            int scheda;
        } date[] = {
            {dataNota(d.GNasc, d.MNasc, d.ANasc), nascita(), "Data di Nascita", "txtGNasc", 0},
            {dataNota(d.GInt, d.MInt, d.AInt), intervento(), "Data di Intervento", "txtGInt", 1},
            {dataNota(d.GCer, d.MCer, d.ACer), certificazione(), "Data di Certificazione",
             "txtGCert", 1}};
        // The dates are checked in the order birth, intervention, certification, and only the
        // first impossible one is reported.
        for (const auto &x : date) {
            if (!x.inUso)
                continue;
            const QString m = dataImpossibile(x.data, x.nome);
            if (!m.isEmpty()) {
                errore(m, QString::fromLatin1(x.casella), x.scheda);
                return false;
            }
        }
        return true;
    }

    void eseguiBlocchi()
    {
        if (!etaStatoCivile())
            return;
        if (!dataCertificazione())
            return;
        if (!etaTitoloStudio())
            return;
        assenso();
        etaGestazionale();
        tipoCertificazione();
    }

    // Block 1: age, marital status. False when an error ends the checks.
    bool etaStatoCivile()
    {
        if (!nascitaNota()) {
            avviso(unisci({"L'Anno di Nascita risulta Sconosciuto"}));
            return true;
        }
        // Born 15/6/2000 with an intervention on 15/6/2012 gives about 12.0, which falls in the 11
        // to 14 warning band.
        const float e = eta();
        const char *primo = nullptr;
        bool grave = false;
        // The bands leave gaps: ages such as 10.5, 30 or 59.5 raise nothing here, and neither do
        // ages below -100 or above 150.
        if (e >= -100.0f && e <= 10.0f) {
            primo = "L'Età della donna risulta essere minore di 11 anni";
            grave = true;
        } else if (e >= 11.0f && e <= 14.0f) {
            primo = "L'Età della donna risulta essere compresa tra 11 e 14 anni";
        } else if (e >= 49.0f && e <= 59.0f) {
            primo = "L'Età della donna risulta essere compresa tra 49 e 59 anni";
        } else if (e >= 60.0f && e <= 150.0f) {
            primo = "L'Età della donna risulta essere maggiore di 59 anni";
            grave = true;
        }
        // Only the under-11 and over-59 bands end the checks; the other two only warn.
        if (primo && grave) {
            errore(unisci({primo,
                           "Questo dato non è Ammissibile si prega di corregere la data di "
                           "nascita o di intervento",
                           "oppure mettere la Data di Nascita come dato mancante"}),
                   QStringLiteral("txtGNasc"), 0);
            return false;
        }
        if (primo)
            avviso(unisci({primo, "verificare la correttezza dei dati",
                           "la scheda sara comunque salvata"}));
        const int stato = numero(d.StatCiv);
        // The age bands overlap at 14, and a girl of 13 can get both the age warning above and
        // this correction. With age 13 and StatCiv 2, for example, the status is corrected to "1".
        if (e >= 14.0f && e <= 17.0f && stato > 1) {
            avviso(unisci({"L'Età della donna risulta essere compresa tra 14 e 17 anni",
                           "nello stato civile risulta sposata/vedova/separata ",
                           "verificare la correttezza dei dati"}));
        } else if (e < 14.0f && stato > 1) {
            avviso(unisci({"L'Età della donna risulta essere minore di 14 anni",
                           "lo stato civile verrà modificata a nubile (1)"}));
            correggi(QStringLiteral("txtStatCiv"), QStringLiteral("1"));
        }
        return true;
    }

    // Block 2: the certification comes no later than the intervention.
    bool dataCertificazione()
    {
        if (!certificazioneNota()) {
            avviso(unisci({"L'Anno di Nascita  o l'Anno di Certificazione risultano Sconosciuti"}));
            return true;
        }
        // An unknown day or month of certification compares as its middle value, so "99/99/2023"
        // counts as 15/6/2023.
        if (certificazione() > intervento()) {
            errore(unisci({"La Data di Certificazione deve essere minore o uguale alla Data di "
                           "intervento"}),
                   QStringLiteral("txtGCert"), 1);
            return false;
        }
        return true;
    }

    // Block 3: age, education.
    bool etaTitoloStudio()
    {
        if (d.TitStudio == QLatin1String("9") || !nascitaNota()) {
            avviso(unisci({"L'Anno di Nascita o il Titolo di Studio risultano Sconosciuti"}));
            return true;
        }
        const float e = eta();
        const int titolo = numero(d.TitStudio);
        struct {
            float da, a;
            int massimo;
            const char *primo, *secondo;
        } const righe[] = {
            {11.0f, 12.0f, 1, "Il Soggetto risulta avere un'Età tra 11 e 12 anni",
             "e il Titolo di Studio risulta superiore a Nessuno o Elementari"},
            {13.0f, 15.0f, 2, "Il Soggetto risulta avere un'Età tra 13 e 15 anni",
             "e il Titolo di Studio risulta superiore a Media Inferiore"},
            {16.0f, 20.0f, 3, "Il Soggetto risulta avere un'Età tra 16 e 20 anni",
             "e il Titolo di Studio risulta superiore a Media Superiore"}};
        // Only the first band containing the age decides. Ages between bands, such as 12.5 or
        // 15.5, pass. Age 14 with title 3 is an error.
        for (const auto &r : righe) {
            if (e < r.da || e > r.a)
                continue;
            if (titolo > r.massimo) {
                errore(unisci({r.primo, r.secondo,
                               "Questo dato non è ammissibile si prega di Corregerlo"}),
                       QStringLiteral("txtTitStudio"), 0);
                return false;
            }
            return true;
        }
        return true;
    }

    // Block 4: consent for a minor; an error does not end the checks.
    void assenso()
    {
        if (d.Assenso == QLatin1String("9") || !nascitaNota()) {
            avviso(unisci({"L'Anno di Nascita o l'Assenso per la Minore risultano Sconosciuti"}));
            return;
        }
        const float e = eta();
        QString valore = d.Assenso;
        // The local copy carries the correction, so the minor test below sees "0". An age of
        // exactly 18.0 meets neither test.
        if (e > 18.0f && numero(valore) > 0) {
            avviso(unisci({"Il Soggetto risulta essere maggiorenne",
                           "quindi non ha bisogno dell'assenso dei genitori",
                           "Questo dato verrà messo a 0"}));
            correggi(QStringLiteral("txtAssenso"), QStringLiteral("0"));
            valore = QStringLiteral("0");
        }
        if (e < 18.0f && valore == QLatin1String("0"))
            errore(unisci({"Il soggetto risulta Minorenne e l'Assenso è uguale a 0",
                           "questi sono dati Contrastanti Corregerli"}),
                   QStringLiteral("txtAssenso"), 1);
    }

    // Block 5: gestational age against the weeks of amenorrhoea.
    void etaGestazionale()
    {
        if (d.SettAmenor == QLatin1String("99") || d.EtaGest == QLatin1String("9")) {
            avviso(unisci({"L'Età Gestazionale o le Settimane Amennorea risultano Sconosciuti"}));
            return;
        }
        // A gestational age of 1 with more than 13 weeks of amenorrhoea is an error; any other
        // pair passes.
        if (numero(d.EtaGest) == 1 && numero(d.SettAmenor) > 13)
            errore(unisci({"Le Informazioni sull'Età Gestazionale e sulle Settimane Amenorrea",
                           "sono Contrastanti corregerle"}),
                   QStringLiteral("txtEtaGest"), 0);
    }

    // Block 6: a missing certificate with a valid certification date.
    void tipoCertificazione()
    {
        // Certificate type "5" with a known certification year is an error; with year 9999 it
        // passes.
        if (d.Certificazione == QLatin1String("5") && certificazioneNota())
            errore(unisci({"La Certificazione risulta Mancante per Periodo",
                           "Però la Data di Certificazione è Valida",
                           "Cambiare il tipo di Certificazione o mettere la Data di "
                           "certificazione a 9999"}),
                   QStringLiteral("txtCertificazione"), 1);
    }
};

} // namespace

Dati leggi(const std::function<QString(const QString &colonna)> &testo)
{
    Dati d;
    const struct {
        const char *colonna;
        // Each entry pairs a column name with the Dati member it fills, through a pointer to
        // member.
        QString Dati::*testo;
    } campi[] = {{"GNasc", &Dati::GNasc},
                 {"MNasc", &Dati::MNasc},
                 {"ANasc", &Dati::ANasc},
                 {"GInt", &Dati::GInt},
                 {"MInt", &Dati::MInt},
                 {"AInt", &Dati::AInt},
                 {"GCer", &Dati::GCer},
                 {"MCer", &Dati::MCer},
                 {"ACer", &Dati::ACer},
                 {"StatCiv", &Dati::StatCiv},
                 {"TitStudio", &Dati::TitStudio},
                 {"Assenso", &Dati::Assenso},
                 {"EtaGest", &Dati::EtaGest},
                 {"SettAmenor", &Dati::SettAmenor},
                 {"Certificazione", &Dati::Certificazione}};
    // The callback is called once per column in table order; members of Dati that are not listed
    // keep their default values.
    for (const auto &c : campi)
        d.*c.testo = testo(QString::fromLatin1(c.colonna));
    return d;
}

float Eta(int Di, int Mi, int Yi, int Db, int Mb, int Yb)
{
    // Months count as 30.438 days and years as 365.25. 15/6/2000 to 15/6/2012 is 12 × 365.25 =
    // 4383 days, giving 12.0. An intervention before the birth gives a negative age.
    const double giorni =
        (365.25 * Yi + 30.438 * Mi + Di) - (365.25 * Yb + 30.438 * Mb + Db);
    return float(giorni / 365.25);
}

Esito controlla(const Dati &d)
{
    // A new Verifica is used for each call, so no Esito carries over from an earlier record.
    return Verifica(d).esegui();
}

} // namespace incrociati
