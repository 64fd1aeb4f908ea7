/*
 * Field definitions are kept in two structures that must stay in step: m_items owns each Campo in
 * insertion order, and m_byKey maps the case-folded control key to the same object. Add, both
 * Remove overloads and Clear update both, and a pointer from Add or Item stays valid only until
 * its entry is removed.
 */
#include "DatiQ40.h"

#include "Error.h"

#include <algorithm>

Campo *DatiQ40::Add(const QString &Nome, qint16 NumCar, const QString &RangeMin,
                    const QString &RangeMax, const QString &RangeWarning,
                    const QString &DatoMancante, const QString &Descrizione, qint16 NTab,
                    const QString &sKey)
{
    // Keys match case-folded, so 'txtNome' after 'TXTNOME' throws; the check comes before anything
    // is built.
    const QString k = norm(sKey);
    if (m_byKey.contains(k))
        throw RuntimeError(QStringLiteral("La chiave %1 è già associata a un elemento dell'insieme").arg(sKey));
    auto c = std::make_unique<Campo>();
    c->Nome = Nome;
    c->NumCar = NumCar;
    c->RangeMin = RangeMin;
    c->RangeMax = RangeMax;
    c->RangeWarning = RangeWarning;
    c->DatoMancante = DatoMancante;
    c->Descrizione = Descrizione;
    c->STab = NTab;
    c->Controllo = sKey;
    Campo *raw = c.get();
    m_items.push_back(std::move(c));
    m_byKey.insert(k, raw);
    return raw;
}

Campo *DatiQ40::Item(int position) const
{
    if (position < 1 || position > Count())
        return nullptr;
    return m_items[position - 1].get();
}

Campo *DatiQ40::Item(const QString &key) const { return m_byKey.value(norm(key), nullptr); }

void DatiQ40::Remove(int position)
{
    if (position < 1 || position > Count())
        throw RuntimeError(QStringLiteral("Indice non valido: %1").arg(position));
    // The map key is rebuilt from Controllo, which Add set to the original key, so it folds to the
    // same entry.
    m_byKey.remove(norm(m_items[position - 1]->Controllo));
    m_items.erase(m_items.begin() + (position - 1));
}

void DatiQ40::Remove(const QString &key)
{
    Campo *c = Item(key);
    if (!c)
        throw RuntimeError(QStringLiteral("Elemento non trovato: %1").arg(key));
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [c](const std::unique_ptr<Campo> &p) { return p.get() == c; });
    m_byKey.remove(norm(key));
    m_items.erase(it);
}

void DatiQ40::Clear()
{
    // Always removing position 1 empties both structures by Remove's own path.
    while (Count() > 0)
        Remove(1);
}
