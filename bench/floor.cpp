// SPDX-License-Identifier: GPL-3.0-or-later
// ats-bench-floor: the floor of a report as a process of its own. It links SQLite and the
// program's SQL functions and nothing else (no Qt), so that the whole headless program can be
// timed beside it, process against process.
//
//   ats-report report --config INI --kind day --from 01.01.2023 --to 31.12.2023 --sql >STATEMENT
//   ats-bench-floor DB STATEMENT [RUNS]
//
// STATEMENT is what `ats-report report --sql` prints: the statement, an empty line, then one
// `name=value` line a bound value (empty: NULL; a whole number binds as an integer, anything
// else as text). The statement is run RUNS times (default 1) on a read-only connection, every
// column of every row read; the output is the rows, a checksum of the values and, for more than
// one run, the median milliseconds of a run.
#include "StepRows.h"
#include "data/SqliteFunctionsCore.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Bind
{
    std::string name;
    std::string value;
};

bool readStatement(const char *path, std::string *sql, std::vector<Bind> *binds)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    bool inBinds = false;
    while (std::getline(in, line)) {
        if (!inBinds) {
            if (line.empty()) {
                inBinds = true;
                continue;
            }
            *sql += line;
            *sql += '\n';
        } else if (!line.empty()) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos)
                return false;
            binds->push_back({line.substr(0, eq), line.substr(eq + 1)});
        }
    }
    return !sql->empty();
}

bool bindAll(sqlite3_stmt *stmt, const std::vector<Bind> &binds)
{
    for (const Bind &b : binds) {
        const int i = sqlite3_bind_parameter_index(stmt, (":" + b.name).c_str());
        if (i == 0)
            continue;
        sqlite3_int64 whole = 0;
        const char *end = b.value.data() + b.value.size();
        const auto r = std::from_chars(b.value.data(), end, whole);
        int rc;
        if (b.value.empty())
            rc = sqlite3_bind_null(stmt, i);
        else if (r.ec == std::errc() && r.ptr == end)
            rc = sqlite3_bind_int64(stmt, i, whole);
        else
            rc = sqlite3_bind_text(stmt, i, b.value.data(), int(b.value.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Runs the statement once, reading every column of every row; the rows, or -1.
long long runOnce(sqlite3 *db, const std::string &sql, const std::vector<Bind> &binds, double *checksum)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return -1;
    if (!bindAll(stmt, binds)) {
        sqlite3_finalize(stmt);
        return -1;
    }
    long long rows = 0;
    const int rc = stepRows(stmt, &rows, checksum);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? rows : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3 || argc > 4) {
        std::fputs("usage: ats-bench-floor DB STATEMENT [RUNS]\n", stderr);
        return 2;
    }
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
    std::string sql;
    std::vector<Bind> binds;
    if (!readStatement(argv[2], &sql, &binds)) {
        std::fprintf(stderr, "ats-bench-floor: cannot read the statement from %s\n", argv[2]);
        return 1;
    }
    sqlite3 *db = nullptr;
    static const SqliteFunctionsCore::Quote quote = SqliteFunctionsCore::quotePlain;
    std::string why;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || !SqliteFunctionsCore::registerAll(db, quote, &why)) {
        std::fprintf(stderr, "ats-bench-floor: %s\n", why.empty() ? sqlite3_errmsg(db) : why.c_str());
        sqlite3_close(db);
        return 1;
    }
    sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    std::vector<double> ms;
    long long rows = 0;
    double checksum = 0;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        rows = runOnce(db, sql, binds, &checksum);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (rows < 0) {
            std::fprintf(stderr, "ats-bench-floor: %s\n", sqlite3_errmsg(db));
            sqlite3_close(db);
            return 1;
        }
    }
    sqlite3_close(db);
    std::sort(ms.begin(), ms.end());
    std::printf("%lld rows, checksum %.2f", rows, checksum);
    if (runs > 1)
        std::printf(", median %.2f ms of %d runs", ms[ms.size() / 2], runs);
    std::printf("\n");
    return 0;
}
