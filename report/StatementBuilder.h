// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportChoices.h"
#include "report/Statement.h"

#include <optional>

// Writes the report statement for the operator's choices: the lines of the query text
// buffer and the values bound to their placeholders. Operator texts never enter the lines.
class StatementBuilder
{
public:
    // The filter texts as the values bound to them, each read once: the filled filters in
    // the order of the binds (trunk, route, calling, called). A number filter whose text is
    // no number gets no value; the first such one is named by `unbound` (0 trunk, 1 route,
    // 2 calling) and bindError.
    struct FilterValues
    {
        QList<BoundValue> binds;
        int unbound = -1;
        QString bindError;
    };
    static FilterValues filterValues(const ReportChoices &choices);

    // When a filter text cannot be bound as a number, bindError is set and the lines are
    // still written; the statement must not run then, and binds lack that value.
    static Statement build(const ReportChoices &choices);
    // The same with the filter values read from these choices' texts before.
    static Statement build(const ReportChoices &choices, const FilterValues &filters);

    // The selection of call records every statement over v_ats_2 shares, appended to
    // `statement`: "WHERE (id_company=:company and start_time BETWEEN <first day 00:00:00>
    // AND <upper bound>)", "AND dayofweek <> N" for each excluded weekday, "AND <column> =
    // :<name>" for each filled filter (trunk, route, calling, called); the company and the
    // filter values go to binds in that order, a filter text that is no number to bindError.
    static void appendConditions(const ReportChoices &choices, Statement *statement);
    static void appendConditions(const ReportChoices &choices, const FilterValues &filters, Statement *statement);

    // A whole number as Oracle's to_number reads one: blanks around it, an optional sign,
    // decimal digits ("0123" is 123). Nothing when the text is no such number or leaves 64 bits.
    static std::optional<qint64> parseNumber(const QString &text);
};
