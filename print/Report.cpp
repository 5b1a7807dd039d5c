// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/Report.h"

#include "print/Overloaded.h"
#include "print/ReportDataSet.h"
#include "print/ScriptEnvironment.h"
#include "print/ScriptProgram.h"
#include "print/TextExpander.h"
#include "print/TextLayout.h"

#include <algorithm>
#include <optional>
#include <vector>

// Turns a template, the report's variables and a data set's rows into a laid-out document.
// prepare() gives a Preparation its own copy of the template; that parses the band scripts, works
// out how often each master band runs, then for each run executes the script, breaks the page if
// needed and places the band's objects at the running height m_y. A template must be loaded and a
// script-variable store set before prepare(); the store is used by pointer, so what scripts change
// there outlasts the run. Both loaders parse into a local first, so a failed load keeps the
// earlier template.
bool Report::loadTemplate(const QString &resourcePath, ReportError *error)
{
    ReportTemplate t;
    if (!ReportTemplate::load(resourcePath, &t, error))
        return false;
    m_template = t;
    m_loaded = true;
    return true;
}

bool Report::loadTemplate(const QByteArray &xml, const QString &name, ReportError *error)
{
    ReportTemplate t;
    if (!ReportTemplate::parse(xml, name, &t, error))
        return false;
    m_template = t;
    m_loaded = true;
    return true;
}

// Keeps the pointer only: the set is opened and its rows counted in prepare(), so it has to live
// until then.
void Report::setDataSet(ReportDataSet *set, const QString &adaptorName, const QString &queryName)
{
    m_dataSet = set;
    m_adaptorName = adaptorName;
    m_queryName = queryName;
}

namespace {

// One preparation run. Works on its own copy of the template, so whatever the scripts
// change (chart data lines) is gone when the run ends, however it ends.
class Preparation
{
public:
    // Errors are written straight into *error, which must outlive the run. The template's name
    // goes in first so that each later failure carries it.
    Preparation(const ReportTemplate &t, ReportError *error) : m_t(t), m_error(error)
    {
        m_error->templateName = t.name;
    }

    bool fail(const TemplateBand &band, const QString &object, const ScriptError &e)
    {
        m_error->band = band.name;
        m_error->object = object;
        m_error->line = e.line;
        m_error->column = e.column;
        m_error->message = e.message;
        return false;
    }
    // For failures outside a script; a null band means the failure belongs to no band in
    // particular. Like the other overload it returns false, so callers can return its result
    // directly.
    bool fail(const TemplateBand *band, const QString &message)
    {
        m_error->band = band ? band->name : QString();
        m_error->message = message;
        return false;
    }

    bool run(ScriptEnvironment env, ReportDataSet *dataSet, const QString &adaptorName,
             const Report::Progress &progress, PreparedDocument *doc)
    {
        // Scripts reach the chart lines through pointers into m_t, so m_t.bands and their objects
        // must not be resized or replaced once this loop has run.
        m_env = env;
        for (TemplateBand &b : m_t.bands) {
            for (TemplateObject &o : b.objects) {
                if (auto *chart = std::get_if<ChartObject>(&o))
                    m_env.charts.insert(chart->name.toCaseFolded(), &chart->lines);
            }
        }
        m_texts.resize(m_t.bands.size());
        for (int i = 0; i < m_t.bands.size(); ++i)
            m_texts[i].resize(m_t.bands.at(i).objects.size());
        // All scripts are parsed before the data set is opened or any band runs, so a syntax error
        // in the last band fails before a script has changed anything.
        m_programs.resize(m_t.bands.size());
        for (int i = 0; i < m_t.bands.size(); ++i) {
            ScriptError e;
            if (!ScriptProgram::parseScript(m_t.bands.at(i).script, &m_programs[i], &e))
                return fail(m_t.bands.at(i), QString(), e);
        }

        // How often each master band runs.
        QVector<int> counts(m_t.bands.size(), 0);
        int total = 0;
        bool needRows = false;
        for (const TemplateBand &b : m_t.bands)
            needRows = needRows || (b.kind == TemplateBand::MasterData && isBound(b, adaptorName));
        if (dataSet) {
            QString message;
            if (!dataSet->open(&message))
                return fail(nullptr, message);
            // The first page header runs before any master band, so it reads row 0; -1 stands for
            // a set without rows.
            m_env.currentRow = dataSet->rowCount() > 0 ? 0 : -1;
        } else if (needRows) {
            return fail(nullptr, QStringLiteral("не задан набор данных «%1»").arg(adaptorName));
        }
        for (int i = 0; i < m_t.bands.size(); ++i) {
            const TemplateBand &b = m_t.bands.at(i);
            if (b.kind != TemplateBand::MasterData)
                continue;
            // An unbound band's dataSource is a plain run count: "1" runs it once, "0" not at all,
            // while "-1" or a text that is no number is an error. A bound band over 24 rows plus
            // one with "1" makes a total of 25.
            if (isBound(b, adaptorName)) {
                counts[i] = dataSet->rowCount();
            } else {
                bool ok = false;
                counts[i] = b.dataSource.toInt(&ok);
                if (!ok || counts[i] < 0)
                    return fail(&b, QStringLiteral("неизвестный источник данных «%1»").arg(b.dataSource));
            }
            total += counts[i];
        }

        m_doc.pageWidth = m_t.pageWidth;
        m_doc.pageHeight = m_t.pageHeight;
        m_doc.landscape = m_t.landscape;
        // The first page is made whatever the counts are, so a report without rows still has its
        // header page and m_doc.pages.first() below has a page to read.
        if (!newPage())
            return false;
        // The bands read the rows through m_env.currentRow; the data set is told only the
        // row the walk ends on, however it ends, so that a view following it moves once.
        EndRow endRow{dataSet};
        int done = 0;
        for (int i = 0; i < m_t.bands.size(); ++i) {
            const TemplateBand &b = m_t.bands.at(i);
            if (b.kind != TemplateBand::MasterData)
                continue;
            const bool bound = isBound(b, adaptorName);
            for (int n = 0; n < counts.at(i); ++n) {
                if (bound) {
                    // Set before the band runs, so a failure or cancel on this row still reports
                    // it as the last one. Unbound bands leave currentRow alone and read the row
                    // the previous bound band ended on.
                    m_env.currentRow = n;
                    endRow.row = n;
                }
                if (!runBand(i))
                    return false;
                ++done;
                // Hidden bands count as runs too, so done reaches total. Returning false cancels
                // even on the last call, and the caller's document then stays empty because it is
                // assigned only after the loop.
                if (progress && !progress(done, total)) {
                    m_error->cancelled = true;
                    m_error->message = QStringLiteral("подготовка отчёта прервана");
                    return false;
                }
            }
        }
        m_doc.title = firstLineText(m_doc.pages.first());
        *doc = m_doc;
        return true;
    }

private:
    struct EndRow
    {
        // May be null when no data set is given; row stays -1 until a bound band starts, and then
        // the set is not called at all.
        ReportDataSet *set;
        int row = -1;
        ~EndRow()
        {
            if (set && row >= 0)
                set->setCurrentRow(row);
        }
    };

