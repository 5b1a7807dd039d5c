// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/demo/DemoGenerator.h"

#include "data/demo/DemoRandom.h"
#include "data/platform/AtomicReplace.h"
#include "data/platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a SQLite database of invented telephone calls. run() checks the options and opens a
// temporary file, fill() loads the schema, holdings and trunks into it, and insertCalls() adds the
// calls day by day within the same transaction; run() then flushes the file and renames it over
// the target. The calls come from one generator seeded from the options, so adding, removing or
// reordering a draw changes the data drawn after it. Failures travel up as false with a text in
// *error, and a stop request is looked at before each day and once more before the rename.
struct Holding
{
    int id;
    const char *name;
    double share; // of all calls
};

// The shares add up to 1, which the weighted pick in insertCalls() relies on: a shortfall would go
// to the last row.
const Holding kHoldings[] = {
    {1, "ООО «Связьинвест»", 0.35},
    {2, "ЗАО «Телеком-Сервис»", 0.25},
    {3, "ОАО «Северная верфь»", 0.20},
    {4, "ООО «Ромашка»", 0.15},
    {5, "ИП Петров А. В.", 0.05},
};

struct Trunk
{
    int number;
    int route;
};

// A row is a pair of number and route, and 101 appears with two routes. Calls therefore pick a
// row, not a number.
const Trunk kTrunks[] = {
    {101, 1}, {101, 2}, {102, 1}, {103, 2}, {104, 3}, {105, 3}, {201, 4}, {202, 4},
};

// Relative load of each hour of a working day: busy from 9 to 18 with a dip at lunch.
const double kHourLoad[24] = {0.3, 0.2, 0.2, 0.2, 0.2, 0.5, 1.5, 5,  20, 60, 90, 95,
                              85,  55,  80,  95,  90,  75,  40,  18, 9,  5,  2,  1};

struct Call
{
    int company;
    int second; // of the day
    // Seconds of the call, in `inp` or `outp` according to `incoming`; the other one is 0.
    double inp;
    double outp;
    bool incoming;
    // An index into kTrunks, not a trunk number.
    int trunk;
    qint64 calling;
    // Text, because dialled forms such as "01" or "8495..." would lose their leading zeros or
    // their meaning as numbers.
    std::string called;
};

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // The message is SQLite's allocation and was copied into *error above; freeing null does
    // nothing.
    sqlite3_free(message);
    return false;
}

// A number of the Moscow (495, 499), St Petersburg (812) or mobile (916) plan: 11 digits.
qint64 phoneNumber(DemoRandom &random)
{
    static const qint64 prefixes[] = {7495, 7499, 7812, 7916};
    const qint64 prefix = prefixes[random.below(4)];
    // Adding 1000000 keeps the last seven digits from starting with 0: prefix 7495 and a draw of
    // 234567 give 74951234567.
    return prefix * 10000000 + qint64(random.below(9000000)) + 1000000;
}

// Tenths of a second: mostly a few minutes, some very short calls, a few up to an hour.
double duration(DemoRandom &random)
{
    // Both numbers are drawn whatever the branch, so each duration uses up the same two draws. `r`
    // picks the band and `u` the place in it; squaring `u` favours the short end, so r = 0.5 and u
    // = 0.5 give 60 + 540 * 0.25 = 195 seconds.
    const double r = random.unit();
    const double u = random.unit();
    double seconds;
    if (r < 0.2)
        seconds = 3 + 57 * u;
    else if (r < 0.9)
        seconds = 60 + 540 * u * u;
    else
        seconds = 600 + 3000 * u * u;
    // Cuts, does not round: 123.47 becomes 123.4.
    return double(qint64(seconds * 10)) / 10;
}

// How an outgoing call was dialled: long distance, local, or a short service number.
std::string dialled(DemoRandom &random, qint64 external)
{
    // The limits are cumulative: 55% long distance, 30% local, 10% service numbers and 5%
    // international.
    const double r = random.unit();
    const std::string digits = std::to_string(external);
    if (r < 0.55)
        return "8" + digits.substr(1);        // 8 495 1234567
    if (r < 0.85)
        return digits.substr(4);              // 1234567
    if (r < 0.95) {
        static const char *const services[] = {"01", "02", "03", "04", "0911"};
        return services[random.below(5)];
    }
    return "00" + digits;                     // international form
}

} // namespace

