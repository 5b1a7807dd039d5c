#pragma once

#include "report/ReportChoices.h"
#include "report/Statement.h"

#include <optional>

// Writes the report statement for the operator's choices: the lines of the query text
// buffer and the values bound to their placeholders. Operator texts never enter the lines.
class StatementBuilder
{
public:
    // When a filter text cannot be bound as a number, bindError is set and the lines are
    // still written; the statement must not run then, and binds lack that value.
    static Statement build(const ReportChoices &choices);

    // The selection of call records every statement over v_ats_2 shares, appended to
    // `statement`: "WHERE (id_company=:company and start_time BETWEEN <first day 00:00:00>
    // AND <upper bound>)", "AND dayofweek <> N" for each excluded weekday, "AND <column> =
    // :<name>" for each filled filter (trunk, route, calling, called); the company and the
    // filter values go to binds in that order, a filter text that is no number to bindError.
    static void appendConditions(const ReportChoices &choices, Statement *statement);

    // A whole number as Oracle's to_number reads one: blanks around it, an optional sign,
    // decimal digits ("0123" is 123). Nothing when the text is no such number or leaves 64 bits.
    static std::optional<qint64> parseNumber(const QString &text);
};
