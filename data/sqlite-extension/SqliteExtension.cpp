// SPDX-License-Identifier: GPL-3.0-or-later
// The program's SQL functions (to_date, to_char, floor) as a loadable SQLite extension,
// for connections the program does not open itself: a data source of the SQLite ODBC
// driver (LoadExt=) or the sqlite3 shell (.load), so that they run the program's own
// statements on an embedded file.
#include "data/SqliteFunctions.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

// SQLite derives this entry point's name from the file name "ats_functions.so".
extern "C" Q_DECL_EXPORT int sqlite3_atsfunctions_init(sqlite3 *db, char **errorMessage,
                                                       const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    QString why;
    if (!SqliteFunctions::registerAll(db, &why)) {
        if (errorMessage)
            *errorMessage = sqlite3_mprintf("%s", why.toUtf8().constData());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
