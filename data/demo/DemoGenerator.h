// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

#include <atomic>
#include <cstdint>

struct sqlite3;

// Writes a demo call-records database: holdings, trunks, the calendar and calls with the
// shape of a real exchange, the same content for the same seed and dates.
class DemoGenerator
{
public:
    struct Options
    {
        QString output;             // the database file to make
        std::uint64_t seed = 1;
        int callsPerDay = 400;      // average calls of a working day, all companies
        int recentDays = 90;        // days up to `today`, inclusive, besides December 2001
        QDate today;
        bool force = false;         // replace an existing file
        const std::atomic_bool *stop = nullptr; // set to abandon the run (from a signal)
    };

    explicit DemoGenerator(const Options &options);

    // Makes the file; on failure leaves no file behind (an existing one untouched) and
    // fills *error.
    bool run(QString *error);

    qint64 callCount() const { return m_callCount; }
    int dayCount() const { return m_dayCount; }

private:
    bool fill(sqlite3 *db, QString *error);
    bool insertCalls(sqlite3 *db, QString *error);
    bool stopRequested() const;

    Options m_options;
    qint64 m_callCount = 0;
    int m_dayCount = 0;
};
