// SPDX-License-Identifier: GPL-3.0-or-later
// The band-script interpreter and the [expression] texts of text objects: parsing and
// running arbitrary sources against a small fixed environment must end in a result or
// an error with a position, never in a crash.
#include "print/MemoryDataSet.h"
#include "print/ScriptEnvironment.h"
#include "print/ScriptProgram.h"
#include "print/TextExpander.h"
#include "print/VariableDictionary.h"

#include <QDate>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_script: %s\n", what);
        std::abort();
    }
}

struct Fixture
{
    VariableDictionary reportVars;
    VariableDictionary scriptVars;
    MemoryDataSet rows{{QStringLiteral("HON"), QStringLiteral("I"), QStringLiteral("CDATE")},
                       {{qlonglong(1), 12.5, QDate(2001, 12, 3)}, {qlonglong(2), QVariant(), QDate(2001, 12, 4)}}};
    QStringList chartLines{QStringLiteral("old")};
    ScriptEnvironment env;

    Fixture()
    {
        reportVars.setValue(QStringLiteral("atDateAt"), QDate(2001, 12, 1));
        reportVars.setValue(QStringLiteral("atNUMBER"), QStringLiteral("74951234567"));
        reportVars.setValue(QStringLiteral("DayCount"), QStringLiteral("5"));
        QString ignored;
        rows.open(&ignored);
        env.reportVariables = &reportVars;
        env.scriptVariables = &scriptVars;
        env.queryName = QStringLiteral("OCIQuery2");
        env.dataSet = &rows;
        env.currentRow = 0;
        env.charts.insert(QStringLiteral("chart1"), &chartLines);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Fixture fx;
    ScriptProgram program;
    ScriptError error;
    switch (mode) {
    case 0:
        if (ScriptProgram::parseScript(source, &program, &error)) {
            // A loop may run a million times and grow a text each time: minutes of work by
            // design, so scripts with loops are only parsed here.
            if (source.contains(QLatin1String("while"), Qt::CaseInsensitive))
                break;
            ScriptError runError;
            if (!program.run(fx.env, &runError))
                check(!runError.message.isEmpty(), "a script failed without a message");
        } else {
            check(!error.message.isEmpty() && error.line >= 1 && error.column >= 1,
                  "a parse error without a message or position");
        }
        break;
    case 1:
        if (ScriptProgram::parseExpression(source, &program, &error)) {
            QVariant value;
            ScriptError runError;
            if (!program.evaluate(fx.env, &value, &runError))
                check(!runError.message.isEmpty(), "an expression failed without a message");
        } else {
            check(!error.message.isEmpty() && error.line >= 1 && error.column >= 1,
                  "a parse error without a message or position");
        }
        break;
    default: {
        TextFormat format;
        format.datePattern = QStringLiteral("DD.MM.YYYY");
        format.hideZeros = (data[0] / 3) % 2;
        QString text;
        if (!TextExpander::expand(source, 1, format, fx.env, &text, &error))
            check(!error.message.isEmpty(), "a text failed without a message");
        break;
    }
    }
    return 0;
}
