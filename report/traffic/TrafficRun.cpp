#include "report/traffic/TrafficRun.h"

#include "report/ReportRun.h"
#include "data/ResultQuery.h"
#include "report/StatementBuilder.h"
#include "report/traffic/TrafficAnalysis.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// SQLite gives the start as text "YYYY-MM-DD HH:MM:SS", Oracle as a date-time.
QDateTime startOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QVariant n = ResultQuery::normalise(v);
    if (n.typeId() == QMetaType::QDateTime)
        return n.toDateTime();
    if (n.typeId() == QMetaType::QDate)
        return QDateTime(n.toDate(), QTime(0, 0));
    return QDateTime();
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
    StatementBuilder::appendConditions(c, &s);
    s.lines << QStringLiteral("ORDER BY start_time");
    return s;
}

ReportChoices earlier(const ReportChoices &choices, int weeks)
{
    ReportChoices c = choices;
    c.firstDay -= 7 * qint64(weeks);
    c.lastDay -= 7 * qint64(weeks);
    c.endOfDay = ReportRun::endOfDay(c.lastDay, c.endOfDay);
    return c;
}

Outcome run(const QString &connection, const ReportChoices &choices, const Options &options)
{
    Outcome out;
    if (!(options.lossTarget > 0 && options.lossTarget < 1)) {
        out.error.message = QStringLiteral("Допустимая доля потерь должна быть больше 0 и меньше 1");
        return out;
    }
    const Statement s = statement(choices);
    if (!s.bindError.isEmpty()) {
        out.error.message = s.bindError;
        return out;
    }
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen()) {
        out.error.message = QStringLiteral("Нет соединения с базой данных");
        return out;
    }
    const bool native = db.driverName() == QLatin1String("QSQLITE");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!native)
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(s.text())) {
        out.error = DbError::fromSql(q.lastError());
        return out;
    }
    for (const BoundValue &b : s.binds)
        q.bindValue(QLatin1Char(':') + b.name, native ? b.value : ResultQuery::bindable(b.value));
    if (!q.exec()) {
        out.error = DbError::fromSql(q.lastError());
        return out;
    }

    TrafficAnalysis analysis(choices.firstDay, choices.lastDay, choices.excluded);
    while (q.next()) {
        const QVariant trunk = q.value(3);
        analysis.add(startOf(q.value(0)), number(q.value(1)) + number(q.value(2)),
                     trunk.isNull() ? std::nullopt : std::optional<qint64>(trunk.toLongLong()),
                     qint64(number(q.value(4)) + number(q.value(5))));
    }
    if (q.lastError().isValid()) {
        out.error = DbError::fromSql(q.lastError());
        return out;
    }
    out.result = analysis.result(options.lossTarget, options.channels);
    out.ran = true;
    return out;
}

} // namespace TrafficRun
