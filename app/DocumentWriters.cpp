/*
 * Finds, from the raw arguments and without a parser, whether a command is asked for a document,
 * and holds the one table of document writers that the process shares.
 */
#include "app/DocumentWriters.h"

#include <algorithm>

DocumentWriters &DocumentWriters::installed()
{
    // Built on the first call and kept until the program ends, so a writer set through the
    // reference is there for later callers.
    static DocumentWriters writers;
    return writers;
}

namespace {

bool asksFor(const QStringList &args, std::initializer_list<const char *> options)
{
    // As the command line parser reads them: --name FILE, -name FILE, --name=FILE, -name=FILE.
    return std::any_of(args.cbegin(), args.cend(), [&](const QString &a) {
        for (const char *option : options) {
            for (const QString &form : {QLatin1String("--") + QLatin1String(option), QLatin1String("-") + QLatin1String(option)}) {
                if (a == form || a.startsWith(form + QLatin1Char('=')))
                    return true;
            }
        }
        return false;
    });
}

} // namespace

bool DocumentWriters::asksForPdf(const QStringList &args)
{
    return asksFor(args, {"pdf"});
}

bool DocumentWriters::asksForDocument(const QStringList &args)
{
    return asksFor(args, {"pdf", "xlsx"});
}
