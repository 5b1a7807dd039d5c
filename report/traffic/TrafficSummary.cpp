// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/traffic/TrafficSummary.h"

#include "report/traffic/Dimensioning.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Turns traffic figures into Russian texts and table values. lines() builds the summary with an
// optional comparison, textLines() the plain text report, and trunkColumns() the titles for both
// trunkRows(), which gives display texts, and trunkValues(), which gives unformatted values. These
// three list the same fifteen columns and have to change together. Small helpers fix the decimals
// and the dash for missing figures, so a figure reads alike wherever the same helper is used.
// withLossTarget() prepares a result for another loss target without a new analysis.
QLocale russian()
{
    QLocale l(QLocale::Russian, QLocale::Russia);
    // Without this, thousands would be split by a separator; with it 1234.5 prints as "1234,50".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString whole(qint64 n)
{
    return QString::number(n);
}

// Lines needed; -1 says the target cannot be met.
QString linesText(int n)
{
    return n < 0 ? QStringLiteral("—") : QString::number(n);
}

QString moment(const std::optional<QDateTime> &at)
{
    return at ? at->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QStringLiteral("—");
}

// The high load needs 5 counted days and the normal load 30, so a missing value means too few
// days, and the text says so.
QString optionalErlangs(const std::optional<double> &v)
{
    return v ? TrafficSummary::erlangs(*v) : QStringLiteral("— (мало дней)");
}

// Four decimals and the unit, for running text; erlangs() gives two decimals and no unit, for
// tables whose titles name the unit.
QString preciseErlangs(double a)
{
    return russian().toString(a, 'f', 4) + QStringLiteral(" Эрл");
}

// The load is given only together with an hour: hour 10 with 3.5 erlangs reads "10:00–11:00,
// 3,5000 Эрл".
QString busyHourText(const TrafficFigures &f)
{
    return f.busyHour ? TrafficSummary::hourRange(*f.busyHour) + QStringLiteral(", ") + preciseErlangs(f.busyHourErlangs)
                                 : QStringLiteral("нет (нагрузки нет)");
}

QString peakText(const TrafficFigures &f)
{
    QString text = QString::number(f.peakSimultaneous);
    if (f.peakAt)
        text += QStringLiteral(" (%1)").arg(moment(f.peakAt));
    return text;
}

// "(потери 1 % при нормальной нагрузке, 7 % при высокой)": what the E.520 lines are for.
QString e520Basis(const TrafficFigures &f, double lossTarget)
{
    // Until there are 30 counted days there is no normal load, and the E.520 count rests on ADPH
    // instead; the text names whichever was used.
    QString basis = QStringLiteral("потери %1 % при %2").arg(TrafficSummary::percent(lossTarget),
                                                             f.normalLoad ? QStringLiteral("нормальной нагрузке")
                                                                          : QStringLiteral("ADPH"));
    // The high load exists from 5 counted days on. With 10 days the text therefore names ADPH and
    // the high load, with 3 days ADPH alone.
    if (f.highLoad)
        basis += QStringLiteral(", %1 % при высокой").arg(TrafficSummary::percent(Dimensioning::highLoadLoss));
    return basis;
}

// Joins the figures of one trunk into a single line, leaving out whatever that trunk has no value
// for. The loss target is passed in because it belongs to the whole result and not to the trunk.
QString trunkLine(const TrunkTraffic &t, double lossTarget)
{
    const QLocale l = russian();
    QString line = t.trunk ? QStringLiteral("Транк %1: ").arg(*t.trunk) : QStringLiteral("Без номера транка: ");
    line += QStringLiteral("час наибольшей нагрузки %1; ADPH %2; ADPQH %3")
                .arg(busyHourText(t), preciseErlangs(t.adph), preciseErlangs(t.adpqh));
    if (t.highLoad)
        line += QStringLiteral("; высокая нагрузка %1").arg(preciseErlangs(*t.highLoad));
    if (t.normalLoad)
        line += QStringLiteral("; нормальная нагрузка %1").arg(preciseErlangs(*t.normalLoad));
    line += QStringLiteral("; одновременных занятий до %1").arg(peakText(t));
    // Utilisation, loss and offered traffic are all relative to the installed channels, so the
    // whole part is dropped when their number is unknown.
    if (t.channels) {
        // The first arg() fills %1, the lowest marker; the second, given two texts, fills %2 and
        // %3 in one step.
        line += QStringLiteral("; каналов %1, занято в час наибольшей нагрузки %2 %, потери при них %3 %")
                    .arg(*t.channels)
                    .arg(l.toString(t.utilisationPercent.value_or(0), 'f', 2),
                         l.toString(t.lossAtChannels.value_or(0) * 100, 'f', 2));
        // Carried traffic excludes lost calls, so the offered traffic is higher. With 2 channels
        // and 2 erlangs offered the Erlang B loss is 0.4 and 1.2 are carried; a busy hour of 1.2
        // is thus estimated at about 2.
        line += QStringLiteral("; обслужено в ЧНН %1, ").arg(preciseErlangs(t.busyHourErlangs))
            + (t.offeredEstimate ? QStringLiteral("поступало около %1").arg(preciseErlangs(*t.offeredEstimate))
                                 : QStringLiteral("поступающую при этих каналах не оценить"));
    }
    if (t.overChannels)
        line += QStringLiteral("; ") + TrafficSummary::overChannelsNote();
    line += QStringLiteral("; линий нужно при потерях %1 %: %2 (по ADPH), по E.520 %3 (%4)")
                .arg(TrafficSummary::percent(lossTarget), linesText(t.linesNeededAdph), linesText(t.linesNeededE520),
                     e520Basis(t, lossTarget));
    return line;
}

// Gives a bare dash for a missing value, unlike optionalErlangs(), because it also serves figures
// that are missing for want of channels and not of days.
QString optionalNumber(const std::optional<double> &v, int decimals)
{
    return v ? russian().toString(*v, 'f', decimals) : QStringLiteral("—");
}

} // namespace

