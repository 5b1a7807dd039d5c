#include "report/traffic/TrafficSummary.h"

#include <QLocale>

#include <cmath>

namespace {

QLocale numbers()
{
    QLocale l(QLocale::Russian, QLocale::Russia);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString erlangs(double a)
{
    return numbers().toString(a, 'f', 4) + QStringLiteral(" Эрл");
}

QString clockHour(int h)
{
    return QStringLiteral("%1:00–%2:00").arg(h, 2, 10, QLatin1Char('0')).arg(h + 1, 2, 10, QLatin1Char('0'));
}

QString busyHour(const TrafficFigures &f)
{
    return f.busyHourErlangs > 0 ? clockHour(f.busyHour) + QStringLiteral(", ") + erlangs(f.busyHourErlangs)
                                 : QStringLiteral("нет (нагрузки нет)");
}

QString peak(const TrafficFigures &f)
{
    QString text = QString::number(f.peakSimultaneous);
    if (f.peakAt)
        text += QStringLiteral(" (%1)").arg(f.peakAt->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    return text;
}

QString trunkLine(const TrunkTraffic &t, double lossTarget)
{
    QString line = t.trunk ? QStringLiteral("Транк %1: ").arg(*t.trunk) : QStringLiteral("Без номера транка: ");
    line += QStringLiteral("час наибольшей нагрузки %1; ADPH %2; одновременных занятий до %3")
                .arg(busyHour(t), erlangs(t.adph), peak(t));
    if (t.channels) {
        line += QStringLiteral("; каналов %1, занято в час наибольшей нагрузки %2 %, потери при них %3")
                    .arg(*t.channels)
                    .arg(numbers().toString(t.utilisationPercent.value_or(0), 'f', 2),
                         numbers().toString(t.lossAtChannels.value_or(0) * 100, 'f', 2) + QStringLiteral(" %"));
    }
    line += QStringLiteral("; линий нужно при потерях %1: %2 (по ADPH)")
                .arg(TrafficSummary::percent(lossTarget))
                .arg(t.linesNeededAdph);
    return line;
}

} // namespace

namespace TrafficSummary {

QString percent(double share)
{
    // Six decimals of the percent: 0.07 is 7 %, not 7.000000000000001 %.
    const double p = std::round(share * 100 * 1e6) / 1e6;
    return numbers().toString(p, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" %");
}

QStringList figures(const TrafficResult &r)
{
    QStringList lines{
        QStringLiteral("Дней в расчёте: %1").arg(r.days),
        QStringLiteral("Час наибольшей нагрузки: %1").arg(busyHour(r)),
        QStringLiteral("Средняя дневная пиковая нагрузка (ADPH): %1").arg(erlangs(r.adph)),
    };
    if (r.highLoad)
        lines << QStringLiteral("Высокая нагрузка (5 дней): %1").arg(erlangs(*r.highLoad));
    if (r.normalLoad)
        lines << QStringLiteral("Нормальная нагрузка (30 дней): %1").arg(erlangs(*r.normalLoad));
    lines << QStringLiteral("Наибольшее число одновременных занятий: %1").arg(peak(r))
          << QStringLiteral("Линий нужно при потерях %1: по часу наибольшей нагрузки %2, по ADPH %3")
                 .arg(percent(r.lossTarget))
                 .arg(r.linesNeededBusyHour)
                 .arg(r.linesNeededAdph);
    for (const TrunkTraffic &t : r.trunks)
        lines << trunkLine(t, r.lossTarget);
    return lines;
}

QStringList notes(bool recordsNotCalls)
{
    QStringList lines{QStringLiteral("Нагрузка обслуженная: она равна поступающей, пока потери малы.")};
    if (recordsNotCalls)
        lines << QStringLiteral("В части записей больше одного звонка: наибольшее число одновременных занятий "
                                "считает записи, а не звонки.");
    return lines;
}

} // namespace TrafficSummary