    // The texts of the topmost line of the page, left to right: the report's title as
    // the page shows it, "Занятость линии за период c 01.12.2001 по 31.12.2001".
    static QString firstLineText(const PreparedPage &page)
    {
        QVector<const PreparedText *> texts;
        for (const PreparedItem &item : page.items) {
            if (const auto *text = std::get_if<PreparedText>(&item))
                texts.append(text);
        }
        const PreparedText *top = nullptr;
        for (const PreparedText *text : texts) {
            if (!top || text->rect.top() < top->rect.top())
                top = text;
        }
        if (!top)
            return QString();
        // Texts crossing the middle of the topmost one count as its line, so small differences in
        // height do not matter: with a top text from 10 to 26 the middle is 18, and one starting
        // at 14 joins while one starting at 26 does not.
        const double middle = top->rect.center().y();
        QVector<const PreparedText *> line;
        for (const PreparedText *text : texts) {
            if (text->rect.top() <= middle && text->rect.bottom() > middle)
                line.append(text);
        }
        std::stable_sort(line.begin(), line.end(),
                         [](const PreparedText *a, const PreparedText *b) { return a->rect.left() < b->rect.left(); });
        QStringList words;
        for (const PreparedText *text : line)
            words << text->text;
        return words.join(QLatin1Char(' ')).simplified();
    }

    static bool isBound(const TemplateBand &b, const QString &adaptorName)
    {
        return b.dataSource.compare(adaptorName, Qt::CaseInsensitive) == 0;
    }

    double bottom() const { return m_t.pageHeight - TemplateUnits::Margin; }

    // Only the first PageHeader band is printed. It goes through printBand(), which never breaks
    // the page, so a tall header cannot call newPage() again. Without a header the body starts at
    // the margin.
    bool newPage()
    {
        m_doc.pages.append(PreparedPage());
        m_y = TemplateUnits::Margin;
        for (int i = 0; i < m_t.bands.size(); ++i) {
            if (m_t.bands.at(i).kind == TemplateBand::PageHeader)
                return printBand(i);
        }
        m_bodyTop = m_y;
        return true;
    }

    // Runs the band's script, then places it, starting a new page when it does not fit.
    bool runBand(int index)
    {
        const TemplateBand &b = m_t.bands.at(index);
        ScriptError e;
        if (!m_programs.at(index).run(m_env, &e))
            return fail(b, QString(), e);
        // The script has run by now, so a hidden band still has its effect on variables and
        // charts; it just takes no room.
        if (!b.visible)
            return true;
        // A band taller than a whole page goes on a fresh page rather than looping.
        if (m_y + b.height > bottom() && m_y > m_bodyTop) {
            // The header's script runs here after this band's own script and with currentRow
            // already on this band's row, so a header that prints row values shows those of the
            // first band below it.
            if (!newPage())
                return false;
        }
        return place(index);
    }