DemoGenerator::DemoGenerator(const Options &options) : m_options(options) {}

bool DemoGenerator::stopRequested() const
{
    // The stop flag is optional; without one the run cannot be interrupted this way.
    return m_options.stop && m_options.stop->load();
}

bool DemoGenerator::run(QString *error)
{
    if (m_options.output.isEmpty()) {
        *error = QStringLiteral("Не задан файл базы данных (--output)");
        return false;
    }
    if (!m_options.today.isValid()) {
        *error = QStringLiteral("Не задана текущая дата");
        return false;
    }
    const QFileInfo target(m_options.output);
    if (target.exists() && !target.isFile()) {
        *error = QStringLiteral("%1 не является файлом").arg(target.filePath());
        return false;
    }
    if (target.exists() && !m_options.force) {
        *error = QStringLiteral("Файл %1 уже существует; --force заменяет его")
                     .arg(target.filePath());
        return false;
    }
    // The temporary file goes into the target's own folder, so the final rename stays within one
    // file system.
    const QDir dir = target.absoluteDir();
    if (!dir.exists()) {
        *error = QStringLiteral("Папка %1 не существует").arg(dir.path());
        return false;
    }

    // Built under a temporary name beside the target and renamed at the end, so that an
    // interrupted run never leaves a partial database under the target's name.
    QTemporaryFile temp(dir.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open()) {
        *error = QStringLiteral("Не удалось создать временный файл в %1: %2")
                     .arg(dir.path(), temp.errorString());
        return false;
    }
    // Closing gives up the handle but keeps the file and its name; SQLite opens it by name and
    // takes an empty file as a new database.
    temp.close();
    const QByteArray tempPath = temp.fileName().toUtf8(); // SQLite takes UTF-8 names

    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE the open succeeds only on the file made above.
    bool ok = sqlite3_open_v2(tempPath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
              == SQLITE_OK;
    // SQLite usually hands back a handle even when opening fails, and the error text is read from
    // it; null means it could not allocate one.
    if (!ok)
        *error = db ? sqliteError(db) : QStringLiteral("SQLite: нет памяти");
    ok = ok && fill(db, error);
    // The close runs after a failure too, since a handle from a failed open must also be released.
    // Its own error is reported only when nothing failed before, so the first cause is kept.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        *error = QStringLiteral("Не удалось закрыть базу данных");
        ok = false;
    }
    if (ok) {
        // The journal is off while filling, so flush once before the file takes its name.
        ok = AtomicReplace::flushToDisk(temp.fileName(), nullptr);
        if (!ok)
            *error = QStringLiteral("Не удалось записать %1 на диск").arg(temp.fileName());
    }
    // The last point at which a stop leaves an existing target untouched.
    if (ok && stopRequested()) {
        *error = QStringLiteral("Прервано");
        ok = false;
    }
    if (!ok)
        return false; // the temporary file goes with `temp`

    // QTemporaryFile creates the file for its owner alone. Reading is opened to others before the
    // rename, so the target appears with its final permissions.
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner
                                               | QFile::ReadGroup | QFile::ReadOther);
    int renameError = 0;
    if (!AtomicReplace::replace(temp.fileName(), target.absoluteFilePath(), &renameError)) {
        *error = QStringLiteral("Не удалось переименовать %1 в %2: %3")
                     .arg(temp.fileName(), target.absoluteFilePath(), SystemError::text(renameError));
        return false;
    }
    // Only after the rename: set earlier, a failed rename would leave the temporary file behind.
    temp.setAutoRemove(false);
    return true;
}

