// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic figures' texts, JSON and trunk table, from results made by hand; the lines
// needed and the trunks' figures against their channels worked out by hand from Erlang's
// formula.
#include "report/DayNumber.h"
#include "report/traffic/Dimensioning.h"
#include "report/traffic/TrafficOutput.h"
#include "report/traffic/TrafficSummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(TrafficResult)

namespace {

// Trunk 10 on 2 channels: 0,5 erlangs in its busy hour, 3 occupations at once.
// B(2, 0,5) = 0,125 / 1,625 = 7,6923 %; the offered A with A·(1 − B(2, A)) = 0,5 solves
// 1,5·A² + A − 1 = 0: A = (√7 − 1) / 3 = 0,548584.
TrunkTraffic trunk10(double lossTarget)
{
    TrunkTraffic t;
    t.trunk = 10;
    t.days = 12;
    t.hours[9] = 0.5;
    t.busyHour = 9;
    t.busyHourErlangs = 0.5;
    t.adph = 0.5;
    t.adpqh = 0.75;
    t.highLoad = 0.9;
    t.peakSimultaneous = 3;
    t.peakAt = QDateTime(QDate(2001, 12, 4), QTime(9, 15, 0));
    Dimensioning::setChannels(&t, 2);
    Dimensioning::setLinesNeeded(&t, lossTarget);
    return t;
}

// Trunk 20, in the settings with 5 channels, carried nothing.
TrunkTraffic trunk20()
{
    TrunkTraffic t;
    t.trunk = 20;
    t.days = 12;
    Dimensioning::setChannels(&t, 5);
    return t;
}

// Twelve counted days of 03.12.2001 … 14.12.2001 to the end of the last: the busy hour at
// 2,4 erlangs, ADPH 3, the five busiest days at 6 erlangs.
TrafficResult twelveDays(double lossTarget)
{
    TrafficResult r;
    r.firstDay = DayNumber::fromDate(QDate(2001, 12, 3));
    r.lastDay = DayNumber::fromDate(QDate(2001, 12, 14));
    r.end = QDateTime(QDate(2001, 12, 15), QTime(0, 0));
    r.days = 12;
    r.hours[10] = 2.4;
    r.busyHour = 10;
    r.busyHourErlangs = 2.4;
    r.adph = 3;
    r.adpqh = 3.5;
    r.highLoad = 6;
    r.peakSimultaneous = 9;
    r.peakAt = QDateTime(QDate(2001, 12, 5), QTime(10, 20, 0));
    r.trunks << trunk10(lossTarget) << trunk20();
    return TrafficSummary::withLossTarget(r, lossTarget);
}

QString summaryValue(const TrafficResult &r, const QString &label)
{
    for (const TrafficSummary::Line &l : TrafficSummary::lines(r))
        if (l.label == label)
            return l.now;
    return QStringLiteral("<no line %1>").arg(label);
}

QJsonObject jsonOf(const TrafficResult &r, const ReportChoices &c = ReportChoices(), const QString &company = {})
{
    QJsonParseError e;
    const QJsonObject o = QJsonDocument::fromJson(TrafficOutput::json(r, nullptr, c, company), &e).object();
    if (e.error != QJsonParseError::NoError)
        qFatal("json: %s", qPrintable(e.errorString()));
    return o;
}

} // namespace

