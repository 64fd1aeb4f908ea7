/*
 * Builds the record form's binding table from the field table. costruisci walks the fields in
 * order and maps each one's NumCar to a kind; for width 3 it also looks at the control's name
 * prefix. It finds the control among the form's children by name and keeps an entry only when that
 * control is of the widget class its kind needs. Two case-folded hashes index the entries by
 * control name and by column, and di, casella and testo look up through them. costruisci clears
 * all three containers first, so calling it again rebuilds the table instead of adding to it.
 */
#include "LegamiScheda.h"

#include "DatiQ40.h"

#include <QLabel>
#include <QLineEdit>

namespace
{

// Maps a field's character count to a control kind. Width 3 is split by the control's name prefix,
// so a width-3 control starting with neither txtCodPrv nor txtCodCom counts as a nationality box.
// Any width not listed falls to free text.
Legame::Tipo tipoDi(const Campo &c)
{
    using T = Legame::Tipo;
    switch (c.NumCar) {
    case 255:
        return T::EtichettaFile;
    case 6:
        return T::EtichettaNumero;
    case 8:
        return T::Istituto;
    case 2:
    case 4:
        return T::Numero;
    case 1:
        return T::Codice;
    case 3:
        // A place is shown in two boxes of the same name but for "Prv" and "Com".
        if (c.Controllo.startsWith(QLatin1String("txtCodPrv"), Qt::CaseInsensitive))
            return T::Provincia;
        if (c.Controllo.startsWith(QLatin1String("txtCodCom"), Qt::CaseInsensitive))
            return T::Comune;
        return T::Cittadinanza;
    default:
        return T::Testo;
    }
}

} // namespace

QString Legame::nomeGruppo() const
{
    // The group's name is the field's Nome with "op" in front; costruisci passes it to the Gruppi
    // callback.
    return QStringLiteral("op") + campo->Nome;
}

void LegamiScheda::costruisci(const DatiQ40 &campi, const QWidget &form, const Gruppi &gruppi)
{
    // The hashes hold positions in m_legami, so all three are cleared together; otherwise old
    // indexes would point at other entries.
    m_legami.clear();
    m_perControllo.clear();
    m_perColonna.clear();
    for (Campo &c : campi) {
        Legame l;
        l.campo = &c;
        l.tipo = tipoDi(c);
        l.controllo = form.findChild<QWidget *>(c.Controllo);
        // A field whose control is not found gets no entry, so it is reachable neither by control
        // name nor by column.
        if (!l.controllo)
            continue;
        l.etichetta = qobject_cast<QLabel *>(l.controllo);
        l.casella = qobject_cast<QLineEdit *>(l.controllo);
        const bool etichetta =
            l.tipo == Legame::Tipo::EtichettaFile || l.tipo == Legame::Tipo::EtichettaNumero;
        // The two label kinds need a QLabel and every other kind a QLineEdit. A control of the
        // wrong class is skipped like a missing one, so each kept entry has a non-null pointer for
        // the widget its kind uses.
        if (etichetta ? !l.etichetta : !l.casella)
            continue;
        // A municipality half has no column, so it never enters m_perColonna and testo cannot
        // reach it.
        if (l.tipo != Legame::Tipo::Comune)
            l.colonna = c.Nome;
        // Only one-digit codes ask for a group, and only when a callback was given; the callback
        // may still return nullptr.
        if (l.tipo == Legame::Tipo::Codice && gruppi)
            l.gruppo = gruppi(l.nomeGruppo());
        if (l.tipo == Legame::Tipo::Provincia || l.tipo == Legame::Tipo::Comune) {
            const bool provincia = l.tipo == Legame::Tipo::Provincia;
            QString altra = c.Controllo;
            // The partner box's name is found by swapping Prv and Com, case ignored: a province
            // control named txtCodPrvX looks for txtCodComX, and the reverse.
            altra.replace(provincia ? QLatin1String("Prv") : QLatin1String("Com"),
                          provincia ? QLatin1String("Com") : QLatin1String("Prv"),
                          Qt::CaseInsensitive);
            l.coppia = form.findChild<QLineEdit *>(altra);
            l.nascita = c.Controllo.endsWith(QLatin1String("Nasc"), Qt::CaseInsensitive);
            // The column of the province half holds the whole code.
            l.luogo = provincia
                          ? c.Nome
                          : QString(c.Nome).replace(QLatin1String("Com"), QLatin1String("Prv"));
        }
        // The index stored is the size before the append, which is the position the entry is about
        // to take. A second field with the same folded name or column replaces the first in the
        // hash.
        m_perControllo.insert(c.Controllo.toCaseFolded(), m_legami.size());
        if (!l.colonna.isEmpty())
            m_perColonna.insert(l.colonna.toCaseFolded(), m_legami.size());
        m_legami.append(l);
    }
}

const Legame *LegamiScheda::di(const QString &controllo) const
{
    const auto it = m_perControllo.constFind(controllo.toCaseFolded());
    // The pointer refers into m_legami and stays valid only until the next costruisci.
    return it == m_perControllo.cend() ? nullptr : &m_legami[*it];
}

QLineEdit *LegamiScheda::casella(const QString &controllo) const
{
    const Legame *l = di(controllo);
    return l ? l->casella : nullptr;
}

QString LegamiScheda::testo(const QString &colonna) const
{
    const auto it = m_perColonna.constFind(colonna.toCaseFolded());
    if (it == m_perColonna.cend())
        return QString();
    const Legame &l = m_legami[*it];
    // Label kinds also get a column, so they are found here too, but they have no box and give an
    // empty string.
    return l.casella ? l.casella->text() : QString();
}
