// SPDX-License-Identifier: GPL-3.0-or-later
// ats-demo-db: makes the demo call-records database (SQLite) that ats-report opens by
// default, and the large files the benchmarks read.

#include "data/demo/DemoGenerator.h"
#include "data/platform/EndRequest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>

namespace {

// Turns the command line into DemoGenerator::Options, runs the generator once and reports the
// result: a summary line and exit code 0, or a message on stderr and exit code 1. The options are
// checked before the generator is constructed, so a bad one ends the program before any database
// work. An interruption travels through g_stop: onSignal sets it, and the generator is handed its
// address in options.stop.
std::atomic_bool g_stop{false};

// Held to the rules of EndRequest::catchAll, as it may interrupt the program at any point: it
// stores to an atomic and does nothing else. Printing or allocating here could deadlock.
void onSignal()
{
    g_stop.store(true);
}

void fail(const QString &message)
{
    std::fprintf(stderr, "ats-demo-db: %s\n", message.toLocal8Bit().constData());
}

// Leaves *value alone when the option is absent, so the default from Options stands. Both ends of
// the range are accepted: with max 36500, "0" and "36500" pass, while "-1", "36501" and "abc"
// print a message and give false.
bool readCount(const QCommandLineParser &parser, const QString &name, int max, int *value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    // A number too large for int also comes here, with ok false, so it is refused and does not
    // wrap.
    if (!ok || v < 0 || v > max) {
        fail(QStringLiteral("--%1: ожидается целое число от 0 до %2, получено «%3»")
                 .arg(name)
                 .arg(max)
                 .arg(parser.value(name)));
        return false;
    }
    *value = v;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Resources linked in from a static library may be dropped or left unregistered unless they
    // are named explicitly like this.
    Q_INIT_RESOURCE(schema);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ats-demo-db"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ATS_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Создаёт демонстрационную базу данных звонков АТС (SQLite)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("output"), QStringLiteral("Файл базы данных."), QStringLiteral("FILE")},
        {QStringLiteral("seed"), QStringLiteral("Начальное число генератора (по умолчанию 1)."),
         QStringLiteral("N")},
        {QStringLiteral("calls-per-day"),
         QStringLiteral("Среднее число звонков за рабочий день (по умолчанию 400)."),
         QStringLiteral("N")},
        {QStringLiteral("days"),
         QStringLiteral("Число последних дней до текущей даты (по умолчанию 90)."),
         QStringLiteral("N")},
        {QStringLiteral("today"),
         QStringLiteral("Текущая дата ДД.ММ.ГГГГ (по умолчанию сегодняшняя)."),
         QStringLiteral("DD.MM.YYYY")},
        {QStringLiteral("force"), QStringLiteral("Заменить существующий файл.")},
    });
    // Ends the process itself for --help, --version, an unknown option or a missing value, so the
    // code below sees only options that parsed.
    parser.process(app);

    if (!parser.positionalArguments().isEmpty()) {
        fail(QStringLiteral("лишние аргументы: %1")
                 .arg(parser.positionalArguments().join(QLatin1Char(' '))));
        return 1;
    }
    DemoGenerator::Options options;
    options.output = parser.value(QStringLiteral("output"));
    if (options.output.isEmpty()) {
        fail(QStringLiteral("не задан файл базы данных (--output FILE)"));
        return 1;
    }
    // Not read by readCount, which is limited to int: a seed may use the whole unsigned 64-bit
    // range.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok) {
            fail(QStringLiteral("--seed: ожидается целое неотрицательное число, получено «%1»")
                     .arg(parser.value(QStringLiteral("seed"))));
            return 1;
        }
    }
    if (!readCount(parser, QStringLiteral("calls-per-day"), 10000000, &options.callsPerDay)
        || !readCount(parser, QStringLiteral("days"), 36500, &options.recentDays))
        return 1;
    options.today = QDate::currentDate();
    if (parser.isSet(QStringLiteral("today"))) {
        const QString text = parser.value(QStringLiteral("today"));
        options.today = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        // An impossible day such as 31.02.2001 gives an invalid QDate and is refused; 31.12.1899
        // is valid but fails the year limit.
        if (!options.today.isValid() || options.today.year() < 1900) {
            fail(QStringLiteral("--today: «%1» не является датой ДД.ММ.ГГГГ").arg(text));
            return 1;
        }
    }
    options.force = parser.isSet(QStringLiteral("force"));
    options.stop = &g_stop;

    // From here on Ctrl+C no longer ends the process by itself on POSIX; it only sets the flag,
    // and the run ends early when the generator looks at it.
    EndRequest::catchAll(onSignal);

    QElapsedTimer timer;
    timer.start();
    DemoGenerator generator(options);
    QString error;
    if (!generator.run(&error)) {
        fail(error);
        return 1;
    }
    std::printf("%s: %lld звонков за %d дней, %.1f с\n", options.output.toLocal8Bit().constData(),
                static_cast<long long>(generator.callCount()), generator.dayCount(),
                double(timer.elapsed()) / 1000);
    return 0;
}
