// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/VariableDictionary.h"

// Stores variables under case-folded names, so lookups ignore case, while each entry keeps a
// spelling for listing.
bool VariableDictionary::contains(const QString &name) const
{
    return m_values.contains(name.toCaseFolded());
}

QVariant VariableDictionary::value(const QString &name) const
{
    const auto it = m_values.constFind(name.toCaseFolded());
    return it == m_values.cend() ? QVariant() : it->value;
}

void VariableDictionary::setValue(const QString &name, const QVariant &value)
{
    Entry &e = m_values[name.toCaseFolded()];
    // The first spelling stays: setting "Total" and then "TOTAL" changes the value but still lists
    // "Total".
    if (e.name.isEmpty())
        e.name = name;
    e.value = value;
}

// Unlike setValue this creates nothing. The pointer leads into the stored entry, so writing
// through it changes the variable, and it must not be used after clear.
QVariant *VariableDictionary::find(const QString &name)
{
    const auto it = m_values.find(name.toCaseFolded());
    return it == m_values.end() ? nullptr : &it->value;
}

void VariableDictionary::clear()
{
    m_values.clear();
}

QStringList VariableDictionary::names() const
{
    QStringList out;
    for (const Entry &e : m_values)
        out << e.name;
    out.sort(Qt::CaseInsensitive);
    return out;
}
