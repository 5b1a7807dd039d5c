// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Oracle functions of SqliteFunctions without Qt, so that a plain program linking only
// SQLite runs them the same way (the benchmarks' floor). Texts are UTF-8.

#include <string>
#include <string_view>

struct sqlite3;

namespace SqliteFunctionsCore {

// A value as an error text shows it: in single quotes, cut after 80 characters with "…".
using Quote = std::string (*)(std::string_view text);

// The cut counted in UTF-16 code units on valid UTF-8; invalid bytes count one each.
std::string quotePlain(std::string_view text);

bool toDate(std::string_view text, std::string_view format, std::string *result,
            std::string *error, Quote quote);
bool toChar(std::string_view number, std::string_view format, std::string *result,
            std::string *error, Quote quote);

// Registers to_date, to_char and floor; their error texts quote values with `quote`, which
// must outlive the connection (a static). Returns false and fills *error.
bool registerAll(sqlite3 *db, const Quote &quote, std::string *error);

} // namespace SqliteFunctionsCore
