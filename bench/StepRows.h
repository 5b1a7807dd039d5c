// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sqlite3.h>

// Steps a bound statement to its end, reading every column of every row as the program's
// fetch does; a checksum of what was read keeps the reads from being optimised away.
// Returns SQLite's last step result (SQLITE_DONE when all went well).
inline int stepRows(sqlite3_stmt *stmt, long long *rows, double *checksum)
{
    long long n = 0;
    double sum = 0;
    const int columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++n;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                sum += double(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                sum += sqlite3_column_double(stmt, i);
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(stmt, i) + (sqlite3_column_text(stmt, i) ? 0 : 1);
                break;
            default:
                break;
            }
        }
    }
    *rows = n;
    *checksum = sum;
    return rc;
}
