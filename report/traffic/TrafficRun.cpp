// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/TrafficRun.h"

#include "data/Connector.h"
#include "data/DatabaseThread.h"
#include "data/ResultQuery.h"
#include "report/DayNumber.h"
#include "report/StatementBuilder.h"
#include "report/traffic/TrafficAnalysis.h"

#include <QDateTime>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

namespace {

// The start as a day number and the second of that day. SQLite gives it as the text
// "YYYY-MM-DD HH:MM:SS", read here digit by digit (a local QDateTime per row would ask
// the time zone each time); Oracle as a date-time. False when it is neither.
bool startOf(const QVariant &v, qint64 *day, int *second)
{
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return false;
        *day = DayNumber::fromDate(dt.date());
        *second = dt.time().msecsSinceStartOfDay() / 1000;
        return true;
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString s = v.toString();
    if (s.size() != 10 && s.size() != 19)
        return false;
    const auto digits = [&s](int from, int n, int *out) {
        int value = 0;
        for (int i = from; i < from + n; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        *out = value;
        return true;
    };
    int y, m, d, hh = 0, mm = 0, ss = 0;
    if (!digits(0, 4, &y) || s.at(4) != u'-' || !digits(5, 2, &m) || s.at(7) != u'-' || !digits(8, 2, &d))
        return false;
    if (s.size() == 19
        && (s.at(10) != u' ' || !digits(11, 2, &hh) || s.at(13) != u':' || !digits(14, 2, &mm)
            || s.at(16) != u':' || !digits(17, 2, &ss) || hh > 23 || mm > 59 || ss > 59))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    *day = DayNumber::fromDate(date);
    *second = hh * 3600 + mm * 60 + ss;
    return true;
}

// A null or a text that is no number counts as 0.
double number(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

namespace TrafficRun {

Statement statement(const ReportChoices &c)
{
    Statement s;
    s.lines << QStringLiteral("SELECT start_time, inp, outp, trunk_number, InpCalls, OutpCalls")
            << QStringLiteral("FROM v_ats_2");
    // Every weekday from the day before: the analysis counts what falls in counted time.
    // (On 01.01.0001 there is no day before to name.)
    ReportChoices selection = c;
    if (DayNumber::writable(DayNumber::toDate(c.firstDay - 1)))
        selection.firstDay -= 1;
    selection.excluded = {};
    StatementBuilder::appendConditions(selection, &s);
    s.lines << QStringLiteral("ORDER BY start_time");
    return s;
}

ReportChoices earlier(const ReportChoices &choices, int weeks)
{
    ReportChoices c = choices;
    c.firstDay -= 7 * qint64(weeks);
    c.lastDay -= 7 * qint64(weeks);
    return c;
}

bool runWith(const QString &named, const ReportChoices &choices,
             const std::function<void(const TrafficAnalysis &)> &use, DbError *error)
{
    const Statement s = statement(choices);
    if (!s.bindError.isEmpty()) {
        error->message = s.bindError;
        return false;
    }
    // On the database thread; its rows are read and counted there, the figures handed over.
    struct Shared
    {
        bool ran = false;
        DbError error;
        // `use` reaches into the caller's frame: once the caller has gone on (a stop, the
        // time limit), a statement that still ends on its abandoned session must not call it.
        QMutex mutex;
        bool callerGone = false;
    };
    const auto shared = std::make_shared<Shared>();
    const DatabaseThread::End end = DatabaseThread::call([shared, named, choices, use, s] {
        const QString connection = named.isEmpty() ? DatabaseThread::connectionName() : named;
        if (!QSqlDatabase::database(connection, false).isOpen()) {
            shared->error.message = QStringLiteral("Нет соединения с базой данных");
            return;
        }
        // The connection may be opened again between two runs: each takes it afresh.
        const auto runOnce = [&](DbError *failure) {
            std::optional<TrafficAnalysis> analysis;
            const auto begin = [&](const QSqlQuery &) { analysis.emplace(choices); };
            const auto row = [&](const QSqlQuery &q) {
                const QVariant trunk = q.value(3);
                const std::optional<qint64> trunkNumber =
                    trunk.isNull() ? std::nullopt : std::optional<qint64>(trunk.toLongLong());
                const qint64 calls = qint64(number(q.value(4)) + number(q.value(5)));
                qint64 day = 0;
                int second = 0;
                if (startOf(q.value(0), &day, &second))
                    analysis->add(day, second, number(q.value(1)) + number(q.value(2)), trunkNumber, calls);
                else
                    analysis->add(QDateTime(), 0, trunkNumber, calls);
            };
            if (!ResultQuery::readForward(connection, s.text(), s.binds, begin, row, failure))
                return false;
            const QMutexLocker lock(&shared->mutex);
            if (!shared->callerGone)
                use(*analysis);
            return true;
        };
        shared->ran = SqlConnector::runStatement(connection, runOnce, &shared->error);
    });
    if (end != DatabaseThread::End::Done) {
        const QMutexLocker lock(&shared->mutex);
        shared->callerGone = true;
        *error = DatabaseThread::stopError(end);
        return false;
    }
    if (!shared->ran)
        *error = shared->error;
    return shared->ran;
}

bool refusesLossTarget(double lossTarget, DbError *error)
{
    if (lossTarget > 0 && lossTarget < 1)
        return false;
    error->message = QStringLiteral("Допустимая доля потерь должна быть больше 0 и меньше 1");
    return true;
}

QMap<qint64, int> selectedChannels(const ReportChoices &choices, const QMap<qint64, int> &all)
{
    QMap<qint64, int> channels = all;
    if (!choices.trunk.isEmpty()) {
        const std::optional<qint64> only = StatementBuilder::parseNumber(choices.trunk);
        for (auto it = channels.begin(); it != channels.end();)
            it = only && it.key() == *only ? std::next(it) : channels.erase(it);
    }
    return channels;
}

Outcome run(const QString &named, const ReportChoices &choices, const Options &options)
{
    Outcome out;
    if (refusesLossTarget(options.lossTarget, &out.error))
        return out;
    const QMap<qint64, int> channels = selectedChannels(choices, options.channels);
    TrafficResult result;
    out.ran = runWith(named, choices,
                      [&](const TrafficAnalysis &a) { result = a.result(options.lossTarget, channels); }, &out.error);
    if (out.ran)
        out.result = result;
    return out;
}

} // namespace TrafficRun