class tst_TrafficOutput : public QObject
{
    Q_OBJECT

private slots:
    // The lines needed by E.520 and the loss target as the texts, the summary and the JSON
    // give them.
    void linesAndTarget_data()
    {
        QTest::addColumn<TrafficResult>("result");
        QTest::addColumn<QStringList>("texts");   // lines of the command's text, each there
        QTest::addColumn<QStringList>("summary"); // label, value, label, value …
        QTest::addColumn<QJsonObject>("json");    // keys with their values

        // Fewer than 30 days: the ADPH's 3 erlangs need 8 lines at 1 %; the high load's 6
        // erlangs 10 at 7 % (B(9, 6) = 7,5 %, B(10, 6) = 4,3 %): the 7 % decides.
        QTest::newRow("E.520 by the high load")
            << twelveDays(0.01)
            << QStringList{QStringLiteral("Нужно линий по E.520: 10 (потери 1 % при ADPH, 7 % при высокой)"),
                           QStringLiteral("Средняя дневная пиковая четверть часа (ADPQH): 3,5000 Эрл"),
                           QStringLiteral("Линий нужно при потерях 1 %: по часу наибольшей нагрузки 7, по ADPH 8")}
            << QStringList{QStringLiteral("Нужно линий по E.520"), QStringLiteral("10"),
                           QStringLiteral("Средняя дневная пиковая четверть часа (ADPQH), Эрл"), QStringLiteral("3,50"),
                           QStringLiteral("Нужно линий для ADPH при потерях 1 %"), QStringLiteral("8")}
            << QJsonObject{{"lines_needed_e520", 10}, {"lines_needed_adph", 8}, {"lines_needed_busy_hour", 7},
                           {"adpqh_erlangs", 3.5}, {"loss_target", 0.01}, {"busy_hour", 10}};

        // 30 days and more: the normal load's 4,5 erlangs need 11 lines at 1 % (10 carry
        // 4,46), more than the high load's 10 at 7 %.
        TrafficResult month = twelveDays(0.01);
        month.days = 30;
        month.normalLoad = 4.5;
        QTest::newRow("E.520 by the normal load")
            << TrafficSummary::withLossTarget(month, 0.01)
            << QStringList{QStringLiteral("Нужно линий по E.520: 11 (потери 1 % при нормальной нагрузке, 7 % при высокой)"),
                           QStringLiteral("Нормальная нагрузка (30 дней): 4,5000 Эрл")}
            << QStringList{QStringLiteral("Нужно линий по E.520"), QStringLiteral("11")}
            << QJsonObject{{"lines_needed_e520", 11}, {"normal_load_erlangs", 4.5}};

        // A target of one call in a million prints its digits, not "0": 2,4 erlangs need 14
        // lines for it, 3 erlangs 15.
        QTest::newRow("a small target")
            << twelveDays(0.000001)
            << QStringList{QStringLiteral("Нужно линий по E.520: 15 (потери 0,0001 % при ADPH, 7 % при высокой)")}
            << QStringList{QStringLiteral("Нужно линий для ЧНН при потерях 0,0001 %"), QStringLiteral("14")}
            << QJsonObject{{"loss_target", 0.000001}, {"lines_needed_e520", 15}};

        // Nothing carried: no busy hour, and no line needed.
        TrafficResult none;
        none.days = 5;
        none.firstDay = DayNumber::fromDate(QDate(2001, 12, 3));
        none.lastDay = DayNumber::fromDate(QDate(2001, 12, 7));
        none.end = QDateTime(QDate(2001, 12, 8), QTime(0, 0));
        none.highLoad = 0;
        QTest::newRow("no traffic")
            << TrafficSummary::withLossTarget(none, 0.01)
            << QStringList{QStringLiteral("Час наибольшей нагрузки: нет (нагрузки нет)"),
                           QStringLiteral("Нужно линий по E.520: 0 (потери 1 % при ADPH, 7 % при высокой)")}
            << QStringList{QStringLiteral("Час наибольшей нагрузки (ЧНН)"), QStringLiteral("нет"),
                           QStringLiteral("Нужно линий по E.520"), QStringLiteral("0")}
            << QJsonObject{{"busy_hour", QJsonValue::Null}, {"lines_needed_e520", 0}, {"peak_at", QJsonValue::Null}};
    }
    void linesAndTarget()
    {
        QFETCH(TrafficResult, result);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, summary);
        QFETCH(QJsonObject, json);
        const QStringList lines = TrafficSummary::textLines(result);
        for (const QString &t : texts)
            QVERIFY2(lines.contains(t), qPrintable(t + QStringLiteral("\nnot in:\n") + lines.join('\n')));
        for (int i = 0; i + 1 < summary.size(); i += 2)
            QCOMPARE(summaryValue(result, summary.at(i)), summary.at(i + 1));
        const QJsonObject o = jsonOf(result);
        for (auto it = json.begin(); it != json.end(); ++it)
            QVERIFY2(o.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    // A trunk against its channels: the flag where the records hold more occupations at
    // once than channels, loss and utilisation in percent, carried against offered; and a
    // trunk of the settings that carried nothing, with zeros.
    void trunkFigures()
    {
        const TrafficResult r = twelveDays(0.01);
        const QStringList lines = TrafficSummary::textLines(r);
        // 0,5 erlangs need 4 lines at 1 % (3 carry 0,455); the high load's 0,9 erlangs 3 at
        // 7 % (B(3; 0,9) = 5,0 %).
        QVERIFY2(lines.contains(QStringLiteral(
                     "Транк 10: час наибольшей нагрузки 09:00–10:00, 0,5000 Эрл; ADPH 0,5000 Эрл; ADPQH 0,7500 Эрл; "
                     "высокая нагрузка 0,9000 Эрл; одновременных занятий до 3 (04.12.2001 09:15:00); каналов 2, "
                     "занято в час наибольшей нагрузки 25,00 %, потери при них 7,69 %; обслужено в ЧНН 0,5000 Эрл, "
                     "поступало около 0,5486 Эрл; записи и настройки расходятся: занятий одновременно больше, чем "
                     "каналов, или занято больше 100 % каналов; линий нужно при потерях 1 %: 4 (по ADPH), по E.520 4 "
                     "(потери 1 % при ADPH, 7 % при высокой)")),
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(QStringLiteral(
                     "Транк 20: час наибольшей нагрузки нет (нагрузки нет); ADPH 0,0000 Эрл; ADPQH 0,0000 Эрл; "
                     "одновременных занятий до 0; каналов 5, занято в час наибольшей нагрузки 0,00 %, потери при них "
                     "0,00 %; обслужено в ЧНН 0,0000 Эрл, поступало около 0,0000 Эрл; линий нужно при потерях 1 %: 0 "
                     "(по ADPH), по E.520 0 (потери 1 % при ADPH)")),
                 qPrintable(lines.join('\n')));

        // The window's and the page's cells: the mark beside the channels.
        const QVector<QStringList> rows = TrafficSummary::trunkRows(r);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0),
                 (QStringList{"10", "2 !", "09:00–10:00", "0,50", "0,50", "0,75", "0,90", "—", "3", "25,0", "7,69",
                              "0,55", "4", "4", "4"}));
        QCOMPARE(rows.at(1),
                 (QStringList{"20", "5", "нет", "0,00", "0,00", "0,00", "—", "—", "0", "0,0", "0,00", "0,00", "0", "0",
                              "0"}));
        QCOMPARE(TrafficSummary::trunkColumns().size(), rows.at(0).size());
        QVERIFY(TrafficSummary::overChannelsLegend(r).startsWith(QStringLiteral("«!» у числа каналов")));