    bool printBand(int index)
    {
        const TemplateBand &b = m_t.bands.at(index);
        ScriptError e;
        if (!m_programs.at(index).run(m_env, &e))
            return fail(b, QString(), e);
        if (b.visible && !place(index))
            return false;
        m_bodyTop = m_y;
        return true;
    }

    // What a text object keeps from one of its placings to the next: its font's metrics
    // and its lines cut into plain texts and expressions, each made when first needed.
    struct TextCache
    {
        // Also tells whether lines has been sized, so the two must be filled together.
        std::optional<TextLayout::Metrics> metrics;
        std::vector<std::optional<TextLine>> lines;
    };

    bool place(int index)
    {
        const TemplateBand &b = m_t.bands.at(index);
        PreparedPage &page = m_doc.pages.last();
        for (int i = 0; i < b.objects.size(); ++i) {
            const bool placed = std::visit(
                Overloaded{
                    [&](const TextObject &o) { return placeText(b, o, &m_texts[index][i], &page); },
                    [&](const ChartObject &o) {
                        // The chart's lines are read as they stand now, so whatever fills them
                        // must run before this point: the band's own script or an earlier band's.
                        page.items.append(PreparedChart{o.name, o.rect.translated(0, m_y), o.background, o.settings,
                                                        ChartData::fromLines(o.lines)});
                        return true;
                    },
                    [&](const LineObject &o) {
                        page.items.append(PreparedLine{o.name, o.rect.translated(0, m_y), o.colour, o.lineWidth});
                        return true;
                    },
                },
                b.objects.at(i));
            if (!placed)
                return false;
        }
        // The band's template height is added whatever its texts took up, so the objects must be
        // laid out within it.
        m_y += b.height;
        return true;
    }

    bool placeText(const TemplateBand &b, const TextObject &o, TextCache *cache, PreparedPage *page)
    {
        const QRectF r = o.rect.translated(0, m_y);
        TextFormat format;
        format.datePattern = o.datePattern;
        format.hideZeros = o.hideZeros;
        if (!cache->metrics) {
            cache->metrics.emplace(o.font);
            cache->lines.resize(o.lines.size());
        }
        const double pitch = TextLayout::fontHeight(o.font) + o.lineSpacing;
        // Kept at 1 or more, so an inset wider than the object does not give wrapping a zero or
        // negative width: 100 wide with an inset of 120 gives 1.
        const double textWidth = qMax(1.0, r.width() - o.insetLeft);
        double y = r.top() + o.insetTop;
        for (int i = 0; i < o.lines.size(); ++i) {
            std::optional<TextLine> &line = cache->lines[i];
            // Compiled once and reused for each later row; i + 1 makes the line numbers in errors
            // count from 1.
            if (!line)
                line = TextExpander::compile(o.lines.at(i), i + 1);
            QString text;
            ScriptError e;
            if (!TextExpander::expand(*line, format, m_env, &text, &e))
                return fail(b, o.name, e);
            // Only a piece's start is checked against the bottom. In an object 20 high with a
            // pitch of 12 and no top inset, pieces start at 0 and 12 and the second runs on to 24;
            // the third is cut, and the expressions of later lines are not evaluated.
            const QStringList pieces = o.wordWrap ? cache->metrics->wrap(text, textWidth) : QStringList{text};
            for (const QString &piece : pieces) {
                // Lines below the object's bottom are cut off, as the object's frame would.
                if (y >= r.bottom())
                    return true;
                // A blank piece adds no item but still moves y down, so empty template lines keep
                // their spacing.
                if (!piece.trimmed().isEmpty())
                    page->items.append(PreparedText{o.name, QRectF(r.left() + o.insetLeft, y, textWidth, pitch), piece,
                                                    o.font, o.font.colour});
                y += pitch;
            }
        }
        return true;
    }

    ReportTemplate m_t;
    ReportError *m_error;
    ScriptEnvironment m_env;
    QVector<ScriptProgram> m_programs;
    // By band and object; only text objects use theirs.
    std::vector<std::vector<TextCache>> m_texts;
    PreparedDocument m_doc;
    // Where the next band's top goes, measured from the top of the page.
    double m_y = 0;
    // The height just under the page header. While m_y equals it the body has taken no room, and
    // breaking the page again would gain nothing.
    double m_bodyTop = 0;
};

} // namespace

// Errors are gathered in a local and copied out at the end, so error may be null. A cancel also
// returns false and is told apart by the error's cancelled flag.
bool Report::prepare(PreparedDocument *document, ReportError *error, const Progress &progress) const
{
    *document = PreparedDocument();
    ReportError e;
    if (!m_loaded) {
        e.message = QStringLiteral("шаблон отчёта не загружен");
    } else if (!m_scriptVariables) {
        e.templateName = m_template.name;
        e.message = QStringLiteral("не задано хранилище переменных скриптов");
    } else {
        ScriptEnvironment env;
        env.reportVariables = &m_variables;
        env.scriptVariables = m_scriptVariables;
        env.queryName = m_queryName;
        env.dataSet = m_dataSet;
        Preparation run(m_template, &e);
        if (run.run(env, m_dataSet, m_adaptorName, progress, document))
            return true;
    }
    if (error)
        *error = e;
    return false;
}
