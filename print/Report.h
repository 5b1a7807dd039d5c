// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/PreparedDocument.h"
#include "print/ReportError.h"
#include "print/ReportTemplate.h"
#include "print/VariableDictionary.h"

#include <QString>
#include <QVariant>

#include <functional>

class ReportDataSet;

// A report component: one template, its own variable dictionary and the data set its
// bound bands walk. Script variables live outside, in a store the engine shares
// between all reports and prints.
class Report
{
public:
    // Called after each band has run; return false to cancel. done counts band runs
    // out of total for the whole document.
    using Progress = std::function<bool(int done, int total)>;

    Report() = default;

    bool loadTemplate(const QString &resourcePath, ReportError *error);
    bool loadTemplate(const QByteArray &xml, const QString &name, ReportError *error);
    const ReportTemplate &reportTemplate() const { return m_template; }
    bool hasTemplate() const { return m_loaded; }

    // Names are matched without regard to case; a second set overwrites.
    void setVariable(const QString &name, const QVariant &value) { m_variables.setValue(name, value); }
    const VariableDictionary &variables() const { return m_variables; }

    // Bands whose dataSource is adaptorName walk set's rows; expressions read them as
    // [queryName."COL"]. The set is not owned. Until it is called no band is bound.
    void setDataSet(ReportDataSet *set, const QString &adaptorName, const QString &queryName);
    // The engine's script-variable store; not owned, must outlive prepare().
    void setScriptVariables(VariableDictionary *store) { m_scriptVariables = store; }

    // Lays the document out once. On failure or cancel *error says why and *document
    // is left empty. The stored template is never changed.
    bool prepare(PreparedDocument *document, ReportError *error, const Progress &progress = Progress()) const;

private:
    ReportTemplate m_template;
    bool m_loaded = false;
    VariableDictionary m_variables;
    ReportDataSet *m_dataSet = nullptr;
    QString m_adaptorName;
    QString m_queryName;
    VariableDictionary *m_scriptVariables = nullptr;
};