        const QJsonArray trunks = jsonOf(r).value("trunks").toArray();
        QCOMPARE(trunks.size(), 2);
        const QJsonObject ten{{"trunk", 10},
                              {"busy_hour", 9},
                              {"busy_hour_erlangs", 0.5},
                              {"adph_erlangs", 0.5},
                              {"adpqh_erlangs", 0.75},
                              {"high_load_erlangs", 0.9},
                              {"normal_load_erlangs", QJsonValue::Null},
                              {"peak_simultaneous", 3},
                              {"peak_at", "04.12.2001 09:15:00"},
                              {"channels", 2},
                              {"utilisation_percent", 25},
                              {"loss_at_channels_percent", 7.692308},
                              {"over_channels", true},
                              {"offered_erlangs_estimate", 0.548584},
                              {"lines_needed_busy_hour", 4},
                              {"lines_needed_adph", 4},
                              {"lines_needed_e520", 4}};
        QCOMPARE(trunks.at(0).toObject(), ten);
        const QJsonObject twenty = trunks.at(1).toObject();
        QCOMPARE(twenty.value("busy_hour"), QJsonValue(QJsonValue::Null));
        QCOMPARE(twenty.value("peak_at"), QJsonValue(QJsonValue::Null));
        QCOMPARE(twenty.value("over_channels"), QJsonValue(false));
        QCOMPARE(twenty.value("loss_at_channels_percent"), QJsonValue(0));
        QCOMPARE(twenty.value("offered_erlangs_estimate"), QJsonValue(0));

