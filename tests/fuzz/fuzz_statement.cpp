// SPDX-License-Identifier: GPL-3.0-or-later
// The statement builder with arbitrary filter texts: the statement text must be the same
// whatever the texts are, as long as they stay empty or non-empty; the texts travel only
// as bound values.
#include "report/StatementBuilder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A failed check ends the process, so libFuzzer keeps the input for replay.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_statement: %s\n", what);
        std::abort();
    }
}

// The two decodings reach different texts: UTF-8 turns malformed bytes into replacement
// characters, while Latin-1 maps each byte to one character.
QString text(FuzzedDataProvider &in)
{
    const std::string raw = in.ConsumeRandomLengthString(512);
    return in.ConsumeBool() ? QString::fromUtf8(raw.data(), qsizetype(raw.size()))
                            : QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

// A stand-in with the same emptiness, so the builder takes the same branches.
QString neutral(const QString &t)
{
    return t.isEmpty() ? QString() : QStringLiteral("1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    ReportChoices c;
    c.kind = in.ConsumeBool() ? ReportChoices::DayByDay : ReportChoices::HourOfDay;
    c.callCount = in.ConsumeBool();
    c.endOfDay = in.ConsumeBool();
    // The days are drawn independently, so the last may lie before the first, and the builder must
    // cope with that too.
    c.firstDay = in.ConsumeIntegralInRange<qint64>(-700000, 3000000);
    c.lastDay = in.ConsumeIntegralInRange<qint64>(-700000, 3000000);
    for (bool &b : c.excluded)
        b = in.ConsumeBool();
    c.timeOfDay = QTime(in.ConsumeIntegralInRange(0, 23), in.ConsumeIntegralInRange(0, 59),
                        in.ConsumeIntegralInRange(0, 59));
    // Zero and negative counts are included, and the count is passed as text.
    c.dayCount = QString::number(in.ConsumeIntegralInRange(-400, 400));
    // Without this draw companyKey keeps its default, yet a company must still be bound at the
    // end.
    if (in.ConsumeBool())
        c.companyKey = QVariant(in.ConsumeIntegral<qlonglong>());
    c.trunk = text(in);
    c.route = text(in);
    c.calling = text(in);
    c.called = text(in);

    // Copied only after every other choice is set, so the two differ in nothing but the four
    // filter texts. A field filled in later would have to be set in both.
    ReportChoices plain = c;
    plain.trunk = neutral(c.trunk);
    plain.route = neutral(c.route);
    plain.calling = neutral(c.calling);
    plain.called = neutral(c.called);

    const Statement s = StatementBuilder::build(c);
    const Statement ref = StatementBuilder::build(plain);
    // This must hold even for a text that cannot be read as a number: it may change the binds and
    // bindError, but not the lines.
    check(s.lines == ref.lines, "the statement text changed with the filter texts");

    // Every non-empty filter is bound by name, unless its number could not be read.
    const auto bound = [&](const char *name) -> const BoundValue * {
        // Returns the first bind of that name. The pointer goes into s.binds and is valid only
        // while s lives unchanged.
        for (const BoundValue &b : s.binds) {
            if (b.name == QLatin1String(name))
                return &b;
        }
        return nullptr;
    };
    // The numeric flag chooses the rule below: numeric filters are bound as the parsed number, the
    // called number as the text itself. A new filter needs a row here to be checked.
    const struct { const QString *text; const char *name; bool numeric; } filters[] = {
        {&c.trunk, "trunk", true}, {&c.route, "route", true},
        {&c.calling, "calling", true}, {&c.called, "called", false}};
    bool anyUnreadable = false;
    for (const auto &f : filters) {
        const BoundValue *b = bound(f.name);
        if (f.text->isEmpty()) {
            check(!b, "an empty filter was bound");
            continue;
        }
        if (!f.numeric) {
            check(b && b->value.toString() == *f.text, "the called number was not bound unchanged");
            continue;
        }
        // The builder's own parser supplies the expected value, so this tests that binding agrees
        // with parsing, not that the parsing is right.
        const auto n = StatementBuilder::parseNumber(*f.text);
        if (n) {
            check(b && b->value.toLongLong() == *n, "a number filter was bound with another value");
            check(QString::number(*n).toLongLong() == *n, "parseNumber returned garbage");
        } else {
            check(!b, "an unreadable number was bound");
            anyUnreadable = true;
        }
    }
    // Compared in both directions: one unreadable number among three is enough to require a
    // message, and with none unreadable bindError must be empty.
    check(anyUnreadable == !s.bindError.isEmpty(), "bindError does not match the unreadable filters");
    check(bound("company") != nullptr, "the company is not bound");
    return 0;
}
