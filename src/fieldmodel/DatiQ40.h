#pragma once
#include "Campo.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// Ordered collection of field definitions keyed by control name (letter case
// ignored), with the completeness flag of the record being shown.
class DatiQ40
{
public:
    bool DatiOK = false;

    // Throws RuntimeError when the key is already present (the table stays as it was).
    Campo *Add(const QString &Nome, qint16 NumCar, const QString &RangeMin, const QString &RangeMax,
               const QString &RangeWarning, const QString &DatoMancante, const QString &Descrizione,
               qint16 NTab, const QString &sKey);
    // 1-based position or key; nullptr when absent.
    Campo *Item(int position) const;
    Campo *Item(const QString &key) const;
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError when absent.
    void Remove(int position);
    void Remove(const QString &key);
    void Clear();

    using Items = std::vector<std::unique_ptr<Campo>>;
    class const_iterator
    {
    public:
        explicit const_iterator(Items::const_iterator it) : m_it(it) {}
        Campo &operator*() const { return **m_it; }
        Campo *operator->() const { return m_it->get(); }
        const_iterator &operator++() { ++m_it; return *this; }
        bool operator!=(const const_iterator &o) const { return m_it != o.m_it; }
        bool operator==(const const_iterator &o) const { return m_it == o.m_it; }
    private:
        Items::const_iterator m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    static QString norm(const QString &key) { return key.toCaseFolded(); }
    Items m_items;
    QHash<QString, Campo *> m_byKey;
};