// Returning false leaves the transaction open; there is no rollback, because run() then closes the
// database and discards the whole file.
bool DemoGenerator::fill(sqlite3 *db, QString *error)
{
    QByteArray schema;
    for (const char *name : {":/schema/schema_sqlite.sql", ":/schema/calendar_sqlite.sql"}) {
        QFile file{QString::fromLatin1(name)};
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Нет схемы базы данных в ресурсах программы");
            return false;
        }
        // The line break keeps a comment at the end of one script from swallowing the start of the
        // next.
        schema += file.readAll() + '\n';
    }

    if (!exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-131072;"
                  "BEGIN",
              error)
        || !exec(db, schema.constData(), error))
        return false;

    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO vedun_holding (ID, NAME) VALUES (?1, ?2)", -1, &stmt,
                           nullptr)
        != SQLITE_OK) {
        *error = sqliteError(db);
        return false;
    }
    bool ok = true;
    for (const Holding &h : kHoldings) {
        sqlite3_bind_int(stmt, 1, h.id);
        sqlite3_bind_text(stmt, 2, h.name, -1, SQLITE_STATIC);
        // After the first failure no further row is stepped, though the loop runs on to its end.
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        // A statement must be reset before new values can be bound to it.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (ok
        && sqlite3_prepare_v2(db, "INSERT INTO ATS_DB (TRUNK_NUMBER, trunk_route_number) "
                                  "VALUES (?1, ?2)",
                              -1, &stmt, nullptr)
               == SQLITE_OK) {
        for (const Trunk &t : kTrunks) {
            sqlite3_bind_int(stmt, 1, t.number);
            sqlite3_bind_int(stmt, 2, t.route);
            ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    } else {
        ok = false;
    }
    if (!ok) {
        *error = sqliteError(db);
        return false;
    }
    // The statistics let the planner step through the hours of the hour index.
    return insertCalls(db, error) && exec(db, "ANALYZE; COMMIT", error);
}

