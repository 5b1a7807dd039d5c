// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// Named values whose names are matched without regard to case. Serves as a report's
// variable dictionary and as the engine's script-variable store.
class VariableDictionary
{
public:
    bool contains(const QString &name) const;
    // A null QVariant when the name is not there.
    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    // The stored value itself, to change in place; null when the name is not there.
    QVariant *find(const QString &name);
    void clear();
    // Names as first written.
    QStringList names() const;
    int size() const { return int(m_values.size()); }

private:
    struct Entry
    {
        QString name;
        QVariant value;
    };
    QHash<QString, Entry> m_values;
};