namespace TrafficSummary {

QString hourRange(int hour)
{
    // Both numbers are padded to two digits: 9 gives "09:00–10:00". The last hour, 23, ends at
    // "24:00", not "00:00".
    return QStringLiteral("%1:00–%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(hour + 1, 2, 10, QLatin1Char('0'));
}

QString busyHour(const std::optional<int> &hour)
{
    return hour ? hourRange(*hour) : QStringLiteral("нет");
}

QString erlangs(double value)
{
    return russian().toString(value, 'f', 2);
}

QString percent(double share)
{
    // Three decimals, more for small values so that their first three digits show; trailing
    // zeros dropped: 1, 0,5, 0,125, 0,0001, 0,00123.
    const double p = share * 100;
    int decimals = 3;
    // floor(log10(p)) is the place of the first digit. For p = 0.00123 it is -3, so 2 + 3 = 5
    // decimals show "0,00123"; for p = 1 the 2 is raised to the minimum of 3. Zero and non-finite
    // values are kept out because their logarithm has no usable integer form.
    if (p > 0 && std::isfinite(p))
        decimals = std::clamp(2 - int(std::floor(std::log10(p))), 3, 40);
    QString s = russian().toString(p, 'f', decimals);
    // The test for a comma ends the loop once the decimals are gone, so zeros of the whole part
    // survive: "10,000" shrinks to "10" and not to "1".
    while (s.contains(QLatin1Char(',')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char(','))))
        s.chop(1);
    return s;
}

// Gives the change relative to the earlier value, with a sign and one decimal: 12 after 10 is
// "+20,0 %".
QString change(double now, double before)
{
    // A change from 0 has no percentage, and a NaN or infinite value on either side has none
    // either; both give a dash.
    if (!(before != 0) || !std::isfinite(now) || !std::isfinite(before))
        return QStringLiteral("—");
    // Dividing by the magnitude of the earlier value makes the sign follow the direction of the
    // change alone.
    const double p = (now - before) / std::fabs(before) * 100;
    QString s = russian().toString(std::fabs(p), 'f', 1);
    // Compares the rounded text, so a tiny change carries no sign: 10.003 after 10 is 0.03 %,
    // shown as "0,0 %" and not "+0,0 %".
    if (s == QLatin1String("0,0"))
        return QStringLiteral("0,0 %");
    return (p > 0 ? QStringLiteral("+") : QStringLiteral("−")) + s + QStringLiteral(" %");
}

// Works on its own copy, so the caller's result keeps its target and line counts. The measured
// traffic does not depend on the target and is carried over as it is.
TrafficResult withLossTarget(TrafficResult r, double lossTarget)
{
    r.lossTarget = lossTarget;
    // The overall counts and those of each trunk are set for the same target as r.lossTarget,
    // which the texts quote next to them.
    Dimensioning::setLinesNeeded(&r, lossTarget);
    for (TrunkTraffic &t : r.trunks)
        Dimensioning::setLinesNeeded(&t, lossTarget);
    return r;
}

// The order of the additions is the order of display. Without an earlier result the comparison
// texts stay empty.
QVector<Line> lines(const TrafficResult &now, const TrafficResult *earlier)
{
    const TrafficResult *e = earlier;
    // `a` must be the same figure of `now` that `get` reads from the earlier result. The change is
    // taken from the full values, not the shown ones: 1.004 after 1 reads "1,00" in both columns
    // and still "+0,4 %".
    const auto number = [&](const QString &label, double a, const std::function<double(const TrafficResult &)> &get,
                            const std::function<QString(const TrafficResult &)> &text) {
        Line l{label, text(now), QString(), QString()};
        if (e) {
            l.earlier = text(*e);
            l.change = change(a, get(*e));
        }
        return l;
    };
    // For figures where a percentage says nothing, such as an hour or a moment, and for the loads
    // that may be missing, whose change is filled in afterwards.
    const auto plain = [&](const QString &label, const std::function<QString(const TrafficResult &)> &text) {
        return Line{label, text(now), e ? text(*e) : QString(), QString()};
    };
    // The labels quote the target of `now` alone, so the counts in `earlier` have to be for the
    // same target to be comparable.
    const QString target = percent(now.lossTarget);
    QVector<Line> out;
    out << plain(QStringLiteral("Дней в расчёте"), [](const TrafficResult &r) { return whole(r.days); });
    out << plain(QStringLiteral("Час наибольшей нагрузки (ЧНН)"),
                 [](const TrafficResult &r) { return busyHour(r.busyHour); });
    out << number(
        QStringLiteral("Нагрузка в ЧНН, Эрл"), now.busyHourErlangs,
        [](const TrafficResult &r) { return r.busyHourErlangs; },
        [](const TrafficResult &r) { return erlangs(r.busyHourErlangs); });
    out << number(
        QStringLiteral("Средняя дневная пиковая нагрузка (ADPH), Эрл"), now.adph,
        [](const TrafficResult &r) { return r.adph; }, [](const TrafficResult &r) { return erlangs(r.adph); });
    out << number(
        QStringLiteral("Средняя дневная пиковая четверть часа (ADPQH), Эрл"), now.adpqh,
        [](const TrafficResult &r) { return r.adpqh; }, [](const TrafficResult &r) { return erlangs(r.adpqh); });
    Line high = plain(QStringLiteral("Высокая нагрузка (5 наибольших дней), Эрл"),
                      [](const TrafficResult &r) { return optionalErlangs(r.highLoad); });
    // Needs the value in both periods: with 6 counted days now and 3 earlier, the line shows the
    // current load and leaves the change empty.
    if (e && now.highLoad && e->highLoad)
        high.change = change(*now.highLoad, *e->highLoad);
    out << high;
    Line normal = plain(QStringLiteral("Нормальная нагрузка (30 наибольших дней), Эрл"),
                        [](const TrafficResult &r) { return optionalErlangs(r.normalLoad); });
    // The same condition for the normal load, which needs 30 counted days in each period.
    if (e && now.normalLoad && e->normalLoad)
        normal.change = change(*now.normalLoad, *e->normalLoad);
    out << normal;
    // The count is converted to double for the percentage only; its text is made from the integer.
    out << number(
        QStringLiteral("Наибольшее число одновременных занятий"), double(now.peakSimultaneous),
        [](const TrafficResult &r) { return double(r.peakSimultaneous); },
        [](const TrafficResult &r) { return whole(r.peakSimultaneous); });
    out << plain(QStringLiteral("Когда достигнуто впервые"), [](const TrafficResult &r) { return moment(r.peakAt); });
    out << number(
        QStringLiteral("Нужно линий для ЧНН при потерях %1 %").arg(target), double(now.linesNeededBusyHour),
        [](const TrafficResult &r) { return double(r.linesNeededBusyHour); },
        [](const TrafficResult &r) { return linesText(r.linesNeededBusyHour); });
    out << number(
        QStringLiteral("Нужно линий для ADPH при потерях %1 %").arg(target), double(now.linesNeededAdph),
        [](const TrafficResult &r) { return double(r.linesNeededAdph); },
        [](const TrafficResult &r) { return linesText(r.linesNeededAdph); });
    out << number(
        QStringLiteral("Нужно линий по E.520"), double(now.linesNeededE520),
        [](const TrafficResult &r) { return double(r.linesNeededE520); },
        [](const TrafficResult &r) { return linesText(r.linesNeededE520); });
    return out;
}

QString carriedNote()
{
    return QStringLiteral("Это обслуженная нагрузка: она равна поступающей, только пока потери малы.");
}

// Returns an empty string when each row stands for at most one call, so an empty result means
// there is no note to show.
QString recordsNote(const TrafficResult &result)
{
    if (!result.recordsNotCalls)
        return QString();
    return QStringLiteral("Одна запись считает здесь больше одного звонка: число одновременных занятий "
                          "считает записи, а не звонки.");
}

// The one source of the mark, used by trunkRows() in the cells and by overChannelsLegend() in the
// explanation, so the two cannot differ.
QString overChannelsMark()
{
    return QStringLiteral("!");
}

// Starts in lower case and has no full stop because it is set into a longer sentence, both in
// trunkLine() and in the legend.
QString overChannelsNote()
{
    return QStringLiteral("записи и настройки расходятся: занятий одновременно больше, чем каналов, "
                          "или занято больше 100 % каналов");
}

// One marked trunk is enough to need the legend, so the search stops at the first; without one the
// text is empty.
QString overChannelsLegend(const TrafficResult &result)
{
    for (const TrunkTraffic &t : result.trunks) {
        if (t.overChannels)
            return QStringLiteral("«%1» у числа каналов: %2.").arg(overChannelsMark(), overChannelsNote());
    }
    return QString();
}

QStringList textLines(const TrafficResult &r)
{
    QStringList lines{
        QStringLiteral("Дней в расчёте: %1").arg(r.days),
        QStringLiteral("Час наибольшей нагрузки: %1").arg(busyHourText(r)),
        QStringLiteral("Средняя дневная пиковая нагрузка (ADPH): %1").arg(preciseErlangs(r.adph)),
        QStringLiteral("Средняя дневная пиковая четверть часа (ADPQH): %1").arg(preciseErlangs(r.adpqh)),
    };
    // Missing loads are left out of the plain text, whereas lines() keeps their line and says that
    // there are too few days.
    if (r.highLoad)
        lines << QStringLiteral("Высокая нагрузка (5 дней): %1").arg(preciseErlangs(*r.highLoad));
    if (r.normalLoad)
        lines << QStringLiteral("Нормальная нагрузка (30 дней): %1").arg(preciseErlangs(*r.normalLoad));
    // The texts for one line go into a single arg() call, so the markers are replaced together and
    // a percent sign in an inserted text is not read as a marker.
    lines << QStringLiteral("Наибольшее число одновременных занятий: %1").arg(peakText(r))
          << QStringLiteral("Линий нужно при потерях %1 %: по часу наибольшей нагрузки %2, по ADPH %3")
                 .arg(percent(r.lossTarget), linesText(r.linesNeededBusyHour), linesText(r.linesNeededAdph))
          << QStringLiteral("Нужно линий по E.520: %1 (%2)").arg(linesText(r.linesNeededE520), e520Basis(r, r.lossTarget));
    for (const TrunkTraffic &t : r.trunks)
        lines << trunkLine(t, r.lossTarget);
    return lines;
}

// The position of a title is its only link to the cells of trunkValues() and trunkRows(): a column
// added or moved here has to be added or moved in both.
QStringList trunkColumns()
{
    return {QStringLiteral("Транк"),
            QStringLiteral("Каналов"),
            QStringLiteral("ЧНН"),
            QStringLiteral("Нагрузка в ЧНН, Эрл"),
            QStringLiteral("ADPH, Эрл"),
            QStringLiteral("ADPQH, Эрл"),
            QStringLiteral("Высокая нагрузка, Эрл"),
            QStringLiteral("Нормальная нагрузка, Эрл"),
            QStringLiteral("Занятий одновременно"),
            QStringLiteral("Использование, %"),
            QStringLiteral("Потери при этих каналах, %"),
            QStringLiteral("Поступающая (оценка), Эрл"),
            QStringLiteral("Нужно линий для ЧНН"),
            QStringLiteral("Нужно линий для ADPH"),
            QStringLiteral("Нужно линий по E.520")};
}

// Gives the values for files and sorting by number, unrounded and in the order of trunkColumns().
// A missing figure is an invalid QVariant, which stays apart from 0.
QVector<QVariantList> trunkValues(const TrafficResult &result)
{
    const auto value = [](const auto &v) { return v ? QVariant::fromValue(*v) : QVariant(); };
    // Lines that cannot be given (-1) are no number.
    const auto lines = [](int n) { return n < 0 ? QVariant() : QVariant(n); };
    QVector<QVariantList> out;
    for (const TrunkTraffic &t : result.trunks) {
        // The loss share is multiplied by 100 here, as its title is in percent, while the
        // utilisation is already held in percent.
        out << QVariantList{value(t.trunk),
                            value(t.channels),
                            value(t.busyHour),
                            t.busyHourErlangs,
                            t.adph,
                            t.adpqh,
                            value(t.highLoad),
                            value(t.normalLoad),
                            t.peakSimultaneous,
                            value(t.utilisationPercent),
                            t.lossAtChannels ? QVariant(*t.lossAtChannels * 100) : QVariant(),
                            value(t.offeredEstimate),
                            lines(t.linesNeededBusyHour),
                            lines(t.linesNeededAdph),
                            lines(t.linesNeededE520)};
    }
    return out;
}

// The display counterpart of trunkValues(): the same columns as texts, with a dash or a word where
// a figure is missing.
QVector<QStringList> trunkRows(const TrafficResult &result)
{
    QVector<QStringList> out;
    const QLocale l = russian();
    for (const TrunkTraffic &t : result.trunks) {
        QString channels = t.channels ? QString::number(*t.channels) : QStringLiteral("—");
        // The mark follows the number in the same cell, as in "30 !", so this cell is not always a
        // plain number.
        if (t.overChannels)
            channels += QLatin1Char(' ') + overChannelsMark();
        // Utilisation has one decimal, the loads and the loss have two. A row without a trunk
        // number gets a text in the first cell, where trunkValues() leaves it empty.
        out << QStringList{t.trunk ? QString::number(*t.trunk) : QStringLiteral("без номера"),
                           channels,
                           busyHour(t.busyHour),
                           erlangs(t.busyHourErlangs),
                           erlangs(t.adph),
                           erlangs(t.adpqh),
                           optionalNumber(t.highLoad, 2),
                           optionalNumber(t.normalLoad, 2),
                           whole(t.peakSimultaneous),
                           optionalNumber(t.utilisationPercent, 1),
                           t.lossAtChannels ? l.toString(*t.lossAtChannels * 100, 'f', 2) : QStringLiteral("—"),
                           optionalNumber(t.offeredEstimate, 2),
                           linesText(t.linesNeededBusyHour),
                           linesText(t.linesNeededAdph),
                           linesText(t.linesNeededE520)};
    }
    return out;
}

} // namespace TrafficSummary