bool DemoGenerator::insertCalls(sqlite3 *db, QString *error)
{
    DemoRandom random(m_options.seed);

    // Each holding has a few numbers of its own; the world outside a few hundred.
    const int holdingCount = int(std::size(kHoldings));
    // Indexed like kHoldings, not by holding ID.
    std::vector<std::vector<qint64>> own(holdingCount);
    for (auto &numbers : own)
        for (int i = 0; i < 12; ++i)
            numbers.push_back(phoneNumber(random));
    std::vector<qint64> outside;
    for (int i = 0; i < 600; ++i)
        outside.push_back(phoneNumber(random));

    double hourTotal = 0;
    for (double load : kHourLoad)
        hourTotal += load;

    // The set drops days that fall in both ranges and yields the rest in ascending order. With
    // today at 2001-12-31 and 10 recent days it holds 31 days, not 41.
    std::set<qint64> days;
    for (QDate d(2001, 12, 1); d <= QDate(2001, 12, 31); d = d.addDays(1))
        days.insert(d.toJulianDay());
    // Counts back from today, which is included; with 0 nothing is added to December 2001.
    for (int i = 0; i < m_options.recentDays; ++i)
        days.insert(m_options.today.addDays(-i).toJulianDay());
    m_dayCount = int(days.size());

    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "INSERT INTO v_ats_2 (id_company, start_time, call_id, cdate, hon, dayofweek, inp, "
            "outp, InpCalls, OutpCalls, trunk_number, trunk_route_number, calling_number, "
            "called_number) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
            -1, &stmt, nullptr)
        != SQLITE_OK) {
        *error = sqliteError(db);
        return false;
    }

    std::vector<Call> calls;
    // Runs on across the days, so a call ID is not repeated within the database.
    qint64 callId = 0;
    for (const qint64 julian : days) {
        if (stopRequested()) {
            *error = QStringLiteral("Прервано");
            // An unfinalized statement would make sqlite3_close() in run() fail.
            sqlite3_finalize(stmt);
            return false;
        }
        const QDate date = QDate::fromJulianDay(julian);
        const int weekday = date.dayOfWeek();
        const double dayLoad = weekday == 6 ? 0.2 : weekday == 7 ? 0.12 : 1.0;
        // The day's load varies by a factor from 0.8 to 1.2, and adding 0.5 rounds to the nearest
        // whole call. With 1000 calls a day, a Saturday and a draw of 0.5 this is 1000 * 0.2 * 1.0
        // + 0.5, cut to 200.
        const int count = int(m_options.callsPerDay * dayLoad * (0.8 + 0.4 * random.unit()) + 0.5);

        calls.clear();
        calls.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            Call c;
            // Walks the shares, taking off each one passed: 0.7 leaves 0.35, then 0.10, which is
            // below 0.20, so index 2 is chosen. Stopping at the last row keeps a rounding
            // remainder inside the table.
            double pick = random.unit();
            int h = 0;
            while (h < holdingCount - 1 && pick >= kHoldings[h].share)
                pick -= kHoldings[h++].share;
            c.company = kHoldings[h].id;

            // The same walk over the hour loads, scaled by their sum because they do not add up to
            // 1. A value of 2.0 passes hours 0 to 5, which total 1.6, and lands in hour 6.
            double at = random.unit() * hourTotal;
            int hour = 0;
            while (hour < 23 && at >= kHourLoad[hour])
                at -= kHourLoad[hour++];
            c.second = hour * 3600 + int(random.below(3600));

            c.incoming = random.chance(0.55);
            const double seconds = duration(random);
            c.inp = c.incoming ? seconds : 0;
            c.outp = c.incoming ? 0 : seconds;
            c.trunk = int(random.below(std::size(kTrunks)));
            // Must use `h`, the index, since c.company already holds the ID.
            const qint64 mine = own[std::size_t(h)][random.below(12)];
            const qint64 other = outside[random.below(outside.size())];
            if (c.incoming) {
                c.calling = other;
                // Without its first four digits the number is the seven-digit local form:
                // 74951234567 is stored as "1234567".
                c.called = std::to_string(mine).substr(4);
            } else {
                c.calling = mine;
                c.called = dialled(random, other);
            }
            calls.push_back(std::move(c));
        }
        // Rows go in key order, which keeps the inserts at the ends of the tree.
        std::sort(calls.begin(), calls.end(), [](const Call &a, const Call &b) {
            return a.company != b.company ? a.company < b.company : a.second < b.second;
        });

        char cdate[16];
        std::snprintf(cdate, sizeof cdate, "%04d-%02d-%02d", date.year(), date.month(),
                      date.day());
        char start[32];
        for (const Call &c : calls) {
            const int hour = c.second / 3600;
            // For example, second 49530 is 13:45:30, as 49530 / 60 = 825 and 825 % 60 = 45.
            std::snprintf(start, sizeof start, "%s %02d:%02d:%02d", cdate, hour,
                          c.second / 60 % 60, c.second % 60);
            sqlite3_bind_int(stmt, 1, c.company);
            // SQLITE_STATIC makes SQLite keep the pointer without copying. That holds here because
            // `start` is rewritten only after the row has been stepped, and is bound again before
            // the next step.
            sqlite3_bind_text(stmt, 2, start, -1, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 3, ++callId);
            sqlite3_bind_text(stmt, 4, cdate, -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 5, hour);
            // Qt's numbering, Monday 1 to Sunday 7.
            sqlite3_bind_int(stmt, 6, weekday);
            sqlite3_bind_double(stmt, 7, c.inp);
            sqlite3_bind_double(stmt, 8, c.outp);
            sqlite3_bind_int(stmt, 9, c.incoming ? 1 : 0);
            sqlite3_bind_int(stmt, 10, c.incoming ? 0 : 1);
            sqlite3_bind_int(stmt, 11, kTrunks[c.trunk].number);
            sqlite3_bind_int(stmt, 12, kTrunks[c.trunk].route);
            sqlite3_bind_int64(stmt, 13, c.calling);
            sqlite3_bind_text(stmt, 14, c.called.data(), int(c.called.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                *error = sqliteError(db);
                sqlite3_finalize(stmt);
                return false;
            }
            sqlite3_reset(stmt);
        }
        // Added once the whole day is inserted, so a day broken off by an error is not counted.
        m_callCount += qint64(calls.size());
    }
    sqlite3_finalize(stmt);
    return true;
}