        // Without channels nothing is compared with them.
        TrafficResult bare = r;
        Dimensioning::setChannels(&bare.trunks[0], std::nullopt);
        const QJsonObject alone = jsonOf(bare).value("trunks").toArray().at(0).toObject();
        for (const char *key : {"channels", "utilisation_percent", "loss_at_channels_percent", "offered_erlangs_estimate"})
            QCOMPARE(alone.value(QLatin1String(key)), QJsonValue(QJsonValue::Null));
        QCOMPARE(alone.value("over_channels"), QJsonValue(false));
        QVERIFY(TrafficSummary::overChannelsLegend(bare).isEmpty());
    }

    // The trunk CSV: the window's columns with the loss in percent like the utilisation
    // beside it, and the flag.
    void trunkCsv()
    {
        const QList<QByteArray> lines = TrafficOutput::trunksCsv(twelveDays(0.01)).split('\n');
        QCOMPARE(lines.at(0),
                 QStringLiteral("Транк,Каналов,ЧНН,\"Нагрузка в ЧНН, Эрл\",\"ADPH, Эрл\",\"ADPQH, Эрл\","
                                "\"Высокая нагрузка, Эрл\",\"Нормальная нагрузка, Эрл\",Занятий одновременно,"
                                "\"Использование, %\",\"Потери при этих каналах, %\",\"Поступающая (оценка), Эрл\","
                                "Нужно линий для ЧНН,Нужно линий для ADPH,Нужно линий по E.520,"
                                "Записи и настройки расходятся\r")
                     .toUtf8());
        QCOMPARE(lines.at(1), QByteArray("10,2,9,0.5,0.5,0.75,0.9,,3,25,7.692308,0.548584,4,4,4,1\r"));
        QCOMPARE(lines.at(2), QByteArray("20,5,,0,0,0,,,0,0,0,0,0,0,0,0\r"));
    }

    // The JSON names its period with the end moment, and the choices it ran with.
    void periodAndChoices()
    {
        ReportChoices c;
        c.trunk = QStringLiteral("10");
        c.called = QStringLiteral("8495%");
        c.excluded[5] = true;
        c.excluded[6] = true;
        const QJsonObject o = jsonOf(twelveDays(0.01), c, QStringLiteral("ООО «Связь»"));
        QCOMPARE(o.value("period").toObject(),
                 (QJsonObject{{"from", "03.12.2001"}, {"to", "14.12.2001"}, {"end", "15.12.2001 00:00:00"}}));
        QCOMPARE(o.value("choices").toObject(),
                 (QJsonObject{{"company", "ООО «Связь»"},
                              {"trunk", "10"},
                              {"route", QJsonValue::Null},
                              {"calling", QJsonValue::Null},
                              {"called", "8495%"},
                              {"excluded", QJsonArray{"sat", "sun"}}}));

        // A period that ends at a time of day, compared with one that ends at the same time.
        TrafficResult now = twelveDays(0.01);
        now.end = QDateTime(QDate(2001, 12, 14), QTime(12, 30, 0));
        TrafficResult before = now;
        before.firstDay -= 28;
        before.lastDay -= 28;
        before.end = now.end.addDays(-28);
        const QJsonObject j = QJsonDocument::fromJson(TrafficOutput::json(now, &before, ReportChoices(), {})).object();
        QCOMPARE(j.value("period").toObject().value("end"), QJsonValue("14.12.2001 12:30:00"));
        QCOMPARE(j.value("compare").toObject().value("period").toObject(),
                 (QJsonObject{{"from", "05.11.2001"}, {"to", "16.11.2001"}, {"end", "16.11.2001 12:30:00"}}));
        QCOMPARE(j.value("choices").toObject().value("excluded"), QJsonValue(QJsonArray()));
        QCOMPARE(j.value("choices").toObject().value("company"), QJsonValue(QJsonValue::Null));
    }

    void percent_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 %") << 0.01 << "1";
        QTest::newRow("half a percent") << 0.005 << "0,5";
        QTest::newRow("three decimals") << 0.00125 << "0,125";
        QTest::newRow("a third") << 1.0 / 3 << "33,333";
        QTest::newRow("one in a million") << 0.000001 << "0,0001";
        QTest::newRow("three digits of a small one") << 0.0000123 << "0,00123";
        QTest::newRow("more digits dropped") << 0.000012345 << "0,00123";
        QTest::newRow("7 %") << 0.07 << "7";
    }
    void percent()
    {
        QFETCH(double, share);
        QFETCH(QString, text);
        QCOMPARE(TrafficSummary::percent(share), text);
    }
};

QTEST_GUILESS_MAIN(tst_TrafficOutput)
#include "tst_trafficoutput.moc"
