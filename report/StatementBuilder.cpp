// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/StatementBuilder.h"

#include "report/DayNumber.h"

#include <QRegularExpression>

#include <array>

namespace {

struct Filter
{
    const QString *text;
    const char *column;
    const char *name;
    const char16_t *box; // caption of the filter box, for the error message
    bool numeric;
};

QString lowerBound(qint64 firstDay)
{
    return QStringLiteral("to_date('%1','DD.MM.YYYY')").arg(DayNumber::text(firstDay));
}

QString upperBound(const ReportChoices &c)
{
    // Without "Конец дня" the time is glued to the date; the format reads every field by
    // its digit count, so no blank is needed.
    const QString endTime = c.endOfDay ? QStringLiteral(" 23:59:59")
                                       : c.timeOfDay.toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("to_date('%1%2','DD.MM.YYYY HH24:MI:SS')")
        .arg(DayNumber::text(c.lastDay), endTime);
}

// Hours, minutes and seconds of a whole number of seconds `t`; hours get as many digits
// as they need, at least two.
QStringList timeText(const QString &t, const QString &head, const QString &tail)
{
    return {
        head + QStringLiteral("to_char(floor(%1/3600),'FM999999999900') || ':' ||").arg(t),
        QStringLiteral("to_char(floor((%1 - floor(%1/3600)*3600)/60),'FM00') || ':' ||").arg(t),
        QStringLiteral("to_char(%1 - floor(%1/60)*60,'FM00') ").arg(t) + tail,
    };
}

// The filter boxes in the order of the main condition and of the binds.
std::array<Filter, 4> filters(const ReportChoices &c)
{
    return {{
        {&c.trunk, "trunk_number", "trunk", u"По транку", true},
        {&c.route, "trunk_route_number", "route", u"По роутингу", true},
        {&c.calling, "calling_number", "calling", u"Номер звонящего", true},
        {&c.called, "called_number", "called", nullptr, false},
    }};
}

void filterLines(QStringList *l, std::initializer_list<const Filter *> filters)
{
    for (const Filter *f : filters) {
        if (!f->text->isEmpty())
            *l << QStringLiteral("AND %1 = :%2").arg(QLatin1String(f->column), QLatin1String(f->name));
    }
}

void weekdayLines(QStringList *l, const ReportChoices &c, const char *prefix)
{
    for (int w = 0; w < 7; ++w) {
        if (c.excluded[size_t(w)])
            *l << QStringLiteral("%1 dayofweek <> %2").arg(QLatin1String(prefix)).arg(w + 1);
    }
}

QString period(const ReportChoices &c)
{
    return QStringLiteral(" BETWEEN ") + lowerBound(c.firstDay) + QStringLiteral(" AND ") + upperBound(c)
        + QStringLiteral(")");
}

} // namespace

