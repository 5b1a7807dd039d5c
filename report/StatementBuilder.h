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

    // A whole number as Oracle's to_number reads one: blanks around it, an optional sign,
    // decimal digits ("0123" is 123). Nothing when the text is no such number or leaves 64 bits.
    static std::optional<qint64> parseNumber(const QString &text);
};