std::optional<qint64> StatementBuilder::parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (int k = i; k < t.size(); ++k) {
        if (t.at(k) < u'0' || t.at(k) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

StatementBuilder::FilterValues StatementBuilder::filterValues(const ReportChoices &c)
{
    FilterValues values;
    const std::array<Filter, 4> f = filters(c);
    for (int i = 0; i < int(f.size()); ++i) {
        const Filter &filter = f[size_t(i)];
        if (filter.text->isEmpty())
            continue;
        const QString name = QLatin1String(filter.name);
        if (!filter.numeric) {
            values.binds << BoundValue{name, *filter.text};
            continue;
        }
        if (const auto v = parseNumber(*filter.text)) {
            values.binds << BoundValue{name, QVariant(*v)};
        } else if (values.unbound < 0) {
            values.unbound = i;
            // A pasted page of text is quoted by its beginning only.
            const QString shown = filter.text->size() > 60 ? filter.text->left(60) + QStringLiteral("…")
                                                           : *filter.text;
            // Digits that no whole number of the database holds are a number too long.
            static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
            values.bindError = digits.match(filter.text->trimmed()).hasMatch()
                ? QStringLiteral("Значение фильтра «%1» слишком длинное для числа: «%2» (наибольшее — "
                                 "9223372036854775807)")
                      .arg(QString::fromUtf16(filter.box), shown)
                : QStringLiteral("Значение фильтра «%1» не является числом: «%2»")
                      .arg(QString::fromUtf16(filter.box), shown);
        }
    }
    return values;
}

void StatementBuilder::appendConditions(const ReportChoices &c, Statement *s)
{
    appendConditions(c, filterValues(c), s);
}

void StatementBuilder::appendConditions(const ReportChoices &c, const FilterValues &values, Statement *s)
{
    QStringList &l = s->lines;
    l << QStringLiteral("WHERE (id_company=:company and start_time") + period(c);
    weekdayLines(&l, c, "AND");
    const std::array<Filter, 4> f = filters(c);
    filterLines(&l, {&f[0], &f[1], &f[2], &f[3]});

    const QVariant &key = c.companyKey;
    s->binds << BoundValue{QStringLiteral("company"), key.isNull() ? QVariant() : QVariant(key.toLongLong())};
    s->binds << values.binds;
    if (s->bindError.isEmpty())
        s->bindError = values.bindError;
}

Statement StatementBuilder::build(const ReportChoices &c)
{
    return build(c, filterValues(c));
}

Statement StatementBuilder::build(const ReportChoices &c, const FilterValues &values)
{
    Statement s;
    QStringList &l = s.lines;
    const bool hours = c.kind == ReportChoices::HourOfDay;
    const QString &n = c.dayCount;

    if (hours) {
        l << QStringLiteral("SELECT HON+1 HON");
        if (c.callCount) {
            l << QStringLiteral(",Sum(InpCalls) I, Sum(OutpCalls) O");
        } else {
            l << timeText(QStringLiteral("round(sum(inp)/%1)").arg(n),
                          QStringLiteral(", Round((sum(inp)/60/%1),2) I, ").arg(n),
                          QStringLiteral("\"TM I\", Round((sum(outp)/60/%1),2) O,").arg(n));
            l << timeText(QStringLiteral("round(sum(outp)/%1)").arg(n), QString(),
                          QStringLiteral("\"TM O\""));
        }
    } else {
        l << QStringLiteral("SELECT cdate");
        if (c.callCount) {
            l << QStringLiteral(",Sum(InpCalls)I,Sum(OutpCalls)O");
        } else {
            l << timeText(QStringLiteral("round(sum(inp))"),
                          QStringLiteral(", Round((sum(inp)/60),2) I, "),
                          QStringLiteral("\"TM I\", Round(sum(outp)/60,2) O,"));
            l << timeText(QStringLiteral("round(sum(outp))"), QString(),
                          QStringLiteral("\"TM O\""));
        }
    }

    l << QStringLiteral("FROM v_ats_2");
    appendConditions(c, values, &s);
    l << (hours ? QStringLiteral("GROUP BY hon") : QStringLiteral("GROUP BY cdate"));

    if (!hours) {
        const std::array<Filter, 4> f = filters(c);
        l << QStringLiteral("union");
        l << (c.callCount ? QStringLiteral("select day,0,0 from v_days")
                          : QStringLiteral("select day,0,'',0,'' from v_days"));
        l << QStringLiteral("WHERE (day") + period(c);
        l << QStringLiteral("and day not in");
        l << QStringLiteral("   (SELECT cdate");
        l << QStringLiteral("    FROM v_ats_2");
        l << QStringLiteral("WHERE (id_company=:company and Start_time") + period(c);
        filterLines(&l, {&f[1], &f[2], &f[3], &f[0]});
        l << QStringLiteral(")");
        weekdayLines(&l, c, "and");
    }
    l << QStringLiteral("ORDER BY 1");
    return s;
}
